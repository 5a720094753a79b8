// Frame encoding and decoding: the catalogue's byte layouts.
#include <gtest/gtest.h>

#include "frames/cmd.h"

using namespace quarix;

namespace {
// Narrows ints to bytes, so tables can be written as plain hex literals.
Bytes Hex(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) {
        b.push_back(static_cast<std::uint8_t>(x));
    }
    return b;
}
} // namespace

// Framed layout is 10 02 src dst LEN code payload 10 03 checksum, with LEN counting code plus
// payload. Worked checksum for the first case: 10^02^00^01^01^22^10^03 = 0x23.
TEST(Frames, CatalogueExamplesEncodeExactly) {
    EXPECT_EQ(CM_MCS_CMD(1, kCodeGetPresetTable).Encode(kModeFramed),
              Hex({0x10, 0x02, 0x00, 0x01, 0x01, 0x22, 0x10, 0x03, 0x23}));
    EXPECT_EQ(CM_MCS_CMD(1, kCodeGetState, 0).Encode(kModeFramed),
              Hex({0x10, 0x02, 0x00, 0x01, 0x02, 0x27, 0x00, 0x10, 0x03, 0x25}));
    // Gain 120 is 0x78 in the last payload byte.
    EXPECT_EQ(CM_MCS_GAIN(1, 0, 0, 120).Encode(kModeFramed),
              Hex({0x10, 0x02, 0x00, 0x01, 0x04, 0x34, 0x00, 0x00, 0x78, 0x10, 0x03, 0x48}));
    // The broadcast address 0xFF takes the destination byte.
    EXPECT_EQ(CM_MCS_CMD(kBroadcastAddress, kCodeRelease).Encode(kModeFramed),
              Hex({0x10, 0x02, 0x00, 0xFF, 0x01, 0x11, 0x10, 0x03, 0xEE}));
}

// Bare mode gives only the payload. Any mode other than framed or bare encodes to nothing.
TEST(Frames, ModesBareAndOther) {
    CM_MCS_GAIN g(3, 1, 2, 7);
    EXPECT_EQ(g.Encode(kModeBare), Hex({1, 2, 7}));
    EXPECT_TRUE(g.Encode(2).empty());
    EXPECT_TRUE(g.Encode(-1).empty());
}

TEST(Frames, AckExampleDecodes) {
    const Bytes ack = Hex({0x10, 0x02, 0x05, 0x00, 0x01, 0x01, 0x10, 0x03, 0x04});
    // Address() of a decoded frame is its source byte, here 5. Code 1 with LEN 1 leaves an empty
    // payload.
    LCmd c(ack, kModeFramed);
    EXPECT_EQ(c.Address(), 5);
    EXPECT_EQ(c.Code(), 1);
    EXPECT_TRUE(c.Payload().empty());
}

// 0x0310 is written low byte first as 10 03 at indexes 8 and 9. The frame is 13 bytes: LEN 5 plus
// overhead 8.
TEST(Frames, MarkerBytesInPayloadAreNotStuffed) {
    // Delay code 0x0310: payload bytes 0x10 0x03 sit where an end marker could be.
    CM_MCS_DELAY d(1, 0, 0, 0x0310);
    const Bytes f = d.Encode(kModeFramed);
    // The size is exactly LEN plus overhead, so no escape bytes were inserted before the
    // marker-like payload bytes.
    ASSERT_EQ(f.size(), f[4] + kFrameOverhead);
    EXPECT_EQ(f[8], 0x10);
    EXPECT_EQ(f[9], 0x03);
    // Decoding takes the payload by LEN, so the 10 03 inside it is not read as the end.
    LCmd back(f, kModeFramed);
    EXPECT_EQ(back.Code(), kCodeDelay);
    EXPECT_EQ(back.Payload(), Hex({0, 0, 0x10, 0x03}));
}

TEST(Frames, ChecksumIsXorOfAllBytesBefore) {
    CM_MCS_PEQ p(9, 1, 3, 4, 30, 0x012C, 55, 2, true);
    Bytes f = p.Encode(kModeFramed);
    std::uint8_t x = 0;
    for (std::size_t i = 0; i + 1 < f.size(); ++i) {
        x ^= f[i];
    }
    EXPECT_EQ(f.back(), x);
    // A wrong checksum does not stop decoding.
    f.back() ^= 0x5A;
    LCmd c(f, kModeFramed);
    EXPECT_EQ(c.Address(), 0); // source byte of a frame the editor built
    EXPECT_EQ(c.Code(), kCodePeq);
    // 0x012C appears as 2C 01, and the final true becomes 1.
    EXPECT_EQ(c.Payload(), Hex({1, 3, 4, 30, 0x2C, 0x01, 55, 2, 1}));
}

// Each command's fixed code and payload order, low byte first for 16-bit values.
TEST(Frames, PayloadLayouts) {
    struct Case {
        const char* name;
        LCmd cmd;
        std::uint8_t code;
        Bytes payload;
    };
    // Only the first three of the 40 bytes go out: the expected download payload is chunk 7, slot
    // 31, then 1 2 3.
    const std::uint8_t data[40] = {1, 2, 3};
    // Codes are written in decimal. 16-bit values go low byte first: 0x0163 as 63 01, 499 as F3
    // 01, 4761 (0x1299) as 99 12. Names are 14 bytes, padded with blanks or cut. The password gets
    // a leading 0 byte and trailing zeros to 5 bytes.
    const Case cases[] = {
        {"gate has no group", CM_MCS_GATE(1, 1, 29, 0x0163, 60), 48, Hex({1, 29, 0x63, 0x01, 60})},
        {"low pass", CM_MCS_LOW_PASS(1, 1, 0, 170, 18), 49, Hex({1, 0, 0xAA, 0x00, 18})},
        {"high pass", CM_MCS_HIGH_PASS(1, 0, 1, 300, 3), 50, Hex({0, 1, 0x2C, 0x01, 3})},
        {"peq active", CM_MCS_PEQ(1, 0, 0, 7, 24, 170, 40, 0, false), 51,
         Hex({0, 0, 7, 24, 0xAA, 0, 40, 0, 0})},
        {"mute", CM_MCS_MUTE(1, 1, 2, 4), 53, Hex({1, 2, 4})},
        {"polarity inverted is 0xFF", CM_MCS_POLARITY(1, 0, 1, true), 54, Hex({0, 1, 0xFF})},
        {"polarity normal", CM_MCS_POLARITY(1, 0, 1, false), 54, Hex({0, 1, 0})},
        {"limit has no group", CM_MCS_LIMIT(1, 3, 15, 49, 499, 204), 55,
         Hex({3, 15, 49, 0xF3, 0x01, 204})},
        {"delay", CM_MCS_DELAY(1, 1, 3, 4761), 56, Hex({1, 3, 0x99, 0x12})},
        {"work mode", CM_MCS_WORK_MODE(1, kSignalSine, 17), 57, Hex({3, 17})},
        {"matrix", CM_MCS_MATRIX(1, 3, 3), 58, Hex({3, 3})},
        {"name padded with blanks", CM_MCS_PRESETNAME(1, "Live"), 38,
         Hex({'L', 'i', 'v', 'e', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '})},
        {"name cut at 14", CM_MCS_PRESETNAME(1, "ABCDEFGHIJKLMNOP"), 38,
         Hex({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N'})},
        {"password padded with zeros", CM_MCS_PASS_SUBMIT(1, "12"), 45, Hex({0, '1', '2', 0, 0})},
        {"set lock", CM_MCS_SET_LOCK(1, "abcd"), 47, Hex({'a', 'b', 'c', 'd'})},
        {"download puts chunk before slot", CM_MCS_DOWNLOAD(1, 31, 7, 3, data), 37,
         Hex({7, 31, 1, 2, 3})},
        {"one-byte command", CM_MCS_CMD(1, kCodeGetPresetName, 31), 41, Hex({31})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.cmd.Code(), c.code);
        EXPECT_EQ(c.cmd.Payload(), c.payload);
        // Address() of a built command is the address passed to it.
        EXPECT_EQ(c.cmd.Address(), 1);
    }
}

// Decoding never fails and never reads past its input.
TEST(Frames, DecodingOddInputs) {
    struct Case {
        const char* name;
        Bytes in;
        std::uint8_t address, code;
        Bytes payload;
    };
    // Without the 10 02 start, address is 0, byte 0 is the code and the payload starts at index 6.
    // With LEN 200 the payload is everything after the code. With LEN 0 it is empty, but the code
    // is still read.
    const Case cases[] = {
        {"empty", {}, 0, 0, {}},
        {"one byte", Hex({0x42}), 0, 0x42, {}},
        {"no markers: code is byte 0", Hex({0x10, 0x07, 0x05, 0x00, 0x03, 0x01, 0xAA, 0xBB}), 0,
         0x10, Hex({0xAA, 0xBB})},
        {"LEN longer than the bytes present", Hex({0x10, 0x02, 7, 0, 200, 36, 1, 2, 0x10, 0x03, 0}),
         7, 36, Hex({1, 2, 0x10, 0x03, 0})},
        {"LEN zero", Hex({0x10, 0x02, 7, 0, 0, 36, 0x10, 0x03, 0}), 7, 36, {}},
        {"four marker bytes only", Hex({0x10, 0x02, 0x10, 0x03}), 0, 0x10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LCmd d(c.in, kModeFramed);
        EXPECT_EQ(d.Address(), c.address);
        EXPECT_EQ(d.Code(), c.code);
        EXPECT_EQ(d.Payload(), c.payload);
    }
    // In bare mode all input is payload, and address and code are 0.
    LCmd bare(Hex({1, 2, 3}), kModeBare);
    EXPECT_EQ(bare.Address(), 0);
    EXPECT_EQ(bare.Code(), 0);
    EXPECT_EQ(bare.Payload(), Hex({1, 2, 3}));
}

// Valid pairs give numbers from the table; pairs outside it give -1.
TEST(Frames, CopyTable) {
    EXPECT_EQ(CopyNumber(0, 1), 0);
    EXPECT_EQ(CopyNumber(1, 0), 1);
    EXPECT_EQ(CopyNumber(2, 5), 4);
    EXPECT_EQ(CopyNumber(5, 4), 13);
    EXPECT_EQ(CopyNumber(0, 2), -1);
    EXPECT_EQ(CopyNumber(3, 3), -1);
    // Index 17 is the same sine frequency the work-mode case sends.
    EXPECT_EQ(kSineFrequencyNames[17], "1KHz");
}
