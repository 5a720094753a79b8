// Value scales: the codes, values and texts that every control shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/scales.h"

using namespace quarix;

namespace {

// Pairs a code with the exact text a formatter must return; EXPECT_EQ compares the returned
// std::string against this C string character for character.
struct TextCase {
    int code;
    const char* text;
};

} // namespace

// Codes below 170 print in Hz with one decimal and codes from 170 up print in KHz with two
// decimals, so 169 gives "977.2Hz" and 170 gives "1.00KHz"; the cases run from index 0 ("19.7Hz")
// to 300 ("20.16KHz").
TEST(Scales, FrequencyTexts) {
    const TextCase cases[] = {
        {0, "19.7Hz"},    {1, "20.1Hz"},     {41, "50.8Hz"},    {101, "203.1Hz"},
        {140, "500.0Hz"}, {169, "977.2Hz"},  {170, "1.00KHz"},  {171, "1.02KHz"},
        {240, "5.04KHz"}, {270, "10.08KHz"}, {300, "20.16KHz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFrequency(FrequencyFromIndex(c.code)), c.text) << "index " << c.code;
    }
}

// Each case is 30 indices above the one before and has double its frequency. EXPECT_EQ on floats
// demands an exact match, not one within a tolerance, so any change to how FrequencyFromIndex
// computes its float shows up here.
TEST(Scales, OctaveIndicesAreExactInSinglePrecision) {
    const struct {
        int index;
        float hz;
    } cases[] = {{140, 500.0f},  {170, 1000.0f}, {200, 2000.0f},
                 {230, 4000.0f}, {260, 8000.0f}, {290, 16000.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(FrequencyFromIndex(c.index), c.hz) << "index " << c.index;
    }
}

TEST(Scales, IndexFromFrequency) {
    EXPECT_EQ(IndexFromFrequency(1000.0f), 170);
    // 19.69 Hz is just under index 0's "19.7Hz" text and still snaps to 0, while 20158.7 Hz snaps
    // to 300.
    EXPECT_EQ(IndexFromFrequency(19.69f), 0);
    EXPECT_EQ(IndexFromFrequency(20158.7f), 300);
    // Snapping a frequency to the scale must give back the index it came from.
    for (int i = 0; i <= kMaxFrequencyIndex; ++i) {
        // Every index from 0 to kMaxFrequencyIndex must survive the float round trip, which rules
        // out a rounding rule that is off by one near any step.
        EXPECT_EQ(IndexFromFrequency(FrequencyFromIndex(i)), i) << "index " << i;
    }
    // Just either side of the geometric midpoint between 170 and 171.
    const float mid = std::sqrt(FrequencyFromIndex(170) * FrequencyFromIndex(171));
    // Scaling by 0.1% either way moves far less than one step, so both probes lie between 170 and
    // 171 and only the rounding boundary decides.
    EXPECT_EQ(IndexFromFrequency(mid * 0.999f), 170);
    EXPECT_EQ(IndexFromFrequency(mid * 1.001f), 171);
    // No index exists for these; the result must still be a plain number callers can clamp.
    EXPECT_LE(IndexFromFrequency(0.0f), 0);
    EXPECT_LE(IndexFromFrequency(-5.0f), 0);
    EXPECT_LE(IndexFromFrequency(std::nanf("")), 0);
    // Infinity must give at least the top index, so a caller that clamps to 0..kMaxFrequencyIndex
    // lands on the top index.
    EXPECT_GE(IndexFromFrequency(INFINITY), kMaxFrequencyIndex);
}

// The rounding rule at its edge: a fraction of exactly one half rounds down, anything above
// it up. The probes are single-precision frequencies whose index value a, computed in single
// precision as the scale defines it, is exactly k + 0.5, and the next float above them.
TEST(Scales, IndexFromFrequencyExactHalfRoundsDown) {
    // lnStep and indexValue repeat the scale's index formula in single precision, a = ln(hz /
    // 1000) / lnStep + 170, so that the probe can look for floats whose a is exactly k + 0.5; hz =
    // 1000 gives a = 170.
    const float lnStep = std::log(static_cast<float>(1.023373891996775));
    const auto indexValue = [lnStep](float hz) { return std::log(hz / 1000.0f) / lnStep + 170.0f; };
    int probed = 0;
    for (int k = 0; k < kMaxFrequencyIndex; ++k) {
        const float half = static_cast<float>(k) + 0.5f;
        // Walk the floats around the geometric midpoint of k and k + 1 for an exact half.
        float hz = std::sqrt(FrequencyFromIndex(k) * FrequencyFromIndex(k + 1));
        // The upward walk stops at the first float whose a reaches the half, and the downward walk
        // then backs off any float that overshoots it, each within 64 steps. If a float with a
        // exactly at k + 0.5 lies near the midpoint, hz now holds it.
        for (int step = 0; step < 64 && indexValue(hz) < half; ++step) {
            hz = std::nextafter(hz, INFINITY);
        }
        for (int step = 0; step < 64 && indexValue(hz) > half; ++step) {
            hz = std::nextafter(hz, 0.0f);
        }
        // Whether an exact half exists depends on float rounding at each k, so indices without one
        // are skipped and not counted in probed.
        if (indexValue(hz) != half) {
            continue; // no float lands exactly on this half
        }
        EXPECT_EQ(IndexFromFrequency(hz), k) << "exact half at " << hz << " Hz";
        float above = std::nextafter(hz, INFINITY);
        // Several neighbouring floats can share the same a, so the walk goes past all of them to
        // the first float whose a is above the half.
        while (indexValue(above) == half) {
            above = std::nextafter(above, INFINITY);
        }
        EXPECT_EQ(IndexFromFrequency(above), k + 1) << "just above the half at " << above;
        ++probed;
    }
    // Enough indices have an exact half for the rule to be seen at work.
    EXPECT_GE(probed, 10);
}

// All 101 values of the Q table, as single-precision numbers.
TEST(Scales, QTableHoldsEveryValue) {
    const float table[101] = {
        0.40f, 0.42f, 0.45f, 0.47f, 0.50f, 0.53f, 0.56f,  0.59f,  0.63f,  0.67f,          // 0..9
        0.71f, 0.75f, 0.79f, 0.84f, 0.89f, 0.94f, 1.00f,  1.06f,  1.12f,  1.19f,          // 10..19
        1.26f, 1.30f, 1.40f, 1.50f, 1.60f, 1.70f, 1.80f,  1.90f,  2.00f,  2.10f,          // 20..29
        2.20f, 2.40f, 2.50f, 2.70f, 2.80f, 3.00f, 3.20f,  3.40f,  3.60f,  3.80f,          // 30..39
        4.0f,  4.2f,  4.5f,  4.8f,  5.0f,  5.3f,  5.7f,   6.0f,   6.3f,   6.7f,           // 40..49
        7.1f,  7.6f,  8.0f,  8.5f,  9.0f,  9.5f,  10.1f,  10.7f,  11.3f,  12.0f,          // 50..59
        12.7f, 13.5f, 14.0f, 15.0f, 16.0f, 17.0f, 18.0f,  19.0f,  20.0f,  21.0f,          // 60..69
        23.0f, 24.0f, 25.0f, 27.0f, 29.0f, 30.0f, 32.0f,  34.0f,  36.0f,  38.0f,          // 70..79
        40.0f, 43.0f, 45.0f, 48.0f, 51.0f, 54.0f, 57.0f,  60.0f,  64.0f,  68.0f,          // 80..89
        72.0f, 76.0f, 81.0f, 85.0f, 91.0f, 96.0f, 102.0f, 108.0f, 114.0f, 121.0f, 128.0f, // 90..100
    };
    // EXPECT_EQ here is exact float equality, so QFromCode must return the same single-precision
    // constant as each literal, for example 4.0f for code 40.
    for (int c = 0; c <= kMaxQCode; ++c) {
        EXPECT_EQ(QFromCode(c), table[c]) << "Q code " << c;
    }
}

TEST(Scales, QTableRoundTripExceptCode21) {
    EXPECT_EQ(QFromCode(40), 4.0f);
    EXPECT_EQ(QFromCode(0), 0.40f);
    EXPECT_EQ(QFromCode(100), 128.0f);
    // Code 21 holds 1.30, yet CodeFromQ(1.30f) gives 20, so 21 is the one code the round trip
    // below skips.
    EXPECT_EQ(QFromCode(21), 1.30f);
    EXPECT_EQ(CodeFromQ(1.30f), 20);
    for (int c = 0; c <= kMaxQCode; ++c) {
        if (c != 21) {
            EXPECT_EQ(CodeFromQ(QFromCode(c)), c) << "Q code " << c;
        }
    }
    // Out-of-range codes from a device read as the nearest end of the table.
    EXPECT_EQ(QFromCode(-1), 0.40f);
    // 255 lies far past the last code, 100, and still reads as that code's 128.
    EXPECT_EQ(QFromCode(255), 128.0f);
}

TEST(Scales, GainTexts) {
    // Gain codes step 0.5 dB with 120 as 0 dB, so dB = (code - 120) / 2: 133 gives +6.5 and 96
    // gives -12. Whole values print without a decimal and halves print with ".5"; zero and
    // positive values carry a "+".
    const TextCase cases[] = {{120, "+0dB"},  {133, "+6.5dB"}, {96, "-12dB"},   {0, "-60dB"},
                              {144, "+12dB"}, {119, "-0.5dB"}, {121, "+0.5dB"}, {1, "-59.5dB"}};
    for (const auto& c : cases) {
        EXPECT_EQ(GainText(c.code), c.text) << "code " << c.code;
    }
    // GainDbFromCode must return exactly 6.5 as a double, not a value rounded through text.
    EXPECT_EQ(GainDbFromCode(133), 6.5);
}

TEST(Scales, ThresholdAndTimeTexts) {
    // Thresholds step 0.5 dB with 180 as 0 dB, so 204 is 12.0 and 0 is -90.0. Every value has one
    // decimal; positive values have no sign, and zero has a leading space where a sign would go.
    const TextCase thresholds[] = {
        {204, "12.0dB"}, {180, " 0.0dB"}, {0, "-90.0dB"}, {60, "-60.0dB"}, {179, "-0.5dB"}};
    for (const auto& c : thresholds) {
        EXPECT_EQ(ThresholdText(c.code), c.text) << "code " << c.code;
    }
    // A time code is one less than the milliseconds it shows: code 0 is 1ms and code 999 is
    // 1000ms.
    const TextCase times[] = {{0, "1ms"}, {49, "50ms"}, {499, "500ms"}, {999, "1000ms"}};
    for (const auto& c : times) {
        EXPECT_EQ(TimeText(c.code), c.text) << "code " << c.code;
    }
}

TEST(Scales, DelayTexts) {
    // Each delay code is 0.021 ms, so 48 codes give 1.008 ms. The text keeps three decimals up to
    // code 4760 (99.960ms) and switches to two from code 4761 (99.98ms), so the switch is tied to
    // a code rather than to 100 ms; 32767 gives 688.11ms.
    const TextCase ms[] = {{0, "0.000ms"},    {48, "1.008ms"},    {4760, "99.960ms"},
                           {4761, "99.98ms"}, {4762, "100.00ms"}, {32767, "688.11ms"}};
    for (const auto& c : ms) {
        EXPECT_EQ(DelayTextMs(c.code), c.text) << "code " << c.code;
    }
    // Distances use the same codes: 48 codes give 0.344 m and 1.129 ft, and both keep three
    // decimals even at 32767 (234.830 m and 770.431 ft).
    const TextCase m[] = {{0, "0.000m"}, {48, "0.344m"}, {32767, "234.830m"}};
    for (const auto& c : m) {
        EXPECT_EQ(DelayTextM(c.code), c.text) << "code " << c.code;
    }
    const TextCase ft[] = {{0, "0.000ft"}, {48, "1.129ft"}, {32767, "770.431ft"}};
    for (const auto& c : ft) {
        EXPECT_EQ(DelayTextFt(c.code), c.text) << "code " << c.code;
    }
}

TEST(Scales, RatioTextsAndTypedRatio) {
    // Indices up to 14 print as 1:x ratios, with 13 as 1:10.0 and 14 as 1:20.0; 15 and every
    // larger index, here 99, print "Limit".
    const TextCase texts[] = {{0, "1:1.0"},   {1, "1:1.1"},  {13, "1:10.0"},
                              {14, "1:20.0"}, {15, "Limit"}, {99, "Limit"}};
    for (const auto& c : texts) {
        EXPECT_EQ(RatioText(c.code), c.text) << "index " << c.code;
    }
    // Typed values at or below 1.0 give index 0, and 1.05, halfway between 1.0 and 1.1, gives 1.
    // Anything above 20, even 20.05, gives 15, the "Limit" index.
    const struct {
        double typed;
        int index;
    } typed[] = {{0.5, 0},  {1.0, 0},   {1.05, 1},   {1.1, 1},   {1.2, 2},
                 {9.0, 13}, {20.0, 14}, {20.05, 15}, {20.1, 15}, {100.0, 15}};
    for (const auto& c : typed) {
        EXPECT_EQ(RatioIndexFromValue(c.typed), c.index) << "typed " << c.typed;
    }
}

TEST(Scales, SlopeNamesPlainAndPadded) {
    // Code 0 is BYPASS. Codes 1..8 are Butterworth in 6 dB steps, 9..16 are Bessel, and 17..20 are
    // Link/Riley in 12 dB steps.
    const TextCase names[] = {{0, "BYPASS"},
                              {1, "Butterworth -6dB/oct"},
                              {2, "Butterworth -12dB/oct"},
                              {8, "Butterworth -48dB/oct"},
                              {9, "Bessel -6dB/oct"},
                              {12, "Bessel -24dB/oct"},
                              {16, "Bessel -48dB/oct"},
                              {17, "Link/Riley -12dB/oct"},
                              {18, "Link/Riley -24dB/oct"},
                              {20, "Link/Riley -48dB/oct"}};
    for (const auto& c : names) {
        EXPECT_EQ(SlopeName(c.code), c.text) << "code " << c.code;
    }
    // Code 0's padded width is the reference. Every code up to kMaxSlopeCode must pad to that
    // width, begin with its plain name and hold only spaces after it.
    const std::size_t width = SlopeNamePadded(0).size();
    for (int code = 0; code <= kMaxSlopeCode; ++code) {
        const std::string padded = SlopeNamePadded(code);
        const std::string plain = SlopeName(code);
        EXPECT_EQ(padded.size(), width) << "code " << code;
        EXPECT_GE(padded.size(), plain.size());
        EXPECT_EQ(padded.substr(0, plain.size()), plain);
        EXPECT_EQ(padded.find_first_not_of(' ', plain.size()), std::string::npos);
    }
}

TEST(Scales, PeqGainCodeTruncates) {
    // Codes step 0.5 dB with 24 as 0 dB, and fractions go down to the step below: 0.7 dB (1.4
    // steps) gives 25, while -0.3 dB (-0.6 steps) gives 23, the same code as -0.5 dB.
    const struct {
        double db;
        int code;
    } cases[] = {{0.0, 24}, {12.0, 48}, {-12.0, 0}, {0.5, 25}, {0.7, 25}, {-0.3, 23}, {-0.5, 23}};
    for (const auto& c : cases) {
        EXPECT_EQ(PeqGainCodeFromDb(c.db), c.code) << "dB " << c.db;
    }
    EXPECT_EQ(PeqGainDbFromCode(0), -12.0);
    // Type 0 is Peak, which the defaults test relies on when every default band has type 0.
    EXPECT_EQ(PeqTypeName(0), "Peak");
    EXPECT_EQ(PeqTypeName(1), "Low Shelf");
    EXPECT_EQ(PeqTypeName(2), "High Shelf");
}
