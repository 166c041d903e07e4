#pragma once

#include "legacyfw.h"

#include <QWidget>
#include <array>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class ShellServices;

// The hidden legacy "Merge Firmware" page: per processor slot an image file,
// its version and a "MCU&,PCB" text, merged into one ".fw".
class LegacyMergePage : public QWidget {
    Q_OBJECT
public:
    explicit LegacyMergePage(ShellServices &shell, QWidget *parent = nullptr);

    void openClick(int slot);
    void btnMergeFWClick();

    // Per slot (LegacyFw::Slot order): file field, open button, versions, MCU&,PCB.
    std::array<QLineEdit *, LegacyFw::SlotCount> file{};
    std::array<QToolButton *, LegacyFw::SlotCount> open{};
    std::array<QLineEdit *, LegacyFw::SlotCount> ver1{};
    std::array<QLineEdit *, LegacyFw::SlotCount> ver2{};
    std::array<QLineEdit *, LegacyFw::SlotCount> mcuPcb{};
    QLineEdit *edtProductName;
    QLineEdit *edtDateStampFW;
    QPushButton *btnMergeFW;
    QPlainTextEdit *mmoMergeFW;
    QPushButton *btnClearMergeFW;

private:
    ShellServices &m_shell;
    std::array<QString, LegacyFw::SlotCount> m_folders; // last folder of each open button
};
