/*
 * Turns the simulator's command-line arguments into SimOptions and provides its usage text.
 * ParseSimArgs walks the arguments once and accepts both "--name value" and "--name=value".
 * Integers are checked by ParseNumber and chances by ParseRate. After the loop it checks the rules
 * that span options: no more memory files than devices, and no repeated ID. `out` is written only
 * when every check passes; otherwise `error`, if given, holds the reason.
 */
#include "device/sim_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace quarix::device {

namespace {

template <typename T> bool ParseNumber(std::string_view text, T min, T max, T* out) {
    T value{};
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "12x" stops early and fails. Empty text and overflow (a
    // non-zero ec) also fail. `out` stays unchanged on failure.
    if (r.ec != std::errc() || r.ptr != end || text.empty() || value < min || value > max) {
        return false;
    }
    *out = value;
    return true;
}

bool ParseRate(std::string_view text, double* out) {
    // std::from_chars for double is not in every standard library this builds with.
    std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The parse must reach the end of the string, so "0.5x" fails. The negated range test also
    // rejects NaN.
    if (s.empty() || end != s.c_str() + s.size() || !(v >= 0.0 && v <= 1.0)) {
        return false;
    }
    *out = v;
    return true;
}

} // namespace

std::string SimUsage() {
    return "usage: quarix-device-sim [options]\n"
           "Opens a pseudo-terminal with virtual 2x4 processors on it and prints the path of\n"
           "its serial end as the first line.\n"
           "  --id N             a device with ID N (1..254); repeatable; default 1\n"
           "  --version TEXT     type and version text (default \"2x4 V014\")\n"
           "  --locked PASSWORD  start with the front panel locked (up to 4 characters)\n"
           "  --memory FILE      unit file keeping the user presets of the n-th --id\n"
           "  --link PATH        make PATH a symbolic link to the serial end\n"
           "  --pace             send at the real 9600 8N1 rate (1.04 ms per byte)\n"
           "  --answer-delay MS  wait before each answer\n"
           "  --silent-after N   answer N frames, then stay silent\n"
           "  --hangup-after N   close the line after N answers\n"
           "  --drop-rate P      chance 0..1 that a frame is lost\n"
           "  --garbage-rate P   chance 0..1 of random bytes before an answer\n"
           "  --corrupt-rate P   chance 0..1 of a flipped byte in an answer\n"
           "  --seed S           seed of the fault chances and level flicker\n"
           "  --log FILE         one JSON object per frame\n"
           "  --help             this text\n";
}

bool ParseSimArgs(std::span<const std::string_view> args, SimOptions* out, std::string* error) {
    // Parsing goes into a local copy, so a failure leaves the caller's options untouched.
    SimOptions o;
    // The first --id replaces the default device list and later ones append, so "--id 3 --id 5"
    // gives {3, 5}, not {1, 3, 5}.
    bool idsGiven = false;
    // Returns false so each failure can be written as `return fail(...)`.
    auto fail = [error](std::string why) {
        if (error != nullptr) {
            *error = std::move(why);
        }
        return false;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::string_view value;
        bool hasValue = false;
        // Only "--" names are split at '='. For example "--seed=7" becomes the name "--seed" with
        // the value "7", while "-h=x" stays whole and is reported as unknown.
        if (const auto eq = name.find('=');
            name.starts_with("--") && eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        // A value given with '=' takes precedence. Otherwise the next argument is consumed and i
        // advances past it, even when it begins with "--", so "--log --pace" logs to a file named
        // "--pace".
        auto take = [&](std::string_view* v) {
            if (hasValue) {
                *v = value;
                return true;
            }
            if (i + 1 >= args.size()) {
                return false;
            }
            *v = args[++i];
            return true;
        };
        const std::string opt(name);
        auto bad = [&](std::string_view v) {
            return fail("invalid value \"" + std::string(v) + "\" for " + opt);
        };

        // A value after '=' is ignored here, and parsing continues after --help.
        if (name == "--help" || name == "-h") {
            o.help = true;
            continue;
        }
        if (name == "--pace") {
            if (hasValue) {
                return fail("--pace takes no value");
            }
            o.line.pace = true;
            continue;
        }
        // Membership is checked before any value is taken, so an unknown option is reported as
        // unknown rather than as needing a value.
        static constexpr std::string_view kWithValue[] = {
            "--id",           "--version",      "--locked",       "--memory",    "--link",
            "--answer-delay", "--silent-after", "--hangup-after", "--drop-rate", "--garbage-rate",
            "--corrupt-rate", "--seed",         "--log"};
        bool known = false;
        for (std::string_view k : kWithValue) {
            known = known || k == name;
        }
        if (!known) {
            return fail("unknown option " + opt);
        }
        std::string_view v;
        if (!take(&v)) {
            return fail(opt + " needs a value");
        }
        if (name == "--id") {
            int id = 0;
            if (!ParseNumber(v, 1, 254, &id)) {
                return bad(v);
            }
            if (!idsGiven) {
                o.line.ids.clear();
                idsGiven = true;
            }
            o.line.ids.push_back(static_cast<std::uint8_t>(id));
        } else if (name == "--version") {
            // The version text must fit in one payload.
            if (v.size() > kMaxPayload) {
                return bad(v);
            }
            o.line.version = std::string(v);
        } else if (name == "--locked") {
            if (v.size() > kPasswordLength) {
                return fail("--locked takes at most 4 characters");
            }
            o.line.lockedPassword = std::string(v);
        } else if (name == "--memory") {
            if (v.empty()) {
                return bad(v);
            }
            // Memory files pair with IDs by position; their number is checked after the loop.
            o.line.memoryFiles.emplace_back(v);
        } else if (name == "--link") {
            if (v.empty()) {
                return bad(v);
            }
            o.linkPath = std::string(v);
        } else if (name == "--answer-delay") {
            // Answer delay is limited to 0 .. 600000 ms.
            if (!ParseNumber(v, 0, 600000, &o.line.answerDelayMs)) {
                return bad(v);
            }
        } else if (name == "--silent-after") {
            if (!ParseNumber(v, 0LL, std::numeric_limits<long long>::max(), &o.line.silentAfter)) {
                return bad(v);
            }
        } else if (name == "--hangup-after") {
            if (!ParseNumber(v, 0LL, std::numeric_limits<long long>::max(), &o.line.hangupAfter)) {
                return bad(v);
            }
        } else if (name == "--drop-rate") {
            if (!ParseRate(v, &o.line.dropRate)) {
                return bad(v);
            }
        } else if (name == "--garbage-rate") {
            if (!ParseRate(v, &o.line.garbageRate)) {
                return bad(v);
            }
        } else if (name == "--corrupt-rate") {
            if (!ParseRate(v, &o.line.corruptRate)) {
                return bad(v);
            }
        } else if (name == "--seed") {
            if (!ParseNumber(v, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max(),
                             &o.line.seed)) {
                return bad(v);
            }
        } else if (name == "--log") {
            if (v.empty()) {
                return bad(v);
            }
            o.line.logPath = std::string(v);
        }
    }
    // Checked only after the loop, because the --memory and --id options may come in any order.
    if (o.line.memoryFiles.size() > o.line.ids.size()) {
        return fail("more --memory files than devices");
    }
    // Pairwise comparison: "--id 2 --id 2" fails and names the repeated ID.
    for (std::size_t i = 0; i < o.line.ids.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (o.line.ids[i] == o.line.ids[j]) {
                return fail("--id " + std::to_string(o.line.ids[i]) + " is given twice");
            }
        }
    }
    *out = std::move(o);
    return true;
}

} // namespace quarix::device
