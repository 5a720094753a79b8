// Value scales: code <-> physical value <-> the text every control shows.
// Pure functions; the texts and rounding are the device's and must not drift.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quarix {

inline constexpr int kMaxFrequencyIndex = 300; // 30 steps per octave, 170 = 1 kHz
inline constexpr int kMaxGainCode = 144;       // (code-120)/2 dB
inline constexpr int kMaxGateThreshold = 180;
inline constexpr int kMaxLimitThreshold = 204;
inline constexpr int kMaxAttackCode = 199;
inline constexpr int kMaxReleaseCode = 999;
inline constexpr int kMaxRatioIndex = 15;
inline constexpr int kMaxSlopeCode = 20;
inline constexpr int kMaxQCode = 100;
inline constexpr int kMaxPeqGainCode = 48;
inline constexpr int kMaxDelayCode = 32767;

// Hz for a frequency index: 1000 * 2^((i-170)/30), computed in double, stored as float.
float FrequencyFromIndex(int index);
// Nearest index for a frequency in Hz (exact half rounds down); not clamped.
int IndexFromFrequency(float hz);
// "19.7Hz", "977.2Hz", "1.00KHz", "20.16KHz".
std::string FormatFrequency(float hz);

// Q table value for a code 0..100 (clamped).
float QFromCode(int code);
// Code for a Q by the table's generating rule (Q 1.30 gives 20, not 21).
int CodeFromQ(float q);

// Gain code -> "+0dB", "+6.5dB", "-12dB", "-60dB".
double GainDbFromCode(int code);
std::string GainText(int code);

// Threshold code (gate or limiter) -> "%4.1fdB": "-60.0dB", " 0.0dB", "12.0dB".
double ThresholdDbFromCode(int code);
std::string ThresholdText(int code);

// Attack/release code -> "50ms" (code + 1 ms).
std::string TimeText(int code);

// Ratio index 0..15: text without "1:" ("1.0".."20.0", "Limit") and value (Limit = 20.1).
inline constexpr std::array<std::string_view, 16> kRatioTexts = {
    "1.0", "1.1", "1.3", "1.5", "1.7", "2.0",  "2.5",  "3.0",
    "3.5", "4.0", "5.0", "6.0", "8.0", "10.0", "20.0", "Limit"};
inline constexpr std::array<double, 16> kRatioValues = {1.0, 1.1, 1.3, 1.5, 1.7, 2.0,  2.5,  3.0,
                                                        3.5, 4.0, 5.0, 6.0, 8.0, 10.0, 20.0, 20.1};
// "1:1.0" .. "1:20.0", "Limit".
std::string RatioText(int index);
// First index whose value is not below the typed ratio; 15 when the ratio is above 20.1.
int RatioIndexFromValue(double ratio);

// Slope names: "BYPASS", "Butterworth -6dB/oct", ..., "Link/Riley -48dB/oct".
// Padded names (for the drop-down lists) carry trailing blanks to a common width.
std::string SlopeName(int code);
std::string SlopeNamePadded(int code);

// PEQ type names "Peak", "Low Shelf", "High Shelf".
std::string PeqTypeName(int type);
// PEQ gain code = integer part of (dB*2 + 24).
int PeqGainCodeFromDb(double db);
double PeqGainDbFromCode(int code);

// Delay texts: "0.000ms", "99.960ms", "100.00ms"; "0.344m"; "1.129ft".
std::string DelayTextMs(int code);
std::string DelayTextM(int code);
std::string DelayTextFt(int code);

} // namespace quarix
