/*
 * Builds the modal "Confirm to Reset" dialog: a note, an edit box and the Yes and No buttons. Each
 * showing empties the edit and gives it focus. Yes accepts only when the text is exactly "Yes" and
 * otherwise keeps the dialog open with the focus back in the edit. No rejects.
 */
#include "enteryesdialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEnterYes::TfrmEnterYes(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEnterYes"));
    setWindowTitle(QStringLiteral("Confirm to Reset"));
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Confirmation"), this);
    box->setObjectName(QStringLiteral("gbConfirmation"));
    auto *col = new QVBoxLayout(box);
    auto *note = new QLabel(QStringLiteral("Enter 'Yes' in the following edit box to confirm Reset Default process."), box);
    note->setObjectName(QStringLiteral("lblConfirm"));
    note->setWordWrap(true);
    edtYes = new QLineEdit(box);
    edtYes->setObjectName(QStringLiteral("edtYes"));
    col->addWidget(note);
    col->addWidget(edtYes);
    outer->addWidget(box);

    btnYes = new QPushButton(QStringLiteral("Yes"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    // Yes is the default button, so Enter in the edit runs the same exact-text check. No is not
    // auto-default, so Enter never rejects.
    btnYes->setDefault(true);
    btnNo = new QPushButton(QStringLiteral("No"), this);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    btnNo->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnYes);
    row->addWidget(btnNo);
    outer->addLayout(row);
    connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
    connect(btnNo, &QPushButton::clicked, this, [this] { btnNoClick(); });
    setMinimumWidth(420);
}

void TfrmEnterYes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is reused, so clearing here stops an earlier "Yes" from confirming the next
    // reset.
    edtYes->clear();
    edtYes->setFocus();
}

void TfrmEnterYes::btnYesClick()
{
    // Exactly "Yes": no trimming, no other case.
    if (edtYes->text() == QLatin1String("Yes")) {
        accept();
        return;
    }
    // Wrong text leaves the dialog open with the text as typed.
    edtYes->setFocus();
}
