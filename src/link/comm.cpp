#include "link/comm.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace quarix {

namespace {

using Clock = std::chrono::steady_clock;

// The longest a closing link lets already written bytes leave the port before it purges them.
constexpr std::chrono::milliseconds kMaxDrain{1000};
constexpr std::chrono::milliseconds kDrainMargin{200};

// Errors after which the port is gone for good (hang-up, unplugged adapter, closed device).
bool PortVanished(int err) {
    return err == EIO || err == ENXIO || err == ENODEV || err == EBADF || err == EPIPE;
}

std::chrono::microseconds CharTime(qint32 baud, QSerialPort::DataBits dataBits,
                                   QSerialPort::Parity parity, QSerialPort::StopBits stopBits) {
    // Start bit + data bits + parity bit + stop bits, in half bits so 1.5 stop bits count.
    int halfBits = 2 * (1 + static_cast<int>(dataBits));
    if (parity != QSerialPort::NoParity) {
        halfBits += 2;
    }
    halfBits += stopBits == QSerialPort::TwoStop          ? 4
                : stopBits == QSerialPort::OneAndHalfStop ? 3
                                                          : 2;
    return std::chrono::microseconds(static_cast<std::int64_t>(halfBits) * 500000 / baud);
}

// The link thread: a QThread so that the port object it owns has an event dispatcher to
// register with (nothing is ever dispatched on it).
class LinkThread : public QThread {
public:
    explicit LinkThread(std::function<void()> body) : body_(std::move(body)) {}

protected:
    void run() override { body_(); }

private:
    std::function<void()> body_;
};

} // namespace

// What the link thread knows about the open port: its descriptor, the bytes handed to it but
// not yet taken by the driver, and when the driver will have sent everything.
class LComm::Line {
public:
    Line(int fd, std::chrono::microseconds charTime) : fd_(fd), charTime_(charTime) {
        pending_.reserve(2 * kSendBufferSize);
    }

    int Fd() const { return fd_; }
    bool HasPending() const { return sent_ < pending_.size(); }
    Bytes& Pending() { return pending_; }

    // Hands pending bytes to the driver without waiting. False when the port is gone.
    bool Flush() {
        while (sent_ < pending_.size()) {
            const ssize_t n = ::write(fd_, pending_.data() + sent_, pending_.size() - sent_);
            if (n > 0) {
                sent_ += static_cast<std::size_t>(n);
                // The transmitter is busy for n more characters from now (or from when it
                // finishes what it already has).
                const auto now = Clock::now();
                txEmptyAt_ = std::max(txBusy_ ? txEmptyAt_ : now, now) + charTime_ * n;
                txBusy_ = true;
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return true; // the rest goes when the port has room again
            }
            if (n < 0 && PortVanished(errno)) {
                return false;
            }
            // Any other failure drops the bytes; the silence counting writes the frame again.
            break;
        }
        pending_.clear();
        sent_ = 0;
        return true;
    }

    // The transmit-empty moment, which restarts the silence wait like any other event.
    bool TxBusy() const { return txBusy_; }
    Clock::time_point TxEmptyAt() const { return txEmptyAt_; }
    void TxEmptied() { txBusy_ = false; }

    // Lets written bytes leave the port for about as long as they need (bounded), then purges
    // what is left in both directions.
    void DrainAndPurge() {
        const auto now = Clock::now();
        const auto unsent = charTime_ * static_cast<std::int64_t>(pending_.size() - sent_);
        // Recent bytes get their line time plus a margin for a slow reader. Bytes still queued
        // long after their line time have no reader (a dead line) and are not waited for.
        const Clock::time_point written = txEmptyAt_ + kDrainMargin;
        const Clock::time_point toWrite =
            sent_ < pending_.size() ? now + unsent + kDrainMargin : now;
        const auto deadline = std::min(std::max(written, toWrite), now + kMaxDrain);
        bool drained = false;
        for (;;) {
            if (!Flush()) {
                break;
            }
            int queued = 0;
            if (!HasPending() && (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued == 0)) {
                drained = true;
                break;
            }
            if (Clock::now() >= deadline) {
                break;
            }
            pollfd p{fd_, static_cast<short>(HasPending() ? POLLOUT : 0), 0};
            ::poll(&p, 1, 5);
        }
        ::tcflush(fd_, drained ? TCIFLUSH : TCIOFLUSH);
    }

private:
    int fd_;
    std::chrono::microseconds charTime_;
    Bytes pending_;
    std::size_t sent_ = 0;
    bool txBusy_ = false;
    Clock::time_point txEmptyAt_{};
};

LComm::LComm() = default;

LComm::~LComm() {
    LComm::Close();
}

bool LComm::Open(const QString& portName, qint32 baud, QSerialPort::DataBits dataBits,
                 QSerialPort::Parity parity, QSerialPort::StopBits stopBits) {
    if (portName.isEmpty() || baud < kMinBaud || baud > kMaxBaud) {
        openError_ = QStringLiteral("Invalid port name or baud rate");
        return false;
    }
    if (IsOpen()) {
        openError_ = QStringLiteral("The link is already open");
        return false;
    }
    JoinThread(); // a link thread that ended by itself; also closes its wake-up descriptor

    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        openError_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    writeRequested_ = false;
    stopRequested_ = false;
    {
        std::lock_guard lock(sendMutex_);
        sendBuffer_.fill(0);
        sendLength_ = 0;
    }
    SetThreadState(ThreadState::Starting);

    LineSettings settings{portName, baud, dataBits, parity, stopBits};
    thread_ = std::make_unique<LinkThread>([this, settings] { ThreadMain(settings); });
    thread_->start();
    if (!thread_->isRunning() && !thread_->isFinished()) {
        thread_.reset();
        SetThreadState(ThreadState::Idle);
        openError_ = QStringLiteral("The link thread could not be started");
        return false;
    }

    std::unique_lock lock(stateMutex_);
    stateCv_.wait(lock, [this] { return threadState_ != ThreadState::Starting; });
    if (threadState_ == ThreadState::OpenFailed) {
        openError_ = threadOpenError_;
        lock.unlock();
        JoinThread();
        return false;
    }
    openError_.clear();
    return true;
}

void LComm::Close() {
    if (!thread_) {
        open_ = false;
        return;
    }
    stopRequested_ = true;
    Wake();
    auto ended = [this] {
        return threadState_ == ThreadState::Ended || threadState_ == ThreadState::OpenFailed;
    };
    std::unique_lock lock(stateMutex_);
    if (!stateCv_.wait_for(lock, std::chrono::milliseconds(closeTimeoutMs_), ended)) {
        lock.unlock();
        OnLinkError(kLinkErrCloseTimeout, 0);
        // The thread still uses this object and the port: freeing them under it would crash.
        lock.lock();
        stateCv_.wait(lock, ended);
    }
    lock.unlock();
    JoinThread();
    open_ = false;
}

bool LComm::Write(std::span<const std::uint8_t> frame) {
    if (!IsOpen() || frame.empty() || frame.size() > kSendBufferSize) {
        return false;
    }
    {
        std::lock_guard lock(sendMutex_);
        std::copy(frame.begin(), frame.end(), sendBuffer_.begin());
        sendLength_ = frame.size();
        writeRequested_ = true; // under the lock: MarkAnswered must not drop this frame
    }
    Wake();
    return true;
}

void LComm::SetReplyWait(int ms) {
    replyWaitMs_ = std::max(ms, 0);
}

void LComm::SetResendLimit(int count) {
    resendLimit_ = std::max(count, 0);
}

void LComm::SetReceiveGap(int ms) {
    receiveGapMs_ = std::max(ms, 1);
}

void LComm::SetCloseTimeout(int ms) {
    closeTimeoutMs_ = std::max(ms, 0);
}

void LComm::OnReceiveByte(std::uint8_t) {}

void LComm::OnLinkError(int, int) {}

void LComm::OnReceiveGap() {}

void LComm::MarkAnswered() {
    answered_ = true;
    std::lock_guard lock(sendMutex_);
    if (!writeRequested_.load()) {
        sendBuffer_[0] = 0; // the destination stays for later reports
    }
}

void LComm::SetThreadState(ThreadState state, const QString& error) {
    // Notified under the lock: a waiter that sees the new state may go on to destroy the
    // condition variable, which must then be done with.
    std::lock_guard lock(stateMutex_);
    threadState_ = state;
    threadOpenError_ = error;
    stateCv_.notify_all();
}

void LComm::JoinThread() {
    if (thread_) {
        thread_->wait();
        thread_.reset();
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
    std::lock_guard lock(stateMutex_);
    threadState_ = ThreadState::Idle;
}

void LComm::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

bool LComm::AppendHeld(Bytes& out) {
    std::lock_guard lock(sendMutex_);
    if (sendLength_ == 0 || sendBuffer_[0] == 0) {
        return false;
    }
    out.insert(out.end(), sendBuffer_.begin(),
               sendBuffer_.begin() + static_cast<std::ptrdiff_t>(sendLength_));
    return true;
}

int LComm::HeldDestination() {
    std::lock_guard lock(sendMutex_);
    return sendLength_ > 3 ? sendBuffer_[3] : 0;
}

void LComm::DropHeld() {
    std::lock_guard lock(sendMutex_);
    sendBuffer_[0] = 0; // the destination stays for later reports
}

void LComm::ThreadMain(const LineSettings& settings) {
    // The port object lives and dies on this thread, which never runs an event loop: nothing
    // but this thread touches the descriptor.
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(settings.portName);
    port->setBaudRate(settings.baud);
    port->setDataBits(settings.dataBits);
    port->setParity(settings.parity);
    port->setStopBits(settings.stopBits);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        SetThreadState(ThreadState::OpenFailed, port->errorString());
        return;
    }
    const int fd = static_cast<int>(port->handle());
    // The reader and writer rely on calls that return at once.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    port->clear(QSerialPort::AllDirections);

    Line line(fd, CharTime(settings.baud, settings.dataBits, settings.parity, settings.stopBits));
    open_ = true;
    SetThreadState(ThreadState::Running);

    RunLoop(line);

    line.DrainAndPurge();
    port->close();
    port.reset();
    open_ = false;
    SetThreadState(ThreadState::Ended);
}

// The link thread's loop. Each pass waits for the first of: received bytes, a frame to write,
// the stop request -- in that priority -- or a silence of one reply wait.
void LComm::RunLoop(Line& line) {
    int resendCount = 0;  // silences since the last new frame that led to a rewrite
    int graceCount = 0;   // silences counted after the resend limit was reached
    int readFailures = 0; // read passes in a row that failed
    // When the receive gap after the last byte ends, if bytes came since the last gap.
    bool gapPending = false;
    Clock::time_point gapDue{};
    // Last write, rewrite, answer or counted silence. Bytes that never make a frame (a line
    // that is never quiet) do not keep the held frame waiting for ever: with no progress for a
    // reply wait plus the time of the longest frame, a silence is counted all the same.
    auto progressAt = Clock::now();
    const auto noiseLimit = [&] {
        return std::chrono::milliseconds(replyWaitMs_.load()) + kLongestFrameTime;
    };
    answered_ = false;
    std::array<std::uint8_t, 256> buffer{};

    // Writes the held frame (a Write event). False when the port is gone.
    auto writeHeld = [&]() -> bool {
        resendCount = 0;
        progressAt = Clock::now();
        return !AppendHeld(line.Pending()) || line.Flush();
    };

    // Reads everything waiting. False when the port is gone.
    auto readAll = [&]() -> bool {
        for (;;) {
            if (stopRequested_) {
                return true;
            }
            const ssize_t n = ::read(line.Fd(), buffer.data(), buffer.size());
            if (n > 0) {
                readFailures = 0;
                for (ssize_t i = 0; i < n && !stopRequested_; ++i) {
                    OnReceiveByte(buffer[static_cast<std::size_t>(i)]);
                    // A frame handed over from the hook (the next queued one, after an
                    // answer) goes out before later bytes can hand over another that would
                    // replace it unwritten.
                    if (writeRequested_.exchange(false) && !writeHeld()) {
                        return false;
                    }
                }
                // Counted from the end of the hooks, which may have waited for the owner
                // while the rest of a frame was still on its way.
                gapPending = true;
                gapDue = Clock::now() + std::chrono::milliseconds(receiveGapMs_.load());
                continue;
            }
            if (n == 0) {
                // With the port's VMIN 0 this means nothing is waiting, even without
                // O_NONBLOCK; a hang-up shows in poll's revents.
                return true;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return true;
            }
            // A failure that repeats would wake this loop at once forever.
            if (PortVanished(errno) || ++readFailures > 1) {
                return false;
            }
            OnLinkError(kLinkErrRead, 0);
            return true;
        }
    };

    // One silence: rewrite the held frame, count it, or report it unanswered. False when the
    // port is gone.
    auto countSilence = [&]() -> bool {
        progressAt = Clock::now();
        if (resendCount < resendLimit_.load()) {
            graceCount = 0;
            if (AppendHeld(line.Pending()) && !line.Flush()) {
                return false;
            }
            ++resendCount;
        } else if (graceCount > 3) {
            OnLinkError(kLinkErrNoAnswer, HeldDestination());
            resendCount = 0;
            DropHeld();
        } else {
            ++graceCount;
        }
        return true;
    };

    for (;;) {
        if (answered_) {
            answered_ = false;
            progressAt = Clock::now();
        }
        if (Clock::now() - progressAt >= noiseLimit()) {
            if (!countSilence()) {
                OnLinkError(kLinkErrPortFailed, 0);
                return;
            }
        }
        int timeout = replyWaitMs_.load();
        if (writeRequested_ || stopRequested_) {
            timeout = 0;
        } else if (line.TxBusy()) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(line.TxEmptyAt() - Clock::now());
            timeout = std::clamp(static_cast<int>(left.count()), 0, timeout);
        }
        if (gapPending) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(gapDue - Clock::now());
            timeout = std::clamp(static_cast<int>(left.count()), 0, timeout);
        }
        std::array<pollfd, 2> fds{{
            {line.Fd(), static_cast<short>(POLLIN | (line.HasPending() ? POLLOUT : 0)), 0},
            {wakeFd_, POLLIN, 0},
        }};
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            OnLinkError(kLinkErrWaitFailed, HeldDestination());
            return;
        }
        const short portEvents = fds[0].revents;
        // Once stopping, bytes still waiting are left to the purge.
        const bool readable = (portEvents & POLLIN) && !stopRequested_;
        if (readable && !readAll()) {
            OnLinkError(kLinkErrPortFailed, 0);
            return;
        }
        // After the bytes that were still waiting: a hung-up port stays readable forever.
        if (portEvents & (POLLERR | POLLHUP | POLLNVAL)) {
            OnLinkError(kLinkErrPortFailed, 0);
            return;
        }
        if (readable) {
            continue;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
        if ((portEvents & POLLOUT) && !line.Flush()) {
            OnLinkError(kLinkErrPortFailed, 0);
            return;
        }
        if (writeRequested_.exchange(false)) {
            if (!writeHeld()) {
                OnLinkError(kLinkErrPortFailed, 0);
                return;
            }
            continue;
        }
        if (stopRequested_) {
            return;
        }
        if (ready > 0) {
            continue; // a wake-up or write progress: wait afresh
        }
        if (gapPending && Clock::now() >= gapDue) {
            gapPending = false;
            OnReceiveGap(); // may deliver a frame, whose handling may write the next one
            continue;
        }
        if (line.TxBusy() && Clock::now() >= line.TxEmptyAt()) {
            line.TxEmptied(); // the transmit-empty event restarts the wait
            continue;
        }

        if (!countSilence()) {
            OnLinkError(kLinkErrPortFailed, 0);
            return;
        }
    }
}

} // namespace quarix
