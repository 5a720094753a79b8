/*
 * Plays the far end of a pseudo-terminal pair, so a test can open the slave path as a serial port.
 * The constructor puts the line in raw mode and starts a reader thread. That thread polls the
 * master descriptor and a stop eventfd. It records each byte and each assembled frame under
 * mutex_, wakes waiters, and writes any responder answers back. StopReader must run before the
 * master is closed, which both Vanish and the destructor do.
 */
#include "link/pty_peer.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace quarix::test {

PtyPeer::PtyPeer() {
    std::array<char, 128> name{};
    // On failure both descriptors become -1, so Ok() is false, no thread starts and the destructor
    // closes nothing.
    if (::openpty(&master_, &slave_, name.data(), nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    path_ = QString::fromLocal8Bit(name.data());
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    reader_ = std::thread([this] { ReaderMain(); });
}

// The reader is joined first so it never polls or reads a descriptor closed under it.
PtyPeer::~PtyPeer() {
    StopReader();
    for (int fd : {master_, slave_, stopFd_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// Read through slave_, which shares its settings with the path the editor opened.
termios PtyPeer::LineSettings() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
}

void PtyPeer::SetResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void PtyPeer::Send(const Bytes& bytes) {
    std::size_t done = 0;
    // Partial writes resume at done: for 10 bytes, a write of 4 leaves 6 to write from offset 4. A
    // zero return or an error other than EINTR gives up silently.
    while (master_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

void PtyPeer::Vanish() {
    StopReader();
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

std::vector<PeerFrame> PtyPeer::Frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

Bytes PtyPeer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool PtyPeer::WaitForFrames(std::size_t n, milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return frames_.size() >= n; });
}

// The eventfd becomes readable, so the reader's poll returns and the thread exits. The joinable
// check makes a second call, after Vanish, do nothing.
void PtyPeer::StopReader() {
    if (reader_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
        reader_.join();
    }
}

void PtyPeer::ReaderMain() {
    std::array<std::uint8_t, 512> buffer{};
    for (;;) {
        // Rebuilt each pass because poll overwrites revents.
        std::array<pollfd, 2> fds{{{master_, POLLIN, 0}, {stopFd_, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Stop takes priority even when data is waiting on the master.
        if (fds[1].revents != 0) {
            return;
        }
        const ssize_t n = ::read(master_, buffer.data(), buffer.size());
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // The slave side stays open, so this does not happen in a test; do not spin.
            ::poll(nullptr, 0, 5);
            continue;
        }
        // Answers are written only after mutex_ is released, so a blocking write never holds up
        // Frames() or WaitForFrames callers.
        std::vector<Bytes> answers;
        {
            std::lock_guard lock(mutex_);
            for (ssize_t i = 0; i < n; ++i) {
                const std::uint8_t b = buffer[static_cast<std::size_t>(i)];
                received_.push_back(b);
            }
            // Cleared so only this read's events are examined; events other than kFrame are
            // ignored.
            events_.clear();
            assembler_.Feed(std::span(buffer).first(static_cast<std::size_t>(n)), events_);
            for (const FrameAssembler::Event& e : events_) {
                if (e.kind != FrameAssembler::Event::Kind::kFrame) {
                    continue;
                }
                frames_.push_back({e.bytes, Clock::now()});
                if (responder_) {
                    if (auto answer = responder_(e.bytes)) {
                        answers.push_back(std::move(*answer));
                    }
                }
            }
        }
        changed_.notify_all();
        for (const Bytes& a : answers) {
            Send(a);
        }
    }
}

Bytes DeviceFrame(std::uint8_t source, std::uint8_t code, const Bytes& payload) {
    return EncodeFrame(source, kEditorAddress, code, payload);
}

// Checks pred before the deadline, so a zero timeout still returns true when pred already holds.
bool WaitFor(const std::function<bool()>& pred, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!pred()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

} // namespace quarix::test
