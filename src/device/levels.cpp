/*
 * Computes the six meter words the virtual device answers with. Each input's source level comes
 * from the test signal: a fixed noise or sine level, or a time-driven programme swell. Input gain,
 * the crossovers (sine only) and mute then give each input's amplitude. Each output sums its
 * routed inputs, applies its own gain, crossovers and mute, and is compressed above its limiter
 * threshold. Levels are handled as linear amplitudes and turned back into words by
 * LevelWordFromDb. The seed and the tenth-of-a-second step make the flicker repeatable.
 */
#include "device/levels.h"

#include <algorithm>
#include <cmath>

#include "model/scales.h"

namespace quarix::device {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Nominal centre frequencies of the 31 sine choices ("20Hz" .. "20KHz").
constexpr std::array<double, 31> kSineHz = {
    20,  25,   31.5, 40,   50,   63,   80,   100,  125,  160,  200,  250,   315,   400,   500,  630,
    800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

// A repeatable pseudo-random value in [-1, 1] for (seed, step, channel): flicker that does not
// depend on how often the levels are asked for.
double Jitter(std::uint64_t seed, std::int64_t step, int channel) {
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ULL +
                      static_cast<std::uint64_t>(step) * 0xBF58476D1CE4E5B9ULL +
                      static_cast<std::uint64_t>(channel) * 0x94D049BB133111EBULL;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 31;
    // x >> 11 keeps 53 bits, 0 .. 2^53-1; dividing by 2^52 gives [0, 2), so the result lies in
    // [-1, 1) and never reaches 1.
    return static_cast<double>(x >> 11) / static_cast<double>(1ULL << 52) - 1.0;
}

double DbToAmplitude(double db) {
    return std::pow(10.0, db / 20.0);
}

// Filter order and kind for a slope code: 1..8 Butterworth, 9..16 Bessel, 17..20 Linkwitz-Riley
// (order 2, 4, 6, 8). 0 = bypassed.
int SlopeOrder(std::uint8_t slope) {
    // Examples: slope 12 is Bessel order 4, slope 18 is Linkwitz-Riley order 4, and any code above
    // 20 falls through to 0, as if bypassed.
    if (slope >= 1 && slope <= 8) {
        return slope;
    }
    if (slope >= 9 && slope <= 16) {
        return slope - 8;
    }
    if (slope >= 17 && slope <= 20) {
        return 2 * (slope - 16);
    }
    return 0;
}

// Magnitude of a crossover filter at f, with the Butterworth shape as a stand-in for every
// family: close enough for a meter.
double FilterGain(const FilterRecord& filter, double hz, bool highPass) {
    const int order = SlopeOrder(filter.slope);
    if (order == 0) {
        return 1.0;
    }
    // A stored index above kMaxFrequencyIndex is treated as the top of the scale.
    const double corner = FrequencyFromIndex(std::min<int>(filter.frequency, kMaxFrequencyIndex));
    const double ratio = highPass ? corner / hz : hz / corner;
    // At the corner the ratio is 1, giving 1/sqrt(2), about -3 dB. An order-2 high-pass one octave
    // below its corner has ratio 2, giving 1/sqrt(17), about 0.243 or -12.3 dB.
    return 1.0 / std::sqrt(1.0 + std::pow(ratio, 2.0 * order));
}

double CrossoverGain(const FilterRecord& hp, const FilterRecord& lp, double hz) {
    return FilterGain(hp, hz, true) * FilterGain(lp, hz, false);
}

} // namespace

double SineFrequencyHz(int number) {
    // Out-of-range numbers take the end entries: 40 gives 20 kHz and -1 gives 20 Hz.
    return kSineHz[static_cast<std::size_t>(std::clamp(number, 0, 30))];
}

double ProgrammeLevelDb(int input, double seconds, std::uint64_t seed) {
    const double phase = input * 1.7;
    // Input 0 swells with a 9 s period and input 1 with 13 s, so the two meters drift apart. The
    // phrase periods are 2.3 s and 2.9 s. The sum spans -9 ± 11.5 dB.
    const double swell = 7.0 * std::sin(2.0 * kPi * seconds / (9.0 + 4.0 * input) + phase);
    const double phrase = 3.0 * std::sin(2.0 * kPi * seconds / (2.3 + 0.6 * input) + 2.0 * phase);
    // The flicker changes once per tenth of a second, whatever the polling rate.
    const double flicker = 1.5 * Jitter(seed, static_cast<std::int64_t>(seconds * 10.0), input);
    return -9.0 + swell + phrase + flicker;
}

std::uint32_t LevelWordFromDb(double db) {
    const double word = kLevelZeroDb * DbToAmplitude(db);
    // Written as a negation, so NaN is also caught. Any word that would round to 0 reads as
    // silence, for example the -1000 dB of a muted output.
    if (!(word >= 0.5)) {
        return 0;
    }
    // Clamping below kLimiterFlag keeps bit 24 free for the limiter flag.
    if (word >= static_cast<double>(kLevelMax)) {
        return kLevelMax;
    }
    return static_cast<std::uint32_t>(std::lround(word));
}

LevelWords ComputeLevels(const UnitImage& image, WorkMode mode, double seconds,
                         std::uint64_t seed) {
    // Signal at each input connector, as linear amplitude on the meter scale.
    std::array<double, kInputCount> source{};
    const bool sine = mode.signal == kSignalSine;
    const double sineHz = SineFrequencyHz(mode.sine);
    const auto step = static_cast<std::int64_t>(seconds * 10.0);
    for (int i = 0; i < kInputCount; ++i) {
        double db = 0.0;
        switch (mode.signal) {
        case kSignalPink:
            db = kPinkNoiseDb + 0.5 * Jitter(seed, step, i);
            break;
        case kSignalWhite:
            db = kWhiteNoiseDb + 0.5 * Jitter(seed, step, i);
            break;
        case kSignalSine:
            db = kSineDb;
            break;
        default:
            db = ProgrammeLevelDb(i, seconds, seed);
            break;
        }
        source[i] = DbToAmplitude(db);
    }

    LevelWords words{};
    std::array<double, kInputCount> afterInput{};
    for (int i = 0; i < kInputCount; ++i) {
        // The input word shows the signal before gain and mute. The log10 undoes DbToAmplitude, so
        // a pink source at about -10 dB gives about kLevelZeroDb / 3.16.
        words[i] = LevelWordFromDb(20.0 * std::log10(source[i]));
        const InputRecord& in = image.in[i];
        double amp = source[i] * DbToAmplitude(GainDbFromCode(in.gain));
        if (sine) {
            amp *= CrossoverGain(in.highPass, in.lowPass, sineHz);
        }
        if (image.inMute & (1u << i)) {
            amp = 0.0;
        }
        afterInput[i] = amp;
    }

    for (int o = 0; o < kOutputCount; ++o) {
        const OutputRecord& out = image.out[o];
        // Programme and noise on the two inputs are unrelated and add in power; a sine is the
        // same signal on both and adds in amplitude.
        double sumAmp = 0.0;
        double sumPower = 0.0;
        for (int i = 0; i < kInputCount; ++i) {
            // Bit i of the output's matrix routes input i to it.
            if (out.matrix & (1u << i)) {
                sumAmp += afterInput[i];
                sumPower += afterInput[i] * afterInput[i];
            }
        }
        // Two routed inputs at amplitude 0.5 each: a sine sums to 1.0 (0 dB), while noise or
        // programme gives sqrt(0.5) ≈ 0.707 (-3 dB).
        double amp = sine ? sumAmp : std::sqrt(sumPower);
        amp *= DbToAmplitude(GainDbFromCode(out.gain));
        if (sine) {
            amp *= CrossoverGain(out.highPass, out.lowPass, sineHz);
        }
        if (image.outMute & (1u << o)) {
            amp = 0.0;
        }
        std::uint32_t flag = 0;
        // With zero amplitude the limiter test is skipped and the word becomes 0.
        double db = amp > 0.0 ? 20.0 * std::log10(amp) : -1000.0;
        const double threshold = ThresholdDbFromCode(out.limit.threshold);
        if (amp > 0.0 && db > threshold) {
            flag = kLimiterFlag;
            const double ratio = kRatioValues[std::min<std::size_t>(out.limit.ratio, 15)];
            // Example: threshold +8 dB, level +14 dB, ratio 2 gives +11 dB. Ratio codes above 15
            // use entry 15.
            db = threshold + (db - threshold) / ratio;
        }
        // Output words follow the two input words; the flag is ORed into bit 24.
        words[static_cast<std::size_t>(kInputCount + o)] = LevelWordFromDb(db) | flag;
    }
    return words;
}

Bytes PackLevelWords(const LevelWords& words) {
    Bytes out;
    out.reserve(words.size() * 4);
    for (std::uint32_t w : words) {
        for (int k = 0; k < 4; ++k) {
            // Low byte first: word 0x00123456 becomes 56 34 12 00, so six words make 24 bytes.
            out.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
        }
    }
    return out;
}

} // namespace quarix::device
