// Typed entries of the dynamics rows. Each returns the number the user meant, or nothing when
// the entry is refused (the row then shows its stored value again). Clamping to the row's
// range is the caller's.
#pragma once

#include <QString>
#include <optional>

namespace quarix {

// Attack or release: whole milliseconds, an "ms" suffix in any letter case allowed
// ("25ms", "200"). Numbers too long for an int read as INT_MAX (clamped later).
std::optional<long long> ParseTimeEntry(const QString& text);

// Threshold in dB, a "dB" suffix in any letter case allowed ("-12.7", "5dB"). A minus sign
// other than in front ("5-3") or a lone "-" or "." or a trailing "." is refused.
std::optional<double> ParseThresholdEntry(const QString& text);

// Ratio: "4", "4.2" or "1:4" (a "dB" suffix is stripped; the part after "1:" must be a plain
// number, so "1:4dB" is refused); "2:1" and "1:" are refused.
std::optional<double> ParseRatioEntry(const QString& text);

} // namespace quarix
