#include "device/wire.h"

#include <cstdio>

namespace quarix::device {

LCmd RequestFromFrame(std::span<const std::uint8_t> frame) {
    if (frame.size() < kMinFrameSize) {
        return LCmd();
    }
    // The decoder reads source and code; a request is addressed by its destination byte.
    const LCmd decoded(frame, kModeFramed);
    return LCmd(frame.size() > 3 ? frame[3] : 0, decoded.Code(), decoded.Payload());
}

std::string HexText(std::span<const std::uint8_t> bytes) {
    std::string s;
    s.reserve(bytes.size() * 3);
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02X" : " %02X", bytes[i]);
        s += buf;
    }
    return s;
}

} // namespace quarix::device
