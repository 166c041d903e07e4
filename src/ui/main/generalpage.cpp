/*
 * Builds the General page's widgets in two columns and wires their clicks and selections to the
 * page's handlers. Every widget is kept in a public pointer field and given an object name, so the
 * window and other pages reach it directly and findChild can find it by name. The constructor
 * stores the shell services and the port-label host by reference and sets portLister to
 * presentSerialPorts before buildUi runs. Two groups are created but marked with
 * ServiceOnly::mark, which the window's service-page switch handles through ServiceOnly::apply.
 */
#include "generalpage.h"

#include "serialports.h"
#include "serviceonly.h"
#include "shellservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Returns the same pointer, so a widget can be created, named and stored in one expression.
template <typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QGroupBox *group(const QString &title, const char *name, QWidget *parent)
{
    return named(new QGroupBox(title, parent), name);
}

} // namespace

GeneralPage::GeneralPage(ShellServices &shell, PortLabelHost &labels, QWidget *parent)
    : QWidget(parent)
    , portLister(presentSerialPorts)
    , m_shell(shell)
    , m_labels(labels)
{
    setObjectName(QStringLiteral("tsGeneral"));
    buildUi();
}

void GeneralPage::buildUi()
{
    // Both columns get stretch 1, so they share the width equally.
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(12, 10, 12, 10);
    columns->setSpacing(16);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    gbModeSelect = group(QStringLiteral("Matrix Interface Method"), "gbModeSelect", this);
    {
        auto *row = new QHBoxLayout(gbModeSelect);
        rbCOMMode = named(new QRadioButton(QStringLiteral("COM Port"), gbModeSelect), "rbCOMMode");
        rbLANMode = named(new QRadioButton(QStringLiteral("TCP/IP"), gbModeSelect), "rbLANMode");
        // setChecked does not emit clicked, so this starting choice runs no handler and sets no
        // link mode.
        rbLANMode->setChecked(true);
        row->addWidget(rbCOMMode);
        row->addWidget(rbLANMode);
        row->addStretch();
        // Clicks only: a mode set by the settings file runs the handler itself.
        connect(rbCOMMode, &QRadioButton::clicked, this, [this] { rbCOMModeClick(); });
        connect(rbLANMode, &QRadioButton::clicked, this, [this] { rbLANModeClick(); });
    }
    left->addWidget(gbModeSelect);

    gbCOMMode = group(QStringLiteral("Computer assigned COM Port"), "gbCOMMode", this);
    {
        auto *grid = new QGridLayout(gbCOMMode);
        lblPort = named(new QLabel(QStringLiteral("Port"), gbCOMMode), "lblPort");
        cbCOMList = named(new QComboBox(gbCOMMode), "cbCOMList");
        lblBR = named(new QLabel(QStringLiteral("Baudrate"), gbCOMMode), "lblBR");
        cbBRList = named(new QComboBox(gbCOMMode), "cbBRList");
        // btnConnectClick compares these texts literally to pick the baud rate, so they must stay
        // in step with it.
        cbBRList->addItems({QStringLiteral("57600"), QStringLiteral("115200")});
        cbBRList->setCurrentIndex(0);
        cbCOMList->setMinimumWidth(220);
        grid->addWidget(lblPort, 0, 0);
        grid->addWidget(cbCOMList, 0, 1);
        grid->addWidget(lblBR, 1, 0);
        grid->addWidget(cbBRList, 1, 1);
        // Stretching the empty third column keeps the labels and combos at their natural widths on
        // the left.
        grid->setColumnStretch(2, 1);
    }
    left->addWidget(gbCOMMode);

    gbLANMode = group(QStringLiteral("TCP control mode"), "gbLANMode", this);
    {
        auto *grid = new QGridLayout(gbLANMode);
        cbLANDevice = named(new QComboBox(gbLANMode), "cbLANDevice");
        // With a minimum contents length of 20, the combo's width is set by that length rather
        // than by its longest entry; the full text is in its tooltip.
        cbLANDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cbLANDevice->setMinimumContentsLength(20);
        btnDeleteDevice = named(new QPushButton(QStringLiteral("×"), gbLANMode), "btnDeleteDevice");
        btnDeleteDevice->setFixedWidth(32);
        btnSearchDevice = named(new QPushButton(QStringLiteral("&Search ..."), gbLANMode), "btnSearchDevice");
        btnConfig = named(new QPushButton(QStringLiteral("C&onfig ..."), gbLANMode), "btnConfig");
        grid->addWidget(cbLANDevice, 0, 0, 1, 3);
        grid->addWidget(btnDeleteDevice, 0, 3);
        grid->addWidget(btnSearchDevice, 1, 0);
        grid->addWidget(btnConfig, 1, 1);
        grid->setColumnStretch(2, 1);
        // activated fires only on a user's choice, not on setCurrentIndex, so code that changes
        // the selection calls cbLANDeviceChange itself.
        connect(cbLANDevice, &QComboBox::activated, this, [this] { cbLANDeviceChange(); });
        connect(btnDeleteDevice, &QPushButton::clicked, this, [this] { btnDeleteDeviceClick(); });
    }
    left->addWidget(gbLANMode);

    gbConnection = group(QStringLiteral("Connection"), "gbConnection", this);
    {
        auto *row = new QHBoxLayout(gbConnection);
        btnConnect = named(new QPushButton(QStringLiteral("&Connect"), gbConnection), "btnConnect");
        btnConnect->setMinimumWidth(140);
        imgOpen = named(new QLabel(gbConnection), "imgOpen");
        imgClose = named(new QLabel(gbConnection), "imgClose");
        imgOpen->setPixmap(Glyphs::lamp(true));
        imgClose->setPixmap(Glyphs::lamp(false));
        // Only the closed lamp shows at start; showConnectionState later shows exactly one of the
        // two.
        imgOpen->setVisible(false);
        row->addWidget(btnConnect);
        row->addSpacing(20);
        row->addWidget(imgOpen);
        row->addWidget(imgClose);
        row->addStretch();
        connect(btnConnect, &QPushButton::clicked, this, [this] { btnConnectClick(); });
    }
    left->addWidget(gbConnection);
    left->addStretch();

    auto *refresh = group(QStringLiteral("Refresh device status"), "gbRefreshStatus", this);
    {
        auto *row = new QHBoxLayout(refresh);
        btnGetDevStatus = named(new QPushButton(QStringLiteral("&Display Status"), refresh), "btnGetDevStatus");
        btnGetDevStatus->setMinimumWidth(140);
        row->addWidget(btnGetDevStatus);
        row->addStretch();
        connect(btnGetDevStatus, &QPushButton::clicked, this, [this] { btnGetDevStatusClick(); });
    }
    right->addWidget(refresh);

    auto *info = group(QStringLiteral("Device information"), "gbDeviceInfo", this);
    {
        auto *col = new QVBoxLayout(info);
        lblDevice = named(new QLabel(QStringLiteral(" Device: Unknown"), info), "lblDevice");
        lblVersion = named(new QLabel(QStringLiteral("Version: Unknown"), info), "lblVersion");
        col->addWidget(lblDevice);
        col->addWidget(lblVersion);
    }
    right->addWidget(info);

    auto *power = group(QStringLiteral("Power Control (Press Power Button to turn On/Off Matrix)"), "gbPower", this);
    {
        auto *row = new QHBoxLayout(power);
        bbPower = named(new QPushButton(power), "bbPower");
        bbPower->setIconSize(QSize(72, 72));
        bbPower->setFixedSize(96, 96);
        row->addStretch();
        row->addWidget(bbPower);
        row->addStretch();
        // The power button shows undetermined until the first power query.
        setPowerGlyph(Glyphs::Power::Undetermined);
        connect(bbPower, &QPushButton::clicked, this, [this] { bbPowerClick(); });
    }
    right->addWidget(power);

    auto *notes = new QVBoxLayout;
    notes->setSpacing(0);
    // Six lines for the six lblNote slots; the window later replaces the first line's text.
    static const char *const NoteTexts[6] = {
        "Note:",
        "1. Select Matrix interface method and connect via COM port or TCP/IP.",
        "2. Press 'Connect' button and make sure 'Connection status indicator'",
        "    turns green indicating connection to Matrix has been established.",
        "3. Press 'Display Status' button and Matrix information will be shown in",
        "   'Device information'.",
    };
    for (int i = 0; i < 6; ++i) {
        lblNote[i] = new QLabel(QString::fromLatin1(NoteTexts[i]), this);
        lblNote[i]->setObjectName(QStringLiteral("lblNote%1").arg(i + 1));
        notes->addWidget(lblNote[i]);
    }
    right->addLayout(notes);
    right->addStretch();

    // Present in the form but not shown in this edition.
    auto *tags = group(QStringLiteral("Display tags setting"), "gbDisplayTag", this);
    {
        auto *row = new QHBoxLayout(tags);
        cbDisplayTag = named(new QCheckBox(QStringLiteral("Display Input, Output tags when focus setting buttons"), tags),
                             "cbDisplayTag");
        row->addWidget(cbDisplayTag);
    }
    ServiceOnly::mark(tags);
    // Holds the input type labels (placed by the window).
    gbInOutConnection = group(QStringLiteral("Input And Output Settings"), "gbInOutConnection", this);
    // An empty layout is installed so that layout() is not null when the window adds the input
    // type labels to this group.
    new QVBoxLayout(gbInOutConnection);
    // count() - 1 is the stretch added above, so the group goes in just before it, below the
    // notes.
    right->insertWidget(right->count() - 1, gbInOutConnection);
    ServiceOnly::mark(gbInOutConnection);
}

// The colour is set in all three palette groups, so it does not change with window activation:
// black when enabled, grey (128, 128, 128) when disabled.
void GeneralPage::setGroupCaptionColour(QGroupBox *box, bool enabled)
{
    QPalette pal = box->palette();
    const QColor colour = enabled ? QColor(Qt::black) : QColor(128, 128, 128);
    pal.setColor(QPalette::Active, QPalette::WindowText, colour);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, colour);
    box->setPalette(pal);
}

void GeneralPage::setPowerGlyph(Glyphs::Power glyph)
{
    // m_glyph mirrors the drawn icon, so powerGlyph() reports what the button shows; the icon is
    // redrawn on each call.
    m_glyph = glyph;
    bbPower->setIcon(QIcon(Glyphs::power(glyph)));
}
