// LComm against a pseudo-terminal: opening, the write / rewrite / report timing of the held
// frame, received bytes, a vanished port and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "link/comm.h"
#include "link/pty_peer.h"

using namespace quarix;
using namespace quarix::test;
using namespace std::chrono_literals;

namespace {

// Records what the link thread reports. The hooks run on the link thread.
class RecordingComm : public LComm {
public:
    struct Error {
        int code;
        int value;
        Clock::time_point at;
    };

    ~RecordingComm() override { Close(); }

    // Extra work for each byte, on the link thread; set before Open.
    std::function<void(std::uint8_t)> onByte;

    std::vector<Error> Errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    Bytes BytesSeen() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    bool WaitForErrors(std::size_t n, milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return errors_.size() >= n; });
    }

protected:
    void OnReceiveByte(std::uint8_t b) override {
        if (onByte) {
            onByte(b);
        }
        std::lock_guard lock(mutex_);
        bytes_.push_back(b);
        changed_.notify_all();
    }
    void OnLinkError(int code, int value) override {
        std::lock_guard lock(mutex_);
        errors_.push_back({code, value, Clock::now()});
        changed_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Bytes bytes_;
    std::vector<Error> errors_;
};

// poll() never wakes before its timeout; allow for the clock's rounding. Lower bounds are
// taken from the test's clock before the write: the peer may read a frame late, never early.
constexpr auto kTolerance = 2ms;

Bytes Frame(std::uint8_t destination, std::uint8_t code = kCodeGetType) {
    return CM_MCS_CMD(destination, code).Encode(kModeFramed);
}

} // namespace

TEST(Comm, RefusesBadSettingsAndMissingPortsWithoutTouchingThePort) {
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    struct Case {
        const char* what;
        QString port;
        qint32 baud;
    };
    const Case cases[] = {
        {"empty port name", QString(), 9600},
        {"baud rate below 1200", peer.Path(), 1199},
        {"baud rate above 128000", peer.Path(), 128001},
        {"zero baud rate", peer.Path(), 0},
        {"no such device path", QStringLiteral("/dev/quarix-no-such-port"), 9600},
        {"no such device name", QStringLiteral("ttyQUARIXNONE"), 9600},
    };
    for (const Case& c : cases) {
        RecordingComm comm;
        EXPECT_FALSE(comm.Open(c.port, c.baud)) << c.what;
        EXPECT_FALSE(comm.IsOpen()) << c.what;
        EXPECT_FALSE(comm.OpenErrorString().isEmpty()) << c.what;
        EXPECT_FALSE(comm.Write(Frame(1))) << c.what;
    }
    // The refused attempts left the port free.
    RecordingComm comm;
    EXPECT_TRUE(comm.Open(peer.Path())) << comm.OpenErrorString().toStdString();
    EXPECT_TRUE(comm.OpenErrorString().isEmpty());
}

TEST(Comm, OpensRawExclusivelyAndOnlyOnce) {
    for (qint32 baud : {qint32{1200}, qint32{9600}, qint32{128000}}) {
        SCOPED_TRACE(baud);
        PtyPeer peer;
        ASSERT_TRUE(peer.Ok());
        RecordingComm comm;
        ASSERT_TRUE(comm.Open(peer.Path(), baud)) << comm.OpenErrorString().toStdString();

        const termios t = peer.LineSettings();
        if (baud == 1200) {
            EXPECT_EQ(cfgetospeed(&t), speed_t{B1200});
        } else if (baud == 9600) {
            EXPECT_EQ(cfgetospeed(&t), speed_t{B9600});
        }
        EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        EXPECT_EQ(t.c_cflag & (CRTSCTS | CSTOPB), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);

        EXPECT_FALSE(comm.Open(peer.Path(), baud));
        EXPECT_TRUE(comm.IsOpen());
        RecordingComm other;
        EXPECT_FALSE(other.Open(peer.Path(), baud));
        EXPECT_FALSE(other.OpenErrorString().isEmpty());

        // Still running after the refused second Open.
        ASSERT_TRUE(comm.Write(Frame(1)));
        ASSERT_TRUE(peer.WaitForFrames(1, 2s));
        EXPECT_EQ(peer.Frames()[0].bytes, Frame(1));
        comm.Close();
        EXPECT_FALSE(comm.IsOpen());
        EXPECT_FALSE(comm.Write(Frame(1)));
    }
}

// Resend limit 2: the frame goes out three times, four more silences are only counted, and the
// seventh reports it with its destination and drops it; a further report of the old destination
// follows seven silences later without anything being written.
TEST(Comm, UnansweredFrameIsRewrittenTwiceThenReportedAndDropped) {
    constexpr auto wait = 40ms;
    PtyPeer peer;
    RecordingComm comm;
    comm.SetReplyWait(static_cast<int>(wait.count()));
    ASSERT_TRUE(comm.Open(peer.Path(), 115200));
    const auto start = Clock::now();
    ASSERT_TRUE(comm.Write(Frame(7)));

    ASSERT_TRUE(comm.WaitForErrors(1, 5s));
    const auto frames = peer.Frames();
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].bytes, Frame(7));
        EXPECT_GE(Since(start, frames[i].at), static_cast<int>(i) * wait - kTolerance);
    }
    const auto first = comm.Errors()[0];
    EXPECT_EQ(first.code, kLinkErrNoAnswer);
    EXPECT_EQ(first.value, 7);
    EXPECT_GE(Since(start, first.at), 7 * wait - kTolerance);

    ASSERT_TRUE(comm.WaitForErrors(2, 5s));
    const auto second = comm.Errors()[1];
    EXPECT_EQ(second.code, kLinkErrNoAnswer);
    EXPECT_EQ(second.value, 7);
    EXPECT_GE(Since(first.at, second.at), 7 * wait - kTolerance);
    EXPECT_EQ(peer.Frames().size(), 3u);
}

// Resend limit 0 (the device scan): never rewritten; the first report after five silences, each
// later one after a single silence.
TEST(Comm, ResendLimitZeroReportsAfterFiveSilencesThenEverySilence) {
    constexpr auto wait = 50ms;
    PtyPeer peer;
    RecordingComm comm;
    comm.SetReplyWait(static_cast<int>(wait.count()));
    comm.SetResendLimit(0);
    ASSERT_TRUE(comm.Open(peer.Path(), 115200));
    const auto start = Clock::now();
    ASSERT_TRUE(comm.Write(Frame(9, kCodeProbe)));

    ASSERT_TRUE(comm.WaitForErrors(4, 5s));
    EXPECT_EQ(peer.Frames().size(), 1u);
    const auto errors = comm.Errors();
    EXPECT_GE(Since(start, errors[0].at), 5 * wait - kTolerance);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(errors[i].code, kLinkErrNoAnswer);
        EXPECT_EQ(errors[i].value, 9);
        if (i > 0) {
            const auto gap = Since(errors[i - 1].at, errors[i].at);
            EXPECT_GE(gap, wait - kTolerance);
            EXPECT_LT(gap, 4 * wait); // one silence, not five or seven
        }
    }
}

TEST(Comm, NewFrameRestartsTheSilenceCount) {
    constexpr auto wait = 50ms;
    PtyPeer peer;
    RecordingComm comm;
    comm.SetReplyWait(static_cast<int>(wait.count()));
    ASSERT_TRUE(comm.Open(peer.Path(), 115200));
    ASSERT_TRUE(comm.Write(Frame(3)));
    ASSERT_TRUE(peer.WaitForFrames(2, 2s)); // written and rewritten once
    const auto writtenB = Clock::now();
    ASSERT_TRUE(comm.Write(Frame(4)));

    ASSERT_TRUE(comm.WaitForErrors(1, 5s));
    const auto frames = peer.Frames();
    const auto firstB = std::find_if(frames.begin(), frames.end(),
                                     [](const PeerFrame& f) { return f.bytes == Frame(4); });
    ASSERT_NE(firstB, frames.end());
    EXPECT_GE(firstB - frames.begin(), 2);
    EXPECT_TRUE(
        std::all_of(firstB, frames.end(), [](const PeerFrame& f) { return f.bytes == Frame(4); }));
    EXPECT_EQ(frames.end() - firstB, 3);
    const auto error = comm.Errors()[0];
    EXPECT_EQ(error.value, 4);
    EXPECT_GE(Since(writtenB, error.at), 7 * wait - kTolerance);
}

// Every byte reaches the hook in arrival order, and bytes arriving keep the line from counting
// as silent; once they stop, the held frame is written again.
TEST(Comm, ReceivedBytesArriveInOrderAndRestartTheWait) {
    constexpr auto wait = 200ms;
    PtyPeer peer;
    RecordingComm comm;
    comm.SetReplyWait(static_cast<int>(wait.count()));
    ASSERT_TRUE(comm.Open(peer.Path(), 115200));
    ASSERT_TRUE(comm.Write(Frame(2)));
    ASSERT_TRUE(peer.WaitForFrames(1, 2s));

    Bytes stream;
    for (int i = 0; i < 600; ++i) {
        stream.push_back(static_cast<std::uint8_t>(i * 7 + i / 256));
    }
    for (std::size_t at = 0; at < stream.size(); at += 20) {
        peer.Send(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                        stream.begin() + static_cast<std::ptrdiff_t>(at + 20)));
        std::this_thread::sleep_for(10ms); // 300 ms in all, longer than one reply wait
    }
    ASSERT_TRUE(WaitFor([&] { return comm.BytesSeen().size() >= stream.size(); }, 2s));
    EXPECT_EQ(comm.BytesSeen(), stream);
    EXPECT_EQ(peer.Frames().size(), 1u);

    ASSERT_TRUE(peer.WaitForFrames(2, 2s));
    EXPECT_EQ(peer.Frames()[1].bytes, Frame(2));
}

// An unplugged adapter: the link thread reports once and ends instead of spinning on the dead
// descriptor; the link is then closed as far as callers can tell.
TEST(Comm, VanishedPortEndsTheLinkThreadWithOneError) {
    PtyPeer peer;
    RecordingComm comm;
    comm.SetReplyWait(30);
    ASSERT_TRUE(comm.Open(peer.Path(), 115200));
    ASSERT_TRUE(comm.Write(Frame(5)));
    ASSERT_TRUE(peer.WaitForFrames(1, 2s));
    peer.Vanish();

    ASSERT_TRUE(WaitFor([&] { return !comm.IsOpen(); }, 2s));
    std::this_thread::sleep_for(200ms); // a running thread would have reported again by now
    const auto errors = comm.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, kLinkErrPortFailed);
    EXPECT_FALSE(comm.Write(Frame(5)));
    comm.Close();
    EXPECT_FALSE(comm.IsOpen());
}

TEST(Comm, CloseReportsALinkThreadThatDoesNotEndInTimeAndStillReleasesThePort) {
    PtyPeer peer;
    RecordingComm comm;
    std::atomic<bool> inHook{false};
    comm.onByte = [&](std::uint8_t) {
        inHook = true;
        std::this_thread::sleep_for(300ms);
    };
    comm.SetCloseTimeout(30);
    ASSERT_TRUE(comm.Open(peer.Path()));
    peer.Send({0x55});
    ASSERT_TRUE(WaitFor([&] { return inHook.load(); }, 2s));
    comm.Close();

    const auto errors = comm.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, kLinkErrCloseTimeout);
    EXPECT_EQ(errors[0].value, 0);
    EXPECT_FALSE(comm.IsOpen());
    RecordingComm again;
    EXPECT_TRUE(again.Open(peer.Path())) << again.OpenErrorString().toStdString();
}

// The release frame written just before closing the port gets out whole.
TEST(Comm, FrameWrittenJustBeforeCloseLeavesThePort) {
    PtyPeer peer;
    RecordingComm comm;
    ASSERT_TRUE(comm.Open(peer.Path()));
    const Bytes release = Frame(kBroadcastAddress, kCodeRelease);
    ASSERT_TRUE(comm.Write(release));
    comm.Close();
    ASSERT_TRUE(peer.WaitForFrames(1, 2s));
    EXPECT_EQ(peer.Frames()[0].bytes, release);
}
