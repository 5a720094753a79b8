// The response grid: 4096 logarithmically spaced points from 1 Hz to just below 24 kHz.
// Point i stands for f(i) = 24000^(i/4096) Hz and is also the graph's x coordinate.
// The trigonometry every section evaluation needs is computed once per process.
#pragma once

#include <array>

namespace quarix {

inline constexpr int kGridPoints = 4096;
inline constexpr double kSampleRateHz = 48000.0;
inline constexpr double kGridTopHz = 24000.0; // f(4096), half the sample rate

// f(i) in Hz for a grid point 0..4095: f(0) = 1 Hz, f(4095) ~ 23941 Hz.
double GridFrequency(int point);
// Graph x of a frequency in Hz: 4096 * log10(hz) / log10(24000) (equals i at f(i)).
// 1000 Hz gives 2805.3. hz must be above 0.
double GridXFromFrequency(double hz);
// The inverse: 24000^(x/4096) Hz.
double FrequencyFromGridX(double x);

// Per-point tables, computed once. With w = pi * f / 24000 (48 kHz sampling):
// phi = sin^2(w/2), psi = cos^2(w/2) (both taken from the half angle, so neither loses
// digits at the ends of the grid) and sin2w = sin^2(w).
struct LResponseGrid {
    alignas(64) std::array<double, kGridPoints> frequency; // Hz
    alignas(64) std::array<double, kGridPoints> phi;
    alignas(64) std::array<double, kGridPoints> psi;
    alignas(64) std::array<double, kGridPoints> sin2w;
};

// The process-wide grid (thread-safe first use).
const LResponseGrid& ResponseGrid();

} // namespace quarix
