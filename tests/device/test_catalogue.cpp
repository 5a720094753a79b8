// Walks the whole command catalogue against a virtual device over its pseudo-terminal, as
// the editor would: every answer's code and payload, and every parameter command checked
// against what the editor's own setters do to an image.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "device/pty_client.h"
#include "device/virtual_line.h"
#include "model/preset_files.h"
#include "model/unit_control.h"

namespace quarix::device::test {
namespace {

// Each test gets a fresh VirtualLine and a client opened on its slave end; if either fails, SetUp
// stops and the test body does not run.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        line_ = VirtualLine::Start(LineOptions{}, &error);
        ASSERT_TRUE(line_) << error;
        client_ = PtyClient::Open(line_->SlavePath());
        ASSERT_TRUE(client_);
    }

    // Sends cmd and checks the answer's framing: valid checksum and end bytes, from address 1 to
    // address 0. With no answer it records a failure and returns a default Reply so the test can
    // go on.
    Reply Ask(const LCmd& cmd) {
        auto r = client_->Transact(cmd);
        EXPECT_TRUE(r.has_value()) << "no answer to code " << int(cmd.Code());
        if (!r) {
            return {};
        }
        EXPECT_TRUE(r->checksumOk);
        EXPECT_TRUE(r->endOk);
        EXPECT_EQ(r->source, 1);
        EXPECT_EQ(r->destination, 0);
        return *r;
    }

    void ExpectAck(const LCmd& cmd) {
        const Reply r = Ask(cmd);
        EXPECT_EQ(r.code, kCodeAck) << "code " << int(cmd.Code());
    }

    // The preset table has one byte per slot, 32 in all; the tests treat a slot as used when its
    // byte equals kUsedFlag.
    Bytes Table() {
        const Reply r = Ask(CM_MCS_CMD(1, kCodeGetPresetTable));
        EXPECT_EQ(r.code, kCodeGetPresetTable);
        EXPECT_EQ(r.payload.size(), 32u);
        return r.payload;
    }

    std::unique_ptr<VirtualLine> line_;
    std::unique_ptr<PtyClient> client_;
};

TEST_F(Catalogue, ConnectionSequenceAnswers) {
    EXPECT_EQ(Ask(CM_MCS_CMD(1, kCodeProbe)).code, kCodeProbe);

    const Reply type = Ask(CM_MCS_CMD(1, kCodeGetType));
    EXPECT_EQ(type.code, kCodeGetType);
    EXPECT_EQ(std::string(type.payload.begin(), type.payload.end()), "2x4 V014");

    const Reply status = Ask(CM_MCS_CMD(1, kCodeGetStatus));
    EXPECT_EQ(status.code, kCodeGetStatus);
    ASSERT_GE(status.payload.size(), 6u);
    // Byte 5 of the status is the lock flag: 0 here, and 1 after a lock is set in LockAndUnlock.
    EXPECT_EQ(status.payload[5], 0);

    const Bytes table = Table();
    // A fresh device has no used slot.
    for (std::uint8_t b : table) {
        EXPECT_NE(b, kUsedFlag);
    }

    const Reply number = Ask(CM_MCS_CMD(1, kCodeGetPresetNo));
    EXPECT_EQ(number.code, kCodeGetPresetNo);
    EXPECT_EQ(number.payload, Bytes{0});

    // The editor always asks for slot 0's name, used or not.
    const Reply name = Ask(CM_MCS_CMD(1, kCodeGetPresetName, 0));
    EXPECT_EQ(name.code, kCodeGetPresetName);
    ASSERT_EQ(name.payload.size(), 15u);
    // The answer is the slot number (0) followed by 14 name characters.
    EXPECT_EQ(name.payload[0], 0);

    // State: chunks 0..6 carry 40 bytes, chunk 7 the last 20 of the 300-byte block.
    for (int chunk = 0; chunk < 8; ++chunk) {
        const Reply r = Ask(CM_MCS_CMD(1, kCodeGetState, static_cast<std::uint8_t>(chunk)));
        EXPECT_EQ(r.code, kCodeStateChunk);
        ASSERT_FALSE(r.payload.empty());
        EXPECT_EQ(r.payload[0], chunk);
        // Seven 41-byte answers plus one 21-byte answer carry 7 x 40 + 20 = 300 data bytes.
        EXPECT_EQ(r.payload.size(), chunk < 7 ? 41u : 21u);
    }
    // The same chunks, read through ReadImage, must unpack to the factory image.
    const auto image = ReadImage(*client_, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(*image, DefaultImage());

    // Keep-alive is echoed (an ACK would continue a pending chain in the editor); unknown
    // codes are acknowledged.
    EXPECT_EQ(Ask(CM_MCS_CMD(1, kCodeKeepAlive)).code, kCodeKeepAlive);
    EXPECT_EQ(Ask(CM_MCS_CMD(1, 99)).code, kCodeAck);
}

TEST_F(Catalogue, ReleaseIsNeverAnswered) {
    // Release goes both to the broadcast address and to device 1. 150 ms of silence shows neither
    // is answered, and the probe afterwards shows the line still works.
    ASSERT_TRUE(client_->Send(CM_MCS_CMD(kBroadcastAddress, kCodeRelease)));
    ASSERT_TRUE(client_->Send(CM_MCS_CMD(1, kCodeRelease)));
    EXPECT_TRUE(client_->Drain(150ms).empty());
    EXPECT_EQ(Ask(CM_MCS_CMD(1, kCodeProbe)).code, kCodeProbe);
}

// Each case drives one of the editor's setters; the frame it produces goes to the device,
// and the device's state read back must equal the setter's image.
struct SetterCase {
    const char* name;
    std::function<void(LUnitControl&)> edit;
};

TEST_F(Catalogue, ParameterCommandsChangeStateLikeTheSetters) {
    // The editor's LUnitControl runs over a RecordingHost, so each setter's frame is captured
    // rather than sent, and the editor's own image becomes the expected state.
    RecordingHost host(1);
    LUnitControl editor(&host);
    const FilterRecord hp{3, 120};
    const FilterRecord lp{18, 170};
    // Cases run in order on one device and one editor, so each starts from the state the earlier
    // ones left. Pairs such as mute then unmute, or band 7 bypassed then active, check that a
    // value can be changed back.
    const std::vector<SetterCase> cases = {
        {"gain input", [](LUnitControl& u) { u.SetGain(kGroupInput, 1, 100); }},
        {"gain output", [](LUnitControl& u) { u.SetGain(kGroupOutput, 3, 7); }},
        {"mute out 2", [](LUnitControl& u) { u.SetMute(kGroupOutput, 2, true); }},
        {"mute out 0", [](LUnitControl& u) { u.SetMute(kGroupOutput, 0, true); }},
        {"unmute out 2", [](LUnitControl& u) { u.SetMute(kGroupOutput, 2, false); }},
        {"mute InB", [](LUnitControl& u) { u.SetMute(kGroupInput, 1, true); }},
        {"invert InB", [](LUnitControl& u) { u.SetPolarity(kGroupInput, 1, true); }},
        {"invert Out4", [](LUnitControl& u) { u.SetPolarity(kGroupOutput, 3, true); }},
        {"normal InB", [](LUnitControl& u) { u.SetPolarity(kGroupInput, 1, false); }},
        {"delay Out4", [](LUnitControl& u) { u.SetDelay(kGroupOutput, 3, 4761); }},
        {"delay InA max", [](LUnitControl& u) { u.SetDelay(kGroupInput, 0, 32767); }},
        {"gate InB",
         [](LUnitControl& u) {
             u.SetGate(1, {12, 999, 150});
         }},
        {"limit Out3",
         [](LUnitControl& u) {
             u.SetLimit(2, {15, 0, 300, 0});
         }},
        {"low-pass Out1",
         [&](LUnitControl& u) {
             // The current high-pass is passed back unchanged with Which::LowPass, so only the
             // low-pass filter is new.
             u.SetCrossover(kGroupOutput, 0, u.GetCrossover(kGroupOutput, 0).highPass, lp,
                            LUnitControl::Which::LowPass);
         }},
        {"high-pass InB",
         [&](LUnitControl& u) {
             // The mirror of the case above: the current low-pass is kept and hp goes in as the
             // new high-pass.
             u.SetCrossover(kGroupInput, 1, hp, u.GetCrossover(kGroupInput, 1).lowPass,
                            LUnitControl::Which::HighPass);
         }},
        {"peq InA band 7 bypassed",
         [](LUnitControl& u) {
             u.SetPeqBand(kGroupInput, 0, 7, {48, 300, 100, 2}, true);
         }},
        {"peq Out2 band 4",
         [](LUnitControl& u) {
             u.SetPeqBand(kGroupOutput, 1, 4, {0, 299, 0, 1}, false);
         }},
        {"peq InA band 7 active",
         [](LUnitControl& u) {
             u.SetPeqBand(kGroupInput, 0, 7, {30, 171, 20, 0}, false);
         }},
        {"matrix Out4 both", [](LUnitControl& u) { u.SetMatrix(3, 3); }},
        {"matrix Out1 none", [](LUnitControl& u) { u.SetMatrix(0, 0); }},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.frames.clear();
        c.edit(editor);
        // Each setter must produce exactly one frame, so that the device's state is compared
        // against a single command.
        ASSERT_EQ(host.frames.size(), 1u);
        ASSERT_TRUE(client_->Write(host.frames[0]));
        // A parameter command is answered with a bare ACK before the state is read back.
        const auto ack = client_->Read();
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->code, kCodeAck);
        const auto image = ReadImage(*client_, 1);
        ASSERT_TRUE(image);
        // Comparing whole images also catches a command that changes more than its own field.
        EXPECT_EQ(*image, editor.Image());
    }
}

TEST_F(Catalogue, WorkModeSwitchesTheTestSignal) {
    ExpectAck(CM_MCS_WORK_MODE(1, kSignalSine, 18));
    // The mode is checked on the VirtualDevice itself; WorkMode{} is the off state the second
    // command restores.
    EXPECT_EQ(line_->Device(1)->Mode(), (WorkMode{kSignalSine, 18}));
    ExpectAck(CM_MCS_WORK_MODE(1, kSignalOff, 0));
    EXPECT_EQ(line_->Device(1)->Mode(), (WorkMode{}));
    // The image is not part of it.
    EXPECT_EQ(*ReadImage(*client_, 1), DefaultImage());
}

TEST_F(Catalogue, StoreRecallAndPresetRead) {
    // Change something, then store it as the editor does: name first, then the store.
    ExpectAck(CM_MCS_GAIN(1, kGroupOutput, 1, 33));
    ExpectAck(CM_MCS_PRESETNAME(1, "Live"));
    // Store takes slot numbers from 1: storing at 3 marks table index 2 and makes the preset
    // number 3. The name query takes the index, 2.
    ExpectAck(CM_MCS_CMD(1, kCodeStore, 3));
    UnitImage stored = DefaultImage();
    stored.out[1].gain = 33;
    // The name is padded with spaces to 14 characters, as it comes back from the device.
    std::copy_n("Live          ", 14, stored.name.begin());

    const Bytes table = Table();
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(table[static_cast<std::size_t>(i)] == kUsedFlag, i == 2) << i;
    }
    EXPECT_EQ(Ask(CM_MCS_CMD(1, kCodeGetPresetNo)).payload, Bytes{3});
    const Reply name = Ask(CM_MCS_CMD(1, kCodeGetPresetName, 2));
    EXPECT_EQ(std::string(name.payload.begin() + 1, name.payload.end()), "Live          ");
    EXPECT_EQ(*ReadImage(*client_, 1), stored);

    // Recall the factory preset, then the stored one.
    ExpectAck(CM_MCS_CMD(1, kCodeRecall, 0));
    // Recall 0 loads the factory image and sets the preset number back to 0.
    EXPECT_EQ(*ReadImage(*client_, 1), DefaultImage());
    EXPECT_EQ(Ask(CM_MCS_CMD(1, kCodeGetPresetNo)).payload, Bytes{0});
    ExpectAck(CM_MCS_CMD(1, kCodeRecall, 3));
    EXPECT_EQ(*ReadImage(*client_, 1), stored);

    // Recalling an empty slot changes nothing.
    ExpectAck(CM_MCS_GAIN(1, kGroupInput, 0, 99));
    // Recall 7 points at table index 6, which was never stored, so the unsaved gain of 99
    // survives.
    ExpectAck(CM_MCS_CMD(1, kCodeRecall, 7));
    EXPECT_EQ(ReadImage(*client_, 1)->in[0].gain, 99);

    // Upload path: select, then 8 preset chunks give the stored device preset block.
    ExpectAck(CM_MCS_CMD(1, kCodeSelectPreset, 3));
    // The upload must return the stored image packed with kUsedFlag, 40 bytes per chunk and 20 in
    // the last one.
    const DevicePresetBlock expected = PackDevicePresetBlock(stored, kUsedFlag);
    for (int chunk = 0; chunk < 8; ++chunk) {
        const Reply r = Ask(CM_MCS_CMD(1, kCodeGetPreset, static_cast<std::uint8_t>(chunk)));
        EXPECT_EQ(r.code, kCodeGetPreset);
        ASSERT_EQ(r.payload.size(), chunk < 7 ? 41u : 21u);
        EXPECT_EQ(r.payload[0], chunk);
        EXPECT_TRUE(
            std::equal(r.payload.begin() + 1, r.payload.end(), expected.begin() + 40 * chunk))
            << "chunk " << chunk;
    }
}

TEST_F(Catalogue, DownloadStoresAtChunkSevenAndReadsBack) {
    UnitImage image = DefaultImage();
    std::copy_n("Downloaded 10 ", 14, image.name.begin());
    image.in[1].delay = 0x0310; // 0x10 and 0x03 inside the payload are just data
    image.out[2].limit = {9, 0x10, 0x0203, 0x03};
    DevicePresetBlock block = PackDevicePresetBlock(image, kUsedFlag);
    // Download addresses the slot by table index (9), while SelectPreset and Recall take the index
    // plus one (10).
    const int slot = 9;
    for (int chunk = 0; chunk < 8; ++chunk) {
        // Seven 40-byte chunks and a 20-byte last chunk cover the whole block.
        const std::size_t length = chunk < 7 ? 40 : 20;
        const Reply r = Ask(CM_MCS_DOWNLOAD(1, slot, static_cast<std::uint8_t>(chunk), length,
                                            block.data() + 40 * chunk));
        EXPECT_EQ(r.code, kCodeDownload);
        // Each download chunk is answered with kCodeDownload and its own chunk number.
        EXPECT_EQ(r.payload, Bytes{static_cast<std::uint8_t>(chunk)});
        // Nothing is stored before the last chunk.
        EXPECT_EQ(line_->Device(1)->IsSlotUsed(slot), chunk == 7);
    }
    EXPECT_EQ(Table()[slot], kUsedFlag);
    const Reply name = Ask(CM_MCS_CMD(1, kCodeGetPresetName, slot));
    EXPECT_EQ(std::string(name.payload.begin() + 1, name.payload.end()), "Downloaded 10 ");

    ExpectAck(CM_MCS_CMD(1, kCodeSelectPreset, slot + 1));
    DevicePresetBlock back{};
    for (int chunk = 0; chunk < 8; ++chunk) {
        const Reply r = Ask(CM_MCS_CMD(1, kCodeGetPreset, static_cast<std::uint8_t>(chunk)));
        std::copy(r.payload.begin() + 1, r.payload.end(), back.begin() + 40 * chunk);
    }
    // Reading the slot back through the upload path must return the downloaded block byte for
    // byte.
    EXPECT_EQ(back, block);
    ExpectAck(CM_MCS_CMD(1, kCodeRecall, slot + 1));
    EXPECT_EQ(*ReadImage(*client_, 1), image);
}

TEST_F(Catalogue, FactoryDefaultClearsEverySlotAndTheSettings) {
    // Presets go straight into the VirtualDevice, not over the line, at indexes 0 and 31, the two
    // ends of the table.
    VirtualDevice& dev = *line_->Device(1);
    UnitImage custom = DefaultImage();
    custom.out[0].gain = 1;
    ASSERT_TRUE(dev.StorePreset(0, "A", custom));
    ASSERT_TRUE(dev.StorePreset(31, "B", custom));
    // Recall 32 loads index 31, so the factory reset starts from a non-default image and preset
    // number.
    ExpectAck(CM_MCS_CMD(1, kCodeRecall, 32));
    ASSERT_EQ(Table()[31], kUsedFlag);

    ExpectAck(CM_MCS_CMD(1, kCodeFactoryDefault));
    for (std::uint8_t b : Table()) {
        EXPECT_NE(b, kUsedFlag);
    }
    EXPECT_EQ(Ask(CM_MCS_CMD(1, kCodeGetPresetNo)).payload, Bytes{0});
    EXPECT_EQ(*ReadImage(*client_, 1), DefaultImage());
}

TEST_F(Catalogue, CopyTakesEverythingButTheDestinationsRouting) {
    VirtualDevice& dev = *line_->Device(1);
    UnitImage img = DefaultImage();
    img.out[0] = {.matrix = 2,
                  .highPass = {4, 60},
                  .lowPass = {20, 250},
                  .peq = {},
                  .gain = 100,
                  .polarity = 1,
                  .limit = {3, 4, 5, 6},
                  .delay = 777};
    img.out[0].peq[3] = {10, 11, 12, 1};
    img.outBypass = {0x1F, 0, 0, 0x02};
    img.outMute = 0x01;
    img.in[1].gain = 5;
    img.inMute = 0x01; // InA muted, InB not
    dev.SetCurrent(img);

    ExpectAck(CM_MCS_CMD(1, kCodeCopy, 4)); // Out1 => Out4
    ExpectAck(CM_MCS_CMD(1, kCodeCopy, 1)); // InB => InA
    UnitImage want = img;
    want.out[3] = img.out[0];
    // The destination keeps its own matrix routing from before the copy.
    want.out[3].matrix = img.out[3].matrix;
    // The bypass byte and the mute bit travel with the channel. Out1's 0x1F goes to Out4, and
    // Out1's mute bit 0x01 adds Out4's 0x08, giving 0x09.
    want.outBypass[3] = 0x1F;
    want.outMute = 0x09;
    want.in[0] = img.in[1];
    want.inBypass[0] = img.inBypass[1];
    want.inMute = 0x00; // an unmuted InB unmutes InA
    EXPECT_EQ(*ReadImage(*client_, 1), want);

    // Copy numbers beyond the table are acknowledged and ignored.
    ExpectAck(CM_MCS_CMD(1, kCodeCopy, 14));
    // Checked on the device directly: the ignored copy leaves want as it was.
    EXPECT_EQ(dev.Current(), want);
}

TEST_F(Catalogue, LockAndUnlock) {
    // Setting the lock turns status byte 5 to 1.
    ExpectAck(CM_MCS_SET_LOCK(1, "12"));
    EXPECT_EQ(Ask(CM_MCS_CMD(1, kCodeGetStatus)).payload.at(5), 1);

    const Reply wrong = Ask(CM_MCS_PASS_SUBMIT(1, "****"));
    EXPECT_EQ(wrong.code, kCodePassSubmit);
    // A wrong password is answered {0, 0} and the device stays locked; the right one is answered
    // {0, 1} and clears the flag.
    EXPECT_EQ(wrong.payload, (Bytes{0, 0}));
    EXPECT_TRUE(line_->Device(1)->Locked());

    // The two-character password travels with two zero bytes and matches only that way.
    EXPECT_EQ(Ask(CM_MCS_PASS_SUBMIT(1, "12")).payload, (Bytes{0, 1}));
    EXPECT_EQ(Ask(CM_MCS_CMD(1, kCodeGetStatus)).payload.at(5), 0);
    EXPECT_FALSE(line_->Device(1)->Locked());
}

TEST_F(Catalogue, LevelsAnswerSixWords) {
    const Reply r = Ask(CM_MCS_CMD(1, kCodeGetLevels));
    EXPECT_EQ(r.code, kCodeGetLevels);
    ASSERT_EQ(r.payload.size(), 24u);
    // Each level is a little-endian 32-bit word at 4 * i: two input levels first, then four output
    // levels.
    auto word = [&](int i) {
        const auto* p = &r.payload[static_cast<std::size_t>(4 * i)];
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    };
    // Programme on the inputs; the factory input gain of -60 dB keeps the outputs silent.
    EXPECT_GT(word(0), 0u);
    EXPECT_GT(word(1), 0u);
    for (int o = 2; o < 6; ++o) {
        EXPECT_LT(word(o), 187352u) << o; // below the meters' first segment
    }
}

} // namespace
} // namespace quarix::device::test
