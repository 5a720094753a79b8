/*
 * Keeps an integer position clamped inside a min..max range, and turns each Stepped request from
 * the spinner into a PositionChanging request instead of applying it here.
 */
#include "widgets/range_up_down.h"

#include <algorithm>
#include <utility>

namespace quarix {

LRangeUpDown::LRangeUpDown(QWidget* parent) : LUpDown(parent) {
    connect(this, &LUpDown::Stepped, this, &LRangeUpDown::Step);
}

void LRangeUpDown::SetRange(int min, int max) {
    if (min > max) {
        std::swap(min, max);
    }
    min_ = min;
    max_ = max;
    position_ = Clamp(position_);
}

void LRangeUpDown::SetPosition(int p) {
    position_ = Clamp(p);
}

int LRangeUpDown::Clamp(int p) const {
    return std::clamp(p, min_, max_);
}

} // namespace quarix
