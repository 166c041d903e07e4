#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class ShellServices;

// The "Firmware Package Information" page: opens a package and lists its parts
// as a text report, which can be saved.
class FirmwareInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit FirmwareInfoPage(ShellServices &shell, QWidget *parent = nullptr);

    // Nothing to prepare when the window is first shown; kept for symmetry with
    // the other pages.
    void prepareOnShow() {}

    void bbOpenFPFClick();
    void btnSaveInfoFPFClick();
    void btnClearInfoFPFClick();

private:
    ShellServices &m_shell;
    QLineEdit *m_file;
    QPlainTextEdit *m_info;
};
