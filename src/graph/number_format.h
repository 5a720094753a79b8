// Axis label texts of the graph: floating-point numbers in the classic general, exponent,
// fixed, number and currency styles.
#pragma once

#include <QString>

namespace quarix {

enum class TStringFloatFormat { sffGeneral, sffExponent, sffFixed, sffNumber, sffCurrency };

// Floating-point text in the classic general / exponent / fixed / number / currency styles.
// precision: significant digits (1..17); digits: decimals for fixed, number and currency,
// minimum exponent digits (0..4) for general and exponent. 18 -> "18", 0.5 -> "0.5",
// pi * 1e-100 -> "3.142E-0100" (general, 4, 4).
QString FloatToStrF(double value, TStringFloatFormat format, int precision, int digits);

} // namespace quarix
