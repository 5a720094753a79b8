// The pattern of every panel or column of the editor: it creates its named controls, calls the
// model's setters from their handlers, and shows a channel of the image on request.
#pragma once

#include <QGroupBox>
#include <QString>

namespace quarix {

class LUnitControl;

class LChannelView {
public:
    virtual ~LChannelView() = default;
    // Sets this view's controls of channel `tag` (0 InA .. 5 Out4) from the image. Runs while
    // the session's refreshing flag is set, so the handlers it fires send nothing.
    virtual void ShowChannel(int tag, const LUnitControl& unit) = 0;
};

// A titled panel of the panel area (817 x 409). "&" in a title is text, not a shortcut mark.
QGroupBox* MakePanel(const QString& name, const QString& title, QWidget* parent);
// A titled group at a fixed place inside a panel.
QGroupBox* MakeGroup(const QString& title, int x, int y, int w, int h, QWidget* parent,
                     const QString& name = {});

} // namespace quarix
