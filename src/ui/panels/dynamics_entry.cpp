#include "ui/panels/dynamics_entry.h"

#include <climits>

namespace quarix {

namespace {

// Drops the last two characters once for each letter-case form of the suffix found anywhere
// in the text, the way the device's editors always have.
QString StripSuffix(QString text, const char* lower) {
    const QString l = QLatin1String(lower);
    const QString forms[4] = {l, QString(l[0].toUpper()) + l[1], QString(l[0]) + l[1].toUpper(),
                              l.toUpper()};
    const QString original = text;
    for (const QString& form : forms) {
        if (original.contains(form)) {
            text.chop(2);
        }
    }
    return text;
}

bool OnlyChars(const QString& text, const char* allowed) {
    const QLatin1String set(allowed);
    for (const QChar c : text) {
        if (!set.contains(c)) {
            return false;
        }
    }
    return true;
}

// Digits with at most one point, at least one digit, not ending in the point.
std::optional<double> PlainNumber(const QString& text) {
    if (text.isEmpty() || text.endsWith('.') || text.count('.') > 1 ||
        !OnlyChars(text, "0123456789.")) {
        return std::nullopt;
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

std::optional<long long> ParseTimeEntry(const QString& text) {
    const QString rest = StripSuffix(text, "ms");
    if (rest.isEmpty() || !OnlyChars(rest, "0123456789")) {
        return std::nullopt;
    }
    bool ok = false;
    const long long n = rest.toLongLong(&ok);
    return ok && n <= INT_MAX ? n : INT_MAX;
}

std::optional<double> ParseThresholdEntry(const QString& text) {
    const QString rest = StripSuffix(text, "db");
    if (rest.isEmpty() || rest == "-" || rest == "." || !OnlyChars(rest, "0123456789.-") ||
        rest.count('.') > 1 || rest.count('-') > 1 || rest.endsWith('.')) {
        return std::nullopt;
    }
    // Passed the character checks; still not a number when the minus is not in front.
    if (rest.count('-') == 1 && !rest.startsWith('-')) {
        return std::nullopt;
    }
    const auto magnitude = PlainNumber(rest.startsWith('-') ? rest.mid(1) : rest);
    if (!magnitude) {
        return std::nullopt;
    }
    return rest.startsWith('-') ? -*magnitude : *magnitude;
}

std::optional<double> ParseRatioEntry(const QString& text) {
    const QString rest = StripSuffix(text, "db");
    if (rest.isEmpty() || rest == ":" || rest == "." || !OnlyChars(rest, "0123456789:.") ||
        rest.count('.') > 1 || rest.count(':') > 1 || rest.endsWith('.')) {
        return std::nullopt;
    }
    if (!rest.contains(':')) {
        return PlainNumber(rest);
    }
    // "1:x": x is read from the text as typed, so a suffix after it leaves no number.
    if (!rest.startsWith(QLatin1String("1:")) || !text.startsWith(QLatin1String("1:"))) {
        return std::nullopt;
    }
    return PlainNumber(text.mid(2));
}

} // namespace quarix
