// Crossover placement: every slope code's sections, the marker slot and handle, ignored
// slope codes, and the channel sum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "response/response_set.h"

namespace quarix {
namespace {

struct SlopeCase {
    int code;
    int order;       // dB/oct = 6 * order
    int sections;    // non-flat slots among the six
    double cornerDb; // total at the crossover frequency
};

// Butterworth and Bessel rows are normalised to -3 dB at the corner, Link/Riley ones (a
// Butterworth filter applied twice) to -6 dB; the Bessel table's four digits leave its
// highest order 0.013 dB off.
const SlopeCase kSlopes[] = {
    {0, 0, 0, 0.0},    {1, 1, 1, -3.01},   {2, 2, 1, -3.01},  {3, 3, 2, -3.01},  {4, 4, 2, -3.01},
    {5, 5, 3, -3.01},  {6, 6, 3, -3.01},   {7, 7, 4, -3.01},  {8, 8, 4, -3.01},  {9, 1, 1, -3.01},
    {10, 2, 1, -3.01}, {11, 3, 2, -3.01},  {12, 4, 2, -3.01}, {13, 5, 3, -3.01}, {14, 6, 3, -3.01},
    {15, 7, 4, -3.01}, {16, 8, 4, -3.023}, {17, 2, 2, -6.02}, {18, 4, 2, -6.02}, {19, 6, 4, -6.02},
    {20, 8, 4, -6.02},
};

bool IsFlat(const LSectionCurve& slot) {
    for (double v : slot.values) {
        if (v != 0.0) {
            return false;
        }
    }
    return true;
}

// Corners sit on grid points so the total can be read there exactly. The stopband is
// measured four to five octaves away from the corner, where every row has reached its
// asymptote (6 dB/oct per order) and the bilinear warping is still small.
constexpr int kHighPassCorner = 2805; // ~1 kHz; stopband at ~62 and ~31 Hz
constexpr int kLowPassCorner = 1679;  // ~62 Hz; stopband at ~1 and ~2 kHz

double SlopeDbPerOctave(const LResponseSet& set, int x1, int x2) {
    const double octaves = std::log2(GridFrequency(x2) / GridFrequency(x1));
    return (set.Total()[static_cast<std::size_t>(x2)] - set.Total()[static_cast<std::size_t>(x1)]) /
           octaves;
}

TEST(SetCrossoverCurve, EverySlopeCodeOnBothFilters) {
    const int octave = static_cast<int>(std::lround(GridXFromFrequency(2.0)));
    for (const SlopeCase& c : kSlopes) {
        for (bool highPass : {true, false}) {
            for (int channel : {0, 4}) {
                const std::string what = std::string(highPass ? "high" : "low") + "-pass code " +
                                         std::to_string(c.code) + " channel " +
                                         std::to_string(channel);
                LResponseSet set(channel);
                const int corner = highPass ? kHighPassCorner : kLowPassCorner;
                const double hz = GridFrequency(corner);
                ASSERT_TRUE(SetCrossoverCurve(set, highPass, c.code, hz)) << what;
                PlotChannelSum(set);

                const int base = CrossoverBase(set.BandCount(), highPass);
                const int marker = CrossoverMarkerSlot(set.BandCount(), highPass);
                int sections = 0;
                for (int s = base; s <= marker; ++s) {
                    if (!IsFlat(set.Slot(s))) {
                        ++sections;
                        const TSectionKind kind = set.Slot(s).kind;
                        EXPECT_TRUE(highPass ? (kind >= skHighPass1 && kind <= skHighPass2AB)
                                             : (kind >= skLowPass1 && kind <= skLowPass2AB))
                            << what << " slot " << s << " kind " << kind;
                        EXPECT_EQ(set.Slot(s).frequency, hz) << what;
                    }
                }
                EXPECT_EQ(sections, c.sections) << what;
                // The marker carries the last section (or BYPASS's flat one) at the corner.
                EXPECT_EQ(IsFlat(set.Slot(marker)), c.code == 0) << what;
                EXPECT_EQ(set.Slot(marker).frequency, hz) << what;

                const LHandlePlacement& handle = set.Handle(marker);
                EXPECT_TRUE(handle.placed) << what;
                EXPECT_NEAR(handle.x, corner, 1e-9) << what;
                EXPECT_EQ(handle.y, 0.0) << what;
                EXPECT_EQ(handle.shape, kHandleCircle) << what;
                EXPECT_EQ(handle.colour, highPass ? 0xFFFBF0u : 0x800000u) << what;

                EXPECT_NEAR(set.Total()[corner], c.cornerDb, 0.01) << what;
                const int near = highPass ? corner - 4 * octave : corner + 4 * octave;
                const int far = highPass ? corner - 5 * octave : corner + 5 * octave;
                const int pass = highPass ? corner + 4 * octave : corner - 4 * octave;
                EXPECT_EQ(std::lround(std::fabs(SlopeDbPerOctave(set, near, far)) / 6.0206),
                          c.order)
                    << what << ": " << SlopeDbPerOctave(set, near, far) << " dB/oct";
                EXPECT_NEAR(set.Total()[pass], 0.0, 0.2) << what;
            }
        }
    }
}

TEST(SetCrossoverCurve, ButterworthAndBesselFirstOrderAreTheSameCurve) {
    for (bool highPass : {true, false}) {
        LResponseSet butterworth(2);
        LResponseSet bessel(2);
        SetCrossoverCurve(butterworth, highPass, 1, 480.0);
        SetCrossoverCurve(bessel, highPass, 9, 480.0);
        EXPECT_EQ(PlotChannelSum(butterworth)[100], PlotChannelSum(bessel)[100]);
        EXPECT_TRUE(std::equal(butterworth.Total().begin(), butterworth.Total().end(),
                               bessel.Total().begin()));
    }
}

TEST(SetCrossoverCurve, IgnoredSlopeCodeRemovesTheWholeCrossover) {
    // A slope code beyond the table (from a stored image or file) must not leave part of the
    // previous filter behind: the six slots go flat and the handle stays where it was.
    for (int bad : {21, 99, 255, -1}) {
        LResponseSet set(0);
        ASSERT_TRUE(SetBandCurve(set, 0, {300.0, 4.0, 2.0, 0, false}));
        ASSERT_TRUE(SetCrossoverCurve(set, true, 8, 200.0));
        const LHandlePlacement before = set.Handle(13);

        EXPECT_FALSE(SetCrossoverCurve(set, true, bad, 5000.0)) << bad;
        for (int s = 8; s <= 13; ++s) {
            EXPECT_TRUE(IsFlat(set.Slot(s))) << bad << " slot " << s;
        }
        PlotChannelSum(set);
        EXPECT_TRUE(std::equal(set.Total().begin(), set.Total().end(), set.Slot(0).values.begin()))
            << bad;
        EXPECT_TRUE(set.Handle(13).placed);
        EXPECT_EQ(set.Handle(13).x, before.x) << bad;
    }
}

TEST(SetCrossoverCurve, RefusesFrequenciesWithoutACorner) {
    for (double hz : {0.0, -5.0, 24000.0, 1e9, std::nan("")}) {
        LResponseSet set(2);
        EXPECT_FALSE(SetCrossoverCurve(set, false, 4, hz)) << hz;
        EXPECT_FALSE(set.Handle(CrossoverMarkerSlot(5, false)).placed) << hz;
        for (int s = 11; s <= 16; ++s) {
            EXPECT_TRUE(IsFlat(set.Slot(s))) << hz << " slot " << s;
        }
    }
}

TEST(PlotChannelSum, OutputTotalIsBandsAndCrossoversOnly) {
    LResponseSet set(5);
    for (int b = 0; b < 5; ++b) {
        ASSERT_TRUE(
            SetBandCurve(set, b, {100.0 * (b + 1) * (b + 1), 3.0 - 2.0 * b, 1.5, b % 3, false}));
    }
    ASSERT_TRUE(SetCrossoverCurve(set, true, 19, 60.0));
    ASSERT_TRUE(SetCrossoverCurve(set, false, 16, 9000.0));
    set.Slot(20).values.fill(40.0); // slot 20 is never summed
    PlotChannelSum(set);
    for (int s = 17; s <= 19; ++s) {
        EXPECT_TRUE(IsFlat(set.Slot(s))) << s;
    }
    for (std::size_t i = 0; i < kGridPoints; ++i) {
        double sum = 0.0;
        for (int s = 0; s <= 16; ++s) {
            sum += set.Slot(s).values[i];
        }
        ASSERT_EQ(set.Total()[i], sum) << i;
    }
}

} // namespace
} // namespace quarix
