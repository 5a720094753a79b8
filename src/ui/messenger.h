// Information boxes go through this interface so that tests can answer them without a person.
#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace quarix {

class LMessenger {
public:
    virtual ~LMessenger() = default;
    // Modal information box with an OK button; returns when the user closed it.
    virtual void Information(QWidget* parent, const QString& text) = 0;
};

// The real one: a modal information box in front of FrontParent(parent).
class LMessageBoxMessenger final : public LMessenger {
public:
    void Information(QWidget* parent, const QString& text) override;
};

// The window a message or dialog for `owner` must open in front of. "Device Connecting" stays
// on top of the editor's other windows, so a box parented to the main window while it shows
// would open behind it, with the keyboard in a window nobody sees. While a visible stay-on-top
// window belongs to owner's window, that window is returned; otherwise `owner`.
QWidget* FrontParent(QWidget* owner);

// Shows `dialog` modally in front of FrontParent(owner): it is made a child of that window
// for the time it shows (keeping on top with it) and handed back to `owner` otherwise.
int ExecInFront(QDialog* dialog, QWidget* owner);

} // namespace quarix
