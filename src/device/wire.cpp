#include "device/wire.h"

#include <cstdio>

namespace quarix::device {

Bytes EncodeAnswer(std::uint8_t source, std::uint8_t code, std::span<const std::uint8_t> payload) {
    if (payload.size() > kMaxPayload) {
        return {};
    }
    Bytes out;
    out.reserve(payload.size() + kFrameOverhead);
    out.push_back(kFrameStart1);
    out.push_back(kFrameStart2);
    out.push_back(source);
    out.push_back(kEditorAddress);
    out.push_back(static_cast<std::uint8_t>(payload.size() + 1));
    out.push_back(code);
    for (std::uint8_t b : payload) {
        out.push_back(b);
    }
    out.push_back(kFrameEnd1);
    out.push_back(kFrameEnd2);
    out.push_back(FrameChecksum(out));
    return out;
}

std::uint8_t FrameChecksum(std::span<const std::uint8_t> frameWithoutChecksum) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : frameWithoutChecksum) {
        sum ^= b;
    }
    return sum;
}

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

LRawCmd RequestFromFrame(std::span<const std::uint8_t> frame) {
    if (frame.size() < kMinFrameSize) {
        return LRawCmd(0, 0, {});
    }
    // LEN counts the code byte; CheckFrame has made sure the payload is all there.
    const std::size_t len = frame[4];
    const std::size_t payload = len > 0 ? len - 1 : 0;
    const std::size_t avail = frame.size() - 6;
    return LRawCmd(frame[3], frame[5], frame.subspan(6, payload < avail ? payload : avail));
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
        if (buffer_.empty() && b != kFrameStart1) {
            Drop(b);
            continue;
        }
        if (buffer_.size() == 1 && b != kFrameStart2) {
            // The buffer keeps its 0x10, as the editor's receiver does.
            Drop(b);
            continue;
        }
        if (buffer_.size() == 1) {
            EmitJunk(out); // a frame starts: report what was skipped before it
        }
        buffer_.push_back(b);
        if (buffer_.size() < 5 || buffer_.size() != static_cast<std::size_t>(buffer_[4]) + 8) {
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
