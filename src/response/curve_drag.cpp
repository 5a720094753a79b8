#include "response/curve_drag.h"

#include <algorithm>
#include <cmath>

#include "model/scales.h"
#include "response/response_grid.h"

namespace quarix {

namespace {

// Whole dB of a level, finite even for a pointer far outside the graph.
double WholeDb(double db) {
    return std::round(std::clamp(db, -1.0e6, 1.0e6));
}

} // namespace

float DragFrequency(double gridX) {
    // Far outside the graph the exponent would overflow; the ends of the scale are the answer.
    const double x = std::clamp(gridX, -1.0e5, 1.0e5);
    float f = static_cast<float>(FrequencyFromGridX(x));
    f = FrequencyFromIndex(IndexFromFrequency(f));
    if (!(f >= 19.6f)) {
        f = kDragLowestHz;
    }
    if (f > kDragHighestHz) {
        f = kDragHighestHz;
    }
    return f;
}

int DragGain(double pointerDb) {
    if (std::isnan(pointerDb)) {
        return 0;
    }
    return static_cast<int>(
        std::clamp(WholeDb(pointerDb), double{-kDragGainLimit}, double{kDragGainLimit}));
}

int HandleDistanceDb(double pointerDb, double gain) {
    if (std::isnan(pointerDb) || std::isnan(gain)) {
        return 1000000;
    }
    return static_cast<int>(std::abs(std::trunc(WholeDb(pointerDb) - gain)));
}

} // namespace quarix
