#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class ShellServices;

// The network module's groups of the Advanced page: "TCP Module infomation"
// (the query: version, addressing and IP address) and "Reset TCP Module" (the
// reset to factory addressing after a typed confirmation; hidden in this
// edition). One widget that a page adds to its layout. Their enabled state
// follows the COM group of the General page: the window registers
// comFollowers() there.
class TcpModuleGroups : public QWidget {
    Q_OBJECT
public:
    explicit TcpModuleGroups(ShellServices &shell, QWidget *parent = nullptr);

    // The typed confirmation of the reset; true for Yes. The window sets it.
    std::function<bool()> confirmReset;

    // The controls whose enabled state follows the COM group.
    QList<QWidget *> comFollowers() const;

    void btnQueryTCPModInfoClick();
    void btnResetClick();

    QGroupBox *gbTCPModInfo = nullptr;
    QLabel *lblTCPVersion = nullptr;
    QLabel *lblTCPDHCP = nullptr;
    QLabel *lblTCPIPAddr = nullptr;
    QPushButton *btnQueryTCPModInfo = nullptr;
    QGroupBox *gbResetDefault = nullptr;
    QPushButton *btnReset = nullptr;

private:
    // Not while closing; connected first; refused while another command runs.
    bool readyToSend();

    ShellServices &m_shell;
};
