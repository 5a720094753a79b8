// The line around the devices: several IDs on one line, resynchronisation after bad input,
// reconnection, injected faults, hang-up, the JSON log and stopping.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "device/json_check.h"
#include "device/pty_client.h"
#include "device/virtual_line.h"
#include "device/wire.h"

namespace quarix::device::test {
namespace {

// Members are destroyed in reverse order, so the client closes its side before the line is
// destroyed.
struct Started {
    std::unique_ptr<VirtualLine> line;
    std::unique_ptr<PtyClient> client;
};

// On failure the EXPECTs record the error and null pointers are returned, which the callers'
// ASSERT_TRUE(s.client) then stops at.
Started StartLine(const LineOptions& options) {
    Started s;
    std::string error;
    s.line = VirtualLine::Start(options, &error);
    EXPECT_TRUE(s.line) << error;
    if (s.line) {
        // The client opens the slave side of the line's pseudo-terminal by its path.
        s.client = PtyClient::Open(s.line->SlavePath());
        EXPECT_TRUE(s.client);
    }
    return s;
}

// Same scheme as the core tests, with its own prefix so the two test programs never share a file.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "quarix_device_" + std::to_string(::getpid()) + "_" + name;
}

// Returns the raw encoded bytes so a test can tamper with them before writing.
Bytes Framed(const LCmd& cmd) {
    return cmd.Encode();
}

TEST(Line, TwoDevicesAnswerOnlyTheirOwnFrames) {
    LineOptions opt;
    opt.ids = {1, 2};
    auto s = StartLine(opt);
    ASSERT_TRUE(s.client);
    // Each device's probe is answered with that device's ID as source.
    for (std::uint8_t id : {1, 2}) {
        const auto r = s.client->Transact(CM_MCS_CMD(id, kCodeProbe));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->source, id);
        EXPECT_EQ(r->code, kCodeProbe);
    }
    // Nobody has ID 3, and nobody answers the release to all.
    ASSERT_TRUE(s.client->Send(CM_MCS_CMD(3, kCodeProbe)));
    // Neither the probe for the absent ID 3 nor the broadcast release may produce a single byte
    // within 150 ms.
    ASSERT_TRUE(s.client->Send(CM_MCS_CMD(kBroadcastAddress, kCodeRelease)));
    EXPECT_TRUE(s.client->Drain(150ms).empty());

    const auto ack = s.client->Transact(CM_MCS_GAIN(2, kGroupOutput, 0, 44));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->source, 2);
    // Only device 2's output gain changed; device 1 keeps the default.
    EXPECT_EQ(s.line->Device(2)->Current().out[0].gain, 44);
    EXPECT_EQ(s.line->Device(1)->Current().out[0].gain, DefaultImage().out[0].gain);
}

// Each case writes some bad input and then a good probe; the probe, and only the probe, must
// be answered.
TEST(Line, BadInputIsSkippedAndTheNextGoodFrameAnswered) {
    Bytes badChecksum = Framed(CM_MCS_CMD(1, kCodeGetType));
    // Flipping a bit of the last byte breaks the checksum; setting the second-to-last byte to 0x04
    // breaks the end marker.
    badChecksum.back() ^= 0x40;
    Bytes badEnd = Framed(CM_MCS_CMD(1, kCodeGetType));
    badEnd[badEnd.size() - 2] = 0x04;
    const Bytes state = Framed(CM_MCS_CMD(1, kCodeGetState, 0));
    // Only the first five bytes of a GetState frame, so the header's body never arrives before the
    // probe.
    const Bytes truncated(state.begin(), state.begin() + 5);
    const Bytes longClaim = {0x10, 0x02, 0x00, 0x01, 0xFF, 0x13}; // wants 263 bytes

    struct Case {
        const char* name;
        Bytes before;
        std::uint64_t bad; // frames counted as bad
    };
    const std::vector<Case> cases = {
        {"garbage", {0x00, 0xFF, 0x03, 0x02, 0x55, 0x02}, 0},
        {"start marker without 0x02", {0x10, 0x10, 0x44}, 0},
        {"wrong checksum", badChecksum, 1},
        {"wrong end markers", badEnd, 1},
        {"truncated frame", truncated, 1},
        {"length claim never met", longClaim, 0}, // given up after the partial timeout
        {"frame for another ID", Framed(CM_MCS_CMD(9, kCodeGetType)), 0},
    };
    auto s = StartLine(LineOptions{});
    ASSERT_TRUE(s.client);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t badBefore = s.line->Counters().badFrames;
        Bytes bytes = c.before;
        const Bytes probe = Framed(CM_MCS_CMD(1, kCodeProbe));
        bytes.insert(bytes.end(), probe.begin(), probe.end());
        ASSERT_TRUE(s.client->Write(bytes));
        const auto r = s.client->Read();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->code, kCodeProbe);
        EXPECT_TRUE(r->checksumOk);
        // The counter is checked only from below, since one case may count more than one bad
        // frame.
        EXPECT_GE(s.line->Counters().badFrames - badBefore, c.bad);
    }
    // After every case nothing more is waiting, so each probe got exactly one answer.
    EXPECT_TRUE(s.client->Drain(100ms).empty());
    EXPECT_TRUE(s.line->Running());
}

TEST(Line, PortCanBeClosedAndReopenedManyTimes) {
    std::string error;
    auto line = VirtualLine::Start(LineOptions{}, &error);
    ASSERT_TRUE(line) << error;
    for (int i = 0; i < 20; ++i) {
        auto client = PtyClient::Open(line->SlavePath());
        ASSERT_TRUE(client) << i;
        const auto r = client->Transact(CM_MCS_CMD(1, kCodeProbe));
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->code, kCodeProbe);
        // Now and then close with an answer unread; the next opener discards it, as the
        // editor does when it opens a port.
        if (i % 5 == 0) {
            // Waits up to 2 seconds, 400 × 5 ms, until the answer counter rises, so the answer has
            // been sent before the client closes.
            const auto answered = line->Counters().framesAnswered;
            ASSERT_TRUE(client->Send(CM_MCS_CMD(1, kCodeGetType)));
            for (int wait = 0; wait < 400 && line->Counters().framesAnswered == answered; ++wait) {
                std::this_thread::sleep_for(5ms);
            }
        }
    }
    EXPECT_TRUE(line->Running());
}

TEST(Line, SilentAfterAnswersThatManyFrames) {
    LineOptions opt;
    // With silentAfter 2 the first two probes are answered and the third is dropped.
    opt.silentAfter = 2;
    auto s = StartLine(opt);
    ASSERT_TRUE(s.client);
    EXPECT_TRUE(s.client->Transact(CM_MCS_CMD(1, kCodeProbe)));
    EXPECT_TRUE(s.client->Transact(CM_MCS_CMD(1, kCodeProbe)));
    ASSERT_TRUE(s.client->Send(CM_MCS_CMD(1, kCodeProbe)));
    EXPECT_TRUE(s.client->Drain(150ms).empty());
    // The line thread counts the unanswered frame when it gets to it: wait for that.
    for (int i = 0; i < 400 && s.line->Counters().framesDropped == 0; ++i) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(s.line->Counters().framesAnswered, 2u);
    EXPECT_EQ(s.line->Counters().framesDropped, 1u);
}

TEST(Line, CorruptedAnswersKeepTheirLengthButFailTheChecks) {
    LineOptions opt;
    // A rate of 1.0 corrupts every answer.
    opt.corruptRate = 1.0;
    auto s = StartLine(opt);
    ASSERT_TRUE(s.client);
    for (int i = 0; i < 10; ++i) {
        const auto r = s.client->Transact(CM_MCS_CMD(1, kCodeGetState, 0));
        ASSERT_TRUE(r);
        // Each corrupted answer keeps the 50 bytes of a GetState answer, yet the checksum or the
        // end marker check fails.
        EXPECT_EQ(r->raw.size(), 50u);
        EXPECT_FALSE(r->checksumOk && r->endOk);
    }
}

TEST(Line, GarbageComesBetweenFramesAndNeverStartsOne) {
    LineOptions opt;
    opt.garbageRate = 1.0;
    auto s = StartLine(opt);
    ASSERT_TRUE(s.client);
    ASSERT_TRUE(s.client->Send(CM_MCS_CMD(1, kCodeProbe)));
    const Bytes raw = s.client->Drain(300ms);
    const Bytes answer = EncodeFrame(1, kEditorAddress, kCodeProbe, {});
    ASSERT_GT(raw.size(), answer.size());
    // Whatever comes before the intact answer is junk: at most 8 bytes.
    const std::size_t junk = raw.size() - answer.size();
    EXPECT_LE(junk, 8u);
    EXPECT_TRUE(
        std::equal(answer.begin(), answer.end(), raw.begin() + static_cast<std::ptrdiff_t>(junk)));
    for (std::size_t i = 0; i < junk; ++i) {
        // No junk byte equals kFrameStart1, so junk can never be taken for a frame start.
        EXPECT_NE(raw[i], kFrameStart1);
    }
}

TEST(Line, DropsFollowTheSeed) {
    // 24 name requests in one go; which of them are answered depends only on the seed.
    auto answeredSlots = [](std::uint64_t seed) {
        LineOptions opt;
        opt.dropRate = 0.5;
        opt.seed = seed;
        auto s = StartLine(opt);
        std::set<int> slots;
        if (!s.client) {
            return slots;
        }
        Bytes all;
        for (int slot = 0; slot < 24; ++slot) {
            const Bytes f =
                Framed(CM_MCS_CMD(1, kCodeGetPresetName, static_cast<std::uint8_t>(slot)));
            all.insert(all.end(), f.begin(), f.end());
        }
        EXPECT_TRUE(s.client->Write(all));
        // Reads until 300 ms pass without an answer.
        while (auto r = s.client->Read(300ms)) {
            slots.insert(r->payload.at(0));
        }
        // Frames dropped after the last answer are counted when the line thread reaches them.
        for (int i = 0;
             i < 400 && s.line->Counters().framesAnswered + s.line->Counters().framesDropped < 24u;
             ++i) {
            std::this_thread::sleep_for(5ms);
        }
        // Every request must end up either answered or dropped.
        EXPECT_EQ(s.line->Counters().framesAnswered + s.line->Counters().framesDropped, 24u);
        return slots;
    };
    const std::set<int> first = answeredSlots(7);
    // The same seed yields the same set; at a 0.5 drop rate over 24 frames, neither all nor none
    // are answered.
    EXPECT_EQ(first, answeredSlots(7));
    EXPECT_GT(first.size(), 0u);
    EXPECT_LT(first.size(), 24u);
}

TEST(Line, AnswerDelayHoldsTheAnswerBack) {
    LineOptions opt;
    opt.answerDelayMs = 300;
    auto s = StartLine(opt);
    ASSERT_TRUE(s.client);
    ASSERT_TRUE(s.client->Send(CM_MCS_CMD(1, kCodeProbe)));
    // Nothing may arrive within 50 ms, while the 300 ms delay is still running.
    EXPECT_FALSE(s.client->Read(50ms)); // cannot be there before the delay
    EXPECT_TRUE(s.client->Read(3000ms));
}

TEST(Line, HangupAfterClosesTheLine) {
    LineOptions opt;
    opt.hangupAfter = 1;
    auto s = StartLine(opt);
    ASSERT_TRUE(s.client);
    EXPECT_TRUE(s.client->Transact(CM_MCS_CMD(1, kCodeProbe)));
    // After one answered frame the client sees the hang-up, and the line stops running within
    // about 3 seconds.
    EXPECT_TRUE(s.client->WaitHangup(3000ms));
    for (int i = 0; i < 300 && s.line->Running(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(s.line->HungUp());
    EXPECT_FALSE(s.line->Running());
    // Stop may still be called after a hang-up.
    s.line->Stop();
}

TEST(Line, StopIsPromptAndIdempotentEvenWhileAnAnswerWaits) {
    LineOptions opt;
    opt.answerDelayMs = 60000;
    opt.pace = true;
    auto s = StartLine(opt);
    ASSERT_TRUE(s.client);
    ASSERT_TRUE(s.client->Send(CM_MCS_CMD(1, kCodeProbe)));
    // Waits until the probe has been received, so Stop falls while the 60-second delay is under
    // way.
    for (int i = 0; i < 200 && s.line->Counters().framesReceived == 0; ++i) {
        std::this_thread::sleep_for(5ms);
    }
    s.line->Stop(); // would take a minute if the delay were not interruptible
    EXPECT_FALSE(s.line->Running());
    // Calling Stop a second time is allowed.
    s.line->Stop();
}

TEST(Line, LogHasOneJsonObjectPerFrame) {
    LineOptions opt;
    opt.logPath = TempPath("log.jsonl");
    auto s = StartLine(opt);
    ASSERT_TRUE(s.client);
    ASSERT_TRUE(s.client->Transact(CM_MCS_CMD(1, kCodeProbe)));
    Bytes bad = Framed(CM_MCS_CMD(1, kCodeGetType));
    // The bad checksum and a trailing 0x7E that belongs to no frame should give a bad-checksum
    // note and a junk note in the log.
    bad.back() ^= 1;
    bad.push_back(0x7E);
    ASSERT_TRUE(s.client->Write(bad));
    ASSERT_TRUE(s.client->Transact(CM_MCS_CMD(1, kCodeGetStatus)));
    s.line->Stop();

    std::ifstream in(opt.logPath);
    std::string text;
    std::vector<std::map<std::string, std::string>> lines;
    while (std::getline(in, text)) {
        std::map<std::string, std::string> f;
        ASSERT_TRUE(ParseFlatJsonObject(text, &f)) << text;
        lines.push_back(f);
    }
    ::unlink(opt.logPath.c_str());
    // At least six lines: the probe in and out, the bad checksum, the junk, and GetStatus in and
    // out.
    ASSERT_GE(lines.size(), 6u);
    long long last = -1;
    for (const auto& f : lines) {
        ASSERT_TRUE(f.count("t_us") && f.count("dir") && f.count("hex"));
        // Timestamps in t_us never go backwards from one line to the next.
        EXPECT_GE(std::stoll(f.at("t_us")), last);
        last = std::stoll(f.at("t_us"));
    }
    // The first line is the received probe from 0 to 1 with code 16 and the frame's hex; the
    // second is its answer from 1.
    const auto& rx = lines[0];
    EXPECT_EQ(rx.at("dir"), "rx");
    EXPECT_EQ(rx.at("src"), "0");
    EXPECT_EQ(rx.at("dst"), "1");
    EXPECT_EQ(rx.at("code"), "16");
    EXPECT_EQ(rx.at("hex"), HexText(Framed(CM_MCS_CMD(1, kCodeProbe))));
    const auto& tx = lines[1];
    EXPECT_EQ(tx.at("dir"), "tx");
    EXPECT_EQ(tx.at("src"), "1");
    EXPECT_EQ(tx.at("code"), "16");
    EXPECT_EQ(lines[2].at("note"), "bad-checksum");
    int junk = 0;
    for (const auto& f : lines) {
        junk += f.count("note") && f.at("note") == "junk";
    }
    EXPECT_GE(junk, 1);
    // The last line is the GetStatus answer, code 44.
    EXPECT_EQ(lines.back().at("code"), "44");
}

TEST(Line, StartRefusesBadOptions) {
    struct Case {
        const char* name;
        LineOptions options;
    };
    // Each case starts from default options and changes one field, so it holds a single fault.
    std::vector<Case> cases(6);
    cases[0] = {"no device", {}};
    cases[0].options.ids.clear();
    cases[1] = {"ID 0", {}};
    cases[1].options.ids = {0};
    cases[2] = {"ID 255", {}};
    cases[2].options.ids = {1, 255};
    cases[3] = {"ID twice", {}};
    cases[3].options.ids = {4, 4};
    cases[4] = {"rate above 1", {}};
    cases[4].options.dropRate = 1.5;
    cases[5] = {"long password", {}};
    cases[5].options.lockedPassword = "12345";
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(VirtualLine::Start(c.options, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(Line, StartsLockedWithThePassword) {
    LineOptions opt;
    opt.lockedPassword = "AB";
    auto s = StartLine(opt);
    ASSERT_TRUE(s.client);
    const auto status = s.client->Transact(CM_MCS_CMD(1, kCodeGetStatus));
    ASSERT_TRUE(status);
    // Byte 5 of the status answer is 1 while the unit is locked.
    EXPECT_EQ(status->payload.at(5), 1);
    const auto verdict = s.client->Transact(CM_MCS_PASS_SUBMIT(1, "AB"));
    ASSERT_TRUE(verdict);
    // The start password is accepted with {0, 1}.
    EXPECT_EQ(verdict->payload, (Bytes{0, 1}));
}

} // namespace
} // namespace quarix::device::test
