#pragma once

#include "boardinfoedit.h"

#include <QGroupBox>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The right half of the Merge Firmware page: the fields of the selected board
// tree node. It only shows and collects values; what they mean is decided in
// boardinfoedit.
class BoardInfoForm : public QGroupBox {
    Q_OBJECT
public:
    explicit BoardInfoForm(QWidget *parent = nullptr);

    BoardForm values() const;
    // Shows the values with the enable rules of the node's level (-1: no node).
    void showValues(const BoardForm &values, int level);
    void setFirmwareFile(const QString &path);
    void focusName();
    void focusFirmwareFile();

signals:
    void applyClicked();
    void openFirmwareClicked();

private:
    void onIncludeBIClicked();
    void enable(QWidget *control, bool on);

    QCheckBox *m_includeBI;
    QLineEdit *m_name;
    QComboBox *m_pcbType;
    QComboBox *m_mcuType;
    QLineEdit *m_solution;
    QComboBox *m_quantity;
    QComboBox *m_pcbVersion;
    QCheckBox *m_overwriteSC;
    QLineEdit *m_specialCode;
    QComboBox *m_verFrom;
    QComboBox *m_verTo;
    QLineEdit *m_fwFile;
    QToolButton *m_openFw;
    QLineEdit *m_ver1;
    QLineEdit *m_ver2;
    QCheckBox *m_defaultFW;
    QPushButton *m_apply;
    QHash<QWidget *, QList<QLabel *>> m_labels;
    int m_level = -1;
};
