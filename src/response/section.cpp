/*
 * Turns one filter section's fields into biquad coefficients and then into its dB magnitude curve
 * on the response grid. ComputeSection is the entry point: it calls SectionCoefficients, which
 * pre-warps the frequency into K and dispatches on kind to the peak, shelf, low-pass and high-pass
 * builders. Each builder returns coefficients already divided by a0. BiquadResponseDb then reduces
 * the coefficients to the sums S, T and D² and hands them, with the grid, to the shared kernel.
 * Any field outside its kind's domain, and any non-finite coefficient, ends as an empty optional,
 * a flat 0 dB curve and a false result.
 */
#include "response/section.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "response/kernels.h"

namespace quarix {

namespace {

constexpr double kSqrt2 = std::numbers::sqrt2;

bool Positive(double v) {
    return v > 0.0 && std::isfinite(v);
}

// V = 10^(|gain|/20) for the peak and the shelves; empty when it does not exist.
std::optional<double> GainFactor(double gainDb) {
    // A NaN or infinite gain has no factor. A finite but huge gain can still overflow pow to
    // infinity, which the check below also turns into empty.
    if (!std::isfinite(gainDb)) {
        return std::nullopt;
    }
    // Only the magnitude is used; the sign of the gain picks the boost or cut form instead.
    // Example: 6 dB and −6 dB both give v ≈ 1.995.
    const double v = std::pow(10.0, std::abs(gainDb) / 20.0);
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Both forms have unit gain at DC and Nyquist. The boost form reaches v at the centre and the cut
// form 1/v, by swapping the vkq and kq terms between numerator and denominator. Example: k = 1, q
// = 1, v = 2 with boost gives d = 3, b0 = 4/3, b1 = b2 = a1 = 0 and a2 = 1/3, so at w = π/2 |H| =
// (4/3)/(2/3) = 2.
LBiquad Peak(double k, double q, double v, bool boost) {
    const double k2 = k * k;
    const double kq = k / q;
    const double vkq = v * k / q;
    LBiquad c;
    if (boost) {
        const double d = 1.0 + kq + k2;
        c.b0 = (1.0 + vkq + k2) / d;
        c.b1 = 2.0 * (k2 - 1.0) / d;
        c.b2 = (1.0 - vkq + k2) / d;
        c.a1 = 2.0 * (k2 - 1.0) / d;
        c.a2 = (1.0 - kq + k2) / d;
    } else {
        const double d = 1.0 + vkq + k2;
        c.b0 = (1.0 + kq + k2) / d;
        c.b1 = 2.0 * (k2 - 1.0) / d;
        c.b2 = (1.0 - kq + k2) / d;
        c.a1 = 2.0 * (k2 - 1.0) / d;
        c.a2 = (1.0 - vkq + k2) / d;
    }
    return c;
}

// The boost form has DC gain v and unit gain at Nyquist: at z = 1 the numerator sum is 4 v k²/d
// against 4 k²/d below. The cut form is the boost form turned upside down, so DC gets 1/v.
LBiquad LowShelf(double k, double v, bool boost) {
    const double k2 = k * k;
    const double r2v = std::sqrt(2.0 * v);
    LBiquad c;
    if (boost) {
        const double d = 1.0 + kSqrt2 * k + k2;
        c.b0 = (1.0 + r2v * k + v * k2) / d;
        c.b1 = 2.0 * (v * k2 - 1.0) / d;
        c.b2 = (1.0 - r2v * k + v * k2) / d;
        c.a1 = 2.0 * (k2 - 1.0) / d;
        c.a2 = (1.0 - kSqrt2 * k + k2) / d;
    } else {
        const double d = 1.0 + r2v * k + v * k2;
        c.b0 = (1.0 + kSqrt2 * k + k2) / d;
        c.b1 = 2.0 * (k2 - 1.0) / d;
        c.b2 = (1.0 - kSqrt2 * k + k2) / d;
        c.a1 = 2.0 * (v * k2 - 1.0) / d;
        c.a2 = (1.0 - r2v * k + v * k2) / d;
    }
    return c;
}

// This mirrors the low shelf. The boost form has unit DC gain and gain v at Nyquist, where the
// sums b0−b1+b2 and 1−a1+a2 come to 4v/d and 4/d.
LBiquad HighShelf(double k, double v, bool boost) {
    const double k2 = k * k;
    const double r2v = std::sqrt(2.0 * v);
    LBiquad c;
    if (boost) {
        const double d = 1.0 + kSqrt2 * k + k2;
        c.b0 = (v + r2v * k + k2) / d;
        c.b1 = 2.0 * (k2 - v) / d;
        c.b2 = (v - r2v * k + k2) / d;
        c.a1 = 2.0 * (k2 - 1.0) / d;
        c.a2 = (1.0 - kSqrt2 * k + k2) / d;
    } else {
        // Numerator and denominator have their own normalisers; d2 = d1 / v, so a0 stays 1.
        const double r2ov = std::sqrt(2.0 / v);
        const double d1 = v + r2v * k + k2;
        const double d2 = 1.0 + r2ov * k + k2 / v;
        c.b0 = (1.0 + kSqrt2 * k + k2) / d1;
        c.b1 = 2.0 * (k2 - 1.0) / d1;
        c.b2 = (1.0 - kSqrt2 * k + k2) / d1;
        c.a1 = 2.0 * (k2 / v - 1.0) / d2;
        c.a2 = (1.0 - r2ov * k + k2 / v) / d2;
    }
    return c;
}

// Written so that the coefficient sums that must vanish (b0+b1+b2 of a high-pass,
// b0-b1+b2 of a low-pass) come out exactly zero: b1 is exactly -2 b0 or 2 b0.
LBiquad LowPass1(double k, double a) {
    // c is K scaled by 1/a. Example: k = 1 and a = 1 give c = 1 and d = 2, so b0 = b1 = 0.5 and a1
    // = 0, which is unit gain at DC.
    const double c = k / a;
    const double d = 1.0 + c;
    return {c / d, c / d, 0.0, (c - 1.0) / d, 0.0};
}

LBiquad LowPass2(double k, double a, double b) {
    // Dividing the bilinear denominator by b gives t = k²/b and the middle term (a/b)k. With b = 1
    // this is the plain 1/(1 + a s + s²) form.
    const double t = k * k / b;
    const double d = 1.0 + (a / b) * k + t;
    return {t / d, 2.0 * t / d, t / d, 2.0 * (t - 1.0) / d, (1.0 - (a / b) * k + t) / d};
}

LBiquad HighPass1(double k, double a) {
    const double d = 1.0 + a * k;
    return {1.0 / d, -1.0 / d, 0.0, (a * k - 1.0) / d, 0.0};
}

LBiquad HighPass2(double k, double a, double b) {
    const double bk2 = b * k * k;
    const double d = 1.0 + a * k + bk2;
    return {1.0 / d, -2.0 / d, 1.0 / d, 2.0 * (bk2 - 1.0) / d, (1.0 - a * k + bk2) / d};
}

// Overflow, or division by a vanishing normaliser, can leave inf or NaN even when every field
// passed its check.
bool Finite(const LBiquad& c) {
    return std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) &&
           std::isfinite(c.a1) && std::isfinite(c.a2);
}

} // namespace

std::optional<LBiquad> SectionCoefficients(const LSectionCurve& section) {
    const double f = section.frequency;
    // The test is written negated so that a NaN frequency also fails.
    if (!(f > 0.0 && f < kGridTopHz)) {
        return std::nullopt; // the pre-warp has no corner at or beyond half the sample rate
    }
    // Example: a frequency of a quarter of the sample rate gives k = tan(π/4) = 1.
    const double k = std::tan(std::numbers::pi * f / kSampleRateHz);
    const double a = section.a;
    const double b = section.b;
    std::optional<LBiquad> c;
    // A kind outside these cases matches nothing and leaves c empty.
    switch (section.kind) {
    case skFlat:
        // The default LBiquad is b0 = 1 with everything else 0, the identity.
        c = LBiquad{};
        break;
    case skPeak:
    case skLowShelf:
    case skHighShelf: {
        const std::optional<double> v = GainFactor(section.gain);
        if (!v) {
            break;
        }
        // Zero gain takes the boost form. With v = 1, every peak and shelf form reduces to H = 1
        // anyway.
        const bool boost = section.gain >= 0.0;
        if (section.kind == skPeak) {
            if (Positive(section.q)) {
                c = Peak(k, section.q, *v, boost);
            }
        } else if (section.kind == skLowShelf) {
            c = LowShelf(k, *v, boost);
        } else {
            c = HighShelf(k, *v, boost);
        }
        break;
    }
    case skLowPass1:
        if (Positive(a)) {
            c = LowPass1(k, a);
        }
        break;
    case skLowPass2:
        if (Positive(a)) {
            c = LowPass2(k, a, 1.0);
        }
        break;
    case skLowPass2AB:
        if (Positive(a) && Positive(b)) {
            c = LowPass2(k, a, b);
        }
        break;
    case skHighPass1:
        if (Positive(a)) {
            c = HighPass1(k, a);
        }
        break;
    case skHighPass2:
        if (Positive(a)) {
            c = HighPass2(k, a, 1.0);
        }
        break;
    case skHighPass2AB:
        if (Positive(a) && Positive(b)) {
            c = HighPass2(k, a, b);
        }
        break;
    }
    // The reset keeps the result either empty or fully finite.
    if (c && !Finite(*c)) {
        c.reset();
    }
    return c;
}

void BiquadResponseDb(const LBiquad& biquad, std::span<double, kGridPoints> out) {
    // With a0 = 1, the denominator's S, T and D are 1 + a1 + a2, 1 − a1 + a2 and 1 − a2. For the
    // identity biquad both sets are {1, 1, 1}, so the curve is 0 dB.
    const double dn = biquad.b0 - biquad.b2;
    const double dd = 1.0 - biquad.a2;
    const detail::LPowerSums num{biquad.b0 + biquad.b1 + biquad.b2,
                                 biquad.b0 - biquad.b1 + biquad.b2, dn * dn};
    const detail::LPowerSums den{1.0 + biquad.a1 + biquad.a2, 1.0 - biquad.a1 + biquad.a2, dd * dd};
    detail::BiquadDbKernel(num, den, ResponseGrid(), out.data());
}

bool ComputeSection(LSectionCurve& section) {
    if (section.kind == skFlat) {
        // The common case of a reset slot: no coefficients needed to know it is 0 dB.
        const bool valid = section.frequency > 0.0 && section.frequency < kGridTopHz;
        std::fill(section.values.begin(), section.values.end(), 0.0);
        return valid;
    }
    const std::optional<LBiquad> c = SectionCoefficients(section);
    if (!c) {
        // Zeroing keeps the values of an earlier computation from surviving a failed one.
        std::fill(section.values.begin(), section.values.end(), 0.0);
        return false;
    }
    BiquadResponseDb(*c, section.values);
    return true;
}

void ResetToFlat(LSectionCurve& section) {
    // These are the same values as LSectionCurve's member initialisers, so a reset slot matches a
    // freshly built one.
    section.gain = 0.0;
    section.q = 0.05;
    section.a = 0.0f;
    section.b = 0.0f;
    section.kind = skFlat;
    section.frequency = 1000.0;
    std::fill(section.values.begin(), section.values.end(), 0.0);
}

} // namespace quarix
