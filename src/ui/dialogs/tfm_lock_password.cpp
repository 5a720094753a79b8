/*
 * Builds the UnLock password form and forwards OK, with the typed text, and Cancel as signals; it
 * never closes itself, so its receivers decide when the window goes.
 */
#include "ui/dialogs/tfm_lock_password.h"

#include <QPushButton>

#include "ui/dialogs/password_edit.h"

namespace quarix {

TfmLockPassWord::TfmLockPassWord(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("fmLockPassWord"));
    setWindowTitle(QStringLiteral("UnLock"));
    const LPasswordForm form = BuildPasswordForm(*this, QStringLiteral("UnLock Password"), true);
    edName_ = form.edit;
    connect(form.ok, &QPushButton::clicked, this, [this] { emit okClicked(edName_->text()); });
    connect(form.cancel, &QPushButton::clicked, this, &TfmLockPassWord::cancelClicked);
}

void TfmLockPassWord::PrimePassword() {
    edName_->Prime(QStringLiteral("****"));
}

void TfmLockPassWord::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing puts the placeholder back, so an earlier attempt is not left in the field.
    PrimePassword();
}

void TfmLockPassWord::reject() {
    // QDialog::reject is not called, so Escape only emits cancelClicked and the window stays
    // visible.
    emit cancelClicked();
}

} // namespace quarix
