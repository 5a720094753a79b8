// Frames as the virtual device sees them: frame checks, and a receiver that hunts for frames in
// a noisy byte stream. Answers are framed with EncodeFrame (link/cmd.h), the device's ID as
// source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "frames/cmd.h"

namespace quarix::device {

enum class FrameFault {
    kNone,
    kBadLength, // not LEN + 8 bytes, or no start markers
    kBadEnd,    // the two bytes before the checksum are not 0x10 0x03
    kBadChecksum,
};
// Checks a complete frame (start markers, length, end markers, checksum).
FrameFault CheckFrame(std::span<const std::uint8_t> frame);
const char* FrameFaultName(FrameFault fault);

// The command carried by a checked frame: address = the destination byte, code, payload.
LCmd RequestFromFrame(std::span<const std::uint8_t> frame);

// Reassembles frames the way the editor does (drop until 0x10, then expect 0x02, count
// LEN + 8 bytes) and then checks them. Unlike the editor it resynchronises: when a counted
// frame fails its check, or a partial frame goes stale, the bytes after its first 0x10 are
// scanned again, so a truncated frame does not swallow the good frame that follows it.
class FrameAssembler {
public:
    struct Event {
        enum class Kind { kFrame, kBadFrame, kJunk };
        Kind kind = Kind::kJunk;
        Bytes bytes;
        FrameFault fault = FrameFault::kNone; // for kBadFrame
    };

    // Feeds received bytes; complete frames, bad frames and dropped runs go to `out` in order.
    void Feed(std::span<const std::uint8_t> bytes, std::vector<Event>& out);
    // Gives up on a partial frame (no byte came for too long): its first byte is dropped and
    // the rest scanned again. Does nothing without a partial frame.
    void Flush(std::vector<Event>& out);
    bool HasPartial() const { return !buffer_.empty(); }

private:
    void Run(std::vector<Event>& out);
    void Drop(std::uint8_t b);
    void EmitJunk(std::vector<Event>& out);

    std::deque<std::uint8_t> pending_; // bytes still to be looked at
    Bytes buffer_;                     // the frame being assembled
    Bytes junk_;                       // dropped bytes not reported yet
};

// "10 02 00 01" for logs and messages.
std::string HexText(std::span<const std::uint8_t> bytes);

} // namespace quarix::device
