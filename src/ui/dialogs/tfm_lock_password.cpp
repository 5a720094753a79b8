#include "ui/dialogs/tfm_lock_password.h"

#include <QLabel>
#include <QPushButton>

#include "ui/dialogs/password_edit.h"

namespace quarix {

TfmLockPassWord::TfmLockPassWord(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("fmLockPassWord"));
    setWindowTitle(QStringLiteral("UnLock"));
    setModal(true);
    setFixedSize(250, 120);
    auto* label = new QLabel(QStringLiteral("UnLock Password"), this);
    label->setGeometry(14, 16, 112, 24);
    edName_ = new LPasswordEdit(/*masked=*/true, this);
    edName_->setGeometry(132, 16, 100, 24);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setGeometry(30, 70, 80, 28);
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bnCancel"));
    cancel->setGeometry(140, 70, 80, 28);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { emit okClicked(edName_->text()); });
    connect(edName_, &QLineEdit::returnPressed, ok, &QPushButton::click);
    connect(cancel, &QPushButton::clicked, this, &TfmLockPassWord::cancelClicked);
}

void TfmLockPassWord::PrimePassword() {
    edName_->Prime(QStringLiteral("****"));
}

void TfmLockPassWord::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    PrimePassword();
}

void TfmLockPassWord::reject() {
    emit cancelClicked();
}

} // namespace quarix
