/*
 * Builds the Lock Setup password form; OK reports the typed text without closing, and Cancel
 * closes through reject.
 */
#include "ui/dialogs/tfm_lock_setup.h"

#include <QPushButton>

#include "ui/dialogs/password_edit.h"

namespace quarix {

TfmLockSetup::TfmLockSetup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("fmLockSetup"));
    setWindowTitle(QStringLiteral("Lock Setup"));
    const LPasswordForm form = BuildPasswordForm(*this, QStringLiteral("Lock Password"), false);
    edName_ = form.edit;
    connect(form.ok, &QPushButton::clicked, this, [this] { emit okClicked(edName_->text()); });
    connect(form.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmLockSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // This runs on every showing, so each opening starts from kDefaultPassword instead of the last
    // entry.
    edName_->Prime(QString::fromLatin1(kDefaultPassword));
}

} // namespace quarix
