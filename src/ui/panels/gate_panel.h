// "Gate & Limit": the input gates and the output compressor/limiters, one column per
// channel (threshold, attack, release, and ratio on outputs), with room for the level bars.
// Columns: gbGateInA, gbGateInB, gbCompOut1..gbCompOut4.
#pragma once

#include "ui/panels/channel_view.h"

namespace quarix {

class LGatePanel : public QObject, public LChannelView {
    Q_OBJECT
public:
    LGatePanel(LUnitControl& unit, QWidget* parent);
    QGroupBox* Widget() const { return panel_; }
    void ShowChannel(int tag, const LUnitControl& unit) override;

private:
    LUnitControl& unit_;
    QGroupBox* panel_;
};

} // namespace quarix
