#include "ui/messenger.h"

#include <QMessageBox>

namespace quarix {

void LMessageBoxMessenger::Information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("Information"), text, QMessageBox::Ok);
}

} // namespace quarix
