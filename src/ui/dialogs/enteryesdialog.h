#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Confirm to Reset": closes with Yes only when the edit holds exactly "Yes".
// Created once by the main window and reused; emptied at every showing.
class TfrmEnterYes : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEnterYes(QWidget *parent = nullptr);

    void btnYesClick();
    void btnNoClick() { reject(); }

    QLineEdit *edtYes = nullptr;
    QPushButton *btnYes = nullptr;
    QPushButton *btnNo = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
