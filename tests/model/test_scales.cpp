// Value scales: the codes, values and texts that every control shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/scales.h"

using namespace quarix;

namespace {

struct TextCase {
    int code;
    const char* text;
};

} // namespace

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
    EXPECT_EQ(IndexFromFrequency(19.69f), 0);
    EXPECT_EQ(IndexFromFrequency(20158.7f), 300);
    // Snapping a frequency to the scale must give back the index it came from.
    for (int i = 0; i <= kMaxFrequencyIndex; ++i) {
        EXPECT_EQ(IndexFromFrequency(FrequencyFromIndex(i)), i) << "index " << i;
    }
    // Just either side of the geometric midpoint between 170 and 171.
    const float mid = std::sqrt(FrequencyFromIndex(170) * FrequencyFromIndex(171));
    EXPECT_EQ(IndexFromFrequency(mid * 0.999f), 170);
    EXPECT_EQ(IndexFromFrequency(mid * 1.001f), 171);
    // No index exists for these; the result must still be a plain number callers can clamp.
    EXPECT_LE(IndexFromFrequency(0.0f), 0);
    EXPECT_LE(IndexFromFrequency(-5.0f), 0);
    EXPECT_LE(IndexFromFrequency(std::nanf("")), 0);
    EXPECT_GE(IndexFromFrequency(INFINITY), kMaxFrequencyIndex);
}

TEST(Scales, QTableRoundTripExceptCode21) {
    EXPECT_EQ(QFromCode(40), 4.0f);
    EXPECT_EQ(QFromCode(0), 0.40f);
    EXPECT_EQ(QFromCode(100), 128.0f);
    EXPECT_EQ(QFromCode(21), 1.30f);
    EXPECT_EQ(CodeFromQ(1.30f), 20);
    for (int c = 0; c <= kMaxQCode; ++c) {
        if (c != 21) {
            EXPECT_EQ(CodeFromQ(QFromCode(c)), c) << "Q code " << c;
        }
    }
    // Out-of-range codes from a device read as the nearest end of the table.
    EXPECT_EQ(QFromCode(-1), 0.40f);
    EXPECT_EQ(QFromCode(255), 128.0f);
}

TEST(Scales, GainTexts) {
    const TextCase cases[] = {{120, "+0dB"},  {133, "+6.5dB"}, {96, "-12dB"},   {0, "-60dB"},
                              {144, "+12dB"}, {119, "-0.5dB"}, {121, "+0.5dB"}, {1, "-59.5dB"}};
    for (const auto& c : cases) {
        EXPECT_EQ(GainText(c.code), c.text) << "code " << c.code;
    }
    EXPECT_EQ(GainDbFromCode(133), 6.5);
}

TEST(Scales, ThresholdAndTimeTexts) {
    const TextCase thresholds[] = {
        {204, "12.0dB"}, {180, " 0.0dB"}, {0, "-90.0dB"}, {60, "-60.0dB"}, {179, "-0.5dB"}};
    for (const auto& c : thresholds) {
        EXPECT_EQ(ThresholdText(c.code), c.text) << "code " << c.code;
    }
    const TextCase times[] = {{0, "1ms"}, {49, "50ms"}, {499, "500ms"}, {999, "1000ms"}};
    for (const auto& c : times) {
        EXPECT_EQ(TimeText(c.code), c.text) << "code " << c.code;
    }
}

TEST(Scales, DelayTexts) {
    const TextCase ms[] = {{0, "0.000ms"},    {48, "1.008ms"},    {4760, "99.960ms"},
                           {4761, "99.98ms"}, {4762, "100.00ms"}, {32767, "688.11ms"}};
    for (const auto& c : ms) {
        EXPECT_EQ(DelayTextMs(c.code), c.text) << "code " << c.code;
    }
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
    const TextCase texts[] = {{0, "1:1.0"},   {1, "1:1.1"},  {13, "1:10.0"},
                              {14, "1:20.0"}, {15, "Limit"}, {99, "Limit"}};
    for (const auto& c : texts) {
        EXPECT_EQ(RatioText(c.code), c.text) << "index " << c.code;
    }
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
    const struct {
        double db;
        int code;
    } cases[] = {{0.0, 24}, {12.0, 48}, {-12.0, 0}, {0.5, 25}, {0.7, 25}, {-0.3, 23}, {-0.5, 23}};
    for (const auto& c : cases) {
        EXPECT_EQ(PeqGainCodeFromDb(c.db), c.code) << "dB " << c.db;
    }
    EXPECT_EQ(PeqGainDbFromCode(0), -12.0);
    EXPECT_EQ(PeqTypeName(0), "Peak");
    EXPECT_EQ(PeqTypeName(1), "Low Shelf");
    EXPECT_EQ(PeqTypeName(2), "High Shelf");
}
