// "Gain & Phase": per channel the gain fader, its text, the mute panel and the polarity box,
// grouped under " Input " and " Output ". The twins on the PEQ pages share the handlers.
#pragma once

#include "ui/panels/channel_strip.h"
#include "ui/panels/channel_view.h"

namespace quarix {

class LGainPanel : public QObject, public LChannelView {
    Q_OBJECT
public:
    LGainPanel(LUnitControl& unit, QWidget* parent);
    QGroupBox* Widget() const { return panel_; }
    // Both copies of the channel's gain, mute and polarity.
    void ShowChannel(int tag, const LUnitControl& unit) override;

private:
    LUnitControl& unit_;
    QGroupBox* panel_;
    LStripHandlers handlers_;
};

} // namespace quarix
