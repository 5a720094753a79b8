/*
 * Formats a double as text in the style picked by TStringFloatFormat. The magnitude is first
 * rounded to `precision` significant digits and split into a digit string and a decimal exponent
 * (Decimal); the general, exponent and fixed/number/currency branches then build the text from
 * those parts and put the sign in front. NaN and infinities get fixed words, and `digits` serves
 * both as exponent width (0..4) and as decimal count (0..18).
 */
#include "graph/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quarix {

namespace {

// |value| rounded to `precision` significant digits as 0.d1d2... x 10^exponent.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Works from the %e text: 1234.5 at precision 3 prints "1.23e+03", giving digits "123" and
// exponent 4. Zero has no such text, so it becomes `precision` zeros with exponent 1.
Decimal ToDecimal(double magnitude, int precision) {
    Decimal d;
    if (magnitude == 0.0) {
        d.digits.assign(static_cast<std::size_t>(precision), '0');
        d.exponent = 1;
        return d;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, magnitude);
    const std::string s(buf);
    const std::size_t e = s.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            d.digits.push_back(s[i]);
        }
    }
    // The +1 moves from the d.ddd form of %e to the 0.ddd form used by Decimal.
    d.exponent = std::stoi(s.substr(e + 1)) + 1;
    return d;
}

std::string StripTrailingZeros(std::string s) {
    // At least one digit is kept, so an all-zero string ends as "0" and its first character can
    // still be read.
    while (s.size() > 1 && s.back() == '0') {
        s.pop_back();
    }
    return s;
}

std::string PaddedExponent(int e, int minDigits) {
    std::string s = std::to_string(std::abs(e));
    if (static_cast<int>(s.size()) < minDigits) {
        s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
    }
    return s;
}

std::string GeneralScientific(const Decimal& d, int expDigits) {
    const std::string m = StripTrailingZeros(d.digits);
    std::string out(1, m[0]);
    if (m.size() > 1) {
        out += '.';
        out += m.substr(1);
    }
    // Back to d.ddd form. Only negative exponents get a sign here, while ExponentForm always
    // writes '+' or '-'.
    const int e = d.exponent - 1;
    out += 'E';
    if (e < 0) {
        out += '-';
    }
    return out + PaddedExponent(e, expDigits);
}

std::string ExponentForm(const Decimal& d, int expDigits) {
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) {
        out += '.';
        out += d.digits.substr(1);
    }
    const int e = d.exponent - 1;
    out += 'E';
    out += e < 0 ? '-' : '+';
    return out + PaddedExponent(e, expDigits);
}

std::string GroupThousands(const std::string& fixed) {
    const std::size_t dot = fixed.find('.');
    std::string ip = fixed.substr(0, dot);
    const std::string rest = dot == std::string::npos ? std::string() : fixed.substr(dot);
    // Commas go in from the right, so earlier positions do not shift: "1234567" becomes
    // "1234,567", then "1,234,567".
    for (int i = static_cast<int>(ip.size()) - 3; i > 0; i -= 3) {
        ip.insert(static_cast<std::size_t>(i), 1, ',');
    }
    return ip + rest;
}

} // namespace

QString FloatToStrF(double value, TStringFloatFormat format, int precision, int digits) {
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    }
    precision = std::clamp(precision, 1, 17);
    const int expDigits = std::clamp(digits, 0, 4);
    const int decimals = std::clamp(digits, 0, 18);
    const std::string sign = value < 0.0 ? "-" : "";
    const Decimal d = ToDecimal(std::fabs(value), precision);

    std::string out;
    switch (format) {
    case TStringFloatFormat::sffGeneral: {
        if (value == 0.0) {
            return QStringLiteral("0");
        }
        // 123456 at precision 4 has exponent 6, so it is written as "1.235E" plus the padded
        // exponent.
        if (d.exponent > precision || d.exponent < -4) {
            return QString::fromStdString(sign + GeneralScientific(d, expDigits));
        }
        const std::string m = StripTrailingZeros(d.digits);
        // 0.0012 at precision 4 gives stripped digits "12" and exponent -2, so two zeros follow
        // the point: "0.0012".
        if (d.exponent <= 0) {
            out = "0." + std::string(static_cast<std::size_t>(-d.exponent), '0') + m;
        } else {
            const auto e = static_cast<std::size_t>(d.exponent);
            std::string ip = m.substr(0, std::min(e, m.size()));
            // Pads with zeros when the stripped digits are shorter than the integer part: 1200
            // gives "12" padded to "1200".
            ip.append(e - ip.size(), '0');
            out = ip;
            if (m.size() > e) {
                out += "." + m.substr(e);
            }
        }
        return QString::fromStdString(sign + out);
    }
    case TStringFloatFormat::sffExponent:
        return QString::fromStdString(sign + ExponentForm(d, expDigits));
    case TStringFloatFormat::sffFixed:
    case TStringFloatFormat::sffNumber:
    case TStringFloatFormat::sffCurrency: {
        // The integer part would need more digits than the precision allows.
        if (d.exponent > precision) {
            return QString::fromStdString(sign + ExponentForm(d, expDigits));
        }
        // Rounded to the precision first, then shown with the decimals.
        char buf[400];
        // 3.14159 at precision 3 is rounded to 3.14 first, and with 4 decimals it prints "3.1400".
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(value));
        const double rounded = std::strtod(buf, nullptr);
        std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
        out = buf;
        if (format == TStringFloatFormat::sffFixed) {
            return QString::fromStdString(sign + out);
        }
        out = GroupThousands(out);
        if (format == TStringFloatFormat::sffNumber) {
            return QString::fromStdString(sign + out);
        }
        return QString::fromStdString(sign + "$" + out);
    }
    }
    return {};
}

} // namespace quarix
