// LCommProc against a pseudo-terminal: one frame in flight, reassembly, merging, the
// keep-alive, delivery to the owner on the GUI thread, and closing while frames are queued or
// a delivery waits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

#include "link/comm_proc.h"
#include "link/pty_peer.h"

using namespace quarix;
using namespace quarix::test;
using namespace std::chrono_literals;

namespace {

// The test's main thread is the GUI thread: the owner hears from the link only while events
// are processed.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_comm_proc";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};
[[maybe_unused]] const auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class RecordingOwner : public LLinkOwner {
public:
    struct Frame {
        Bytes bytes;
        std::uint32_t elapsedMs;
    };
    std::vector<Frame> frames;
    std::vector<std::pair<int, int>> errors;
    std::function<void(LCommProc*, const Bytes&)> onFrame;
    std::function<void(LCommProc*, int, int)> onError;

    void LinkFrame(LCommProc* link, const Bytes& frame, std::uint32_t elapsedMs) override {
        frames.push_back({frame, elapsedMs});
        if (onFrame) {
            onFrame(link, frame);
        }
    }
    void LinkError(LCommProc* link, int code, int value) override {
        errors.emplace_back(code, value);
        if (onError) {
            onError(link, code, value);
        }
    }
};

bool Spin(const std::function<bool()>& pred, milliseconds timeout = 3s) {
    return QTest::qWaitFor(pred, static_cast<int>(timeout.count()));
}

Bytes Ack(std::uint8_t source) {
    return DeviceFrame(source, kCodeAck);
}

// A device that acknowledges every frame at once.
void AnswerEverything(PtyPeer& peer) {
    peer.SetResponder([](const Bytes& frame) -> std::optional<Bytes> { return Ack(frame[3]); });
}

Bytes Gain(std::uint8_t dev, std::uint8_t group, std::uint8_t channel, std::uint8_t value) {
    return CM_MCS_GAIN(dev, group, channel, value).Encode(kModeFramed);
}
Bytes Mute(std::uint8_t dev, std::uint8_t group, std::uint8_t channel) {
    return CM_MCS_MUTE(dev, group, channel, 1).Encode(kModeFramed);
}
Bytes Peq(std::uint8_t band, std::uint8_t gain) {
    return CM_MCS_PEQ(1, 0, 0, band, gain, 170, 20, 0, false).Encode(kModeFramed);
}
Bytes Cmd(std::uint8_t dev, std::uint8_t code) {
    return CM_MCS_CMD(dev, code).Encode(kModeFramed);
}

std::vector<Bytes> Written(const PtyPeer& peer) {
    std::vector<Bytes> out;
    for (const PeerFrame& f : peer.Frames()) {
        out.push_back(f.bytes);
    }
    return out;
}

// A processor on a fresh line, keep-alive off and no rewrites unless a test wants them.
struct Line {
    PtyPeer peer;
    RecordingOwner owner;
    std::unique_ptr<LCommProc> proc = std::make_unique<LCommProc>(&owner);

    explicit Line(bool keepAliveOff = true) {
        proc->SetReplyWait(10000);
        proc->SetKeepAliveOff(keepAliveOff);
    }
    bool Open() { return peer.Ok() && proc->Open(peer.Path(), 115200); }
};

} // namespace

// An idle processor writes at once; a frame sent before the answer waits in the queue until
// the owner has handled that answer on the GUI thread, and the owner learns how long the answer
// took.
TEST(CommProc, OneFrameInFlightUntilTheAnswerIsHandled) {
    Line line;
    line.peer.SetResponder([](const Bytes& frame) -> std::optional<Bytes> {
        std::this_thread::sleep_for(60ms);
        return Ack(frame[3]);
    });
    ASSERT_TRUE(line.Open());
    const Bytes first = Cmd(1, kCodeGetStatus);
    const Bytes second = Cmd(1, kCodeGetPresetTable);
    ASSERT_TRUE(line.proc->Send(first, true));
    ASSERT_TRUE(line.peer.WaitForFrames(1, 2s)); // no event processing needed to write
    ASSERT_TRUE(line.proc->Send(second, true));

    // The answer is in, but until the GUI thread handles it nothing else is written.
    ASSERT_TRUE(WaitFor([&] { return line.proc->BytesReceived() >= 9; }, 2s));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(line.peer.Frames().size(), 1u);
    EXPECT_TRUE(line.owner.frames.empty());

    ASSERT_TRUE(Spin([&] { return line.owner.frames.size() == 2; }));
    EXPECT_EQ(Written(line.peer), (std::vector<Bytes>{first, second}));
    EXPECT_EQ(line.owner.frames[0].bytes, Ack(1));
    EXPECT_GE(line.owner.frames[0].elapsedMs, 60u);
}

TEST(CommProc, ReassemblesSplitJoinedAndNoisyStreams) {
    const Bytes ack5 = Ack(5);
    const Bytes ack6 = Ack(6);
    Bytes joined = ack5;
    joined.insert(joined.end(), ack6.begin(), ack6.end());
    const Bytes markersInside = DeviceFrame(5, kCodeStateChunk, {0x10, 0x03, 0x10, 0x02, 0x03});
    struct Case {
        const char* what;
        std::vector<Bytes> chunks;
        std::vector<Bytes> delivered;
    };
    const Case cases[] = {
        {"split over three reads",
         {{0x10, 0x02, 0x05, 0x00}, {0x01, 0x01, 0x10}, {0x03, 0x04}},
         {ack5}},
        {"two frames in one read", {joined}, {ack5, ack6}},
        {"noise and a doubled start byte",
         {{0x00, 0x10, 0x10, 0x02, 0x05, 0x00, 0x01, 0x01, 0x10, 0x03, 0x04}},
         {ack5}},
        {"stray byte after the first start byte",
         {{0x10, 0x05, 0x10, 0x02, 0x05, 0x00, 0x01, 0x01, 0x10, 0x03, 0x04}},
         {ack5}},
        {"bad checksum and end markers are not examined",
         {{0x10, 0x02, 0x05, 0x00, 0x01, 0x01, 0xAA, 0xBB, 0xCC}},
         {{0x10, 0x02, 0x05, 0x00, 0x01, 0x01, 0xAA, 0xBB, 0xCC}}},
        {"marker bytes inside the payload", {markersInside}, {markersInside}},
    };
    Line line;
    ASSERT_TRUE(line.Open());
    for (const Case& c : cases) {
        line.owner.frames.clear();
        for (const Bytes& chunk : c.chunks) {
            line.peer.Send(chunk);
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_TRUE(Spin([&] { return line.owner.frames.size() >= c.delivered.size(); })) << c.what;
        QTest::qWait(30); // nothing more comes
        std::vector<Bytes> got;
        for (const auto& f : line.owner.frames) {
            got.push_back(f.bytes);
        }
        EXPECT_EQ(got, c.delivered) << c.what;
    }
}

// Two answers in one read are delivered one after the other, each moving the queue on: the
// frame handed over after the first is written before the second can replace it unwritten.
TEST(CommProc, JoinedAnswersEachWriteTheNextQueuedFrame) {
    Line line;
    ASSERT_TRUE(line.Open());
    const std::vector<Bytes> sent = {Cmd(1, kCodeGetStatus), Cmd(1, kCodeGetType),
                                     Cmd(1, kCodeGetPresetNo)};
    for (const Bytes& f : sent) {
        ASSERT_TRUE(line.proc->Send(f, true));
    }
    ASSERT_TRUE(line.peer.WaitForFrames(1, 2s));
    Bytes two = Ack(1);
    const Bytes ack = Ack(1);
    two.insert(two.end(), ack.begin(), ack.end());
    line.peer.Send(two);
    ASSERT_TRUE(Spin([&] { return line.peer.Frames().size() == 3; }));
    EXPECT_EQ(Written(line.peer), sent);
    EXPECT_EQ(line.owner.frames.size(), 2u);
}

// While a frame is in flight, a mergeable frame replaces the newest queued frame only when both
// set the same parameter of the same device and the frame sent just before it set it too.
TEST(CommProc, MergesOnlyFramesThatSetTheSameParameter) {
    struct Sent {
        Bytes frame;
        bool appendOnly;
    };
    struct Case {
        const char* what;
        std::vector<Sent> sent;
        std::vector<int> written; // indices into sent, in the order they reach the device
    };
    std::vector<Sent> drag;
    for (int v = 0; v < 50; ++v) {
        drag.push_back({Gain(1, 0, 0, static_cast<std::uint8_t>(v)), false});
    }
    const std::vector<Case> cases = {
        {"repeated edits of one gain keep the last",
         {{Gain(1, 0, 0, 10), false}, {Gain(1, 0, 0, 11), false}, {Gain(1, 0, 0, 12), false}},
         {2}},
        {"dragging one control keeps one frame queued", drag, {49}},
        {"gain of InA then of InB both reach the device",
         {{Gain(1, 0, 0, 10), false}, {Gain(1, 0, 1, 20), false}},
         {0, 1}},
        {"same channel on another device",
         {{Gain(1, 0, 0, 10), false}, {Gain(2, 0, 0, 10), false}},
         {0, 1}},
        {"same channel number in the other group",
         {{Gain(1, 0, 0, 10), false}, {Gain(1, 1, 0, 10), false}},
         {0, 1}},
        {"PEQ compares the band",
         {{Peq(0, 1), false}, {Peq(1, 2), false}, {Peq(1, 3), false}},
         {0, 2}},
        {"gate, limiter and matrix compare the channel",
         {{CM_MCS_GATE(1, 0, 1, 100, 3).Encode(), false},
          {CM_MCS_GATE(1, 1, 1, 100, 3).Encode(), false},
          {CM_MCS_LIMIT(1, 2, 0, 1, 100, 3).Encode(), false},
          {CM_MCS_LIMIT(1, 2, 4, 1, 100, 3).Encode(), false},
          {CM_MCS_MATRIX(1, 0, 1).Encode(), false},
          {CM_MCS_MATRIX(1, 3, 2).Encode(), false}},
         {0, 1, 3, 4, 5}},
        {"a new parameter becomes the merge target",
         {{Gain(1, 0, 0, 10), false}, {Mute(1, 0, 0), false}, {Mute(1, 0, 0), false}},
         {0, 2}},
        {"commands without a selector compare by destination and code",
         {{Cmd(1, kCodeGetPresetTable), false},
          {Cmd(1, kCodeGetPresetTable), false},
          {Cmd(2, kCodeGetPresetTable), false}},
         {1, 2}},
        {"append-only frames never merge",
         {{Gain(1, 0, 0, 10), true}, {Gain(1, 0, 0, 11), true}},
         {0, 1}},
        {"an append-only frame in between ends the burst",
         {{Gain(1, 0, 0, 10), false}, {Cmd(1, kCodeGetLevels), true}, {Gain(1, 0, 0, 11), false}},
         {0, 1, 2}},
        {"a matching append-only code never lets another parameter be replaced",
         {{Mute(1, 0, 0), false}, {Gain(1, 0, 0, 10), true}, {Gain(1, 0, 0, 11), false}},
         {0, 1, 2}},
        {"an older value never overtakes a newer one",
         {{Gain(1, 0, 0, 10), false}, {Gain(1, 0, 0, 11), true}, {Gain(1, 0, 0, 12), false}},
         {0, 1, 2}},
    };

    Line line;
    AnswerEverything(line.peer);
    ASSERT_TRUE(line.Open());
    for (const Case& c : cases) {
        const std::size_t before = line.peer.Frames().size();
        const Bytes inFlight = Cmd(1, kCodeGetStatus);
        // All sends happen before this thread handles the first answer, so the queue is built
        // while that frame is in flight.
        ASSERT_TRUE(line.proc->Send(inFlight, true));
        for (const Sent& s : c.sent) {
            ASSERT_TRUE(line.proc->Send(s.frame, s.appendOnly));
        }
        std::vector<Bytes> expected = {inFlight};
        for (int i : c.written) {
            expected.push_back(c.sent[static_cast<std::size_t>(i)].frame);
        }
        EXPECT_TRUE(Spin([&] {
            return line.owner.frames.size() == line.peer.Frames().size() &&
                   line.peer.Frames().size() >= before + expected.size();
        })) << c.what;
        QTest::qWait(20);
        const auto all = Written(line.peer);
        const std::vector<Bytes> got(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_EQ(got, expected) << c.what;
    }
}

// An idle device is polled one interval after the last send, at the keep-alive address, and
// the poll waits one interval for its answer; nothing is polled while switched off.
TEST(CommProc, KeepAlivePollsAnIdleDevice) {
    constexpr auto interval = 60ms;
    Line line(false);
    AnswerEverything(line.peer);
    line.proc->SetKeepAliveInterval(static_cast<int>(interval.count()));
    line.proc->SetKeepAliveAddress(5);
    ASSERT_TRUE(line.Open());
    const auto sentAt = Clock::now();
    ASSERT_TRUE(line.proc->Send(Cmd(5, kCodeGetStatus), true));

    ASSERT_TRUE(Spin([&] { return line.peer.Frames().size() >= 3; }));
    const auto frames = line.peer.Frames();
    EXPECT_EQ(frames[1].bytes, Cmd(5, kCodeKeepAlive));
    EXPECT_EQ(frames[2].bytes, Cmd(5, kCodeKeepAlive));
    EXPECT_GE(Since(sentAt, frames[1].at), interval - 2ms);
    EXPECT_EQ(line.proc->ReplyWait(), interval.count());

    // The last poll, though answered, is still written again after each of the next two
    // silences; after that the line stays quiet.
    line.proc->SetKeepAliveOff(true);
    QTest::qWait(static_cast<int>(5 * interval.count()));
    const std::size_t count = line.peer.Frames().size();
    QTest::qWait(static_cast<int>(5 * interval.count()));
    EXPECT_EQ(line.peer.Frames().size(), count);
}

// The poll never comes before its interval has passed: a coarse timer may fire up to 5 % early.
// Each round measures from just before a send to the poll's arrival at the device, which can
// only be later than the timer's expiry; rounds start at different phases of the clock.
TEST(CommProc, KeepAliveIsNeverEarly) {
    Line line(false);
    AnswerEverything(line.peer);
    ASSERT_TRUE(line.Open());
    // Intervals of 100 to 255 ms meet the clock at many different phases.
    for (int round = 0; round < 13; ++round) {
        const auto interval = milliseconds(100 + 13 * round);
        SCOPED_TRACE(interval.count());
        line.proc->SetKeepAliveInterval(static_cast<int>(interval.count()));
        const std::size_t before = line.peer.Frames().size();
        const auto sentAt = Clock::now();
        ASSERT_TRUE(line.proc->Send(Cmd(1, kCodeGetStatus), true));
        ASSERT_TRUE(Spin([&] {
            const auto frames = line.peer.Frames();
            return frames.size() >= before + 2 && frames.back().bytes == Cmd(1, kCodeKeepAlive);
        }));
        // The first poll after the send; the link may have written the answered request again
        // in between, after a silence of the poll's reply wait.
        const auto frames = line.peer.Frames();
        std::size_t poll = before + 1;
        while (frames[poll].bytes != Cmd(1, kCodeKeepAlive)) {
            ++poll;
        }
        EXPECT_GE(frames[poll].at - sentAt, interval);
    }
}

TEST(CommProc, KeepAliveWaitsWhileAFrameIsInFlight) {
    constexpr int interval = 40;
    Line line(false);
    line.proc->SetKeepAliveInterval(interval);
    ASSERT_TRUE(line.Open());
    ASSERT_TRUE(line.proc->Send(Cmd(1, kCodeGetStatus), true)); // never answered
    QTest::qWait(6 * interval);
    EXPECT_EQ(Written(line.peer), (std::vector<Bytes>{Cmd(1, kCodeGetStatus)}));
}

// A device that stops answering the poll is reported to the owner with the polled address
// after the resends, as a posted error on the GUI thread.
TEST(CommProc, UnansweredKeepAliveReachesTheOwnerAsNoAnswer) {
    constexpr int interval = 30;
    Line line(false);
    line.proc->SetKeepAliveInterval(interval);
    line.proc->SetKeepAliveAddress(9);
    ASSERT_TRUE(line.Open());
    ASSERT_TRUE(Spin([&] { return !line.owner.errors.empty(); }));
    EXPECT_EQ(line.owner.errors[0], (std::pair<int, int>{kLinkErrNoAnswer, 9}));
    EXPECT_EQ(Written(line.peer), std::vector<Bytes>(3, Cmd(9, kCodeKeepAlive)));
}

TEST(CommProc, CloseDiscardsQueuedFrames) {
    Line line;
    ASSERT_TRUE(line.Open());
    const Bytes first = Cmd(1, kCodeGetStatus);
    ASSERT_TRUE(line.proc->Send(first, true));
    ASSERT_TRUE(line.proc->Send(Gain(1, 0, 0, 1), false));
    ASSERT_TRUE(line.proc->Send(Cmd(1, kCodeGetLevels), true));
    ASSERT_TRUE(line.peer.WaitForFrames(1, 2s));
    line.peer.Send(Ack(1)); // would move the queue on, were it still there
    line.proc->Close();
    QTest::qWait(50);
    EXPECT_EQ(Written(line.peer), std::vector<Bytes>{first});
    EXPECT_TRUE(line.owner.frames.empty());
    EXPECT_FALSE(line.proc->Send(first, true));
}

// Closing from inside LinkFrame, while the link thread waits for that very call to return.
TEST(CommProc, CloseFromInsideTheFrameHandlerDoesNotDeadlock) {
    Line line;
    AnswerEverything(line.peer);
    line.proc->SetCloseTimeout(1000);
    line.owner.onFrame = [](LCommProc* link, const Bytes&) { link->Close(); };
    ASSERT_TRUE(line.Open());
    ASSERT_TRUE(line.proc->Send(Cmd(1, kCodeGetStatus), true));
    ASSERT_TRUE(line.proc->Send(Cmd(1, kCodeGetType), true));
    ASSERT_TRUE(Spin([&] { return !line.owner.frames.empty(); }));
    EXPECT_FALSE(line.proc->IsOpen());
    EXPECT_FALSE(line.proc->LastCloseTimedOut());
    QTest::qWait(50);
    EXPECT_EQ(line.peer.Frames().size(), 1u);
    EXPECT_EQ(line.owner.frames.size(), 1u);
}

// Closing while a delivery is waiting for the GUI thread: the delivery is abandoned, Close
// returns at once, and the owner never hears of that frame.
TEST(CommProc, CloseAbandonsAWaitingDelivery) {
    Line line;
    AnswerEverything(line.peer);
    line.proc->SetCloseTimeout(1000);
    ASSERT_TRUE(line.Open());
    ASSERT_TRUE(line.proc->Send(Cmd(1, kCodeGetStatus), true));
    ASSERT_TRUE(WaitFor([&] { return line.proc->BytesReceived() >= 9; }, 2s));
    line.proc->Close();
    EXPECT_FALSE(line.proc->LastCloseTimedOut());
    QTest::qWait(50);
    EXPECT_TRUE(line.owner.frames.empty());
    EXPECT_TRUE(line.owner.errors.empty());
}

// An unplugged adapter: the owner hears of it once and may destroy the link from the handler,
// as the main window's disconnect does.
TEST(CommProc, VanishedPortReachesTheOwnerWhichMayDestroyTheLink) {
    Line line;
    bool destroyed = false;
    line.owner.onError = [&](LCommProc* link, int, int) {
        ASSERT_EQ(link, line.proc.get());
        line.proc.reset();
        destroyed = true;
    };
    ASSERT_TRUE(line.Open());
    ASSERT_TRUE(line.proc->Send(Cmd(1, kCodeGetStatus), true));
    ASSERT_TRUE(line.peer.WaitForFrames(1, 2s));
    line.peer.Vanish();
    ASSERT_TRUE(Spin([&] { return destroyed; }));
    QTest::qWait(50);
    ASSERT_EQ(line.owner.errors.size(), 1u);
    EXPECT_EQ(line.owner.errors[0], (std::pair<int, int>{kLinkErrPortFailed, 0}));
}

TEST(CommProc, SendOnAClosedLinkDropsTheFrame) {
    RecordingOwner owner;
    LCommProc proc(&owner);
    EXPECT_FALSE(proc.Send(Cmd(1, kCodeGetStatus), true));
    EXPECT_FALSE(proc.IsOpen());
    proc.Pump(); // harmless on an idle, closed processor
}
