// "Matrix": which inputs feed each output, two boxes per output under " Out 1 " .. " Out 4 ".
#pragma once

#include "ui/panels/channel_view.h"

namespace quarix {

class LMatrixPanel : public QObject, public LChannelView {
    Q_OBJECT
public:
    LMatrixPanel(LUnitControl& unit, QWidget* parent);
    QGroupBox* Widget() const { return panel_; }
    void ShowChannel(int tag, const LUnitControl& unit) override;

private:
    LUnitControl& unit_;
    QGroupBox* panel_;
};

} // namespace quarix
