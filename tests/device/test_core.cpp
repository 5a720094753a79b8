// The device's pieces without a line: answers to odd payloads, the preset memory file, the
// level model, the frame receiver and the program's options.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>

#include "device/levels.h"
#include "device/sim_options.h"
#include "device/virtual_device.h"
#include "device/wire.h"
#include "model/preset_files.h"

namespace quarix::device::test {
namespace {

// Builds a scratch path from gtest's temporary directory, a fixed prefix, the process ID and the
// given name, so two test processes running at once never share a file.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "quarix_core_" + std::to_string(::getpid()) + "_" + name;
}

// --- Answers --------------------------------------------------------------------------------

TEST(Device, EveryCodeWithAShortPayloadIsAnsweredOnce) {
    // Short and empty payloads must never read past the end (the sanitizer build checks) and
    // must still get exactly one answer frame, from our address, to the editor.
    VirtualDevice dev(DeviceConfig{});
    // Every one of the 256 codes is tried with payloads of zero, one and two bytes, each byte
    // 0x01, so handlers that expect longer payloads meet too little data.
    for (int code = 0; code < 256; ++code) {
        for (std::size_t size : {0u, 1u, 2u}) {
            const Bytes payload(size, 0x01);
            // The request goes to address 1, the ID a default DeviceConfig answers to, as the
            // source byte checked below confirms.
            const Bytes answer = dev.Answer(LCmd(1, static_cast<std::uint8_t>(code), payload));
            // The release code is the only one expected to produce no answer at all.
            if (code == kCodeRelease) {
                EXPECT_TRUE(answer.empty());
                continue;
            }
            ASSERT_FALSE(answer.empty()) << code;
            EXPECT_EQ(CheckFrame(answer), FrameFault::kNone) << code;
            // Byte 2 of a frame is the source and byte 3 the destination, so the answer must come
            // from 1 and go to 0.
            EXPECT_EQ(answer[2], 1);
            EXPECT_EQ(answer[3], 0);
        }
    }
}

// A device answers only frames addressed to its own ID: ID 5 ignores a probe for 4 and answers one
// for 5.
TEST(Device, OtherIdsAndBroadcastGetNoAnswer) {
    DeviceConfig config;
    config.id = 5;
    VirtualDevice dev(config);
    EXPECT_TRUE(dev.Answer(CM_MCS_CMD(4, kCodeProbe)).empty());
    EXPECT_FALSE(dev.Answer(CM_MCS_CMD(5, kCodeProbe)).empty());
    // A broadcast is obeyed but not answered: answers from several devices would collide.
    EXPECT_TRUE(dev.Answer(CM_MCS_GAIN(kBroadcastAddress, kGroupInput, 0, 77)).empty());
    // The gain of 77 on input 0 proves the broadcast was applied even though nothing was sent
    // back.
    EXPECT_EQ(dev.Current().in[0].gain, 77);
}

TEST(Device, OutOfRangeChannelsAndBandsChangeNothing) {
    VirtualDevice dev(DeviceConfig{});
    // Each frame points outside the device: input channel 2, unknown group 2, preset numbers 0 and
    // 33, and channel, band or slot indices past the end.
    const std::vector<Bytes> frames = {
        CM_MCS_GAIN(1, kGroupInput, 2, 9).Encode(),
        CM_MCS_GAIN(1, 2, 0, 9).Encode(),
        CM_MCS_GATE(1, 2, 1, 2, 3).Encode(),
        CM_MCS_LIMIT(1, 4, 1, 2, 3, 4).Encode(),
        CM_MCS_MATRIX(1, 4, 3).Encode(),
        CM_MCS_PEQ(1, kGroupOutput, 0, 5, 1, 2, 3, 0, true).Encode(),
        CM_MCS_PEQ(1, kGroupInput, 0, 8, 1, 2, 3, 0, true).Encode(),
        CM_MCS_CMD(1, kCodeStore, 33).Encode(),
        CM_MCS_CMD(1, kCodeStore, 0).Encode(),
        CM_MCS_DOWNLOAD(1, 32, 7, 0, nullptr).Encode(),
        CM_MCS_CMD(1, kCodeSelectPreset, 33).Encode(),
    };
    for (const Bytes& f : frames) {
        // Each frame is encoded and parsed back, so the device sees exactly what it would read off
        // the line.
        const Bytes answer = dev.Answer(RequestFromFrame(f));
        // A refused request still gets an answer frame; only the state must stay the same.
        EXPECT_FALSE(answer.empty());
    }
    // Nothing may have changed: the live image equals the default, no slot became used and the
    // selected preset is still 1.
    EXPECT_EQ(dev.Current(), DefaultImage());
    for (int slot = 0; slot < kPresetCount; ++slot) {
        EXPECT_FALSE(dev.IsSlotUsed(slot));
    }
    EXPECT_EQ(dev.SelectedPreset(), 1);
}

TEST(Device, StoreUsesTheNameSentBeforeEvenAfterARecall) {
    VirtualDevice dev(DeviceConfig{});
    UnitImage other = DefaultImage();
    other.out[3].delay = 1234;
    // StorePreset(4) fills index 4, which the wire numbers as preset 5; recalling 5 loads its
    // delay of 1234, and storing to 6 writes index 5.
    ASSERT_TRUE(dev.StorePreset(4, "Other", other));
    dev.Answer(CM_MCS_PRESETNAME(1, "Next"));
    dev.Answer(CM_MCS_CMD(1, kCodeRecall, 5));
    dev.Answer(CM_MCS_CMD(1, kCodeStore, 6));
    // Names are padded with spaces to 14 characters, and the store uses the name sent before the
    // recall, not the recalled preset's "Other".
    EXPECT_EQ(dev.SlotName(5), "Next          ");
    EXPECT_EQ(dev.StoredPreset(5)->out[3].delay, 1234);
    // PresetNumber follows the store to 6, and the pending name is still set afterwards.
    EXPECT_EQ(dev.PresetNumber(), 6);
    EXPECT_EQ(dev.PendingName(), "Next          ");
}

TEST(Device, PasswordCheckOnAnUnlockedDeviceAccepts) {
    VirtualDevice dev(DeviceConfig{});
    // The second payload byte is the verdict: any password, even "ZZZZ", gets 1 while the device
    // is unlocked.
    EXPECT_EQ(RequestFromFrame(dev.Answer(CM_MCS_PASS_SUBMIT(1, "ZZZZ"))).Payload(), (Bytes{0, 1}));
    dev.Lock("1234");
    // Once locked with "1234", a near miss gets 0 and leaves both the lock and the stored password
    // as they were.
    EXPECT_EQ(RequestFromFrame(dev.Answer(CM_MCS_PASS_SUBMIT(1, "1235"))).Payload(), (Bytes{0, 0}));
    EXPECT_TRUE(dev.Locked());
    EXPECT_EQ(dev.Password(), "1234");
}

// --- Preset memory file ---------------------------------------------------------------------

TEST(Memory, PresetsSurviveInTheUnitFile) {
    // The file is removed first because attaching must also work when no file exists yet.
    const std::string path = TempPath("memory.unt");
    ::unlink(path.c_str());
    UnitImage image = DefaultImage();
    image.in[0].gain = 120;
    {
        // This device lives only inside the block, so the file is read back after it has been
        // destroyed.
        VirtualDevice dev(DeviceConfig{});
        std::string error;
        ASSERT_TRUE(dev.AttachMemoryFile(path, &error)) << error; // a missing file is fine
        dev.SetCurrent(image);
        dev.Answer(CM_MCS_PRESETNAME(1, "Kept"));
        // Preset 17 on the wire lands in record 16 of the file, as the checks below confirm.
        dev.Answer(CM_MCS_CMD(1, kCodeStore, 17));
        EXPECT_TRUE(dev.MemoryError().empty());
    }
    PresetRecords records{};
    ASSERT_TRUE(LoadUnitFile(path, records));
    // A stored record starts with its wire preset number and then kUsedFlag; records never stored,
    // such as record 0, keep the empty pattern.
    EXPECT_EQ(records[16][0], 17);
    EXPECT_EQ(records[16][1], kUsedFlag);
    EXPECT_EQ(records[0], EmptyPresetRecord());

    // A fresh device attaching the same file must find the preset again.
    VirtualDevice again(DeviceConfig{});
    std::string error;
    ASSERT_TRUE(again.AttachMemoryFile(path, &error)) << error;
    ASSERT_TRUE(again.StoredPreset(16));
    UnitImage want = image;
    // The stored image carries the name sent with PRESETNAME, padded to 14 characters, so the
    // expected image gets that name too.
    std::copy_n("Kept          ", 14, want.name.begin());
    EXPECT_EQ(*again.StoredPreset(16), want);
    EXPECT_FALSE(again.IsSlotUsed(0));

    // Factory default empties the file too.
    again.Answer(CM_MCS_CMD(1, kCodeFactoryDefault));
    // After a factory default the file is reloaded and record 16 must be back to the empty
    // pattern.
    ASSERT_TRUE(LoadUnitFile(path, records));
    EXPECT_EQ(records[16], EmptyPresetRecord());
    ::unlink(path.c_str());
}

TEST(Memory, AForeignFileIsRefusedAndLeftAlone) {
    const std::string path = TempPath("foreign.unt");
    {
        std::ofstream out(path, std::ios::binary);
        // The file is filled with 9552 'x' bytes, which the device must reject with the
        // wrong-magic message.
        out << std::string(9552, 'x');
    }
    VirtualDevice dev(DeviceConfig{});
    std::string error;
    EXPECT_FALSE(dev.AttachMemoryFile(path, &error));
    EXPECT_NE(error.find(kMsgUnitWrongMagic), std::string::npos) << error;
    // A store after the refused attach must not write into the file; its bytes are compared
    // unchanged below.
    dev.Answer(CM_MCS_CMD(1, kCodeStore, 1));
    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(content, std::string(9552, 'x'));
    ::unlink(path.c_str());
}

// --- Levels ---------------------------------------------------------------------------------

// The editor's meter thresholds: input segments and the output ones (no +5 dB step).
constexpr std::uint32_t kMinus25 = 187352;
// Both constants are raw level words, not dB: kMinus25 is the first segment's threshold and kPlus5
// the top one.
constexpr std::uint32_t kPlus5 = 5924611;

// Both inputs sit at gain 120, the 0 dB step, so the outputs start from the input levels with no
// gain change.
UnitImage Sounding() {
    UnitImage img = DefaultImage();
    img.in[0].gain = 120; // 0 dB
    img.in[1].gain = 120;
    return img;
}

// Masks with kLevelMax so the limiter flag never enters the figure, then takes dB against
// kLevelZeroDb; a word equal to kLevelZeroDb gives 0 dB.
double Db(std::uint32_t word) {
    return 20.0 * std::log10((word & kLevelMax) / double(kLevelZeroDb));
}

TEST(Levels, ProgrammeMovesWithinTheMetersRange) {
    for (int input = 0; input < 2; ++input) {
        double lo = 100, hi = -100;
        // Samples 60 seconds of programme every 0.3 seconds with seed 1, keeping each input's
        // lowest and highest level.
        for (double t = 0; t < 60; t += 0.3) {
            const double db = ProgrammeLevelDb(input, t, 1);
            lo = std::min(lo, db);
            hi = std::max(hi, db);
        }
        EXPECT_GT(lo, -25.0); // always lights the first segment
        EXPECT_LT(hi, 5.0);   // never clips by itself
        // A spread of more than 10 dB shows the programme really moves rather than sitting at one
        // level.
        EXPECT_GT(hi - lo, 10.0);
    }
    // Same seed and time, same level; the inputs differ.
    EXPECT_EQ(ProgrammeLevelDb(0, 12.3, 9), ProgrammeLevelDb(0, 12.3, 9));
    // The level depends only on input, time and seed, so repeats match while the two inputs
    // differ.
    EXPECT_NE(ProgrammeLevelDb(0, 12.3, 9), ProgrammeLevelDb(1, 12.3, 9));
}

TEST(Levels, OutputsFollowRoutingGainMuteAndLimiter) {
    const double t = 3.0;
    // Words 0 and 1 are the inputs and words 2 to 5 the outputs Out1 to Out4.
    const LevelWords base = ComputeLevels(Sounding(), {}, t, 1);
    const double inA = Db(base[0]);
    const double inB = Db(base[1]);
    // Default routing: Out1/Out3 from InA, Out2/Out4 from InB, all at 0 dB.
    EXPECT_NEAR(Db(base[2]), inA, 0.01);
    EXPECT_NEAR(Db(base[3]), inB, 0.01);
    // Out1 and Out3 both carry InA at 0 dB, so their words are identical.
    EXPECT_EQ(base[2], base[4]);

    struct Case {
        const char* name;
        void (*edit)(UnitImage&);
        std::function<void(const LevelWords&)> check;
    };
    const std::vector<Case> cases = {
        {"input words ignore gain and mute",
         [](UnitImage& u) {
             // Input gain 0 and inMute 3, both bits, change no input word, but Out1, fed from InA,
             // drops to 0.
             u.in[0].gain = 0;
             u.inMute = 3;
         },
         [&](const LevelWords& w) {
             EXPECT_EQ(w[0], base[0]);
             EXPECT_EQ(w[2], 0u);
         }},
        {"output muted", [](UnitImage& u) { u.outMute = 0x02; },
         [&](const LevelWords& w) {
             // outMute bit 1 mutes Out2, word 3, while Out1 keeps its base word.
             EXPECT_EQ(w[3], 0u);
             EXPECT_EQ(w[2], base[2]);
         }},
        {"no routing", [](UnitImage& u) { u.out[0].matrix = 0; },
         [](const LevelWords& w) { EXPECT_EQ(w[2], 0u); }},
        {"both inputs add in power", [](UnitImage& u) { u.out[0].matrix = 3; },
         [&](const LevelWords& w) {
             // Matrix 3 routes both inputs, which add as powers: with InA and InB both at -20 dB
             // the sum is 10·log10(0.01 + 0.01), about -17 dB.
             const double sum = 10 * std::log10(std::pow(10, inA / 10) + std::pow(10, inB / 10));
             EXPECT_NEAR(Db(w[2]), sum, 0.01);
         }},
        {"output gain", [](UnitImage& u) { u.out[1].gain = 108; },
         [&](const LevelWords& w) { EXPECT_NEAR(Db(w[3]), inB - 6.0, 0.01); }},
        {"input gain", [](UnitImage& u) { u.in[0].gain = 100; },
         [&](const LevelWords& w) { EXPECT_NEAR(Db(w[2]), inA - 10.0, 0.01); }},
        {"hard limiter",
         [](UnitImage& u) {
             u.out[2].gain = 144;              // +12 dB
             u.out[2].limit = {15, 0, 0, 160}; // Limit at -10 dB
         },
         [&](const LevelWords& w) {
             // With InA at -20 dB, Out3 reaches -8 dB, 2 dB above the -10 dB threshold; only
             // 2/20.1, about 0.1 dB, remains, leaving it near -9.9 dB.
             EXPECT_TRUE(w[4] & kLimiterFlag);
             // 20.1:1 above the threshold: only a twentieth of the excess remains.
             EXPECT_NEAR(Db(w[4]), -10.0 + (inA + 12.0 + 10.0) / 20.1, 0.01);
         }},
        {"ratio 1:1 flags but does not compress",
         [](UnitImage& u) {
             u.out[3].limit = {0, 0, 0, 100}; // -40 dB
         },
         [&](const LevelWords& w) {
             // Passing the threshold raises the flag, but at a 1:1 ratio the level bits stay equal
             // to base.
             EXPECT_TRUE(w[5] & kLimiterFlag);
             EXPECT_EQ(w[5] & kLevelMax, base[5]);
         }},
    };
    // SCOPED_TRACE names the failing case, and each case starts from an unedited image so edits
    // never pile up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitImage img = Sounding();
        c.edit(img);
        c.check(ComputeLevels(img, {}, t, 1));
    }
    // Default limiter threshold +12 dB is never reached at 0 dB gains.
    for (int o = 2; o < 6; ++o) {
        EXPECT_FALSE(base[static_cast<std::size_t>(o)] & kLimiterFlag);
    }
}

TEST(Levels, TestSignalsReplaceTheProgramme) {
    UnitImage img = Sounding();
    // Noise is random, so its levels get 0.6 dB of slack, while the sine must match exactly.
    const LevelWords pink = ComputeLevels(img, {kSignalPink, 0}, 5.0, 1);
    const LevelWords white = ComputeLevels(img, {kSignalWhite, 0}, 5.0, 1);
    const LevelWords sine = ComputeLevels(img, {kSignalSine, 17}, 5.0, 1);
    EXPECT_NEAR(Db(pink[0]), kPinkNoiseDb, 0.6);
    EXPECT_NEAR(Db(white[1]), kWhiteNoiseDb, 0.6);
    EXPECT_NEAR(Db(sine[0]), kSineDb, 0.01);
    // The sine replaces the programme and reaches Out1 unchanged through the default routing and 0
    // dB gains.
    EXPECT_NEAR(Db(sine[2]), kSineDb, 0.01);
    // A sine far below an output's high-pass corner hardly gets through.
    img.out[0].highPass = {8, 200};                                      // 48 dB/oct at 2 kHz
    const LevelWords low = ComputeLevels(img, {kSignalSine, 0}, 5.0, 1); // 20 Hz
    // At the 20 Hz setting the filtered Out1 falls below the first segment, while the unfiltered
    // Out2 still shows the full sine.
    EXPECT_LT(low[2], kMinus25);
    EXPECT_NEAR(Db(low[3]), kSineDb, 0.01);
    EXPECT_LT(LevelWordFromDb(kSineDb), kPlus5);
}

TEST(Levels, WordsGoLowByteFirst) {
    // Six words pack into 24 bytes, four per word, low byte first.
    const Bytes b = PackLevelWords({0x01020304, 0, 0, 0, 0, kLimiterFlag});
    ASSERT_EQ(b.size(), 24u);
    EXPECT_EQ((Bytes{b[0], b[1], b[2], b[3]}), (Bytes{4, 3, 2, 1}));
    // kLimiterFlag in the last word shows up only as 1 in its top byte.
    EXPECT_EQ((Bytes{b[20], b[21], b[22], b[23]}), (Bytes{0, 0, 0, 1}));
    EXPECT_EQ(LevelWordFromDb(0.0), kLevelZeroDb);
    // +20 dB saturates at kLevelMax, which keeps the flag bit clear; far below zero the word is 0.
    EXPECT_EQ(LevelWordFromDb(20.0), kLevelMax); // the flag bit stays free
    EXPECT_EQ(LevelWordFromDb(-200.0), 0u);
}

// --- Frame receiver -------------------------------------------------------------------------

TEST(Assembler, FramesSplitAnyWayComeOutWhole) {
    Bytes stream;
    // The delay value contributes 0x10 0x03 and the name carries start and end pairs, so the
    // receiver must not cut a frame at marker-like bytes inside a payload.
    std::vector<Bytes> frames = {CM_MCS_CMD(1, kCodeProbe).Encode(),
                                 CM_MCS_DELAY(1, 0, 0, 0x0310).Encode(), // 0x10 0x03 inside
                                 CM_MCS_PRESETNAME(2, "\x10\x02\x10\x03").Encode()};
    for (const Bytes& f : frames) {
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // The same stream is fed in pieces of 1, 3 and 7 bytes and in one piece.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, stream.size()}) {
        FrameAssembler a;
        std::vector<FrameAssembler::Event> events;
        for (std::size_t i = 0; i < stream.size(); i += piece) {
            // min keeps the last piece inside the stream when its length is not a multiple of
            // piece.
            a.Feed(std::span(stream).subspan(i, std::min(piece, stream.size() - i)), events);
        }
        std::vector<Bytes> got;
        for (const auto& e : events) {
            ASSERT_EQ(e.kind, FrameAssembler::Event::Kind::kFrame) << piece;
            got.push_back(e.bytes);
        }
        EXPECT_EQ(got, frames) << piece;
        // After the last frame no bytes may be left held as a partial frame.
        EXPECT_FALSE(a.HasPartial());
    }
}

TEST(Assembler, FlushRescansAStalePartialFrame) {
    FrameAssembler a;
    std::vector<FrameAssembler::Event> events;
    const Bytes probe = CM_MCS_CMD(1, kCodeProbe).Encode();
    // This header's length claim swallows the probe behind it as body bytes, so Feed yields no
    // frame and holds everything as a partial.
    Bytes stream = {0x10, 0x02, 0x00, 0x01, 0xF0}; // claims 248 bytes
    stream.insert(stream.end(), probe.begin(), probe.end());
    a.Feed(stream, events);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(a.HasPartial());
    // Flush gives up the stale partial and scans its held bytes again, so the probe inside still
    // comes out as a frame.
    a.Flush(events);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, FrameAssembler::Event::Kind::kFrame);
    EXPECT_EQ(events.back().bytes, probe);
    EXPECT_FALSE(a.HasPartial());
}

// --- Options --------------------------------------------------------------------------------

bool Parse(std::vector<std::string_view> args, SimOptions* out, std::string* error) {
    // A thin wrapper, so each case can pass a braced list of arguments.
    return ParseSimArgs(args, out, error);
}

TEST(Options, GoodCommandLines) {
    SimOptions o;
    std::string error;
    // With no arguments there is one device, ID 1, and the default version string.
    ASSERT_TRUE(Parse({}, &o, &error)) << error;
    EXPECT_EQ(o.line.ids, (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(o.line.version, "2x4 V014");

    // Both "--id 3" and "--id=7" are accepted, and repeated --id values collect in order.
    ASSERT_TRUE(Parse({"--id",
                       "3",
                       "--id=7",
                       "--memory",
                       "a.unt",
                       "--version",
                       "2x4 V015",
                       "--locked",
                       "12",
                       "--pace",
                       "--answer-delay",
                       "20",
                       "--silent-after=5",
                       "--hangup-after",
                       "9",
                       "--drop-rate",
                       "0.25",
                       "--garbage-rate=1",
                       "--corrupt-rate",
                       "0",
                       "--seed",
                       "42",
                       "--log",
                       "l.json",
                       "--link",
                       "/tmp/x"},
                      &o, &error))
        << error;
    EXPECT_EQ(o.line.ids, (std::vector<std::uint8_t>{3, 7}));
    EXPECT_EQ(o.line.memoryFiles, (std::vector<std::string>{"a.unt"}));
    EXPECT_EQ(o.line.version, "2x4 V015");
    EXPECT_EQ(o.line.lockedPassword, "12");
    EXPECT_TRUE(o.line.pace);
    EXPECT_EQ(o.line.answerDelayMs, 20);
    EXPECT_EQ(o.line.silentAfter, 5);
    EXPECT_EQ(o.line.hangupAfter, 9);
    EXPECT_DOUBLE_EQ(o.line.dropRate, 0.25);
    EXPECT_DOUBLE_EQ(o.line.garbageRate, 1.0);
    EXPECT_EQ(o.line.seed, 42u);
    EXPECT_EQ(o.line.logPath, "l.json");
    // linkPath sits on SimOptions itself; the other settings sit on its line member.
    EXPECT_EQ(o.linkPath, "/tmp/x");
}

TEST(Options, BadCommandLinesAreRefusedWithAReason) {
    // Each command line holds one fault: a bad, missing or repeated ID, a rate outside 0 to 1 or
    // not a number, a five-character password, a second --memory, a negative delay, 1e3 as an
    // integer, a value on --pace, an unknown option or an empty log path.
    const std::vector<std::vector<std::string_view>> bad = {
        {"--id", "0"},
        {"--id", "255"},
        {"--id", "x"},
        {"--id"},
        {"--id", "2", "--id", "2"},
        {"--drop-rate", "1.5"},
        {"--drop-rate", "-0.1"},
        {"--corrupt-rate", "abc"},
        {"--locked", "12345"},
        {"--memory", "a", "--memory", "b"},
        {"--answer-delay", "-1"},
        {"--silent-after", "1e3"},
        {"--pace=1"},
        {"--frobnicate"},
        {"--log", ""},
    };
    for (const auto& args : bad) {
        SimOptions o;
        std::string error;
        // Each case must fail and give a reason; args[0] labels the failing case.
        EXPECT_FALSE(Parse(args, &o, &error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

} // namespace
} // namespace quarix::device::test
