// Checked reassembly: which frames come out of a received byte stream.
#include <gtest/gtest.h>

#include "frames/frame_assembler.h"

using namespace quarix;

namespace {

// Joins the byte pieces in order into one stream.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Builds a well-formed frame sent from a device `source` to the editor.
Bytes Answer(std::uint8_t source, std::uint8_t code, Bytes payload = {}) {
    return EncodeFrame(source, kEditorAddress, code, payload);
}

// Frames the assembler accepts from `stream` fed in pieces of `piece` bytes, then flushed.
std::vector<Bytes> Frames(const Bytes& stream, std::size_t piece, bool flush) {
    // A fresh assembler per call keeps any partial frame from one case out of the next.
    FrameAssembler a;
    std::vector<FrameAssembler::Event> events;
    for (std::size_t i = 0; i < stream.size(); i += piece) {
        // The last piece may be shorter. Feeding pieces of 1, of 4 and of the whole stream checks
        // that results don't depend on where the reads split.
        a.Feed(std::span(stream).subspan(i, std::min(piece, stream.size() - i)), events);
    }
    if (flush) {
        a.Flush(events);
        EXPECT_FALSE(a.HasPartial());
    }
    std::vector<Bytes> out;
    for (const auto& e : events) {
        // Only whole frames are kept; junk and bad-frame events are left out.
        if (e.kind == FrameAssembler::Event::Kind::kFrame) {
            out.push_back(e.bytes);
        }
    }
    return out;
}

} // namespace

TEST(FrameAssembler, TakesOnlySoundFramesAndNeverLosesOneAfterABadOne) {
    const Bytes ack = Answer(5, kCodeAck);
    const Bytes type = Answer(1, kCodeGetType, {'2', 'x', '4', ' ', 'V', '0', '1', '4'});
    // A payload holding both markers: the end is found by counting, not by markers.
    const Bytes markers = Answer(1, kCodeStateChunk, {0x10, 0x03, 0x10, 0x02, 0x03});
    Bytes badSum = ack;
    // The last byte is the checksum, so flipping one bit there breaks only the checksum.
    badSum.back() ^= 0x40;
    Bytes badEnd = type;
    // A frame ends 10 03 checksum, so index size-2 is the 03 end marker, here changed to 04.
    badEnd[badEnd.size() - 2] = 0x04;
    Bytes badName = Answer(1, kCodeGetPresetName, {3, 'B', 'a', 'r', ' ', 'T', 'e', 's', 't'});
    // Layout is 10 02 src dst len code payload, so index 8 is payload byte 2, the 'a'. The
    // checksum no longer matches.
    badName[8] ^= 0x1D; // one corrupted name byte

    struct Case {
        const char* what;
        Bytes stream;
        std::vector<Bytes> frames; // after a flush
        bool needsFlush = false;   // the frames come out only when the line goes quiet
    };
    // Header 10 02 09 00 FF announces LEN 255, i.e. 255 + 8 = 263 bytes, longer than the rest of
    // the stream. Header 10 02 07 00 03 announces 3 + 8 = 11 bytes, which run into the ack and
    // fail the check. Overhead 8 follows from the 9-byte ack with LEN 1.
    const Case cases[] = {
        {"one frame", ack, {ack}},
        {"back to back", Cat({ack, type, markers}), {ack, type, markers}},
        {"noise before, between and after",
         Cat({{0x00, 0xFF}, ack, {0x03, 0x02}, type, {0x10}}),
         {ack, type}},
        {"doubled start byte", Cat({{0x10}, ack}), {ack}},
        {"stray byte after the first start byte", Cat({{0x10, 0x05}, ack}), {ack}},
        {"a false start 10 xx 02 is not a frame start", Cat({{0x10, 0x05, 0x02}, ack}), {ack}},
        {"bad checksum, then a good frame", Cat({badSum, type}), {type}},
        {"bad end markers, then a good frame", Cat({badEnd, ack}), {ack}},
        {"a corrupted name byte is never shown", Cat({badName, ack}), {ack}},
        {"LEN 0", Cat({{0x10, 0x02, 0x01, 0x00, 0x00}, ack}), {ack}},
        {"a short header counts into the next frame and fails; the next is found in it",
         Cat({{0x10, 0x02, 0x07, 0x00, 0x03}, ack, type}),
         {ack, type}},
        {"a bogus header announcing 263 bytes holds good frames until the line is quiet",
         Cat({{0x10, 0x02, 0x09, 0x00, 0xFF}, ack, type}),
         {ack, type},
         true},
        {"a truncated frame followed by a whole one",
         Cat({Bytes(type.begin(), type.begin() + 7), type}),
         {type}},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{4}, c.stream.size()}) {
            EXPECT_EQ(Frames(c.stream, piece, true), c.frames) << c.what << " / " << piece;
        }
        // For these cases even byte-by-byte feeding yields nothing until Flush, since the held
        // bytes might still become the announced frame.
        if (c.needsFlush) {
            EXPECT_TRUE(Frames(c.stream, 1, false).empty()) << c.what;
        }
    }
}

TEST(FrameAssembler, ReportsWhatItDrops) {
    FrameAssembler a;
    std::vector<FrameAssembler::Event> events;
    Bytes bad = Answer(2, kCodeAck);
    bad.back() ^= 1;
    // Two noise bytes come first, then an ack whose checksum has one flipped bit.
    a.Feed(Cat({{0x01, 0x02}, bad}), events);
    // The expected events are junk for the noise, a bad frame with a checksum fault, then one more
    // junk event.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, FrameAssembler::Event::Kind::kJunk);
    EXPECT_EQ(events[0].bytes, (Bytes{0x01, 0x02}));
    EXPECT_EQ(events[1].kind, FrameAssembler::Event::Kind::kBadFrame);
    EXPECT_EQ(events[1].fault, FrameFault::kBadChecksum);
    EXPECT_EQ(events[2].kind, FrameAssembler::Event::Kind::kJunk);
    EXPECT_FALSE(a.HasPartial());
}
