#include "device/wire.h"

#include <cstdio>

namespace quarix::device {

FrameFault CheckFrame(std::span<const std::uint8_t> frame) {
    const std::size_t n = frame.size();
    if (n < kMinFrameSize || frame[0] != kFrameStart1 || frame[1] != kFrameStart2 ||
        n != static_cast<std::size_t>(frame[4]) + kFrameOverhead) {
        return FrameFault::kBadLength;
    }
    if (frame[n - 3] != kFrameEnd1 || frame[n - 2] != kFrameEnd2) {
        return FrameFault::kBadEnd;
    }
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
    return "bad";
}

LCmd RequestFromFrame(std::span<const std::uint8_t> frame) {
    if (frame.size() < kMinFrameSize) {
        return LCmd();
    }
    // The decoder reads source and code; a request is addressed by its destination byte.
    const LCmd decoded(frame, kModeFramed);
    return LCmd(frame.size() > 3 ? frame[3] : 0, decoded.Code(), decoded.Payload());
}

void FrameAssembler::Feed(std::span<const std::uint8_t> bytes, std::vector<Event>& out) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    Run(out);
}

void FrameAssembler::Flush(std::vector<Event>& out) {
    if (buffer_.empty()) {
        return;
    }
    Drop(buffer_.front());
    pending_.insert(pending_.begin(), buffer_.begin() + 1, buffer_.end());
    buffer_.clear();
    Run(out);
}

void FrameAssembler::Drop(std::uint8_t b) {
    junk_.push_back(b);
}

void FrameAssembler::EmitJunk(std::vector<Event>& out) {
    if (junk_.empty()) {
        return;
    }
    Event e;
    e.kind = Event::Kind::kJunk;
    e.bytes = std::move(junk_);
    junk_.clear();
    out.push_back(std::move(e));
}

void FrameAssembler::Run(std::vector<Event>& out) {
    while (!pending_.empty()) {
        const std::uint8_t b = pending_.front();
        pending_.pop_front();
        const FrameByte step = AddFrameByte(buffer_, b);
        if (step == FrameByte::kDropped) {
            Drop(b);
            continue;
        }
        if (buffer_.size() == 2) {
            EmitJunk(out); // a frame starts: report what was skipped before it
        }
        if (step == FrameByte::kPartial) {
            continue;
        }
        Event e;
        e.fault = CheckFrame(buffer_);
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
        pending_.insert(pending_.begin(), buffer_.begin() + 1, buffer_.end());
        buffer_.clear();
    }
    EmitJunk(out);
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
