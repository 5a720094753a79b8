// LRangeUpDown: an LUpDown that keeps a position within a range, like a platform spinner with
// an associated value. A click or key asks for position + step through PositionChanging; the
// owner decides (clamps, stores with SetPosition, shows the value in its text box). SetPosition
// from code clamps silently and emits nothing.
#pragma once

#include "widgets/up_down.h"

namespace quarix {

class LRangeUpDown : public LUpDown {
    Q_OBJECT

public:
    explicit LRangeUpDown(QWidget* parent = nullptr);

    // Sets both ends (swapped when given the wrong way round) and clamps the position.
    void SetRange(int min, int max);
    int GetPosition() const { return position_; }
    void SetPosition(int p);
    int Clamp(int p) const;
    // Asks for position + delta, as a click or key does.
    void Step(int delta) { emit PositionChanging(position_ + delta); }

signals:
    // The position asked for by a step, not yet clamped.
    void PositionChanging(int requested);

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

} // namespace quarix
