/*
 * Turns a level reply into bar positions and limiter lamps: ReadLevelReply assembles each
 * little-endian word and splits off the output flag, and LevelToPosition counts the thresholds
 * below the level.
 */
#include "ui/session/level_reply.h"

namespace quarix {

// Example: 2000000 against the input table passes 187352 and 1053561 and stops at 3331652, giving
// 2; a level equal to an entry stops at that entry.
int LevelToPosition(std::uint32_t level, std::span<const std::uint32_t> table) {
    int position = 0;
    for (std::uint32_t entry : table) {
        if (!(entry < level)) {
            break;
        }
        ++position;
    }
    return position;
}

LLevelReading ReadLevelReply(std::span<const std::uint8_t> payload) {
    LLevelReading r;
    // 23 bytes give 5 channels; the bytes of a partial word are ignored.
    r.channels = static_cast<int>(std::min<std::size_t>(payload.size() / 4, 6));
    for (int ch = 0; ch < r.channels; ++ch) {
        const auto at = [&](int k) {
            return static_cast<std::uint32_t>(payload[static_cast<std::size_t>(4 * ch + k)]);
        };
        std::uint32_t word = at(0) | (at(1) << 8) | (at(2) << 16) | (at(3) << 24);
        if (ch < 2) {
            r.level[static_cast<std::size_t>(ch)] = LevelToPosition(word, kInputLevelThresholds);
            continue;
        }
        // Inputs have no flag: their whole word is the level.
        r.limit[static_cast<std::size_t>(ch - 2)] = (word & kLimiterFlagBit) != 0 ? 1 : 0;
        word &= ~kLimiterFlagBit;
        r.level[static_cast<std::size_t>(ch)] = LevelToPosition(word, kOutputLevelThresholds);
    }
    return r;
}

} // namespace quarix
