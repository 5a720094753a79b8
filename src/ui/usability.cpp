/*
 * Free helpers the main window applies to itself once it is built. Menu shortcuts are attached to
 * actions found by object name. Panel stepping adds window-wide shortcuts that go through the
 * block diagram's own selection and signal. KeepDialogsInFrontOf installs one application-wide
 * event filter owned by the scan window, which re-parents each dialog as it is shown. The others
 * set the connect action's look, fix the window's size to its layout, and centre it on its screen.
 */
#include "ui/usability.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "ui/panels/block_diagram.h"

namespace quarix {

// An item that is not found is skipped silently. WindowShortcut lets the keys act anywhere inside
// the window, not only while the menu has focus.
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
    // The diagram picks the neighbouring tag. blockSelected is emitted only when Select accepts
    // it, the same signal a click gives, so the panel stack follows as it would after a click.
    const auto step = [diagram](int direction) {
        const int tag = diagram->PanelStepTarget(direction);
        if (diagram->Select(tag)) {
            emit diagram->blockSelected(tag);
        }
    };
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), window);
    next->setObjectName(QStringLiteral("scNextPanel"));
    // With the diagram as context, the shortcut stops acting once the diagram is destroyed.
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
    // The icon comes from the style of the action's parent widget. An action without a widget
    // parent keeps its current icon.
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
    // Invalidating first makes the size hint include bars just shown or hidden. A fixed size also
    // means the user cannot resize the window.
    layout->invalidate();
    layout->activate();
    window->setFixedSize(layout->totalSizeHint());
}

namespace {

// Parented to the scan window, so it is deleted with it, and Qt then removes it from the
// application's filters.
class LFrontKeeper final : public QObject {
public:
    explicit LFrontKeeper(QWidget* scanWindow) : QObject(scanWindow), scan_(scanWindow) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only Show events of widgets are examined. The filter always returns false, so every
        // event still reaches its target.
        if (event->type() != QEvent::Show || !watched->isWidgetType()) {
            return false;
        }
        auto* dialog = qobject_cast<QDialog*>(watched);
        // The scan window itself and dialogs embedded in other widgets are left alone.
        if (dialog == nullptr || dialog == scan_ || !dialog->isWindow()) {
            return false;
        }
        QWindow* front = scan_->windowHandle();
        QWindow* window = dialog->windowHandle();
        if (window == nullptr) {
            return false;
        }
        // Both the transient parent and the stay-on-top flag are set each time, so a dialog shown
        // once during a scan does not keep that standing afterwards.
        if (!scan_->isVisible() || front == nullptr) {
            // Shown again later without the scan window: back to the dialog's own standing.
            const QWidget* parent = dialog->parentWidget();
            window->setTransientParent(parent != nullptr ? parent->window()->windowHandle()
                                                         : nullptr);
            window->setFlag(Qt::WindowStaysOnTopHint,
                            dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            return false;
        }
        // The show event comes before the window is mapped, so the window manager sees it as
        // a child of the scan window, on top like it, from the start.
        window->setTransientParent(front);
        window->setFlag(Qt::WindowStaysOnTopHint, true);
        // The dialog may be closed or deleted before the zero-delay call runs. QPointer catches
        // the deletion and isVisible catches the close.
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard] {
            if (guard != nullptr && guard->isVisible()) {
                guard->raise();
                guard->activateWindow();
            }
        });
        return false;
    }

private:
    QWidget* scan_;
};

} // namespace

// A filter on qApp sees the events of every object, so dialogs created anywhere are caught.
void KeepDialogsInFrontOf(QWidget* scanWindow) {
    qApp->installEventFilter(new LFrontKeeper(scanWindow));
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
    // On a 1920 x 1040 area at the origin, an 800 x 600 window goes to (560, 220). On a 1024 x 700
    // area, a 1200 x 800 window would go to (-88, -50), which the lines below move to (0, 0).
    QPoint at =
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(), area).topLeft();
    // On a screen smaller than the window its top left corner stays reachable.
    at.setX(std::max(at.x(), area.left()));
    at.setY(std::max(at.y(), area.top()));
    window->move(at);
}

} // namespace quarix
