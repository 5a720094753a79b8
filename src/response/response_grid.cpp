#include "response/response_grid.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace quarix {

namespace {

double Log10Top() {
    return std::log10(kGridTopHz);
}

std::unique_ptr<LResponseGrid> MakeGrid() {
    auto grid = std::make_unique<LResponseGrid>();
    for (int i = 0; i < kGridPoints; ++i) {
        const double f = GridFrequency(i);
        // sin and cos of w/2 = pi f / 48000. Near half the sample rate the cosine is taken as
        // the sine of the complement, whose argument (24000 - f is exact there) keeps its
        // digits; sin w as 2 sin(w/2) cos(w/2) for the same reason.
        const double s = std::sin(std::numbers::pi * f / kSampleRateHz);
        const double c = f < kGridTopHz / 2
                             ? std::cos(std::numbers::pi * f / kSampleRateHz)
                             : std::sin(std::numbers::pi * (kGridTopHz - f) / kSampleRateHz);
        const double sinW = 2.0 * s * c;
        const auto k = static_cast<std::size_t>(i);
        grid->frequency[k] = f;
        grid->phi[k] = s * s;
        grid->psi[k] = c * c;
        grid->sin2w[k] = sinW * sinW;
    }
    return grid;
}

} // namespace

double GridFrequency(int point) {
    return std::pow(10.0, Log10Top() * point / kGridPoints);
}

double GridXFromFrequency(double hz) {
    return kGridPoints * std::log10(hz) / Log10Top();
}

double FrequencyFromGridX(double x) {
    return std::pow(kGridTopHz, x / kGridPoints);
}

const LResponseGrid& ResponseGrid() {
    static const std::unique_ptr<LResponseGrid> grid = MakeGrid();
    return *grid;
}

} // namespace quarix
