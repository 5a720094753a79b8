#include "ui/dialogs/tfm_lock_setup.h"

#include <QLabel>
#include <QPushButton>

#include "ui/dialogs/password_edit.h"

namespace quarix {

TfmLockSetup::TfmLockSetup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("fmLockSetup"));
    setWindowTitle(QStringLiteral("Lock Setup"));
    setModal(true);
    setFixedSize(250, 120);
    auto* label = new QLabel(QStringLiteral("Lock Password"), this);
    label->setGeometry(14, 16, 112, 24);
    edName_ = new LPasswordEdit(/*masked=*/false, this);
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
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmLockSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edName_->Prime(QString::fromLatin1(kDefaultPassword));
}

} // namespace quarix
