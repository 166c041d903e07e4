/*
 * Builds the network module's query and reset groups, and runs both commands directly on the
 * shell's link. Each handler first passes readyToSend, then clears CommandReady for the command
 * and sets it back afterwards, so other commands are refused meanwhile. A successful reset chains
 * into the query, so the labels show the module's state after the reset.
 */
#include "tcpmodulegroups.h"

#include "kvcomcontrol.h"
#include "lanmodule.h"
#include "serviceonly.h"
#include "shellservices.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TcpModuleGroups::TcpModuleGroups(ShellServices &shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("TcpModuleGroups"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);

    gbTCPModInfo = new QGroupBox(QStringLiteral("TCP Module infomation"), this);
    gbTCPModInfo->setObjectName(QStringLiteral("gbTCPModInfo"));
    {
        auto *row = new QHBoxLayout(gbTCPModInfo);
        auto *labels = new QVBoxLayout;
        lblTCPVersion = new QLabel(LanModule::VersionLabel, gbTCPModInfo);
        lblTCPVersion->setObjectName(QStringLiteral("lblTCPVersion"));
        lblTCPDHCP = new QLabel(LanModule::DhcpLabel, gbTCPModInfo);
        lblTCPDHCP->setObjectName(QStringLiteral("lblTCPDHCP"));
        lblTCPIPAddr = new QLabel(LanModule::IpLabel, gbTCPModInfo);
        lblTCPIPAddr->setObjectName(QStringLiteral("lblTCPIPAddr"));
        for (QLabel *l : {lblTCPVersion, lblTCPDHCP, lblTCPIPAddr}) {
            l->setMinimumWidth(220);
            labels->addWidget(l);
        }
        btnQueryTCPModInfo = new QPushButton(QStringLiteral("&Query"), gbTCPModInfo);
        btnQueryTCPModInfo->setObjectName(QStringLiteral("btnQueryTCPModInfo"));
        btnQueryTCPModInfo->setMinimumWidth(100);
        row->addLayout(labels, 1);
        row->addWidget(btnQueryTCPModInfo, 0, Qt::AlignTop);
        connect(btnQueryTCPModInfo, &QPushButton::clicked, this, [this] { btnQueryTCPModInfoClick(); });
    }
    col->addWidget(gbTCPModInfo);

    gbResetDefault = new QGroupBox(QStringLiteral("Reset TCP Module"), this);
    gbResetDefault->setObjectName(QStringLiteral("gbResetDefault"));
    {
        auto *row = new QHBoxLayout(gbResetDefault);
        btnReset = new QPushButton(QStringLiteral("&Reset ..."), gbResetDefault);
        btnReset->setObjectName(QStringLiteral("btnReset"));
        btnReset->setMinimumWidth(100);
        row->addStretch();
        row->addWidget(btnReset);
        connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    }
    col->addWidget(gbResetDefault);
    // Complete, but not shown in this edition.
    ServiceOnly::mark(gbResetDefault);
}

QList<QWidget *> TcpModuleGroups::comFollowers() const
{
    // The group boxes and every control inside them are listed, so the window can enable or
    // disable each one.
    return {gbTCPModInfo, lblTCPVersion, lblTCPDHCP, lblTCPIPAddr, btnQueryTCPModInfo, gbResetDefault, btnReset};
}

bool TcpModuleGroups::readyToSend()
{
    LinkFlags &flags = m_shell.flags();
    // This is the same gate as a transfer: an abort request or a failed connect ends quietly, and
    // a command that is already running gets the in-processing message.
    if (flags.AbortRequested || !m_shell.ensureConnected())
        return false;
    if (!flags.CommandReady) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("In processing, command ignored"));
        return false;
    }
    return true;
}

void TcpModuleGroups::btnQueryTCPModInfoClick()
{
    if (!readyToSend())
        return;
    LinkFlags &flags = m_shell.flags();
    flags.CommandReady = false;
    // The button stays disabled during the query, so it cannot be pressed again until the result
    // is in.
    btnQueryTCPModInfo->setEnabled(false);
    m_shell.ShowStatus(Panel::Status, QStringLiteral("Query TCP Module information ..."));
    // The labels go back to their bare captions first, so a failed query leaves no values from an
    // earlier one.
    lblTCPVersion->setText(LanModule::VersionLabel);
    lblTCPDHCP->setText(LanModule::DhcpLabel);
    lblTCPIPAddr->setText(LanModule::IpLabel);

    const std::optional<LanModule::ModuleInfo> info = LanModule::query(m_shell.link());
    if (info) {
        m_shell.ShowStatus(Panel::Status, QStringLiteral("Query TCP Module ok"));
        lblTCPVersion->setText(LanModule::versionLabel(*info));
        lblTCPDHCP->setText(LanModule::dhcpLabel(*info));
        lblTCPIPAddr->setText(LanModule::ipLabel(*info));
    } else {
        m_shell.ShowStatus(Panel::Status, QStringLiteral("Query TCP Module failed"), true);
    }
    btnQueryTCPModInfo->setEnabled(true);
    flags.CommandReady = true;
    m_shell.ShowStatus(Panel::Message, QString());
}

void TcpModuleGroups::btnResetClick()
{
    if (!readyToSend())
        return;
    LinkFlags &flags = m_shell.flags();
    m_shell.ShowStatus(Panel::Status, QStringLiteral("Reset Default ..."));
    // A missing confirmReset callback counts as No, so the reset is cancelled without asking.
    if (!confirmReset || !confirmReset()) {
        m_shell.ShowStatus(Panel::Status, QStringLiteral("Reset Default cancelled"));
        return;
    }
    flags.CommandReady = false;
    if (LanModule::reset(m_shell.link())) {
        m_shell.ShowStatus(Panel::Status, QStringLiteral("Reset Default ok"));
        // CommandReady must be true again before the follow-up query, because readyToSend refuses
        // while it is false.
        flags.CommandReady = true;
        btnQueryTCPModInfoClick();
    } else {
        m_shell.ShowStatus(Panel::Status, QStringLiteral("Reset Default failed"), true);
        flags.CommandReady = true;
    }
    // The message panel is cleared whether the reset worked or failed; after a success the chained
    // query has already cleared it once.
    m_shell.ShowStatus(Panel::Message, QString());
}
