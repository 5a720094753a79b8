// "Matrix": which inputs feed each output, two boxes per output under " Out 1 " .. " Out 4 ":
// cbOut<n>MatrixInA and cbOut<n>MatrixInB, tagged (output channel) + 4 x (input channel).
#pragma once

#include <QCheckBox>
#include <array>

#include "ui/panels/channel_view.h"

namespace quarix {

class LMatrixPanel : public QObject, public LChannelView {
    Q_OBJECT
public:
    LMatrixPanel(LUnitControl& unit, QWidget* parent);
    QGroupBox* Widget() const { return panel_; }
    void ShowChannel(int tag, const LUnitControl& unit) override;

signals:
    // An output's routing changed in the image: the block diagram's sketch is drawn again.
    void matrixChanged();

private:
    void OnBoxToggled(int boxTag, bool checked);

    LUnitControl& unit_;
    QGroupBox* panel_;
    std::array<QCheckBox*, 8> boxes_{}; // by tag
};

} // namespace quarix
