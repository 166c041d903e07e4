#pragma once

#include "legacyfw.h"
#include "legacyupgrade.h"
#include "shellupgradehost.h"
#include "upgraderecord.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TKvGauge;

// The hidden " Firmware Upgrade" page: a ".fw" file, one box per processor
// slot that the file holds, and an upgrade of the ticked slots.
class LegacyUpgradePage : public QWidget, private UpgradeView {
    Q_OBJECT
public:
    LegacyUpgradePage(ShellServices &shell, UpgradeRecord &record, QWidget *parent = nullptr);

    void bbOpenFWClick();
    void openFile(const QString &path);
    void btnUpgradeFWClick();
    // "All" of a row (input: LegacyFw::InputCard, output: LegacyFw::OutputCard).
    void allClicked(int slot);
    void cardClicked(int slot);

    void partProgress(qint64 identity, int percent);
    bool upgrading() const { return m_upgrading; }

    // The box of a slot (card 1-8 for the card rows, 0: the row's "All").
    QCheckBox *box(int slot, int card = 0) const;
    QLabel *label(int slot, int card = 0) const;
    bool shownFailed(int slot, int card = 0) const;

    QLineEdit *edtFWFile;
    QToolButton *bbOpenFW;
    TKvGauge *tsgFW;
    QPushButton *btnUpgradeFW;
    QPlainTextEdit *mmoMessage;
    QPushButton *Button1;

private:
    // UpgradeView
    void addLine(const QString &line) override;
    void clearPane() override {}
    void setGaugeCaption(const QString &caption) override;
    void setGaugePosition(int percent) override;
    void forgetPartPercent() override { m_lastPartPercent = 0; }

    void resetBoxes();
    void showFailed(int slot, int card, bool failed);
    QList<LegacyUpgrade::Slot> ticked() const;

    ShellServices &m_shell;
    UpgradeRecord &m_record;
    ShellUpgradeHost m_host;
    QString m_lastFolder;
    bool m_upgrading = false;
    int m_lastPartPercent = 0;

    // Single slots by LegacyFw::Slot (main to IDIR); card rows by card 1-8, 0 = "All".
    std::array<QCheckBox *, 5> m_single{};
    std::array<QLabel *, 5> m_singleLabel{};
    std::array<std::array<QCheckBox *, 9>, 2> m_cards{};
    std::array<std::array<QLabel *, 9>, 2> m_cardLabels{};
};
