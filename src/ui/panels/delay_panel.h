// "Delay": per channel the delay fader and its text; the unit choice (ms, m, ft) applies to
// every channel.
#pragma once

#include "ui/panels/channel_view.h"

namespace quarix {

class LDelayPanel : public QObject, public LChannelView {
    Q_OBJECT
public:
    LDelayPanel(LUnitControl& unit, QWidget* parent);
    QGroupBox* Widget() const { return panel_; }
    void ShowChannel(int tag, const LUnitControl& unit) override;

private:
    LUnitControl& unit_;
    QGroupBox* panel_;
};

} // namespace quarix
