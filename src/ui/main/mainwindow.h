#pragma once

#include "generalpage.h"
#include "inifile.h"
#include "kvcomcontrol.h"
#include "linkevents.h"
#include "shellservices.h"
#include "upgraderecord.h"

#include <QFont>
#include <QWidget>
#include <memory>

class AboutBox;
class AdvancedPage;
class EdidPage;
class LinkTraceWindow;
class FirmwareInfoPage;
class InOutSettingsPage;
class InputTypeGroup;
class IrRs232Page;
class MultiViewPage;
class VideoWallPage;
class LegacyMergePage;
class LegacyUpgradePage;
class UpgradeFirmwarePage;
class TKvGauge;
class MatrixControlPage;
class MergeFirmwarePage;
class PageControl;
class PortTagPage;
class ProductInfoPage;
class QAction;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class StatusBar;
class TfrmPreSettingEdit;
class TfrmShowInOutInfo;
class TcpModuleGroups;
class TfrmEditLAN;
class TfrmEnterYes;
class TfrmSearch;

// The main window: owns the link, holds the pages, offers every page the
// command entry points and the status bar, and guards page changes and closing.
class TForm1 : public QWidget, public ShellServices, public LinkEventSink, public PortLabelHost {
    Q_OBJECT
public:
    // programFolder: where Settings.ini lives (the folder of the program file
    // unless a test says otherwise); prompts: null for real message boxes.
    explicit TForm1(const QString &programFolder, Prompts *prompts = nullptr, QWidget *parent = nullptr);
    ~TForm1() override;

    // True when start-up found the program folder read-only: the window must
    // not be shown and the program ends.
    bool neverShow() const { return m_neverShow; }

    // ShellServices
    ReplyRecord SendCommand(const QString &progress, quint8 group, quint8 command, quint16 p1 = 0,
                            quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0) override;
    ReplyRecord SendPoweredCommand(const QString &progress, quint8 group, quint8 command, quint16 p1 = 0,
                                   quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0) override;
    using ShellServices::SendCommand;
    using ShellServices::SendPoweredCommand;
    void ShowStatus(int panel, const QString &text, bool blink = false) override;
    bool ensureConnected() override;
    TKvCOMControl &link() override { return *m_link; }
    LinkFlags &flags() override { return m_flags; }
    ShellState &state() override { return m_state; }
    Prompts &prompts() override { return *m_prompts; }
    QString programFolder() const override { return m_programFolder; }
    QString portLabel(bool input, int n) const override;

    // LinkEventSink
    void linkEvent(const LinkEvent &event) override;

    // PortLabelHost
    void ClearPortLabels() override;
    void LoadPortLabels(TKvCOMControl::TControlMode mode, const QString &mac) override;
    bool generalPageActive() const override;

    // Settings file.
    void LoadSettings();
    void SaveSettings();
    void SavePortLabels(TKvCOMControl::TControlMode mode, const QString &mac);
    void PruneLabelSections();
    IniFile &settingsFile() { return m_ini; }

    // Window handlers.
    bool FormCloseQuery();
    void tmrTimer();
    bool pcContainerChanging() const;
    void btnStopClick();

    // The network module (moduleactions.cpp): the device search and the
    // configuration of the selected device's module.
    void btnSearchDeviceClick();
    void btnConfigClick();
    TfrmSearch *frmSearch() const { return m_frmSearch; }
    TfrmEditLAN *frmEditLAN() const { return m_frmEditLAN; }
    TfrmEnterYes *frmEnterYes() const { return m_frmEnterYes; }
    TcpModuleGroups *tcpModuleGroups() const { return m_tcpModule; }

    // "View > Service Pages": shows every page and control group this edition
    // hides, or hides them again. Not kept in Settings.ini.
    void setServicePages(bool on);
    bool servicePages() const { return m_servicePages; }
    QMenuBar *menuBar() const { return m_menuBar; }

    // Help > About (shown without blocking the window) and the link trace it
    // switches.
    AboutBox *showAbout();
    LinkTraceWindow *linkTrace() const { return m_trace; }

    GeneralPage *general() const { return m_general; }
    PortTagPage *portTags() const { return m_portTags; }
    MatrixControlPage *matrixControl() const { return m_matrixControl; }
    TfrmPreSettingEdit *preSettingEdit() const { return frmPreSettingEdit; }
    TfrmShowInOutInfo *showInOutInfo() const { return frmShowInOutInfo; }
    EdidPage *edidPage() const { return m_edidPage; }
    AdvancedPage *advancedPage() const { return m_advancedPage; }
    InOutSettingsPage *inOutSettingsPage() const { return m_inOutPage; }
    InputTypeGroup *inputTypes() const { return m_inputTypes; }
    IrRs232Page *irRs232Page() const { return m_irPage; }
    MultiViewPage *multiViewPage() const { return m_multiViewPage; }
    VideoWallPage *videoWallPage() const { return m_videoWallPage; }
    ProductInfoPage *productInfoPage() const { return m_productInfoPage; }
    PageControl *pages() const { return pcContainer; }
    StatusBar *statusBar() const { return sb; }
    bool blinkPhase() const { return m_blinkPhase; }
    QString macPrefix(int i) const { return m_macPrefix[i]; }
    void setMacPrefix(int i, const QString &text) { m_macPrefix[i] = text; }

    // Pane and gauge of the Upgrade Firmware page, and its advice text.
    QPlainTextEdit *mmoMessageUpgrade = nullptr;
    TKvGauge *tsgFWUpgrade = nullptr;
    static QStringList upgradeAdvice();
    // Times New Roman of 16 pixels: the window's font, and through the
    // application font every dialog's and message box's.
    static QFont formFont();
    void writeUpgradeAdvice();
    UpgradeFirmwarePage *upgradePage() const { return m_upgradePage; }
    LegacyUpgradePage *legacyUpgradePage() const { return m_legacyUpgrade; }
    LegacyMergePage *legacyMergePage() const { return m_legacyMerge; }
    // The last firmware upgrade of this run, as the upgrade pages left it.
    const UpgradeRecord &lastUpgrade() const { return m_lastUpgrade; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void createPages();
    void createRoutingPages();
    void portLabelsEdited();
    void createModuleDialogs();
    QWidget *addPage(QWidget *page, const QString &caption, bool visible);
    void createMenuBar(class QBoxLayout *layout);
    QWidget *panePage(const char *pageName, const char *paneName, const char *clearName,
                      const QString &paneTitle);
    void statusLine(const QString &text, bool replaceRebootLine);
    QList<QPair<QString, class QComboBox *>> edidLists() const;
    void pause(int ms) const;

    QString m_programFolder;
    LinkFlags m_flags;
    ShellState m_state;
    std::unique_ptr<Prompts> m_ownPrompts;
    Prompts *m_prompts = nullptr;
    TKvCOMControl *m_link = nullptr;
    IniFile m_ini;
    bool m_neverShow = false;
    bool m_shown = false;
    bool m_blinkPhase = true;
    QString m_macPrefix[3];

    QMenuBar *m_menuBar = nullptr;
    QAction *mnuServicePages = nullptr;
    QAction *mnuAbout = nullptr;
    QAction *mnuLinkTrace = nullptr;
    AboutBox *m_about = nullptr;
    LinkTraceWindow *m_trace = nullptr;
    bool m_servicePages = false;
    QList<QWidget *> m_servicePagesList; // pages without a tab in this edition

    PageControl *pcContainer = nullptr;
    StatusBar *sb = nullptr;
    GeneralPage *m_general = nullptr;
    PortTagPage *m_portTags = nullptr;
    MatrixControlPage *m_matrixControl = nullptr;
    TfrmPreSettingEdit *frmPreSettingEdit = nullptr;
    TfrmShowInOutInfo *frmShowInOutInfo = nullptr;
    EdidPage *m_edidPage = nullptr;
    AdvancedPage *m_advancedPage = nullptr;
    InOutSettingsPage *m_inOutPage = nullptr;
    InputTypeGroup *m_inputTypes = nullptr;
    IrRs232Page *m_irPage = nullptr;
    MultiViewPage *m_multiViewPage = nullptr;
    VideoWallPage *m_videoWallPage = nullptr;
    MergeFirmwarePage *m_mergePage = nullptr;
    FirmwareInfoPage *m_infoPage = nullptr;
    UpgradeFirmwarePage *m_upgradePage = nullptr;
    LegacyUpgradePage *m_legacyUpgrade = nullptr;
    LegacyMergePage *m_legacyMerge = nullptr;
    UpgradeRecord m_lastUpgrade;
    ProductInfoPage *m_productInfoPage = nullptr;
    QTimer *tmr = nullptr;
    QPlainTextEdit *mmoMessage = nullptr;
    QPlainTextEdit *mmoMsg = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnClear = nullptr;

    TcpModuleGroups *m_tcpModule = nullptr;
    TfrmEditLAN *m_frmEditLAN = nullptr;
    TfrmSearch *m_frmSearch = nullptr;
    TfrmEnterYes *m_frmEnterYes = nullptr;
};
