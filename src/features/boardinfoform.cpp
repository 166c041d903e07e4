/*
 * Builds the board-and-firmware form: a "Board Info" group and a "Firmware" group under an include
 * check box, with an Apply button at the foot. values() copies every field into a BoardForm, and
 * showValues() puts one back, then enables each control by the rules that formEnableFor and
 * overwriteScEnabled give for the node's level. Each label is recorded against its control when it
 * is built, so enable() grays a control and its labels together. The constructor ends by showing
 * an empty BoardForm at level -1, so the form starts with all its fields disabled until a node is
 * shown.
 */
#include "boardinfoform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Key filter of the hex and number fields: letters are turned to upper case and
// only the given characters are let in.
class CharsetValidator : public QValidator {
public:
    CharsetValidator(const QString &allowed, QObject *parent) : QValidator(parent), m_allowed(allowed) {}
    // Upper-cases the text in place, so a typed "a" is shown and kept as "A". Any character
    // outside the set then makes the whole input Invalid, and the key is refused. An empty text is
    // Acceptable, so a field can be cleared. Length is not checked here; it comes from
    // setMaxLength in edit().
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        for (QChar c : input)
            if (!m_allowed.contains(c))
                return Invalid;
        return Acceptable;
    }

private:
    QString m_allowed;
};

// Room around the fields inside each group: the form must fit the page at the
// window's fixed size with every row at its natural height.
constexpr QMargins GroupMargins(8, 4, 8, 6);
constexpr int RowSpacing = 4;
constexpr int ListMinWidth = 84; // "Select" and the drop-down arrow, with air

// Every list starts with "Select" at index 0, so a chosen item's index is one more than its place
// in items. Example: in numbers(0, 32), "0" is index 1 and "32" is index 33. In numbers(1, 32),
// the index equals the number.
QComboBox *pickList(const QString &name, const QStringList &items)
{
    auto *cb = new QComboBox;
    cb->setObjectName(name);
    cb->addItem(QStringLiteral("Select"));
    cb->addItems(items);
    cb->setEditable(false);
    cb->setMinimumWidth(ListMinWidth);
    return cb;
}

// The range includes both ends; from greater than to gives an empty list.
QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

QStringList letters()
{
    QStringList out;
    for (char c = 'A'; c <= 'Z'; ++c)
        out << QString(QLatin1Char(c));
    return out;
}

// A maxLength of 0 or less leaves the QLineEdit's own limit in place.
QLineEdit *edit(const QString &name, int maxLength = 0)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

} // namespace

BoardInfoForm::BoardInfoForm(QWidget *parent) : QGroupBox(QStringLiteral("Firmware Information"), parent)
{
    // The ';' lets the special code hold several parts. The solution field gets its own set
    // without it.
    const QString hexChars = QStringLiteral("0123456789ABCDEF;");
    const QString digits = QStringLiteral("0123456789");

    m_includeBI = new QCheckBox(QStringLiteral("Include Board Information"));
    m_includeBI->setObjectName(QStringLiteral("cbBI_IncludeBI"));
    m_includeBI->setChecked(true);
    m_name = edit(QStringLiteral("edtBI_Name"), BoardForm::NameMaxLength);
    m_pcbType = pickList(QStringLiteral("cbBI_PCBType"), numbers(0, 32));
    m_mcuType = pickList(QStringLiteral("cbBI_MCUType"), numbers(1, 32));
    m_solution = edit(QStringLiteral("edtBI_Solution"), BoardForm::SolutionMaxLength);
    m_solution->setValidator(new CharsetValidator(QStringLiteral("0123456789ABCDEF"), m_solution));
    m_quantity = pickList(QStringLiteral("cbBI_Quantity"), numbers(1, 32));
    m_pcbVersion = pickList(QStringLiteral("cbBI_PCBVersion"), letters());
    m_overwriteSC = new QCheckBox(QStringLiteral("Overwrite Special Code"));
    m_overwriteSC->setObjectName(QStringLiteral("cbBI_OverwriteSC"));
    m_specialCode = edit(QStringLiteral("edtBI_SC"));
    // Only the characters are checked. The 0000 - FFFF range of each ';' part, named by the
    // labels, is not enforced here.
    m_specialCode->setValidator(new CharsetValidator(hexChars, m_specialCode));
    m_verFrom = pickList(QStringLiteral("cbBI_PCBVerFrom"), letters());
    m_verTo = pickList(QStringLiteral("cbBI_PCBVerTo"), letters());
    m_fwFile = edit(QStringLiteral("edtBI_FWFileName"));
    m_openFw = new QToolButton;
    m_openFw->setObjectName(QStringLiteral("bbOpenFM"));
    m_openFw->setText(QStringLiteral("..."));
    m_openFw->setToolTip(QStringLiteral("Open"));
    m_ver1 = edit(QStringLiteral("leBI_FWVer1"), BoardForm::VerMaxLength);
    m_ver2 = edit(QStringLiteral("leBI_FWVer2"), BoardForm::VerMaxLength);
    // The two version fields take decimal digits only, up to VerMaxLength.
    m_ver1->setValidator(new CharsetValidator(digits, m_ver1));
    m_ver2->setValidator(new CharsetValidator(digits, m_ver2));
    m_defaultFW = new QCheckBox(QStringLiteral("Set as Default Firmware"));
    m_defaultFW->setObjectName(QStringLiteral("cbDefaultFW"));
    m_apply = new QPushButton(QStringLiteral("&Apply"));
    m_apply->setObjectName(QStringLiteral("btnSetBI"));

    // Makes a label whose mnemonic moves focus to the control, and files it under that control. A
    // control may gather more than one label, as m_solution and m_specialCode each get two, and
    // enable() switches all of them.
    auto label = [this](const QString &text, QWidget *control) {
        auto *l = new QLabel(text);
        l->setBuddy(control);
        m_labels[control] << l;
        return l;
    };

    auto *info = new QGroupBox(QStringLiteral("Board Info"));
    auto *g = new QGridLayout(info);
    g->setContentsMargins(GroupMargins);
    g->setVerticalSpacing(RowSpacing);
    g->addWidget(label(QStringLiteral("Name"), m_name), 0, 0);
    g->addWidget(m_name, 0, 1, 1, 3);
    g->addWidget(label(QStringLiteral("PCB Type"), m_pcbType), 1, 0);
    g->addWidget(m_pcbType, 1, 1);
    g->addWidget(label(QStringLiteral("Quantity"), m_quantity), 1, 2);
    g->addWidget(m_quantity, 1, 3);
    g->addWidget(label(QStringLiteral("MCU Type"), m_mcuType), 2, 0);
    g->addWidget(m_mcuType, 2, 1);
    g->addWidget(label(QStringLiteral("PCB Version"), m_pcbVersion), 2, 2);
    g->addWidget(m_pcbVersion, 2, 3);
    g->addWidget(label(QStringLiteral("Solution"), m_solution), 3, 0);
    g->addWidget(m_solution, 3, 1);
    // This range hint is filed under m_solution as well, so it grays with the field.
    g->addWidget(label(QStringLiteral("(00 - FF)"), m_solution), 3, 2, 1, 2);
    g->addWidget(m_overwriteSC, 4, 0, 1, 4);
    g->addWidget(label(QStringLiteral("Special Code(Delimiter:[;]"), m_specialCode), 5, 0, 1, 2);
    g->addWidget(label(QStringLiteral("(0000 - FFFF each part)"), m_specialCode), 5, 2, 1, 2);
    g->addWidget(m_specialCode, 6, 0, 1, 4);
    g->addWidget(label(QStringLiteral("Available for PCB Version range:"), m_verFrom), 7, 0, 1, 4);
    auto *range = new QHBoxLayout;
    range->addWidget(m_verFrom, 1);
    // The "-" label is filed under m_verTo, so it is disabled along with the end of the range.
    range->addWidget(label(QStringLiteral("-"), m_verTo));
    range->addWidget(m_verTo, 1);
    range->addStretch(1);
    g->addLayout(range, 8, 0, 1, 4);
    // Only the two field columns take extra width; the label columns keep their natural width.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    auto *fw = new QGroupBox(QStringLiteral("Firmware"));
    auto *f = new QGridLayout(fw);
    f->setContentsMargins(GroupMargins);
    f->setVerticalSpacing(RowSpacing);
    f->addWidget(label(QStringLiteral("FW File Name"), m_fwFile), 0, 0);
    auto *file = new QHBoxLayout;
    file->addWidget(m_fwFile, 1);
    file->addWidget(m_openFw);
    // The file row spans columns 1-4, and the default-firmware check box below spans all five
    // columns.
    f->addLayout(file, 0, 1, 1, 4);
    f->addWidget(label(QStringLiteral("Ver1"), m_ver1), 1, 0);
    f->addWidget(m_ver1, 1, 1);
    f->addWidget(label(QStringLiteral("Ver2"), m_ver2), 1, 2);
    f->addWidget(m_ver2, 1, 3);
    f->addWidget(m_defaultFW, 2, 0, 1, 5);
    // The version fields are held to 50 pixels wide, enough for their short digit strings.
    m_ver1->setMaximumWidth(50);
    m_ver2->setMaximumWidth(50);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(GroupMargins);
    v->setSpacing(RowSpacing);
    v->addWidget(m_includeBI);
    v->addWidget(info);
    v->addWidget(fw);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_apply);
    v->addLayout(buttons);
    // The trailing stretch takes any spare height, so the groups keep their natural height at the
    // top.
    v->addStretch();

    connect(m_apply, &QPushButton::clicked, this, &BoardInfoForm::applyClicked);
    connect(m_openFw, &QToolButton::clicked, this, &BoardInfoForm::openFirmwareClicked);
    connect(m_includeBI, &QCheckBox::clicked, this, &BoardInfoForm::onIncludeBIClicked);
    showValues(BoardForm(), -1);
}

void BoardInfoForm::enable(QWidget *control, bool on)
{
    // m_labels.value gives an empty list for a control with no labels, such as the check boxes and
    // buttons, so then only the control changes.
    control->setEnabled(on);
    for (QLabel *l : m_labels.value(control))
        l->setEnabled(on);
}

void BoardInfoForm::onIncludeBIClicked()
{
    // Runs only on a user click, since clicked is not emitted by setChecked. It re-judges the
    // Overwrite Special Code box from the level last shown and the new include state. m_includeBI
    // is disabled at level -1, so a click comes only while a node is shown.
    enable(m_overwriteSC, overwriteScEnabled(m_level, m_includeBI->isChecked()));
}

BoardForm BoardInfoForm::values() const
{
    // Lists are returned as indexes, where 0 means "Select" was left chosen. Text fields are
    // returned as shown, already upper-cased where a validator is set.
    BoardForm f;
    f.includeBI = m_includeBI->isChecked();
    f.name = m_name->text();
    f.pcbType = m_pcbType->currentIndex();
    f.mcuType = m_mcuType->currentIndex();
    f.solution = m_solution->text();
    f.quantity = m_quantity->currentIndex();
    f.pcbVersion = m_pcbVersion->currentIndex();
    f.overwriteSC = m_overwriteSC->isChecked();
    f.specialCode = m_specialCode->text();
    f.verFrom = m_verFrom->currentIndex();
    f.verTo = m_verTo->currentIndex();
    f.fwFile = m_fwFile->text();
    f.ver1 = m_ver1->text();
    f.ver2 = m_ver2->text();
    f.defaultFW = m_defaultFW->isChecked();
    return f;
}

void BoardInfoForm::showValues(const BoardForm &f, int level)
{
    // The level is kept so that a later include click can re-judge the Overwrite Special Code box.
    m_level = level;
    m_includeBI->setChecked(f.includeBI);
    m_name->setText(f.name);
    m_pcbType->setCurrentIndex(f.pcbType);
    m_mcuType->setCurrentIndex(f.mcuType);
    m_solution->setText(f.solution);
    m_quantity->setCurrentIndex(f.quantity);
    m_pcbVersion->setCurrentIndex(f.pcbVersion);
    m_overwriteSC->setChecked(f.overwriteSC);
    m_specialCode->setText(f.specialCode);
    m_verFrom->setCurrentIndex(f.verFrom);
    m_verTo->setCurrentIndex(f.verTo);
    m_fwFile->setText(f.fwFile);
    m_ver1->setText(f.ver1);
    m_ver2->setText(f.ver2);
    m_defaultFW->setChecked(f.defaultFW);

    // Level -1 means no node: any is false, and every control below is disabled whatever
    // formEnableFor returns.
    const BoardFormEnable e = formEnableFor(level);
    const bool any = level >= 0;
    enable(m_includeBI, any && e.includeBI);
    enable(m_name, any && e.name);
    enable(m_pcbType, any && e.pcbType);
    enable(m_mcuType, any && e.mcuType);
    enable(m_solution, any && e.solution);
    enable(m_quantity, any && e.quantity);
    enable(m_pcbVersion, any && e.pcbVersion);
    // This box follows the include state being shown, not a flag of e.
    enable(m_overwriteSC, any && overwriteScEnabled(level, f.includeBI));
    enable(m_specialCode, any && e.specialCode);
    enable(m_verFrom, any && e.verRange);
    enable(m_verTo, any && e.verRange);
    // All five firmware controls share the single e.firmware flag.
    for (QWidget *w : {static_cast<QWidget *>(m_fwFile), static_cast<QWidget *>(m_openFw),
                       static_cast<QWidget *>(m_ver1), static_cast<QWidget *>(m_ver2),
                       static_cast<QWidget *>(m_defaultFW)})
        enable(w, any && e.firmware);
}

void BoardInfoForm::setFirmwareFile(const QString &path)
{
    m_fwFile->setText(path);
    // The cursor goes to the end, so a long path shows its file name.
    m_fwFile->setCursorPosition(int(path.size()));
}

void BoardInfoForm::focusName()
{
    m_name->setFocus();
}

void BoardInfoForm::focusFirmwareFile()
{
    m_fwFile->setFocus();
}
