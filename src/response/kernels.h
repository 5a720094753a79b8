// The two loops every curve update runs over the 4096 grid points. Internal to the
// response math; on x86-64 they are built for several instruction sets and the best one
// the processor has is picked when the program loads.
#pragma once

#include "response/response_grid.h"

namespace quarix::detail {

// The power sums of one polynomial side of a biquad: for b0 + b1 z^-1 + b2 z^-2,
// sum = b0+b1+b2 (at 0 Hz), alt = b0-b1+b2 (at half the sample rate), diff2 = (b0-b2)^2,
// so that |N|^2 = (sum psi - alt phi)^2 + diff2 sin^2 w.
struct LPowerSums {
    double sum;
    double alt;
    double diff2;
};

// out[i] = 10 log10(|N|^2 / |D|^2) at every grid point.
void BiquadDbKernel(const LPowerSums& num, const LPowerSums& den, const LResponseGrid& grid,
                    double* out);

// out[i] = sum over the curves of curves[c][i], added in curve order. count >= 1.
void SumCurvesKernel(const double* const* curves, int count, double* out);

} // namespace quarix::detail
