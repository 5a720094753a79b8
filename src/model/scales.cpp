/*
 * Converts between the device's parameter codes and the numbers and texts shown to the user.
 * Frequency is a log scale of 2^(1/30) steps centred on index 170 = 1 kHz, Q codes go through a
 * 101-entry table, gain and threshold move in half-dB steps, and delay steps are shown as ms,
 * metres and feet. Table lookups clamp out-of-range codes, and float inputs that are NaN, zero,
 * negative or huge are sent to the scale ends instead of being converted directly.
 */
#include "model/scales.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quarix {

namespace {

// 2^(1/30) as the device firmware holds it; the frequency texts depend on this exact value.
constexpr double kFrequencyStep = 1.023373891996775;
// Thirty steps double the frequency, so index 200 is about 2 kHz. Index 0 is about 19.7 Hz and
// index 300 about 20.2 kHz.
constexpr int kIndexOf1kHz = 170;

// Q values of codes 0..100, single precision like the device's own table.
constexpr std::array<float, kMaxQCode + 1> kQTable = {
    0.40f, 0.42f, 0.45f, 0.47f, 0.50f, 0.53f, 0.56f,  0.59f,  0.63f,  0.67f, // 0..9
    0.71f, 0.75f, 0.79f, 0.84f, 0.89f, 0.94f, 1.00f,  1.06f,  1.12f,  1.19f, // 10..19
    1.26f, 1.30f, 1.40f, 1.50f, 1.60f, 1.70f, 1.80f,  1.90f,  2.00f,  2.10f, // 20..29
    2.20f, 2.40f, 2.50f, 2.70f, 2.80f, 3.00f, 3.20f,  3.40f,  3.60f,  3.80f, // 30..39
    4.0f,  4.2f,  4.5f,  4.8f,  5.0f,  5.3f,  5.7f,   6.0f,   6.3f,   6.7f,  // 40..49
    7.1f,  7.6f,  8.0f,  8.5f,  9.0f,  9.5f,  10.1f,  10.7f,  11.3f,  12.0f, // 50..59
    12.7f, 13.5f, 14.0f, 15.0f, 16.0f, 17.0f, 18.0f,  19.0f,  20.0f,  21.0f, // 60..69
    23.0f, 24.0f, 25.0f, 27.0f, 29.0f, 30.0f, 32.0f,  34.0f,  36.0f,  38.0f, // 70..79
    40.0f, 43.0f, 45.0f, 48.0f, 51.0f, 54.0f, 57.0f,  60.0f,  64.0f,  68.0f, // 80..89
    72.0f, 76.0f, 81.0f, 85.0f, 91.0f, 96.0f, 102.0f, 108.0f, 114.0f, 121.0f, 128.0f};

constexpr std::array<std::string_view, kMaxSlopeCode + 1> kSlopeNames = {"BYPASS",
                                                                         "Butterworth -6dB/oct",
                                                                         "Butterworth -12dB/oct",
                                                                         "Butterworth -18dB/oct",
                                                                         "Butterworth -24dB/oct",
                                                                         "Butterworth -30dB/oct",
                                                                         "Butterworth -36dB/oct",
                                                                         "Butterworth -42dB/oct",
                                                                         "Butterworth -48dB/oct",
                                                                         "Bessel -6dB/oct",
                                                                         "Bessel -12dB/oct",
                                                                         "Bessel -18dB/oct",
                                                                         "Bessel -24dB/oct",
                                                                         "Bessel -30dB/oct",
                                                                         "Bessel -36dB/oct",
                                                                         "Bessel -42dB/oct",
                                                                         "Bessel -48dB/oct",
                                                                         "Link/Riley -12dB/oct",
                                                                         "Link/Riley -24dB/oct",
                                                                         "Link/Riley -36dB/oct",
                                                                         "Link/Riley -48dB/oct"};

// The longest slope name ("Butterworth -12dB/oct", 21 characters), used to pad every name to one
// width.
constexpr std::size_t SlopeNameWidth() {
    std::size_t w = 0;
    for (std::string_view n : kSlopeNames) {
        w = std::max(w, n.size());
    }
    return w;
}

constexpr std::array<std::string_view, 3> kPeqTypeNames = {"Peak", "Low Shelf", "High Shelf"};

// printf into a std::string; the formats here are fixed and short.
template <typename... Args> std::string Format(const char* fmt, Args... args) {
    char buf[64];
    // snprintf returns the length it would have written, so the result is capped at 63 characters
    // in case it was truncated; a negative return yields an empty string.
    const int n = std::snprintf(buf, sizeof buf, fmt, args...);
    if (n < 0) {
        return {};
    }
    return std::string(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
}

// Float to int without undefined behaviour for NaN or huge values: the scales only ever deal
// with results within a few thousand of zero, anything else is garbage input.
int TruncateToInt(double v) {
    // The negated comparison is true for NaN as well as for values at or below -1e6.
    if (!(v > -1e6)) {
        return v > 0 ? 1000000 : -1000000; // also catches NaN (as the low end)
    }
    if (v > 1e6) {
        return 1000000;
    }
    return static_cast<int>(v);
}

} // namespace

float FrequencyFromIndex(int index) {
    return static_cast<float>(1000.0 * std::pow(kFrequencyStep, index - kIndexOf1kHz));
}

int IndexFromFrequency(float hz) {
    // Infinity gives the top value; zero, negatives and NaN give 0.
    if (!(hz > 0.0f) || !std::isfinite(hz)) {
        // ln of zero, a negative or NaN has no index; callers clamp to 0..300 anyway.
        return hz > 0.0f ? 1000000 : 0;
    }
    // Base-step logarithm of hz/1000 plus 170. For example, 2000 Hz gives about 200.0, which stays
    // 200.
    const float a = std::log(hz / 1000.0f) / std::log(static_cast<float>(kFrequencyStep)) +
                    static_cast<float>(kIndexOf1kHz);
    const int whole = TruncateToInt(a);
    const float fraction = a - static_cast<float>(whole);
    // Only a fraction above one half rounds up, so exactly .5 stays down.
    return fraction > 0.5f ? whole + 1 : whole;
}

std::string FormatFrequency(float hz) {
    // For example, 1000 Hz gives "1.00KHz" and 19.7 Hz gives "19.7Hz".
    if (hz >= 1000.0f) {
        return Format("%4.2f", hz * 0.001) + "KHz";
    }
    return Format("%4.1f", static_cast<double>(hz)) + "Hz";
}

float QFromCode(int code) {
    // Codes outside 0..100 clamp, so -5 gives 0.40 and 200 gives 128.
    return kQTable[static_cast<std::size_t>(std::clamp(code, 0, kMaxQCode))];
}

int CodeFromQ(float q) {
    if (!(q > 0.0f) || !std::isfinite(q)) {
        return q > 0.0f ? kMaxQCode : 0; // infinite Q: top of the scale; zero/negative/NaN: bottom
    }
    // b counts ratio-1.0594 steps down from Q 128. For Q 1.0, b is about 84.09, so the code is 100
    // - 84 = 16, which maps back to 1.00 in the table.
    const double b = std::log(128.0 / static_cast<double>(q)) / std::log(1.0594);
    // Half up by the first decimal digit, as the device rounds.
    const int whole = TruncateToInt(std::floor(b));
    const int firstDecimal = TruncateToInt(std::floor((b - std::floor(b)) * 10.0));
    return kMaxQCode - (firstDecimal >= 5 ? whole + 1 : whole);
}

double GainDbFromCode(int code) {
    // Code 120 is 0 dB, so code 100 is -10 dB.
    return (code - 120) / 2.0;
}

std::string GainText(int code) {
    const double db = GainDbFromCode(code);
    // Half-dB steps: whole numbers show no decimals, the rest one.
    std::string number = (code % 2 == 0) ? Format("%d", (code - 120) / 2) : Format("%.1f", db);
    return (db >= 0 ? "+" : "") + number + "dB";
}

// Code 180 is 0 dB, so ThresholdText(160) is "-10.0dB".
double ThresholdDbFromCode(int code) {
    return (code - 180) / 2.0;
}

std::string ThresholdText(int code) {
    return Format("%4.1f", ThresholdDbFromCode(code)) + "dB";
}

std::string TimeText(int code) {
    // Code 0 shows "1ms".
    return Format("%d", code + 1) + "ms";
}

std::string RatioText(int index) {
    const int i = std::clamp(index, 0, kMaxRatioIndex);
    // The last ratio index shows its text without the "1:" prefix.
    if (i == kMaxRatioIndex) {
        return std::string(kRatioTexts[kMaxRatioIndex]);
    }
    return "1:" + std::string(kRatioTexts[static_cast<std::size_t>(i)]);
}

int RatioIndexFromValue(double ratio) {
    for (std::size_t i = 0; i < kRatioValues.size(); ++i) {
        // Returns the first index whose table value is not below ratio; a ratio above every entry
        // gets the last index.
        if (!(kRatioValues[i] < ratio)) {
            return static_cast<int>(i);
        }
    }
    return kMaxRatioIndex;
}

std::string SlopeName(int code) {
    return std::string(kSlopeNames[static_cast<std::size_t>(std::clamp(code, 0, kMaxSlopeCode))]);
}

std::string SlopeNamePadded(int code) {
    std::string name = SlopeName(code);
    // Pads with spaces to the longest name's width, so "BYPASS" gains 15 blanks.
    name.resize(SlopeNameWidth(), ' ');
    return name;
}

std::string PeqTypeName(int type) {
    return std::string(kPeqTypeNames[static_cast<std::size_t>(std::clamp(type, 0, 2))]);
}

int PeqGainCodeFromDb(double db) {
    // 0 dB gives code 24 and -3 dB gives 18. Truncation toward zero turns 0.3 dB (24.6) into 24.
    return TruncateToInt(db * 2.0 + 24.0);
}

double PeqGainDbFromCode(int code) {
    return (code - 24) / 2.0;
}

namespace {
// 4760 * 0.021 = 99.96 ms. Above that, two decimals keep the text short: 4761 gives "99.98ms".
constexpr int kLastThreeDecimalCode = 4760; // 99.960 ms; from 4761 on the text has two decimals
constexpr double kMsPerStepShown = 0.021;   // the device's rounded 1/48 ms
constexpr double kFeetPerMetre = 3.2808;

// Exact 1/48 ms per step at 344 m/s, in metres.
double DelayMetres(int code) {
    // Code 48 is exactly 1 ms, which is 0.344 m, and DelayTextFt shows it as "1.129ft".
    // DelayTextMs uses the rounded 0.021 instead, so the same code reads "1.008ms".
    return static_cast<double>(code) * 344.0 / 48.0 / 1000.0;
}
} // namespace

std::string DelayTextMs(int code) {
    const double ms = code * kMsPerStepShown;
    return Format(code <= kLastThreeDecimalCode ? "%4.3f" : "%4.2f", ms) + "ms";
}

std::string DelayTextM(int code) {
    return Format("%4.3f", DelayMetres(code)) + "m";
}

std::string DelayTextFt(int code) {
    return Format("%4.3f", DelayMetres(code) * kFeetPerMetre) + "ft";
}

} // namespace quarix
