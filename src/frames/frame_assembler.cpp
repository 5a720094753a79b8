/*
 * Splits a received byte stream into framed messages. Feed appends bytes to a pending queue, and
 * Run moves them one at a time into a frame buffer. Skipped bytes, good frames and frames that
 * fail CheckFrame go to the caller's event list in stream order. A failed frame is reported whole,
 * and every byte after its first is queued again, so a frame start inside it is still found. Flush
 * does the same for a partial frame but reports its first byte as junk, and Reset clears all three
 * buffers without any events.
 */
#include "frames/frame_assembler.h"

namespace quarix {

FrameFault CheckFrame(std::span<const std::uint8_t> frame) {
    const std::size_t n = frame.size();
    // The length byte at index 4 fixes the total size: the size is valid only when the frame holds
    // exactly that count plus kFrameOverhead bytes.
    if (n < kMinFrameSize || frame[0] != kFrameStart1 || frame[1] != kFrameStart2 ||
        n != static_cast<std::size_t>(frame[4]) + kFrameOverhead) {
        return FrameFault::kBadLength;
    }
    if (frame[n - 3] != kFrameEnd1 || frame[n - 2] != kFrameEnd2) {
        return FrameFault::kBadEnd;
    }
    // The checksum covers every byte but the last and must equal the last byte.
    if (FrameChecksum(frame.first(n - 1)) != frame[n - 1]) {
        return FrameFault::kBadChecksum;
    }
    return FrameFault::kNone;
}

const char* FrameFaultName(FrameFault fault) {
    switch (fault) {
    case FrameFault::kNone:
        return "ok";
    case FrameFault::kBadLength:
        return "bad-length";
    case FrameFault::kBadEnd:
        return "bad-end";
    case FrameFault::kBadChecksum:
        return "bad-checksum";
    }
    // Reached only for a value outside the four named faults.
    return "bad";
}

void FrameAssembler::Feed(std::span<const std::uint8_t> bytes, std::vector<Event>& out) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    Run(out);
}

void FrameAssembler::Flush(std::vector<Event>& out) {
    // Each pass drops one byte of the partial frame. Run may then build a new partial frame from
    // the re-queued bytes, so the loop repeats until none is left.
    while (!buffer_.empty()) {
        Rescan(true);
        Run(out);
    }
}

void FrameAssembler::Reset() {
    pending_.clear();
    buffer_.clear();
    junk_.clear();
}

void FrameAssembler::Rescan(bool dropFirst) {
    if (dropFirst) {
        junk_.push_back(buffer_.front());
    }
    // The re-queued bytes go in front of any bytes still pending, so stream order is kept.
    pending_.insert(pending_.begin(), buffer_.begin() + 1, buffer_.end());
    buffer_.clear();
}

void FrameAssembler::EmitJunk(std::vector<Event>& out) {
    if (junk_.empty()) {
        return;
    }
    Event e;
    e.kind = Event::Kind::kJunk;
    e.bytes = std::move(junk_);
    // The clear leaves junk_ empty after the move, so later bytes start a fresh run.
    junk_.clear();
    out.push_back(std::move(e));
}

void FrameAssembler::Run(std::vector<Event>& out) {
    while (!pending_.empty()) {
        const std::uint8_t b = pending_.front();
        pending_.pop_front();
        if (buffer_.empty()) {
            if (b == kFrameStart1) {
                buffer_.push_back(b);
            } else {
                junk_.push_back(b);
            }
            continue;
        }
        if (buffer_.size() == 1 && b != kFrameStart2) {
            // Not a start after all; a second 0x10 may be the real one.
            junk_.push_back(buffer_.front());
            buffer_.clear();
            // The byte is queued again so it is examined as a possible first start byte.
            pending_.push_front(b);
            continue;
        }
        buffer_.push_back(b);
        if (buffer_.size() == 2) {
            EmitJunk(out); // a frame starts: report what was skipped before it
        }
        const std::size_t n = buffer_.size();
        // A LEN of 0 is judged as soon as the fifth byte arrives. Otherwise bytes accumulate until
        // the count is reached; for example, LEN 3 completes at 3 + kFrameOverhead bytes.
        if (n < 5 ||
            (buffer_[4] != 0 && n != static_cast<std::size_t>(buffer_[4]) + kFrameOverhead)) {
            continue;
        }
        Event e;
        e.fault = buffer_[4] == 0 ? FrameFault::kBadLength : CheckFrame(buffer_);
        if (e.fault == FrameFault::kNone) {
            e.kind = Event::Kind::kFrame;
            e.bytes = std::move(buffer_);
            buffer_.clear();
            out.push_back(std::move(e));
            continue;
        }
        // A counted frame that fails its check may have swallowed the start of a good one:
        // report it and look again at everything after its first byte.
        e.kind = Event::Kind::kBadFrame;
        e.bytes = buffer_;
        out.push_back(std::move(e));
        Rescan(false);
    }
    // Junk with no frame start after it is still reported at the end of every call.
    EmitJunk(out);
}

} // namespace quarix
