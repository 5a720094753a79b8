// A strict little reader for the flat JSON objects of the device's log: one object of string,
// number, true/false/null members per line. Enough to prove each line is valid JSON.
#pragma once

#include <cctype>
#include <map>
#include <string>
#include <string_view>

namespace quarix::device::test {

// Parses `text` as one JSON object whose values are scalars. Values land in `fields` as their
// text (strings unescaped). False for anything that is not such an object.
inline bool ParseFlatJsonObject(std::string_view text, std::map<std::string, std::string>* fields) {
    std::size_t i = 0;
    // Skips whitespace at i; every other step starts or ends with it, so spaces are allowed around
    // any token.
    auto ws = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
    };
    auto string = [&](std::string* out) {
        if (i >= text.size() || text[i] != '"') {
            return false;
        }
        ++i;
        while (i < text.size() && text[i] != '"') {
            const char c = text[i++];
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c == '\\') {
                if (i >= text.size()) {
                    return false;
                }
                const char e = text[i++];
                if (e == 'u') {
                    if (i + 4 > text.size()) {
                        return false;
                    }
                    for (int k = 0; k < 4; ++k) {
                        if (!std::isxdigit(static_cast<unsigned char>(text[i++]))) {
                            return false;
                        }
                    }
                    out->push_back('?');
                } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
                    out->push_back(e);
                } else {
                    return false;
                }
            } else {
                out->push_back(c);
            }
        }
        // Running off the end before a closing quote fails.
        if (i >= text.size()) {
            return false;
        }
        ++i;
        return true;
    };
    // Follows the JSON number grammar without exponents: an optional minus, an integer part
    // without a leading zero, then an optional fraction with at least one digit. Example: -0.5
    // passes, 01 and 1. fail, and 1e3 returns 1 so the caller then fails on the e.
    auto number = [&](std::string* out) {
        const std::size_t start = i;
        if (i < text.size() && text[i] == '-') {
            ++i;
        }
        const std::size_t digits = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        // i == digits catches a lone minus or no digits at all; text[digits] is read only when at
        // least one digit was consumed.
        if (i == digits || (text[digits] == '0' && i - digits > 1)) {
            return false;
        }
        if (i < text.size() && text[i] == '.') {
            ++i;
            const std::size_t frac = i;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                ++i;
            }
            if (i == frac) {
                return false;
            }
        }
        *out = std::string(text.substr(start, i - start));
        return true;
    };

    ws();
    if (i >= text.size() || text[i++] != '{') {
        return false;
    }
    ws();
    // An empty object {} has no members and skips the member loop.
    if (i < text.size() && text[i] == '}') {
        ++i;
    } else {
        // After a comma another key must follow, so a trailing comma before } fails in string().
        for (;;) {
            ws();
            std::string key;
            if (!string(&key)) {
                return false;
            }
            ws();
            if (i >= text.size() || text[i++] != ':') {
                return false;
            }
            ws();
            std::string value;
            if (i < text.size() && text[i] == '"') {
                if (!string(&value)) {
                    return false;
                }
            } else if (text.substr(i, 4) == "true" || text.substr(i, 4) == "null") {
                value = std::string(text.substr(i, 4));
                i += 4;
            } else if (text.substr(i, 5) == "false") {
                value = "false";
                i += 5;
            } else if (!number(&value)) {
                return false;
            }
            // A key already present in fields counts as a duplicate, including one left there by
            // an earlier call.
            if (fields->count(key) != 0) {
                return false;
            }
            (*fields)[key] = value;
            ws();
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            if (i < text.size() && text[i] == '}') {
                ++i;
                break;
            }
            return false;
        }
    }
    ws();
    // Only whitespace may follow the closing brace.
    return i == text.size();
}

} // namespace quarix::device::test
