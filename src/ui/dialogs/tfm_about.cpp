/*
 * Builds the modal About box: three text labels and an OK button stacked in a vertical layout.
 */
#include "ui/dialogs/tfm_about.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quarix {

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Product Name : Quarix "), this));
    layout->addWidget(new QLabel(QStringLiteral("Version : V1.41"), this));
    layout->addWidget(
        new QLabel(QStringLiteral("Editor for the 2x4 loudspeaker management processor."), this));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // Pressing OK accepts the dialog, so exec() returns Accepted.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace quarix
