#include "ui/messenger.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace quarix {

void LMessageBoxMessenger::Information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("Information"), text, QMessageBox::Ok);
}

void LMessageBoxMessenger::Message(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

} // namespace quarix
