// One filter section (an equaliser band or one factor of a crossover), its digital
// biquad at 48 kHz and its magnitude in dB on the response grid.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "response/response_grid.h"

namespace quarix {

// Section kind codes. An equaliser band's kind is its PEQ type + 1.
enum TSectionKind : std::int32_t {
    skPeak = 1,
    skLowShelf = 2,
    skHighShelf = 3,
    skFlat = 10,       // 0 dB everywhere
    skLowPass1 = 11,   // 1/(1 + a s)
    skLowPass2 = 12,   // 1/(1 + a s + s^2)
    skLowPass2AB = 13, // 1/(1 + a s + b s^2)
    skHighPass1 = 14,  // the low-pass forms with s replaced by 1/s
    skHighPass2 = 15,
    skHighPass2AB = 16,
};

// A section and its curve. Callers set the fields, then call ComputeSection.
struct LSectionCurve {
    double gain = 0.0; // dB, peak and shelves only: >= 0 boost form, < 0 cut form
    double q = 0.05;   // peak only, above 0
    float a = 0.0f;    // first prototype coefficient, kinds 11..16, above 0
    float b = 0.0f;    // second prototype coefficient, kinds 13 and 16, above 0
    TSectionKind kind = skFlat;
    double frequency = 1000.0; // Hz, centre or corner, above 0 and below 24000
    alignas(64) std::array<double, kGridPoints> values{}; // dB at each grid point
};

// Digital biquad (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), a0 being 1.
struct LBiquad {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// The section's coefficients: bilinear transform with the frequency pre-warped,
// K = tan(pi * frequency / 48000); peak and shelves in Zoelzer's boost/cut forms (the
// shelves have the fixed Butterworth shape and ignore q). Empty for an unknown kind
// or fields outside the kind's domain (see LSectionCurve), including non-finite ones.
std::optional<LBiquad> SectionCoefficients(const LSectionCurve& section);

// Fills section.values with 20 log10 |H| at every grid point. Returns false and leaves
// a 0 dB curve when the section has no coefficients (see SectionCoefficients).
bool ComputeSection(LSectionCurve& section);

// 20 log10 |H(e^jw)| of a biquad at every grid point, from the closed form
// |N|^2 = (S psi - T phi)^2 + D^2 sin^2 w with S = b0+b1+b2, T = b0-b1+b2, D = b0-b2
// (the same for the denominator), which keeps its digits at both ends of the grid.
void BiquadResponseDb(const LBiquad& biquad, std::span<double, kGridPoints> out);

// Makes the section the flat reset section (skFlat, gain 0, 1000 Hz, q 0.05, a = b = 0)
// with a 0 dB curve.
void ResetToFlat(LSectionCurve& section);

} // namespace quarix
