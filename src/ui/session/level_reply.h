// The level reply (code 64) turned into bar positions: six 32-bit words, low byte first, in
// the order InA, InB, Out1..Out4; bit 24 of an output word is that output's limiter flag.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace quarix {

inline constexpr std::array<std::uint32_t, 5> kInputLevelThresholds = {187352, 1053561, 3331652,
                                                                       5924611, 9389877};
inline constexpr std::array<std::uint32_t, 4> kOutputLevelThresholds = {187352, 1053561, 3331652,
                                                                        9389877};
inline constexpr std::uint32_t kLimiterFlagBit = 1u << 24;

// The number of entries of `table` strictly below `level`, counted from the first entry and
// stopping at the first entry that is not below it.
int LevelToPosition(std::uint32_t level, std::span<const std::uint32_t> table);

struct LLevelReading {
    // Channels (tags 0..5) whose word was complete in the reply, from InA on; only these are
    // shown. A full reply holds all six.
    int channels = 0;
    std::array<int, 6> level{}; // bar position per channel tag
    std::array<int, 4> limit{}; // limiter lamp per output, 0 or 1
};

// Reads only as far as the payload goes: a short reply yields the channels it holds whole.
LLevelReading ReadLevelReply(std::span<const std::uint8_t> payload);

} // namespace quarix
