/*
 * Asks for the device ID to scan for and hands a valid one to the caller through idChosen.
 * ParseDeviceId turns the typed text into an ID from 1 to 254. OnOk either reports a non-number
 * through the messenger and keeps the dialog open, or emits the ID and closes; SetCurrentId fills
 * the field before opening.
 */
#include "ui/dialogs/tfm_id_select.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/messenger.h"

namespace quarix {

bool ParseDeviceId(const QString& text, int& id) {
    bool ok = false;
    // trimmed() lets blanks around the digits pass; an empty or non-numeric text makes toInt fail,
    // and id is then left as it was.
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
        return false;
    }
    // Numbers out of range go to the nearest bound: 300 gives 254, and 0 or -5 gives 1.
    id = std::clamp(v, 1, 254);
    return true;
}

TfmIdSelect::TfmIdSelect(LMessenger& messenger, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      messenger_(messenger) {
    setObjectName(QStringLiteral("fmIdSelect"));
    setWindowTitle(QStringLiteral("Scan ID Select"));
    setFixedSize(260, 140);
    auto* group = new QGroupBox(QStringLiteral(" ID Select "), this);
    group->setGeometry(12, 8, 236, 70);
    auto* label = new QLabel(QStringLiteral("Input ID Number :"), group);
    label->setGeometry(12, 30, 110, 22);
    edId_ = new QLineEdit(QStringLiteral("1"), group);
    edId_->setObjectName(QStringLiteral("edId"));
    edId_->setMaxLength(3);
    edId_->setAttribute(Qt::WA_InputMethodEnabled, false);
    edId_->setGeometry(130, 28, 80, 24);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bOk"));
    ok->setGeometry(40, 96, 80, 28);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    cancel->setGeometry(140, 96, 80, 28);
    connect(ok, &QPushButton::clicked, this, &TfmIdSelect::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmIdSelect::OnOk() {
    int id = 0;
    if (!ParseDeviceId(edId_->text(), id)) {
        messenger_.Information(
            this, QStringLiteral("'%1' is not a valid integer value").arg(edId_->text()));
        return;
    }
    // The ID is emitted before accept(), so its receivers run while the dialog is still open.
    emit idChosen(id);
    accept();
}

void TfmIdSelect::SetCurrentId(int id) {
    edId_->setText(QString::number(id));
    // With the text selected, the first key typed replaces the whole ID.
    edId_->selectAll();
}

} // namespace quarix
