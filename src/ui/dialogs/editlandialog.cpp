/*
 * Builds and runs the modal "TCP configuration" dialog. The caller fills it through fillFromEntry,
 * or sets the MAC fields writable together with usedMacs and duplicateCheck. showEvent then
 * restores the entry's addressing choice in FormShow. The radio buttons enable or disable the
 * address fields and their labels. OK clamps the twelve address fields and, when the MAC is
 * writable, checks its form, its bit 0 and whether it is already in use. addressing() packs the
 * fields afterwards. An event filter on every focusable child sends Up-arrow and MAC double-clicks
 * to the MAC generation.
 */
#include "editlandialog.h"

#include "bytefield.h"
#include "constants.h"
#include "prompts.h"
#include "textutil.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace ModuleProtocol;

namespace {

// Two hex digits; lower case is taken as upper case.
class MacByteValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The input is upper-cased in place, so typing "ab" shows "AB". An empty text is Acceptable,
    // so the field can be emptied while typing.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        for (QChar c : input)
            if (!c.isDigit() && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
                return Invalid;
        return input.size() <= 2 ? Acceptable : Invalid;
    }
};

// A dotted text split into four field texts: parts 0-255 kept, below 0 "0",
// above 255 "255", anything else "0".
QStringList addressParts(const QString &dotted)
{
    // A missing part reads as "0": "192.168.1" gives 192, 168, 1, 0. Out-of-range parts are
    // clamped, so "300.-5.x.7" gives 255, 0, 0, 7. Parts after the fourth are ignored.
    const QStringList parts = dotted.split(QLatin1Char('.'));
    QStringList out;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const qlonglong v = parts.value(i).trimmed().toLongLong(&ok);
        if (!ok)
            out << QStringLiteral("0");
        else if (v < 0)
            out << QStringLiteral("0");
        else if (v > 255)
            out << QStringLiteral("255");
        else
            out << QString::number(v);
    }
    return out;
}

std::array<quint8, 4> fieldBytes(ByteField *const fields[4])
{
    std::array<quint8, 4> bytes{};
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = quint8(qBound(0, TextUtil::clampByteText(fields[i]->text()).toInt(), 255));
    return bytes;
}

} // namespace

TfrmEditLAN::TfrmEditLAN(Prompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("frmEditLAN"));
    setWindowTitle(QStringLiteral("TCP configuration"));
    setModal(true);
    buildUi();
}

void TfrmEditLAN::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Device information"), this);
    box->setObjectName(QStringLiteral("gbDeviceInfo"));
    outer->addWidget(box);
    auto *col = new QVBoxLayout(box);

    auto *tagRow = new QHBoxLayout;
    auto *tagLabel = new QLabel(QStringLiteral("Device Tag"), box);
    tagLabel->setObjectName(QStringLiteral("lblDeviceTag"));
    leDeviceTag = new QLineEdit(box);
    leDeviceTag->setObjectName(QStringLiteral("leDeviceTag"));
    leDeviceTag->setMaxLength(TagLength);
    tagLabel->setBuddy(leDeviceTag);
    tagRow->addWidget(tagLabel);
    tagRow->addWidget(leDeviceTag, 1);
    col->addLayout(tagRow);
    lblDevTagLen = new QLabel(QStringLiteral("*Max tag length: 32 characters"), box);
    lblDevTagLen->setObjectName(QStringLiteral("lblDevTagLen"));
    col->addWidget(lblDevTagLen);

    auto *modeRow = new QHBoxLayout;
    rbDHCP = new QRadioButton(QStringLiteral("Auto IP"), box);
    rbDHCP->setObjectName(QStringLiteral("rbDHCP"));
    rbDHCP->setProperty("Tag", 1);
    rbStaticIP = new QRadioButton(QStringLiteral("Static IP"), box);
    rbStaticIP->setObjectName(QStringLiteral("rbStaticIP"));
    rbStaticIP->setChecked(true);
    modeRow->addWidget(rbDHCP);
    modeRow->addSpacing(24);
    modeRow->addWidget(rbStaticIP);
    modeRow->addStretch();
    col->addLayout(modeRow);
    connect(rbDHCP, &QRadioButton::clicked, this, [this] { rbDHCPClick(true); });
    connect(rbStaticIP, &QRadioButton::clicked, this, [this] { rbDHCPClick(false); });

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    // Each row gives its caption, the label's object name, the prefix for the field names and the
    // array to fill. The fields are named prefix plus 1-4, as in edtIPField1.
    const struct {
        const char *label;
        const char *labelName;
        const char *prefix;
        ByteField **fields;
    } rows[] = {
        {"IP address", "lblIPAddr", "edtIPField", edtIPField},
        {"Gateway", "lblGateway", "edtGWField", edtGWField},
        {"Subnet mask", "lblSubnetMask", "edtSNMField", edtSNMField},
    };
    int r = 0;
    for (const auto &row : rows) {
        auto *label = new QLabel(QLatin1String(row.label), box);
        label->setObjectName(QLatin1String(row.labelName));
        grid->addWidget(label, r, 0);
        m_addressWidgets << label;
        for (int i = 0; i < 4; ++i) {
            // Dots go in even columns and fields in odd ones: field i sits in column 2i + 1, so
            // the four fields take columns 1, 3, 5 and 7.
            if (i > 0) {
                auto *dot = new QLabel(QStringLiteral("."), box);
                grid->addWidget(dot, r, 2 * i);
                m_addressWidgets << dot;
            }
            row.fields[i] = new ByteField(QStringLiteral("%1%2").arg(QLatin1String(row.prefix)).arg(i + 1), box);
            // Address fields start as "255" and disabled; fillFromEntry or Reset puts real values
            // in.
            row.fields[i]->setText(QStringLiteral("255"));
            row.fields[i]->setEnabled(false);
            grid->addWidget(row.fields[i], r, 2 * i + 1);
            m_addressWidgets << row.fields[i];
        }
        ++r;
    }
    auto *macLabel = new QLabel(QStringLiteral("MAC"), box);
    macLabel->setObjectName(QStringLiteral("lblMAC"));
    grid->addWidget(macLabel, r, 0);
    // The six MAC fields take columns 1-11, and column 12 takes the spare width.
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            grid->addWidget(new QLabel(QStringLiteral("-"), box), r, 2 * i);
        edtMACField[i] = new QLineEdit(QStringLiteral("00"), box);
        edtMACField[i]->setObjectName(QStringLiteral("edtMACField%1").arg(i + 1));
        edtMACField[i]->setMaxLength(2);
        edtMACField[i]->setValidator(new MacByteValidator(edtMACField[i]));
        edtMACField[i]->setAlignment(Qt::AlignCenter);
        // The MAC fields take the address fields' width, so the address rows must be built before
        // this loop.
        edtMACField[i]->setFixedWidth(edtIPField[0]->sizeHint().width());
        grid->addWidget(edtMACField[i], r, 2 * i + 1);
    }
    grid->setColumnStretch(12, 1);
    col->addLayout(grid);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnReset = new QPushButton(QStringLiteral("Reset"), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnReset->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnReset);
    outer->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });

    // The form sees the keys first (Up-arrow runs the MAC generation).
    for (QWidget *w : findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
    // The rule enables the labels and dots of the static default. The twelve fields are then
    // disabled again and stay so until FormShow or a radio click runs the rule.
    applyAddressingRule(false);
    for (ByteField *f : edtIPField)
        f->setEnabled(false);
    for (ByteField *f : edtGWField)
        f->setEnabled(false);
    for (ByteField *f : edtSNMField)
        f->setEnabled(false);
}

void TfrmEditLAN::fillFromEntry(const QString &entry, const QString &mac)
{
    leDeviceTag->setText(DeviceEntryField(entry, 0));
    lblDevTagLen->hide();
    rbDHCP->show();
    rbStaticIP->show();
    // Only the exact text "Auto IP" in field 1 means automatic addressing; any other text counts
    // as static. Fields 2-4 give the address, gateway and mask.
    initialDhcp = DeviceEntryField(entry, 1) == QLatin1String("Auto IP");
    const QStringList ip = addressParts(DeviceEntryField(entry, 2));
    const QStringList gateway = addressParts(DeviceEntryField(entry, 3));
    const QStringList mask = addressParts(DeviceEntryField(entry, 4));
    for (int i = 0; i < 4; ++i) {
        edtIPField[i]->setText(ip[i]);
        edtGWField[i]->setText(gateway[i]);
        edtSNMField[i]->setText(mask[i]);
    }
    Mac bytes{};
    parseMac(mac, &bytes);
    // All six fields are rewritten as two upper-case hex digits from the parsed bytes.
    writeMac(bytes, 0);
    // In the configuration flow the MAC is read-only, so OK skips every MAC check.
    setMacReadOnly(true);
    duplicateCheck = false;
    rbDHCP->setEnabled(true);
    rbStaticIP->setEnabled(true);
}

void TfrmEditLAN::setMacReadOnly(bool readOnly)
{
    m_macReadOnly = readOnly;
    for (QLineEdit *f : edtMACField)
        f->setReadOnly(readOnly);
}

void TfrmEditLAN::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmEditLAN::FormShow()
{
    // Nothing happens unless the Auto IP button is visible and enabled, as fillFromEntry leaves
    // it. Otherwise the radio choice and field states stay as they were.
    if (!rbDHCP->isVisible() || !rbDHCP->isEnabled())
        return;
    QRadioButton *initial = initialDhcp ? rbDHCP : rbStaticIP;
    initial->setChecked(true);
    initial->setFocus();
    // Enables or disables the address widgets to match the restored choice.
    applyAddressingRule(initialDhcp);
}

void TfrmEditLAN::applyAddressingRule(bool dhcp)
{
    for (QWidget *w : std::as_const(m_addressWidgets))
        w->setEnabled(!dhcp);
}

void TfrmEditLAN::rbDHCPClick(bool dhcp)
{
    applyAddressingRule(dhcp);
}

bool TfrmEditLAN::dhcpChosen() const
{
    return rbDHCP->isChecked();
}

void TfrmEditLAN::btnResetClick()
{
    if (!m_prompts.confirm(QStringLiteral("Sure to reset TCP configurations?")))
        return;
    // After the confirmation the tag, static mode and factory addresses are set, and the MAC
    // fields keep their contents. Each factory string is indexed 0-3 after splitting on '.', so
    // each needs four parts.
    leDeviceTag->setText(Constants::FactoryTag);
    rbStaticIP->setChecked(true);
    applyAddressingRule(false);
    const QStringList ip = Constants::FactoryIp.split(QLatin1Char('.'));
    const QStringList gateway = Constants::FactoryGateway.split(QLatin1Char('.'));
    const QStringList mask = Constants::FactoryMask.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        edtIPField[i]->setText(ip[i]);
        edtGWField[i]->setText(gateway[i]);
        edtSNMField[i]->setText(mask[i]);
    }
}

QString TfrmEditLAN::macText() const
{
    QStringList parts;
    for (QLineEdit *f : edtMACField)
        parts << f->text();
    return parts.join(QLatin1Char('-'));
}

QString TfrmEditLAN::macField(int i) const
{
    return edtMACField[i]->text();
}

bool TfrmEditLAN::parsedMac(Mac *mac) const
{
    // The text is the six fields joined with '-'. For fields "a", "", "0f", ... the parts become
    // "0A", "00" and "0F", and only the first two characters of a part are read. The split must
    // give exactly six parts.
    const QString text = macText().trimmed().toUpper();
    for (QChar c : text)
        if (!QStringLiteral("0123456789ABCDEF-").contains(c))
            return false;
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 6)
        return false;
    for (int i = 0; i < 6; ++i) {
        QString p = parts[i];
        if (p.isEmpty())
            p = QStringLiteral("00");
        else if (p.size() == 1)
            p.prepend(QLatin1Char('0'));
        (*mac)[size_t(i)] = quint8(p.left(2).toUInt(nullptr, 16));
    }
    return true;
}

void TfrmEditLAN::writeMac(const Mac &mac, int from)
{
    // from lets the generation rewrite only fields 3-5 and keep the first three bytes on screen.
    for (int i = from; i < 6; ++i)
        edtMACField[i]->setText(TextUtil::hex2(mac[size_t(i)]));
}

bool TfrmEditLAN::bit0Refused(const Mac &mac)
{
    // Bit 0 of an Ethernet MAC's first byte marks a group (multicast) address: a first byte of 01
    // or 0F is refused, and 02 is allowed.
    if (!(mac[0] & 1))
        return false;
    edtMACField[0]->setFocus();
    m_prompts.error(QStringLiteral("The bit0 of MAC first byte [") + edtMACField[0]->text()
                    + QStringLiteral("] CAN NOT be 1, please change."));
    return true;
}

void TfrmEditLAN::btnOKClick()
{
    // All address fields are clamped before any check, even when the MAC is read-only, so
    // addressing() after accept reads the final texts.
    for (ByteField *const *group : {edtIPField, edtGWField, edtSNMField})
        for (int i = 0; i < 4; ++i)
            group[i]->normalise();
    if (m_macReadOnly) {
        accept();
        return;
    }
    Mac mac{};
    if (!parsedMac(&mac)) {
        m_prompts.error(QStringLiteral("MAC address not correct."));
        return;
    }
    // The MAC is rewritten in its two-digit upper-case form before the duplicate check. The check
    // compares that text, as in "0A-00-...", so usedMacs entries must be written the same way.
    writeMac(mac, 0);
    if (bit0Refused(mac))
        return;
    if (duplicateCheck && usedMacs.contains(macText())) {
        m_prompts.error(QStringLiteral("MAC address [") + macText() + QStringLiteral("] has been used, please change."));
        return;
    }
    accept();
}

void TfrmEditLAN::edtMACField1DblClick()
{
    // The loop below runs processEvents, so a second double-click or Up-arrow re-enters this
    // method. Clearing the flag then ends the loop after its current try.
    if (m_generating) {
        m_generating = false; // a second double-click stops the generation
        return;
    }
    Mac mac{};
    if (!parsedMac(&mac)) {
        m_prompts.error(QStringLiteral("MAC address not correct."));
        return;
    }
    // Generation runs only when duplicateCheck is on. It keeps the first three bytes, draws the
    // last three from 0-255 and repeats until the MAC is no longer in usedMacs or the flag is
    // cleared. With the check off, only the bit 0 test below runs.
    if (duplicateCheck) {
        writeMac(mac, 0);
        m_generating = true;
        QRandomGenerator *random = QRandomGenerator::global();
        do {
            for (int i = 3; i < 6; ++i)
                mac[size_t(i)] = quint8(random->bounded(256));
            writeMac(mac, 3);
            QApplication::processEvents();
        } while (m_generating && usedMacs.contains(macText()));
        m_generating = false;
    }
    // Generation never changes byte 0, so this test applies to the byte the user entered.
    bit0Refused(mac);
}

ModuleProtocol::Addressing TfrmEditLAN::addressing() const
{
    Addressing a;
    // The MAC is read from the fields as they stand, the addressing mode from the radio button,
    // and the twelve fields through fieldBytes.
    parsedMac(&a.mac);
    a.dhcp = dhcpChosen();
    a.ip = fieldBytes(edtIPField);
    a.gateway = fieldBytes(edtGWField);
    a.mask = fieldBytes(edtSNMField);
    a.tag = leDeviceTag->text();
    return a;
}

QString TfrmEditLAN::ipText() const
{
    QStringList parts;
    for (ByteField *f : edtIPField)
        parts << f->text();
    return parts.join(QLatin1Char('.'));
}

bool TfrmEditLAN::eventFilter(QObject *watched, QEvent *event)
{
    // Up-arrow in any filtered widget starts or stops the generation. The key still goes on to the
    // widget, because this branch does not return.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Up)
        edtMACField1DblClick();
    // A double-click is taken over only on a MAC field; returning true keeps the field from
    // handling it itself.
    if (event->type() == QEvent::MouseButtonDblClick)
        for (QLineEdit *f : edtMACField)
            if (watched == f) {
                edtMACField1DblClick();
                return true;
            }
    return QDialog::eventFilter(watched, event);
}
