#pragma once

#include "shellupgradehost.h"
#include "upgrade.h"
#include "upgraderecord.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TCTVData;
class TKvGauge;
struct BoardNode;

// The "Upgrade Firmware" page: the board tree of the opened package on the
// left; the file, the gauge, the options, "Plan", "&Upgrade" and the messages
// on the right. The upgrade itself is FirmwareUpgrade; the page shows what it
// reports and keeps the record of the last upgrade.
class UpgradeFirmwarePage : public QWidget, private UpgradeView {
    Q_OBJECT
public:
    UpgradeFirmwarePage(ShellServices &shell, UpgradeRecord &record, QWidget *parent = nullptr);
    ~UpgradeFirmwarePage() override;

    // The 13 lines the pane holds at start-up and after "&Clear".
    static QStringList advice();
    void writeAdvice();

    // User actions.
    void bbFWOpenClick();
    void openFile(const QString &path);
    void btnFWUpgradeClick();
    void btnFWPlanClick();
    void btnClearMsgUGClick() { writeAdvice(); }
    void tvFWUpgradeDblClick();
    void tvFWUpgradeClick(BoardNode *node);

    // A part's progress from the link: the gauge follows it unless the
    // percentage is the one shown last.
    void partProgress(qint64 identity, int percent);
    bool upgrading() const { return m_upgrading; }

    const UpgradeRecord &lastUpgrade() const { return m_record; }
    FirmwareUpgrade &procedure() { return *m_upgrade; }
    TCTVData &treeView() { return *tvFWUpgrade; }
    bool doubleClickToggle() const { return m_doubleClickToggle; }

    QLineEdit *edtFWOpen;
    QToolButton *bbFWOpen;
    TKvGauge *tsgFWUpgrade;
    QPushButton *btnFWPlan;
    QPushButton *btnFWUpgrade;
    QCheckBox *cbForce;
    QCheckBox *cbBIOnly;
    QPlainTextEdit *mmoMessageUpgrade;
    QPushButton *btnClearMsgUG;
    TCTVData *tvFWUpgrade;

private:
    // UpgradeView
    void addLine(const QString &line) override;
    void clearPane() override;
    void setGaugeCaption(const QString &caption) override;
    void setGaugePosition(int percent) override;
    void forgetPartPercent() override { m_lastPartPercent = 0; }
    void setControlsEnabled(bool on) override;

    void keepRecord(const UpgradeOutcome &outcome);

    ShellServices &m_shell;
    UpgradeRecord &m_record;
    ShellUpgradeHost m_host;
    std::unique_ptr<FirmwareUpgrade> m_upgrade;
    QString m_lastFolder;
    bool m_doubleClickToggle = false;
    bool m_upgrading = false;
    int m_lastPartPercent = 0;
};
