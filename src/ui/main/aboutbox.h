#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;

// Help > About: the tool's version, the Qt it was built with and runs on, and
// the switch of the link trace window.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);

    QCheckBox *cbLinkTrace = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblQtVersion = nullptr;

    // "4.50" and "Qt 6.4.2 (built with 6.4.2)".
    static QString versionText();
    static QString qtVersionText();
};
