#include "ui/messenger.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace quarix {

namespace {

bool StaysOnTop(const QWidget* w) {
    return (w->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
}

// True when `w` is `ancestor` or one of its windows' descendants.
bool BelongsTo(const QWidget* w, const QWidget* ancestor) {
    for (; w != nullptr; w = w->parentWidget()) {
        if (w == ancestor) {
            return true;
        }
    }
    return false;
}

// Window managers may map a new window below the one the user last worked in; raising and
// activating it once its modal loop runs puts it on top with the keyboard. (Showing it before
// exec() would make exec() skip the modal set-up.)
void ShowInFront(QDialog* dialog) {
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->raise();
        dialog->activateWindow();
    });
}

// A message box in front of whatever the user works in, waiting for "OK".
void ShowBox(QMessageBox::Icon icon, const QString& title, QWidget* parent, const QString& text) {
    QWidget* front = FrontParent(parent);
    QMessageBox box(icon, title, text, QMessageBox::Ok, front);
    if (front != nullptr && StaysOnTop(front->window())) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    ShowInFront(&box);
    box.exec();
}

} // namespace

void LMessageBoxMessenger::Information(QWidget* parent, const QString& text) {
    ShowBox(QMessageBox::Information, QStringLiteral("Information"), parent, text);
}

QWidget* FrontParent(QWidget* owner) {
    if (owner == nullptr) {
        return nullptr;
    }
    QWidget* ownerWindow = owner->window();
    if (StaysOnTop(ownerWindow)) {
        return owner;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != ownerWindow && w->isVisible() && StaysOnTop(w) && BelongsTo(w, ownerWindow)) {
            return w;
        }
    }
    return owner;
}

int ExecInFront(QDialog* dialog, QWidget* owner) {
    QWidget* front = FrontParent(owner);
    if (dialog->parentWidget() != front) {
        Qt::WindowFlags flags = dialog->windowFlags();
        flags.setFlag(Qt::WindowStaysOnTopHint, front != owner);
        dialog->setParent(front, flags);
    }
    ShowInFront(dialog);
    return dialog->exec();
}

void LMessageBoxMessenger::Message(QWidget* parent, const QString& text) {
    ShowBox(QMessageBox::NoIcon, QCoreApplication::applicationName(), parent, text);
}

} // namespace quarix
