/*
 * Shows one preset's title and name for a store, where the name can be edited, or for a recall,
 * where it is only shown. OK and Cancel only emit okClicked with the field's text or
 * cancelClicked; neither closes the dialog, so its receivers must. Open sets the mode before
 * showing, and showEvent applies it.
 */
#include "ui/dialogs/tfm_store_name.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "model/unit_image.h"
#include "ui/session/preset_directory.h"

namespace quarix {

TfmStoreName::TfmStoreName(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("fmStoreName"));
    setWindowTitle(QStringLiteral("Preset Name"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(300, 130);
    auto* caption = new QLabel(QStringLiteral("Preset Name"), this);
    caption->setObjectName(QStringLiteral("lPresetName"));
    caption->setGeometry(12, 10, 276, 22);
    lTitle_ = new QLabel(QStringLiteral("F00 : "), this);
    lTitle_->setObjectName(QStringLiteral("lTitle"));
    lTitle_->setGeometry(12, 44, 60, 24);
    edName_ = new QLineEdit(kDefaultPresetName, this);
    edName_->setObjectName(QStringLiteral("edName"));
    edName_->setMaxLength(kNameLength);
    edName_->setGeometry(72, 44, 200, 24);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setGeometry(60, 88, 80, 28);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bnCancel"));
    cancel->setGeometry(160, 88, 80, 28);
    connect(ok, &QPushButton::clicked, this, [this] { emit okClicked(edName_->text()); });
    // Return in the field acts as an OK click, so a name typed and confirmed with Return is
    // reported the same way.
    connect(edName_, &QLineEdit::returnPressed, ok, &QPushButton::click);
    connect(cancel, &QPushButton::clicked, this, &TfmStoreName::cancelClicked);
}

void TfmStoreName::Open(bool storeMode, const QString& title, const QString& name) {
    // This must be set before show(), because showEvent reads it to enable or disable the field.
    storeMode_ = storeMode;
    lTitle_->setText(title);
    edName_->setText(name);
    show();
    raise();
    activateWindow();
}

void TfmStoreName::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edName_->setEnabled(storeMode_);
    // Only a store focuses and selects the name, so typing replaces it; in a recall the field is
    // disabled and takes no focus.
    if (storeMode_) {
        edName_->setFocus();
        edName_->selectAll();
    }
}

QString TfmStoreName::Title() const {
    return lTitle_->text();
}

QString TfmStoreName::Name() const {
    return edName_->text();
}

} // namespace quarix
