// The unit image: every parameter of one device as small integer codes.
// A plain structure, copied as a whole. Field order follows the device's own grouping;
// the wire/file byte layout is produced by PackPresetBlock, never by memcpy of this struct.
#pragma once

#include <array>
#include <cstdint>

namespace quarix {

inline constexpr int kInputCount = 2;   // InA, InB
inline constexpr int kOutputCount = 4;  // Out1..Out4
inline constexpr int kChannelCount = 6; // channel tags 0..5
inline constexpr int kInputBands = 8;
inline constexpr int kOutputBands = 5;
inline constexpr int kNameLength = 14;
inline constexpr int kPresetCount = 32; // user presets 1..32 (slot index 0..31)

// Channel groups.
inline constexpr int kGroupInput = 0;
inline constexpr int kGroupOutput = 1;

// Channel tag (0 InA, 1 InB, 2..5 Out1..Out4) <-> group and channel within the group.
constexpr int GroupOfTag(int tag) {
    return tag < kInputCount ? kGroupInput : kGroupOutput;
}
constexpr int ChannelOfTag(int tag) {
    return tag < kInputCount ? tag : tag - kInputCount;
}
constexpr int TagOf(int group, int channel) {
    return group == kGroupInput ? channel : channel + kInputCount;
}
// True for a channel that exists in the group (inputs 0..1, outputs 0..3).
constexpr bool IsValidChannel(int group, int channel) {
    return (group == kGroupInput && channel >= 0 && channel < kInputCount) ||
           (group == kGroupOutput && channel >= 0 && channel < kOutputCount);
}
// PEQ bands of a channel in the group: 8 on inputs, 5 on outputs.
constexpr int BandCount(int group) {
    return group == kGroupInput ? kInputBands : kOutputBands;
}

struct GateRecord {
    std::uint8_t attack = 0;    // code 0..199: code+1 ms
    std::uint16_t release = 0;  // code 0..999: code+1 ms
    std::uint8_t threshold = 0; // code 0..180: (code-180)/2 dB
    bool operator==(const GateRecord&) const = default;
};

struct FilterRecord {
    std::uint8_t slope = 0;      // slope code 0..20 (0 = BYPASS)
    std::uint16_t frequency = 0; // frequency index 0..300
    bool operator==(const FilterRecord&) const = default;
};

struct PeqBandRecord {
    std::uint8_t gain = 24;      // PEQ gain code 0..48: (code-24)/2 dB
    std::uint16_t frequency = 0; // frequency index 0..300
    std::uint8_t q = 40;         // Q code 0..100
    std::uint8_t type = 0;       // 0 Peak, 1 Low Shelf, 2 High Shelf
    bool operator==(const PeqBandRecord&) const = default;
};

struct LimitRecord {
    std::uint8_t ratio = 0;     // ratio index 0..15
    std::uint8_t attack = 0;    // code 0..199
    std::uint16_t release = 0;  // code 0..999
    std::uint8_t threshold = 0; // code 0..204: (code-180)/2 dB
    bool operator==(const LimitRecord&) const = default;
};

struct InputRecord {
    GateRecord gate;
    std::uint8_t gain = 0;     // gain code 0..144: (code-120)/2 dB
    std::uint8_t polarity = 0; // non-zero = inverted
    FilterRecord highPass;
    FilterRecord lowPass;
    std::array<PeqBandRecord, kInputBands> peq{};
    std::uint16_t delay = 0; // delay code 0..32767, 1/48 ms per step
    bool operator==(const InputRecord&) const = default;
};

struct OutputRecord {
    std::uint8_t matrix = 0; // bit 0 fed by InA, bit 1 fed by InB
    FilterRecord highPass;
    FilterRecord lowPass;
    std::array<PeqBandRecord, kOutputBands> peq{};
    std::uint8_t gain = 0;
    std::uint8_t polarity = 0;
    LimitRecord limit;
    std::uint16_t delay = 0;
    bool operator==(const OutputRecord&) const = default;
};

struct UnitImage {
    std::uint8_t lead = 0;                // carries no parameter; unpacking leaves it alone
    std::array<char, kNameLength> name{}; // no terminator
    std::array<InputRecord, kInputCount> in{};
    std::array<OutputRecord, kOutputCount> out{};
    std::uint8_t inMute = 0;                          // bit n = input n muted
    std::uint8_t outMute = 0;                         // bit n = output n muted
    std::array<std::uint8_t, kInputCount> inBypass{}; // bit b = band b bypassed
    std::array<std::uint8_t, kOutputCount> outBypass{};
    bool operator==(const UnitImage&) const = default;
};

// The editor's defaults ("Default Preset"), which a device-less editor shows.
UnitImage DefaultImage();

} // namespace quarix
