// Level words of the virtual device (answer to CM_MCS_GET_LEVELS): plausible programme
// material on the inputs, carried to the outputs by routing, gains, mutes and limiters.
#pragma once

#include <array>
#include <cstdint>

#include "frames/cmd.h"
#include "model/unit_image.h"

namespace quarix::device {

// Test signal state set by CM_MCS_WORK_MODE.
struct WorkMode {
    std::uint8_t signal = kSignalOff; // kSignalOff, kSignalPink, kSignalWhite, kSignalSine
    std::uint8_t sine = 0;            // sine frequency number 0..30 (kSineFrequencyNames)
    bool operator==(const WorkMode&) const = default;
};

// The level word of a 0 dB signal; the editor's meters put their "+0dB" mark here. Level
// words are linear in amplitude: 20*log10(word / kLevelZeroDb) dB.
inline constexpr std::uint32_t kLevelZeroDb = 3331652;
// Bit 24 of an output word: that output's limiter is acting. Levels stay below it.
inline constexpr std::uint32_t kLimiterFlag = 1u << 24;
inline constexpr std::uint32_t kLevelMax = kLimiterFlag - 1;

// Words in answer order: InA, InB, Out1..Out4.
using LevelWords = std::array<std::uint32_t, 6>;

// Test-signal levels, in dB on the meter scale.
inline constexpr double kPinkNoiseDb = -10.0;
inline constexpr double kWhiteNoiseDb = -6.0;
inline constexpr double kSineDb = -3.0;

// Sine test frequency in Hz for a sine frequency number (clamped to 0..30).
double SineFrequencyHz(int number);

// Programme level of input 0/1 at `seconds` since start, in dB on the meter scale: a slow
// swell of about -20..+2 dB with some flicker. Deterministic for a seed.
double ProgrammeLevelDb(int input, double seconds, std::uint64_t seed);

// All six words for the settings and test signal at `seconds` since start. Input words show
// the signal arriving at the input (before its gain and mute); output words follow routing,
// input and output gains and mutes and, for a sine, the crossover filters; above the
// limiter threshold an output is compressed by its ratio and flagged.
LevelWords ComputeLevels(const UnitImage& image, WorkMode mode, double seconds, std::uint64_t seed);

// The 24-byte answer payload: six words, low byte first.
Bytes PackLevelWords(const LevelWords& words);

// dB on the meter scale -> level word (0 for silence), limited to kLevelMax.
std::uint32_t LevelWordFromDb(double db);

} // namespace quarix::device
