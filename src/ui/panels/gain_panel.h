// "Gain & Phase": per channel the gain fader, its text, the mute panel and the polarity box,
// grouped under " Input " and " Output ".
#pragma once

#include "ui/panels/channel_view.h"

namespace quarix {

class LGainPanel : public QObject, public LChannelView {
    Q_OBJECT
public:
    LGainPanel(LUnitControl& unit, QWidget* parent);
    QGroupBox* Widget() const { return panel_; }
    void ShowChannel(int tag, const LUnitControl& unit) override;

private:
    LUnitControl& unit_;
    QGroupBox* panel_;
};

} // namespace quarix
