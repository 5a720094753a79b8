// Grid, logarithm kernel and section coefficients of the response math.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "response/fast_log.h"
#include "response/response_set.h"
#include "response/section.h"

namespace quarix {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

TEST(ResponseGrid, PointsAndGraphX) {
    EXPECT_DOUBLE_EQ(GridFrequency(0), 1.0);
    EXPECT_NEAR(GridFrequency(4095), 23941.0, 0.1);
    const LResponseGrid& grid = ResponseGrid();
    for (int i : {0, 1, 1100, 2805, 4095}) {
        EXPECT_EQ(grid.frequency[static_cast<std::size_t>(i)], GridFrequency(i));
        EXPECT_NEAR(GridXFromFrequency(GridFrequency(i)), i, 1e-9) << i;
        EXPECT_NEAR(FrequencyFromGridX(i), GridFrequency(i), 1e-9 * GridFrequency(i)) << i;
    }
    // Graph positions the editor relies on: 1 kHz, the scale's ends, the left edge 15 Hz.
    EXPECT_NEAR(GridXFromFrequency(1000.0), 4096.0 * 3.0 / std::log10(24000.0), 1e-9);
    EXPECT_NEAR(GridXFromFrequency(1000.0), 2805.3, 0.05);
    EXPECT_NEAR(GridXFromFrequency(19.69), 1210, 1.0);
    EXPECT_NEAR(GridXFromFrequency(20158.7), 4025, 1.0);
    EXPECT_NEAR(FrequencyFromGridX(1100), 15.0, 0.05);
}

TEST(ResponseGrid, TrigonometryKeepsItsDigitsAtBothEnds) {
    const LResponseGrid& grid = ResponseGrid();
    for (int i : {0, 1, 2048, 2900, 4094, 4095}) {
        const auto k = static_cast<std::size_t>(i);
        const long double f = grid.frequency[k];
        const long double s = std::sin(kPi * f / 48000.0L);
        const long double c = std::sin(kPi * (24000.0L - f) / 48000.0L);
        EXPECT_NEAR(grid.phi[k], s * s, 4e-16L * s * s) << i;
        EXPECT_NEAR(grid.psi[k], c * c, 4e-16L * c * c) << i;
        EXPECT_NEAR(grid.sin2w[k], 4 * s * s * c * c, 8e-16L * 4 * s * s * c * c) << i;
    }
}

// Reference ln(num/den) in long double without losing the digits of a ratio near 1.
long double ReferenceLn(double num, double den) {
    if (num >= den / 2 && num <= den * 2) {
        return std::log1p((static_cast<long double>(num) - den) / den); // num - den is exact
    }
    return std::log(static_cast<long double>(num)) - std::log(static_cast<long double>(den));
}

TEST(LnRatio, MatchesLongDoubleOverTheWholeRange) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-1020, 1020);
    std::vector<std::pair<double, double>> pairs;
    for (int i = 0; i < 20000; ++i) {
        pairs.emplace_back(std::ldexp(mantissa(random), exponent(random)),
                           std::ldexp(mantissa(random), exponent(random)));
    }
    // Ratios close to 1 (a 0 dB curve and its neighbours) and around the range split points.
    for (int k = 1; k <= 52; ++k) {
        for (double den : {1.0, 0.7071067811865476, 1.4142135623730951, 3.0e-200, 7.0e150}) {
            pairs.emplace_back(den * (1.0 + std::ldexp(1.0, -k)), den);
            pairs.emplace_back(den * (1.0 - std::ldexp(1.0, -k)), den);
        }
    }
    pairs.emplace_back(1.0, 1.0);
    for (const auto& [num, den] : pairs) {
        const long double ref = ReferenceLn(num, den);
        const double got = detail::LnRatio(num, den);
        if (ref == 0.0L) {
            ASSERT_EQ(got, 0.0) << num << " / " << den;
            continue;
        }
        // A few ulp of the result; near 0 a few ulp of ln 2, where the exponent part and the
        // mantissa part of the logarithm cancel (4e-16 nepers is 2e-15 dB).
        const double error = static_cast<double>(std::fabs(got - ref));
        ASSERT_LT(error, 1e-15 * std::fabs(ref) + 4e-16) << num << " / " << den;
    }
}

TEST(LnRatio, ZeroAndInfinityStayFinite) {
    EXPECT_LT(detail::LnRatio(0.0, 1.0), -700.0);
    EXPECT_LT(detail::LnRatio(std::numeric_limits<double>::denorm_min(), 1.0), -700.0);
    EXPECT_GT(detail::LnRatio(std::numeric_limits<double>::infinity(), 1.0), 700.0);
    EXPECT_GT(detail::LnRatio(1.0, 0.0), 700.0);
}

// The analog prototype of a section in the variable s normalised to its frequency:
// num(s) / den(s) with each polynomial c0 + c1 s + c2 s^2.
struct Poly {
    long double c0, c1, c2;
    // |p(jx)|^2
    long double Power(long double x) const {
        const long double re = c0 - c2 * x * x;
        const long double im = c1 * x;
        return re * re + im * im;
    }
};
struct Prototype {
    Poly num, den;
};

// Written from the filters' textbook forms, not from the digital coefficient table.
Prototype PrototypeOf(const LSectionCurve& s) {
    const long double v = std::pow(10.0L, std::fabs(static_cast<long double>(s.gain)) / 20);
    const long double r2 = std::sqrt(2.0L);
    const long double r2v = std::sqrt(2 * v);
    const bool boost = s.gain >= 0;
    const long double a = s.a;
    const long double b = s.b;
    const long double q = s.q;
    const Poly one{1, 0, 0};
    const Poly butterworth{1, r2, 1};
    switch (s.kind) {
    case skPeak: {
        const Poly up{1, v / q, 1};
        const Poly plain{1, 1 / q, 1};
        return boost ? Prototype{up, plain} : Prototype{plain, up};
    }
    case skLowShelf: { // DC gain V (or 1/V), 1 at high frequencies
        const Poly shelf{v, r2v, 1};
        return boost ? Prototype{shelf, butterworth} : Prototype{butterworth, shelf};
    }
    case skHighShelf: { // 1 at DC, V (or 1/V) at high frequencies
        const Poly shelf{1, r2v, v};
        return boost ? Prototype{shelf, butterworth} : Prototype{butterworth, shelf};
    }
    case skLowPass1:
        return {one, {1, a, 0}};
    case skLowPass2:
        return {one, {1, a, 1}};
    case skLowPass2AB:
        return {one, {1, a, b}};
    case skHighPass1: // 1/(1 + a/s) = s/(s + a)
        return {{0, 1, 0}, {a, 1, 0}};
    case skHighPass2:
        return {{0, 0, 1}, {1, a, 1}};
    case skHighPass2AB:
        return {{0, 0, 1}, {b, a, 1}};
    default:
        return {one, one};
    }
}

struct SectionCase {
    TSectionKind kind;
    double gain;
    double q;
    float a;
    float b;
};

std::string Describe(const SectionCase& c, double hz) {
    return "kind " + std::to_string(c.kind) + " gain " + std::to_string(c.gain) + " q " +
           std::to_string(c.q) + " a " + std::to_string(c.a) + " b " + std::to_string(c.b) +
           " at " + std::to_string(hz) + " Hz";
}

// The bilinear transform with the frequency pre-warped maps the digital response at w
// exactly onto the analog prototype at s = j tan(w/2) / tan(pi f / 48000): every grid
// point of every kind can be checked against the prototype. The tolerance allows for the
// rounding of the coefficients themselves, which matters most for a Q 128 band at 20 Hz
// (poles 1e-5 from the unit circle): about 1e-8 dB there.
TEST(ComputeSection, EqualsItsAnalogPrototypeAtEveryGridPoint) {
    const std::vector<SectionCase> cases = {
        {skPeak, 12.0, 0.4, 0, 0},
        {skPeak, 12.0, 128.0, 0, 0},
        {skPeak, 0.5, 4.0, 0, 0},
        {skPeak, -12.0, 4.0, 0, 0},
        {skPeak, -0.5, 128.0, 0, 0},
        {skPeak, -12.0, 0.4, 0, 0},
        {skLowShelf, 12.0, 4.0, 0, 0},
        {skLowShelf, -12.0, 4.0, 0, 0},
        {skLowShelf, 0.5, 4.0, 0, 0},
        {skHighShelf, 12.0, 4.0, 0, 0},
        {skHighShelf, -12.0, 4.0, 0, 0},
        {skHighShelf, -0.5, 4.0, 0, 0},
        {skLowPass1, 0, 0.05, 1.0f, 0},
        {skLowPass1, 0, 0.05, 0.5937f, 0},
        {skLowPass2, 0, 0.05, 1.4142f, 0},
        {skLowPass2, 0, 0.05, 0.3902f, 0},
        {skLowPass2AB, 0, 0.05, 1.3617f, 0.6180f},
        {skLowPass2AB, 0, 0.05, 0.3728f, 0.2087f},
        {skHighPass1, 0, 0.05, 1.0f, 0},
        {skHighPass1, 0, 0.05, 0.7560f, 0},
        {skHighPass2, 0, 0.05, 1.9616f, 0},
        {skHighPass2, 0, 0.05, 0.3902f, 0},
        {skHighPass2AB, 0, 0.05, 1.1112f, 0.3126f},
        {skHighPass2AB, 0, 0.05, 0.3728f, 0.2087f},
        {skFlat, 0, 0.05, 0, 0},
    };
    const LResponseGrid& grid = ResponseGrid();
    for (const SectionCase& c : cases) {
        for (double hz : {19.69, 1000.0, 20158.7, 23500.0}) {
            LSectionCurve section;
            section.kind = c.kind;
            section.gain = c.gain;
            section.q = c.q;
            section.a = c.a;
            section.b = c.b;
            section.frequency = hz;
            ASSERT_TRUE(ComputeSection(section)) << Describe(c, hz);
            const Prototype p = PrototypeOf(section);
            const long double k = std::tan(kPi * hz / 48000.0L);
            double worst = 0.0;
            for (std::size_t i = 0; i < kGridPoints; ++i) {
                const long double x =
                    std::tan(kPi * static_cast<long double>(grid.frequency[i]) / 48000.0L) / k;
                const long double ref = 10.0L * std::log10(p.num.Power(x) / p.den.Power(x));
                worst = std::max(worst, static_cast<double>(std::fabs(section.values[i] - ref)));
            }
            EXPECT_LT(worst, 1e-7) << Describe(c, hz);
        }
    }
}

TEST(SectionCoefficients, RefusesSectionsOutsideTheirDomain) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Bad {
        const char* why;
        TSectionKind kind;
        double frequency;
        double gain;
        double q;
        float a;
        float b;
    };
    const std::vector<Bad> cases = {
        {"zero frequency", skPeak, 0.0, 3.0, 4.0, 0, 0},
        {"negative frequency", skLowPass1, -100.0, 0.0, 0.05, 1.0f, 0},
        {"half the sample rate", skHighPass2, 24000.0, 0.0, 0.05, 1.0f, 0},
        {"above half the sample rate", skHighShelf, 30000.0, 3.0, 4.0, 0, 0},
        {"NaN frequency", skPeak, nan, 3.0, 4.0, 0, 0},
        {"peak with q 0", skPeak, 1000.0, 3.0, 0.0, 0, 0},
        {"peak with negative q", skPeak, 1000.0, 3.0, -1.0, 0, 0},
        {"infinite gain", skLowShelf, 1000.0, inf, 4.0, 0, 0},
        {"NaN gain", skPeak, 1000.0, nan, 4.0, 0, 0},
        {"gain beyond double range", skHighShelf, 1000.0, 7000.0, 4.0, 0, 0},
        {"first order with a 0", skLowPass1, 1000.0, 0.0, 0.05, 0.0f, 0},
        {"first order with negative a", skHighPass1, 1000.0, 0.0, 0.05, -1.0f, 0},
        {"second order with a 0", skLowPass2, 1000.0, 0.0, 0.05, 0.0f, 1.0f},
        {"general with b 0", skLowPass2AB, 1000.0, 0.0, 0.05, 1.0f, 0.0f},
        {"general high-pass with b 0", skHighPass2AB, 1000.0, 0.0, 0.05, 1.0f, 0.0f},
        {"unknown kind 4", static_cast<TSectionKind>(4), 1000.0, 3.0, 4.0, 1.0f, 1.0f},
        {"unknown kind 0", static_cast<TSectionKind>(0), 1000.0, 3.0, 4.0, 1.0f, 1.0f},
    };
    for (const Bad& c : cases) {
        LSectionCurve section;
        section.kind = c.kind;
        section.frequency = c.frequency;
        section.gain = c.gain;
        section.q = c.q;
        section.a = c.a;
        section.b = c.b;
        section.values.fill(5.0);
        EXPECT_FALSE(SectionCoefficients(section).has_value()) << c.why;
        EXPECT_FALSE(ComputeSection(section)) << c.why;
        for (double v : section.values) {
            ASSERT_EQ(v, 0.0) << c.why;
        }
    }
}

// Band examples: peak at its gain at its centre, 0 dB at gain 0, shelves ignore q, a peak
// narrows as q grows, the handle of a 1000 Hz band, a bypassed band.
TEST(SetBandCurve, PeakReachesItsGainAtItsCentre) {
    const int centre = 2805;
    for (double gain : {12.0, 3.5, -0.5, -12.0}) {
        for (double q : {0.4, 4.0, 128.0}) {
            LResponseSet set(0);
            ASSERT_TRUE(SetBandCurve(set, 2, {GridFrequency(centre), gain, q, 0, false}));
            EXPECT_NEAR(set.Slot(2).values[centre], gain, 1e-9) << gain << " q " << q;
        }
    }
}

TEST(SetBandCurve, GainZeroIsFlatForEveryType) {
    for (int type = 0; type <= 2; ++type) {
        for (double hz : {19.69, 1000.0, 20158.7}) {
            LResponseSet set(3);
            ASSERT_TRUE(SetBandCurve(set, 0, {hz, 0.0, 4.0, type, false}));
            for (double v : set.Slot(0).values) {
                ASSERT_NEAR(v, 0.0, 1e-12) << "type " << type << " at " << hz;
            }
        }
    }
}

TEST(SetBandCurve, ShelvesIgnoreQAndPeaksNarrowWithIt) {
    for (int type : {1, 2}) {
        LResponseSet set(0);
        SetBandCurve(set, 0, {500.0, 6.0, 0.4, type, false});
        SetBandCurve(set, 1, {500.0, 6.0, 128.0, type, false});
        EXPECT_EQ(set.Slot(0).values, set.Slot(1).values) << "type " << type;
    }
    // One octave either side of a 1 kHz peak, the narrower band has less left.
    const int octave = static_cast<int>(std::lround(GridXFromFrequency(2.0)));
    const int centre = 2805;
    LResponseSet set(0);
    SetBandCurve(set, 0, {GridFrequency(centre), 6.0, 1.0, 0, false});
    SetBandCurve(set, 1, {GridFrequency(centre), 6.0, 4.0, 0, false});
    for (int x : {centre - octave, centre + octave}) {
        EXPECT_GT(set.Slot(0).values[x], set.Slot(1).values[x] + 1.0) << x;
        EXPECT_GT(set.Slot(1).values[x], 0.0) << x;
    }
}

TEST(SetBandCurve, HandleAtFrequencyAndSetGainEvenWhenBypassed) {
    LResponseSet set(0);
    ASSERT_TRUE(SetBandCurve(set, 4, {1000.0, -7.5, 4.0, 0, true}));
    for (double v : set.Slot(4).values) {
        ASSERT_EQ(v, 0.0);
    }
    const LHandlePlacement& handle = set.Handle(4);
    EXPECT_TRUE(handle.placed);
    EXPECT_NEAR(handle.x, 2805.3, 0.05);
    EXPECT_EQ(handle.y, -7.5);
    EXPECT_EQ(handle.shape, kHandleSquare);
    EXPECT_EQ(handle.colour, 0x00FF00u);
}

TEST(SetBandCurve, RefusesBandsOutsideTheChannelAndUnknownTypes) {
    LResponseSet input(1);
    LResponseSet output(5);
    EXPECT_FALSE(SetBandCurve(input, 8, {1000.0, 6.0, 4.0, 0, false}));
    EXPECT_FALSE(SetBandCurve(input, -1, {1000.0, 6.0, 4.0, 0, false}));
    EXPECT_FALSE(SetBandCurve(output, 5, {1000.0, 6.0, 4.0, 0, false}));
    EXPECT_FALSE(output.Handle(5).placed); // slot 5 is the output's first high-pass slot

    // Type 9 would name skFlat and 10 a crossover kind: neither may shape the curve.
    for (int type : {3, 9, 10, -1}) {
        ASSERT_TRUE(SetBandCurve(output, 1, {1000.0, 6.0, 4.0, 0, false}));
        EXPECT_FALSE(SetBandCurve(output, 1, {2000.0, 6.0, 4.0, type, false})) << type;
        for (double v : output.Slot(1).values) {
            ASSERT_EQ(v, 0.0) << type;
        }
        EXPECT_NEAR(output.Handle(1).x, GridXFromFrequency(2000.0), 1e-9) << type;
    }
}

} // namespace
} // namespace quarix
