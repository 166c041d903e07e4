#pragma once

#include "moduleprotocol.h"

#include <QDialog>
#include <QStringList>

class ByteField;
class Prompts;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "TCP configuration": a network module's tag, static or automatic
// addressing, address, gateway, mask and MAC. It only collects input; the
// caller fills it before each showing and sends what it returns. Created once
// by the main window and reused.
class TfrmEditLAN : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditLAN(Prompts &prompts, QWidget *parent = nullptr);

    // The configuration flow's filling: from a device entry and the device's
    // MAC; MAC fields read-only, duplicate check off, tag-length note hidden.
    void fillFromEntry(const QString &entry, const QString &mac);

    // What the fields hold (after OK normalised them).
    ModuleProtocol::Addressing addressing() const;
    // The four IP fields joined with ".", as shown.
    QString ipText() const;
    QString macField(int i) const; // 0-5
    bool dhcpChosen() const;

    // MAC editing mode: the fields writable, and a list of MACs already in use
    // that a duplicate check refuses and the generation avoids.
    void setMacReadOnly(bool readOnly);
    bool macReadOnly() const { return m_macReadOnly; }
    QStringList usedMacs;
    bool duplicateCheck = false;
    bool initialDhcp = false;

    // Handlers.
    void rbDHCPClick(bool dhcp);
    void btnResetClick();
    void btnOKClick();
    void edtMACField1DblClick();

    QLineEdit *leDeviceTag = nullptr;
    QLabel *lblDevTagLen = nullptr;
    QRadioButton *rbDHCP = nullptr;
    QRadioButton *rbStaticIP = nullptr;
    ByteField *edtIPField[4] = {};
    ByteField *edtGWField[4] = {};
    ByteField *edtSNMField[4] = {};
    QLineEdit *edtMACField[6] = {};
    QPushButton *btnOK = nullptr;
    QPushButton *btnReset = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void FormShow();
    void applyAddressingRule(bool dhcp);
    // The MAC the six fields spell; false when it is not one.
    bool parsedMac(ModuleProtocol::Mac *mac) const;
    void writeMac(const ModuleProtocol::Mac &mac, int from);
    bool bit0Refused(const ModuleProtocol::Mac &mac);
    QString macText() const;

    Prompts &m_prompts;
    QList<QWidget *> m_addressWidgets; // the twelve fields and their labels
    bool m_macReadOnly = false;
    bool m_generating = false;
};
