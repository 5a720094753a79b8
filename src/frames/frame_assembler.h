// Frames out of a received byte stream. Every receiver on the line uses this: the editor's link
// thread, the virtual device and the test peers.
//
// A frame is taken only when it is whole and sound: start markers, LEN + 8 bytes, the end
// markers 0x10 0x03 before the checksum, and the checksum. A counted frame that fails, or a
// partial frame given up because the line went quiet inside it (Flush), is dropped and the
// bytes after its first 0x10 are scanned again: a bogus or truncated header never swallows the
// good frame that follows it. Frames themselves are never changed.
//
// Pure C++; not thread-safe (one receiver, one thread).
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "frames/cmd.h"

namespace quarix {

enum class FrameFault {
    kNone,
    kBadLength, // not LEN + 8 bytes, LEN 0, or no start markers
    kBadEnd,    // the two bytes before the checksum are not 0x10 0x03
    kBadChecksum,
};
// Checks a complete frame (start markers, length, end markers, checksum).
FrameFault CheckFrame(std::span<const std::uint8_t> frame);
const char* FrameFaultName(FrameFault fault);

// Few byte times at 9600 8N1 (1.04 ms each) would do on a plain UART, but USB serial adapters
// hand bytes over in packets up to 16 ms apart (their latency timer): a partial frame is given
// up after this much quiet.
inline constexpr int kPartialFrameTimeoutMs = 25;

class FrameAssembler {
public:
    struct Event {
        enum class Kind { kFrame, kBadFrame, kJunk };
        Kind kind = Kind::kJunk;
        Bytes bytes;
        FrameFault fault = FrameFault::kNone; // for kBadFrame
    };

    // Feeds received bytes; good frames, bad frames and dropped runs go to `out` in order.
    void Feed(std::span<const std::uint8_t> bytes, std::vector<Event>& out);
    // Gives up a partial frame (no byte came for too long): its first byte is dropped and the
    // rest scanned again, and so on until nothing partial is left. Does nothing without one.
    void Flush(std::vector<Event>& out);
    bool HasPartial() const { return !buffer_.empty(); }
    // Drops everything, reporting nothing (a new connection).
    void Reset();

private:
    void Run(std::vector<Event>& out);
    // Gives up the frame being assembled and queues its bytes after the first; the first is
    // reported as junk when `dropFirst` (a bad frame is reported whole instead).
    void Rescan(bool dropFirst);
    void EmitJunk(std::vector<Event>& out);

    std::deque<std::uint8_t> pending_; // bytes still to be looked at
    Bytes buffer_;                     // the frame being assembled
    Bytes junk_;                       // dropped bytes not reported yet
};

} // namespace quarix
