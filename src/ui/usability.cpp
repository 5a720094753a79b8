#include "ui/usability.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLayout>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "ui/panels/block_diagram.h"

namespace quarix {

void AddMenuShortcuts(QWidget* window) {
    const struct {
        const char* item;
        QKeySequence keys;
    } shortcuts[] = {
        {"miOpen", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"miSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"miExit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"miAbout", QKeySequence(Qt::Key_F1)},
    };
    for (const auto& s : shortcuts) {
        if (auto* action = window->findChild<QAction*>(QString::fromLatin1(s.item))) {
            action->setShortcut(s.keys);
            action->setShortcutContext(Qt::WindowShortcut);
        }
    }
}

void AddPanelStepping(QWidget* window, LBlockDiagram* diagram) {
    const auto step = [diagram](int direction) {
        const int tag = diagram->PanelStepTarget(direction);
        if (diagram->Select(tag)) {
            emit diagram->blockSelected(tag);
        }
    };
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), window);
    next->setObjectName(QStringLiteral("scNextPanel"));
    QObject::connect(next, &QShortcut::activated, diagram, [step] { step(1); });
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), window);
    previous->setObjectName(QStringLiteral("scPreviousPanel"));
    QObject::connect(previous, &QShortcut::activated, diagram, [step] { step(-1); });
}

void ShowConnectAction(QAction* action, bool online) {
    if (action == nullptr) {
        return;
    }
    const QString text = online ? QStringLiteral("Disconnect") : QStringLiteral("Connect");
    action->setText(text);
    action->setToolTip(text);
    QWidget* parent = qobject_cast<QWidget*>(action->parent());
    QStyle* style = parent != nullptr ? parent->style() : nullptr;
    if (style != nullptr) {
        action->setIcon(
            style->standardIcon(online ? QStyle::SP_BrowserStop : QStyle::SP_DriveNetIcon));
    }
}

void FitWindowToContent(QWidget* window) {
    QLayout* layout = window->layout();
    if (layout == nullptr) {
        return;
    }
    layout->invalidate();
    layout->activate();
    window->setFixedSize(layout->totalSizeHint());
}

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    QPoint at =
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(), area).topLeft();
    // On a screen smaller than the window its top left corner stays reachable.
    at.setX(std::max(at.x(), area.left()));
    at.setY(std::max(at.y(), area.top()));
    window->move(at);
}

} // namespace quarix
