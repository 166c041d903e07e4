#pragma once

#include "productinfo.h"
#include "shellunithost.h"

#include <QWidget>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class ShellServices;
class TCTVDataPI;
class TKvGauge;
struct BoardNode;
struct UpgradeRecord;

// The "Product Information" page (TabSheet1): reads what every board keeps
// about itself into a tree, shows a node's details, the whole report, saves
// it, and writes a service report of the whole unit.
class ProductInfoPage : public QWidget, private ProductInfoView {
    Q_OBJECT
public:
    // The General page's QueryPower: true with a valid reply, the state in
    // destination (a flag of this page), the power glyph following.
    using PowerQuery = std::function<bool(bool &destination)>;

    // lastUpgrade: the window's record of the last upgrade of this run, for
    // the service report (null: none kept).
    ProductInfoPage(ShellServices &shell, PowerQuery queryPower, const UpgradeRecord *lastUpgrade = nullptr,
                    QWidget *parent = nullptr);
    ~ProductInfoPage() override;

    void btnGetPIClick();
    void btnDisplayAllPIClick();
    void btnSaveAllPIClick();
    void btnClearPIClick();
    void btnServiceReportClick();
    void ShowNodeDetails(const BoardNode *node);

    bool reading() const { return m_reader->reading(); }
    const ProductInfoReader &reader() const { return *m_reader; }
    // The power state the last read found (the page's own flag).
    bool powerFlag() const { return m_power; }

    TKvGauge *tsgPI = nullptr;
    QPushButton *btnGetPI = nullptr;
    QWidget *pnlListPI = nullptr;
    TCTVDataPI *tvPI = nullptr;
    QPlainTextEdit *mmoPI = nullptr;
    QPushButton *btnDisplayAllPI = nullptr;
    QPushButton *btnSaveAllPI = nullptr;
    QPushButton *btnClearPI = nullptr;
    QPushButton *btnServiceReport = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // ProductInfoView
    void addLine(const QString &line) override;
    void clearPane() override;
    void setProgress(int percent) override;
    int progress() const override;
    void setCaption(const QString &caption) override;
    void setBusy(bool busy) override;

    void buildUi();
    void onNodeClicked(BoardNode *node);
    void onSelectionChanged(BoardNode *node);
    // Asks for a file name with the page's save rules (".txt" appended, or
    // ".json" kept when jsonToo); empty when cancelled.
    QString chooseFile(const QString &title, const QString &suggested, const QString &filter, bool jsonToo);

    ShellServices &m_shell;
    PowerQuery m_queryPower;
    const UpgradeRecord *m_lastUpgrade = nullptr;
    bool m_power = false;
    ShellUnitHost m_host;
    std::unique_ptr<ProductInfoReader> m_reader;
    bool m_keyDown = false;
};
