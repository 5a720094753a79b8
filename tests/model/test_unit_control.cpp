// LUnitControl: defaults, the nine setters (image first, then one frame), preset flags and the
// state and preset chunks.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/preset_files.h"
#include "model/scales.h"
#include "model/unit_control.h"
#include "random_image.h"

using namespace quarix;
using quarix::testing_support::RandomImage;

namespace {

// Records every command a setter hands to the send entry, as the framed bytes.
class RecordingHost : public LSetterHost {
public:
    // When true, IsRefreshing reports the window as refreshing, and the setters must then skip
    // SendCommand while still writing the image.
    bool refreshing = false;
    // GetDeviceID returns this, and each command reads it when it is sent, so changing it between
    // calls changes byte 3 of the next frame.
    std::uint8_t id = 1;
    // appendOnly records the flag passed with each command; every setter in these tests must pass
    // false.
    struct Sent {
        Bytes frame;
        bool appendOnly;
    };
    std::vector<Sent> sent;

    bool IsRefreshing() const override { return refreshing; }
    std::uint8_t GetDeviceID() const override { return id; }
    // Each command is encoded in kModeFramed when it is sent, so the tests compare whole frames
    // rather than LCmd objects.
    void SendCommand(const LCmd& cmd, bool appendOnly) override {
        sent.push_back({cmd.Encode(kModeFramed), appendOnly});
    }
    // Strips the six bytes before the payload and the three after it from the latest frame, so
    // sent must not be empty. For the "mute Out3" frame this leaves {1, 2, 1}: group, channel and
    // state.
    Bytes LastPayload() const {
        const Bytes& f = sent.back().frame;
        return Bytes(f.begin() + 6, f.end() - 3);
    }
};

// The fixture's unit sends through host. Tests that build LUnitControl with no argument have no
// host, so their setters only change the image.
class UnitControlTest : public ::testing::Test {
protected:
    RecordingHost host;
    LUnitControl unit{&host};
};

// Chunk k of a device preset block as a device sends it: chunk number, then 40 bytes
// (20 in chunk 7).
Bytes Chunk(const DevicePresetBlock& block, int k) {
    Bytes payload{static_cast<std::uint8_t>(k)};
    const int length = k < 7 ? 40 : 20;
    for (int i = 0; i < length; ++i) {
        payload.push_back(block[static_cast<std::size_t>(40 * k + i)]);
    }
    return payload;
}

// The image as the block carries it: the leading byte is not part of it.
UnitImage WithLead(UnitImage img, std::uint8_t lead) {
    // Unpacking leaves lead untouched, so the expected image needs the lead the unit already had.
    img.lead = lead;
    return img;
}

} // namespace

TEST(UnitDefaults, FreshUnitShowsDefaults) {
    LUnitControl unit;
    EXPECT_EQ(unit.Name(), "Default Preset");
    EXPECT_EQ(unit.Image().lead, 0);
    for (int c = 0; c < kInputCount; ++c) {
        // Input gain code 0 shows as -60 dB, so inputs start fully down.
        EXPECT_EQ(GainText(unit.GetGain(kGroupInput, c)), "-60dB");
        const GateRecord gate = unit.GetGate(c);
        EXPECT_EQ(TimeText(gate.attack), "30ms");
        EXPECT_EQ(TimeText(gate.release), "100ms");
        EXPECT_EQ(ThresholdText(gate.threshold), "-60.0dB");
        // Input PEQ bands default to {gain code 24, frequency index, Q code 40, type 0}, which the
        // scales read as 0 dB, Q 4.0 and Peak. The indices run from 41 (50.8 Hz) to 270 (10.08
        // KHz).
        const int freqs[] = {41, 71, 101, 140, 170, 200, 240, 270};
        for (int b = 0; b < kInputBands; ++b) {
            EXPECT_EQ(unit.GetPeqBand(kGroupInput, c, b),
                      (PeqBandRecord{24, static_cast<std::uint16_t>(freqs[b]), 40, 0}));
        }
    }
    // Outputs 1 and 3 default to matrix 1 and outputs 2 and 4 to matrix 2; MatrixRoutesBothOrNone
    // shows that 3 routes both and 0 routes none.
    const std::uint8_t matrix[] = {1, 2, 1, 2};
    for (int c = 0; c < kOutputCount; ++c) {
        EXPECT_EQ(GainText(unit.GetGain(kGroupOutput, c)), "+0dB");
        EXPECT_EQ(unit.GetMatrix(c), matrix[c]);
        const LimitRecord lim = unit.GetLimit(c);
        EXPECT_EQ(RatioText(lim.ratio), "1:1.0");
        EXPECT_EQ(TimeText(lim.attack), "50ms");
        EXPECT_EQ(TimeText(lim.release), "500ms");
        EXPECT_EQ(ThresholdText(lim.threshold), "12.0dB");
        const int freqs[] = {49, 101, 148, 200, 248};
        for (int b = 0; b < kOutputBands; ++b) {
            EXPECT_EQ(unit.GetPeqBand(kGroupOutput, c, b),
                      (PeqBandRecord{24, static_cast<std::uint16_t>(freqs[b]), 40, 0}));
        }
    }
    // Tags number every channel of both groups, with inputs below kInputCount. GroupOfTag and
    // ChannelOfTag split each tag, so each channel is checked once.
    for (int tag = 0; tag < kChannelCount; ++tag) {
        const int g = GroupOfTag(tag);
        const int c = ChannelOfTag(tag);
        const auto xo = unit.GetCrossover(g, c);
        EXPECT_EQ(SlopeName(xo.highPass.slope), "BYPASS");
        EXPECT_EQ(SlopeName(xo.lowPass.slope), "BYPASS");
        // Both crossover filters default to BYPASS, with the high-pass at index 0 and the low-pass
        // at the top index.
        EXPECT_EQ(xo.highPass.frequency, 0);
        EXPECT_EQ(FormatFrequency(FrequencyFromIndex(xo.lowPass.frequency)), "20.16KHz");
        EXPECT_FALSE(unit.GetMute(g, c));
        EXPECT_FALSE(unit.GetPolarity(g, c));
        EXPECT_EQ(unit.GetDelay(g, c), 0);
        for (int b = 0; b < BandCount(g); ++b) {
            EXPECT_FALSE(unit.GetPeqBypass(g, c, b));
        }
    }
}

TEST(UnitDefaults, LoadDefaultsResetsImageOnly) {
    LUnitControl unit;
    std::mt19937 rng(7);
    unit.Image() = RandomImage(rng);
    unit.SetPresetUsed(4, true);
    unit.PresetRecords()[4].fill(0x55);
    // LoadDefaults replaces only the image with DefaultImage; preset slot 4's flag and its record
    // byte 100 must survive.
    unit.LoadDefaults();
    EXPECT_EQ(unit.Image(), DefaultImage());
    EXPECT_TRUE(unit.IsPresetUsed(4));
    EXPECT_EQ(unit.PresetRecords()[4][100], 0x55);
}

TEST(UnitDefaults, SetNameCopiesFourteenCharacters) {
    LUnitControl unit;
    // Names are exactly 14 characters: a shorter name is padded with spaces and a longer one is
    // cut to its first 14.
    unit.SetName("Live Room 2");
    EXPECT_EQ(unit.Name(), "Live Room 2   ");
    unit.SetName("A name that is far too long");
    EXPECT_EQ(unit.Name(), "A name that is");
}

// Every setter: the exact frame, to the current device ID, never append-only; and nothing at
// all while the window is refreshing.
TEST_F(UnitControlTest, SettersSendExactFrames) {
    using R = std::function<void(LUnitControl&)>;
    // Each case gives a label, the device ID to set first, the setter call and the full expected
    // frame, whose byte 3 is that ID.
    const struct {
        const char* what;
        std::uint8_t id;
        R act;
        Bytes frame;
    } cases[] = {
        {"gain InA 120",
         1,
         [](LUnitControl& u) { u.SetGain(0, 0, 120); },
         {0x10, 0x02, 0x00, 0x01, 0x04, 0x34, 0x00, 0x00, 0x78, 0x10, 0x03, 0x48}},
        {"delay Out4 4761",
         1,
         [](LUnitControl& u) { u.SetDelay(1, 3, 4761); },
         {0x10, 0x02, 0x00, 0x01, 0x05, 0x38, 0x01, 0x03, 0x99, 0x12, 0x10, 0x03, 0xB4}},
        {"low-pass Out1",
         1,
         [](LUnitControl& u) {
             // The payload is group 1, channel 0, low-pass index 170 low byte first (0xAA, 0x00)
             // and slope 18. The high-pass record {3, 50} is stored but not sent.
             u.SetCrossover(1, 0, {3, 50}, {18, 170}, LUnitControl::Which::LowPass);
         },
         {0x10, 0x02, 0x00, 0x01, 0x06, 0x31, 0x01, 0x00, 0xAA, 0x00, 0x12, 0x10, 0x03, 0x8E}},
        {"high-pass InB",
         7,
         [](LUnitControl& u) {
             // With HighPass selected, the payload carries the high-pass record: index 0x012C as
             // 0x2C, 0x01, then slope 5. Device ID 7 shows as byte 3.
             u.SetCrossover(0, 1, {5, 0x012C}, {0, 300}, LUnitControl::Which::HighPass);
         },
         {0x10, 0x02, 0x00, 0x07, 0x06, 0x32, 0x00, 0x01, 0x2C, 0x01, 0x05, 0x10, 0x03, 0x1B}},
        {"PEQ InA band 7 bypassed",
         1,
         [](LUnitControl& u) {
             // The payload order is group, channel, band 7, gain 30, frequency 0x012C low byte
             // first, Q 55, type 2, then the bypass flag as 1.
             u.SetPeqBand(0, 0, 7, {30, 0x012C, 55, 2}, true);
         },
         {0x10, 0x02, 0x00, 0x01, 0x0A, 0x33, 0x00, 0x00, 0x07, 0x1E, 0x2C, 0x01, 0x37, 0x02, 0x01,
          0x10, 0x03, 0x39}},
        {"gate InB",
         1,
         [](LUnitControl& u) {
             // The payload is channel 1, attack 29 in one byte, release 999 as 0xE7, 0x03, then
             // threshold 60.
             u.SetGate(1, {29, 999, 60});
         },
         {0x10, 0x02, 0x00, 0x01, 0x06, 0x30, 0x01, 0x1D, 0xE7, 0x03, 0x3C, 0x10, 0x03, 0xF2}},
        {"limit Out4",
         0xFE,
         [](LUnitControl& u) {
             // The payload is channel 3, ratio 15, attack 49 in one byte, release 499 as 0xF3,
             // 0x01, then threshold 204 (0xCC); ID 0xFE is byte 3.
             u.SetLimit(3, {15, 49, 499, 204});
         },
         {0x10, 0x02, 0x00, 0xFE, 0x07, 0x37, 0x03, 0x0F, 0x31, 0xF3, 0x01, 0xCC, 0x10, 0x03,
          0xCC}},
        {"mute Out3",
         1,
         [](LUnitControl& u) { u.SetMute(1, 2, true); },
         {0x10, 0x02, 0x00, 0x01, 0x04, 0x35, 0x01, 0x02, 0x01, 0x10, 0x03, 0x33}},
        {"polarity InB",
         1,
         [](LUnitControl& u) { u.SetPolarity(0, 1, true); },
         {0x10, 0x02, 0x00, 0x01, 0x04, 0x36, 0x00, 0x01, 0xFF, 0x10, 0x03, 0xCC}},
        {"matrix Out4 both",
         1,
         [](LUnitControl& u) { u.SetMatrix(3, 3); },
         {0x10, 0x02, 0x00, 0x01, 0x03, 0x3A, 0x03, 0x03, 0x10, 0x03, 0x39}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.id = c.id;
        host.sent.clear();
        c.act(unit);
        // ASSERT ends this case when the count is not exactly one, before sent[0] is read.
        ASSERT_EQ(host.sent.size(), 1u);
        EXPECT_EQ(host.sent[0].frame, c.frame);
        EXPECT_FALSE(host.sent[0].appendOnly);

        // The same edit while refreshing: the image changes the same way, nothing is sent.
        LUnitControl quiet(&host);
        // quiet has the host and sees refreshing as true, while loud has no host. After the same
        // call both images must match and differ from the defaults, which shows the refresh flag
        // stops only the sending.
        LUnitControl loud;
        host.refreshing = true;
        host.sent.clear();
        c.act(quiet);
        c.act(loud);
        // The flag is cleared before the next case, so that case's first call sends again.
        host.refreshing = false;
        EXPECT_TRUE(host.sent.empty());
        EXPECT_EQ(quiet.Image(), loud.Image());
        EXPECT_NE(quiet.Image(), DefaultImage());
    }
}

TEST_F(UnitControlTest, RefreshingStillWritesTheImage) {
    host.refreshing = true;
    unit.SetGain(kGroupInput, 1, 100);
    EXPECT_EQ(unit.GetGain(kGroupInput, 1), 100);
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(UnitControlTest, SettersSendEvenWhenValueUnchanged) {
    unit.SetGain(kGroupOutput, 0, 120);
    // Repeating the same value must still send, so setters must not compare against the image
    // before sending.
    unit.SetGain(kGroupOutput, 0, 120);
    EXPECT_EQ(host.sent.size(), 2u);
}

TEST_F(UnitControlTest, EachCommandTakesTheCurrentDeviceId) {
    unit.SetMatrix(0, 1);
    host.id = 200;
    unit.SetMatrix(0, 2);
    ASSERT_EQ(host.sent.size(), 2u);
    // Byte 3 of each frame is the ID read at send time, so the second frame carries 200.
    EXPECT_EQ(host.sent[0].frame[3], 1);
    EXPECT_EQ(host.sent[1].frame[3], 200);
}

TEST_F(UnitControlTest, MuteChangesOneBit) {
    // outMute keeps one bit per output, with channel 2 as 4 and channel 0 as 1, giving 5. Clearing
    // channel 2 leaves 1, and the last payload is group 1, channel 2, off.
    unit.SetMute(kGroupOutput, 2, true);
    unit.SetMute(kGroupOutput, 0, true);
    EXPECT_EQ(unit.Image().outMute, 5);
    unit.SetMute(kGroupOutput, 2, false);
    EXPECT_EQ(unit.Image().outMute, 1);
    EXPECT_EQ(host.LastPayload(), (Bytes{1, 2, 0}));
    EXPECT_EQ(unit.Image().inMute, 0);
    EXPECT_TRUE(unit.GetMute(kGroupOutput, 0));
    EXPECT_FALSE(unit.GetMute(kGroupOutput, 2));
}

TEST_F(UnitControlTest, PolarityByteAndCommand) {
    unit.SetPolarity(kGroupInput, 1, true);
    // Turning InB on stores 2 in the image byte, while the frame sends 0xFF.
    EXPECT_EQ(unit.Image().in[1].polarity, 2);
    EXPECT_EQ(host.LastPayload(), (Bytes{0, 1, 0xFF}));
    EXPECT_TRUE(unit.GetPolarity(kGroupInput, 1));

    unit.Image().in[1].polarity = 0xFF; // as a device reports it
    // Turning it off from 0xFF stores 0 and sends 0x00, so the setter writes the whole byte rather
    // than flipping one bit of it.
    unit.SetPolarity(kGroupInput, 1, false);
    EXPECT_EQ(unit.Image().in[1].polarity, 0);
    EXPECT_EQ(host.LastPayload(), (Bytes{0, 1, 0x00}));
    EXPECT_FALSE(unit.GetPolarity(kGroupInput, 1));
}

TEST_F(UnitControlTest, CrossoverWritesBothRecordsAsPassed) {
    const FilterRecord hp{7, 42};
    // Only the low-pass fields go into the frame, but both records land in the image exactly as
    // passed.
    unit.SetCrossover(kGroupOutput, 0, hp, {18, 170}, LUnitControl::Which::LowPass);
    const auto xo = unit.GetCrossover(kGroupOutput, 0);
    EXPECT_EQ(xo.highPass, hp);
    EXPECT_EQ(xo.lowPass, (FilterRecord{18, 170}));
    EXPECT_EQ(host.LastPayload(), (Bytes{1, 0, 0xAA, 0x00, 18}));
}

TEST_F(UnitControlTest, PeqBandRecordAndBypassBit) {
    unit.SetPeqBand(kGroupInput, 0, 3, {24, 100, 40, 0}, true);
    unit.SetPeqBand(kGroupInput, 0, 7, {10, 200, 60, 1}, true);
    // inBypass[0] keeps one bit per InA band, with band 3 as 0x08 and band 7 as 0x80, giving 0x88;
    // the last payload byte mirrors the bypass flag.
    EXPECT_EQ(unit.Image().inBypass[0], 0x88);
    EXPECT_EQ(host.LastPayload().back(), 1);
    EXPECT_EQ(unit.GetPeqBand(kGroupInput, 0, 7), (PeqBandRecord{10, 200, 60, 1}));
    // Sending the same record with bypass false clears only band 7's bit, which leaves 0x08.
    unit.SetPeqBand(kGroupInput, 0, 7, {10, 200, 60, 1}, false);
    EXPECT_EQ(unit.Image().inBypass[0], 0x08);
    EXPECT_EQ(host.LastPayload().back(), 0);
    EXPECT_TRUE(unit.GetPeqBypass(kGroupInput, 0, 3));
    EXPECT_FALSE(unit.GetPeqBypass(kGroupInput, 0, 7));
}

TEST_F(UnitControlTest, MatrixRoutesBothOrNone) {
    unit.SetMatrix(3, 3);
    EXPECT_EQ(unit.GetMatrix(3), 3);
    unit.SetMatrix(3, 0);
    EXPECT_EQ(unit.GetMatrix(3), 0);
    EXPECT_EQ(host.LastPayload(), (Bytes{3, 0}));
}

TEST_F(UnitControlTest, ChannelsOutsideTheDeviceAreIgnored) {
    const UnitImage before = unit.Image();
    // Each call below is one past an edge: input channel 2, group 2, output channel 4, channel -1,
    // input band 8 and output band 5. Every one must leave the image unchanged and send nothing.
    unit.SetGain(kGroupInput, 2, 1);
    unit.SetGain(2, 0, 1);
    unit.SetMute(kGroupOutput, 4, true);
    unit.SetPolarity(kGroupOutput, -1, true);
    unit.SetDelay(kGroupInput, 5, 9);
    unit.SetGate(2, {1, 2, 3});
    unit.SetLimit(4, {1, 2, 3, 4});
    unit.SetCrossover(kGroupOutput, 4, {1, 1}, {1, 1}, LUnitControl::Which::HighPass);
    unit.SetPeqBand(kGroupOutput, 0, 5, {1, 1, 1, 1}, true); // outputs have bands 0..4
    unit.SetPeqBand(kGroupInput, 0, 8, {1, 1, 1, 1}, true);
    unit.SetMatrix(-1, 3);
    EXPECT_EQ(unit.Image(), before);
    EXPECT_TRUE(host.sent.empty());
    // Getters asked for a channel or band past an edge return 0 and false.
    EXPECT_EQ(unit.GetGain(kGroupInput, 2), 0);
    EXPECT_FALSE(unit.GetPeqBypass(kGroupOutput, 0, 7));
}

TEST(UnitSetters, WithoutHostOnlyTheImageChanges) {
    LUnitControl unit;
    // With no host the setter still writes the image.
    unit.SetDelay(kGroupOutput, 1, 480);
    EXPECT_EQ(unit.GetDelay(kGroupOutput, 1), 480);
}

TEST(PresetFlags, FromPresetTablePayload) {
    LUnitControl unit;
    Bytes table(32, 0);
    // A slot counts as used only when its byte is exactly 0xFF, so byte 1 at 0xFE leaves slot 1
    // unused.
    table[0] = 0xFF;
    table[1] = 0xFE;
    table[31] = 0xFF;
    unit.SetPresetFlags(table);
    for (int i = 0; i < kPresetCount; ++i) {
        EXPECT_EQ(unit.IsPresetUsed(i), i == 0 || i == 31) << "slot " << i;
    }
    // A short payload leaves no stale flags behind.
    unit.SetPresetFlags(Bytes{0xFF, 0xFF});
    // The two bytes mark slots 0 and 1 as used, slot 31 falls back to unused, and indices -1 and
    // 32 read as unused.
    EXPECT_TRUE(unit.IsPresetUsed(1));
    EXPECT_FALSE(unit.IsPresetUsed(31));
    EXPECT_FALSE(unit.IsPresetUsed(-1));
    EXPECT_FALSE(unit.IsPresetUsed(32));
}

TEST(StateChunks, FullTransferUnpacksAndKeepsLeadingByte) {
    std::mt19937 rng(11);
    for (int round = 0; round < 20; ++round) {
        LUnitControl unit;
        unit.Image().lead = 0x5A;
        const UnitImage sent = RandomImage(rng);
        const DevicePresetBlock block = PackDevicePresetBlock(sent);
        // Chunks 0..6 only fill the buffer, so the image must stay at the defaults with lead 0x5A
        // until chunk 7 triggers the unpack.
        for (int k = 0; k < 7; ++k) {
            unit.ReceiveStateChunk(Chunk(block, k));
            ASSERT_EQ(unit.Image(), WithLead(DefaultImage(), 0x5A)) << "unpacked before chunk 7";
        }
        unit.ReceiveStateChunk(Chunk(block, 7));
        EXPECT_EQ(unit.Image(), WithLead(sent, 0x5A));
    }
}

TEST(StateChunks, LowPassBytes012CReadAsIndex300) {
    LUnitControl unit;
    DevicePresetBlock block = PackDevicePresetBlock(DefaultImage());
    block[15 + 10] = 0x01; // InA record at 15, low-pass frequency at 10
    block[15 + 11] = 0x2C;
    for (int k = 0; k < 8; ++k) {
        unit.ReceiveStateChunk(Chunk(block, k));
    }
    // The bytes 0x01, 0x2C in the InA low-pass field must read as the top index, which prints as
    // "20.16KHz".
    EXPECT_EQ(FormatFrequency(FrequencyFromIndex(unit.GetCrossover(0, 0).lowPass.frequency)),
              "20.16KHz");
}

TEST(StateChunks, ChunkSevenFirstUsesWhatTheBufferHeld) {
    std::mt19937 rng(3);
    const UnitImage a = WithLead(RandomImage(rng), 0);
    const UnitImage b = WithLead(RandomImage(rng), 0);
    const DevicePresetBlock blockA = PackDevicePresetBlock(a);
    const DevicePresetBlock blockB = PackDevicePresetBlock(b);
    LUnitControl unit;
    for (int k = 0; k < 8; ++k) {
        unit.ReceiveStateChunk(Chunk(blockA, k));
    }
    ASSERT_EQ(unit.Image(), a);

    // Chunk 7 alone unpacks whatever the buffer holds: bytes 0..279 still from A and 280 onward
    // from B, which mixed rebuilds here.
    unit.ReceiveStateChunk(Chunk(blockB, 7));
    StateBlock mixed{};
    std::copy_n(blockA.begin(), 280, mixed.begin());
    std::copy(blockB.begin() + 280, blockB.begin() + kStateBlockSize, mixed.begin() + 280);
    UnitImage expected{};
    UnpackStateBlock(mixed, expected);
    EXPECT_EQ(unit.Image(), expected);

    // Chunks 0..6 of B overwrite the buffer but leave the image alone until chunk 7 arrives.
    for (int k = 0; k < 7; ++k) {
        unit.ReceiveStateChunk(Chunk(blockB, k));
    }
    EXPECT_EQ(unit.Image(), expected) << "chunks 0..6 alone must not unpack";
    unit.ReceiveStateChunk(Chunk(blockB, 7));
    EXPECT_EQ(unit.Image(), b);
}

// Chunks from a misbehaving device: too long, numbered past 7, empty. Only the block bytes the
// chunk number names may change, and nothing beside the buffer.
TEST(StateChunks, MalformedChunksStayInsideTheBlock) {
    LUnitControl unit;
    unit.SetPresetUsed(0, true);
    unit.PresetRecords()[0].fill(0x33);
    const auto records = unit.PresetRecords();
    const StateBlock start = unit.StateBuffer();

    // Chunk 3 with 200 data bytes may write only block bytes 120..159, taking the first 40 bytes
    // of its data.
    Bytes longChunk{3};
    for (int i = 0; i < 200; ++i) {
        longChunk.push_back(static_cast<std::uint8_t>(0x80 + i % 100));
    }
    unit.ReceiveStateChunk(longChunk);
    StateBlock expected = start;
    for (int i = 0; i < 40; ++i) {
        expected[static_cast<std::size_t>(120 + i)] = longChunk[static_cast<std::size_t>(1 + i)];
    }
    EXPECT_EQ(unit.StateBuffer(), expected);

    // Chunk numbers 8 and above, an empty chunk and a chunk number with no data must leave both
    // the buffer and the image unchanged.
    for (int k : {8, 9, 100, 255}) {
        Bytes over(41, 0xEE);
        over[0] = static_cast<std::uint8_t>(k);
        unit.ReceiveStateChunk(over);
    }
    unit.ReceiveStateChunk(Bytes{});
    unit.ReceiveStateChunk(Bytes{5}); // a chunk number with no data
    EXPECT_EQ(unit.StateBuffer(), expected);
    EXPECT_EQ(unit.Image(), DefaultImage());

    Bytes longLast{7};
    for (int i = 0; i < 120; ++i) {
        longLast.push_back(static_cast<std::uint8_t>(i));
    }
    // An oversized chunk 7 writes only 15 bytes and then unpacks the buffer, so the image must
    // equal the unpack of expected.
    unit.ReceiveStateChunk(longLast);
    for (int i = 0; i < 15; ++i) { // bytes 280..294 only; the rest is filler
        expected[static_cast<std::size_t>(280 + i)] = static_cast<std::uint8_t>(i);
    }
    EXPECT_EQ(unit.StateBuffer(), expected);
    UnitImage unpacked{};
    UnpackStateBlock(expected, unpacked);
    EXPECT_EQ(unit.Image(), unpacked);
    // State chunks must not touch the preset records or the preset flags.
    EXPECT_EQ(unit.PresetRecords(), records);
    EXPECT_TRUE(unit.IsPresetUsed(0));
    EXPECT_FALSE(unit.IsPresetUsed(1));
}

TEST(PresetChunks, RecordIsPresetNumberAndStateBlock) {
    std::mt19937 rng(5);
    LUnitControl unit;
    const UnitImage before = unit.Image();
    const UnitImage stored = RandomImage(rng);
    const DevicePresetBlock block = PackDevicePresetBlock(stored);
    for (int k = 0; k < 8; ++k) {
        // Preset number 32 fills record index 31: record byte 0 holds the number and the bytes
        // after it hold the block.
        unit.ReceivePresetChunk(32, Chunk(block, k));
    }
    const PresetRecord& rec = unit.PresetRecords()[31];
    EXPECT_EQ(rec[0], 32);
    EXPECT_TRUE(std::equal(rec.begin() + 1, rec.end(), block.begin()));
    // Preset chunks never change the image.
    EXPECT_EQ(unit.Image(), before);
}

TEST(PresetChunks, PresetNumbersOutsideOneTo32AreIgnored) {
    LUnitControl unit;
    for (auto& r : unit.PresetRecords()) {
        r.fill(0x44);
    }
    const auto records = unit.PresetRecords();
    Bytes chunk(41, 0x99);
    chunk[0] = 7;
    // 0, 33, -1 and 1000 lie outside 1..32, so none of them changes a record.
    for (int preset : {0, 33, -1, 1000}) {
        unit.ReceivePresetChunk(preset, chunk);
    }
    EXPECT_EQ(unit.PresetRecords(), records);
    // An oversize last chunk fills bytes 280..294 of the block and no more.
    Bytes longLast(100, 0x99);
    longLast[0] = 7;
    unit.ReceivePresetChunk(1, longLast);
    const PresetRecord& rec = unit.PresetRecords()[0];
    EXPECT_EQ(rec[0], 1);
    // Byte 279 reads 0 despite the 0x44 fill, so the record is rewritten from chunk data, and
    // block bytes that no chunk has supplied come out as 0.
    EXPECT_EQ(rec[1 + 279], 0);
    EXPECT_EQ(rec[1 + 280], 0x99);
    EXPECT_EQ(rec[1 + 294], 0x99);
    // Every record after the first keeps its 0x44 fill.
    EXPECT_TRUE(std::equal(records.begin() + 1, records.end(), unit.PresetRecords().begin() + 1));
}

// Channel copy within the image: every copy number against a random image, checked field by
// field against what must and must not move.
TEST(CopyChannel, EveryCopyNumberMovesTheChannelButNotItsRouting) {
    std::mt19937 rng(14);
    // Each kCopyTable entry is a CopyRoute of source and destination tags, where tags below
    // kInputCount are inputs; the expected image is built by hand from before.
    for (int number = 0; number < static_cast<int>(kCopyTable.size()); ++number) {
        SCOPED_TRACE(number);
        LUnitControl unit;
        UnitImage before = RandomImage(rng);
        before.inMute = 0b01; // InA muted, InB sounding
        // outMute 0b0101 mixes muted and sounding outputs, so copies in either direction move a
        // set bit as well as a clear bit.
        before.outMute = 0b0101;
        unit.Image() = before;
        unit.CopyChannel(number);
        const UnitImage& after = unit.Image();
        const CopyRoute r = kCopyTable[static_cast<std::size_t>(number)];
        const int s = ChannelOfTag(r.source);
        const int d = ChannelOfTag(r.destination);
        UnitImage expected = before;
        if (r.source < kInputCount) {
            expected.in[d] = before.in[s];
            expected.inBypass[d] = before.inBypass[s];
            // The destination bit is cleared and then set from the source bit; with inMute 0b01,
            // copying InA to InB gives 0b11.
            expected.inMute = static_cast<std::uint8_t>((before.inMute & ~(1 << d)) |
                                                        (((before.inMute >> s) & 1) << d));
        } else {
            expected.out[d] = before.out[s];
            // Output copies move the whole record except matrix, which the destination keeps.
            expected.out[d].matrix = before.out[d].matrix;
            expected.outBypass[d] = before.outBypass[s];
            expected.outMute = static_cast<std::uint8_t>((before.outMute & ~(1 << d)) |
                                                         (((before.outMute >> s) & 1) << d));
        }
        EXPECT_EQ(after, expected);
    }
}

TEST(CopyChannel, MuteBitFollowsTheSourceBothWaysAndNothingIsSent) {
    RecordingHost host;
    LUnitControl unit(&host);
    unit.Image().inMute = 0b10; // InB muted
    unit.CopyChannel(1);        // InB => InA
    EXPECT_EQ(unit.Image().inMute, 0b11);
    unit.Image().inMute = 0b01; // InA muted, InB not
    unit.CopyChannel(1);
    EXPECT_EQ(unit.Image().inMute, 0b00);
    const UnitImage kept = unit.Image();
    // Copy numbers 14 and -1 leave the image as it was, and no CopyChannel call in this test sends
    // anything through the host.
    unit.CopyChannel(14);
    unit.CopyChannel(-1);
    EXPECT_EQ(unit.Image(), kept);
    EXPECT_TRUE(host.sent.empty());
}
