/*
 * Builds the fixed-size About dialog: the tool title, the program version and the runtime Qt
 * version as selectable text, a link-trace checkbox and an OK button that accepts. The layout's
 * fixed size constraint sizes the dialog to its contents.
 */
#include "aboutbox.h"

#include "constants.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    // The title is HTML-escaped because the label shows it as rich text inside <b>.
    auto *title = new QLabel(QStringLiteral("<b>%1</b>").arg(Constants::ToolTitle.toHtmlEscaped()), this);
    lblVersion = new QLabel(QStringLiteral("Version ") + versionText(), this);
    lblVersion->setObjectName(QStringLiteral("lblAboutVersion"));
    lblQtVersion = new QLabel(qtVersionText(), this);
    lblQtVersion->setObjectName(QStringLiteral("lblAboutQtVersion"));
    for (QLabel *l : {lblVersion, lblQtVersion})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cbLinkTrace = new QCheckBox(QStringLiteral("Show the link trace (every frame sent and received)"), this);
    cbLinkTrace->setObjectName(QStringLiteral("cbLinkTrace"));
    cbLinkTrace->setToolTip(QStringLiteral("For support cases: the trace window can be saved to a text file"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(lblVersion);
    layout->addWidget(lblQtVersion);
    layout->addSpacing(8);
    layout->addWidget(cbLinkTrace);
    layout->addWidget(buttons);
    // SetFixedSize keeps the dialog at its layout's size hint and stops the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString AboutBox::versionText()
{
    // "ver4.50" as the caption shows it.
    return Constants::VersionText.mid(3);
}

QString AboutBox::qtVersionText()
{
    // qVersion() is the Qt version found at run time, and QT_VERSION_STR is the one the program
    // was compiled against; they can differ.
    return QStringLiteral("Qt %1 (built with %2)").arg(QLatin1String(qVersion()), QLatin1String(QT_VERSION_STR));
}
