/*
 * Talks to a device over a pseudo-terminal using raw termios I/O and poll with per-call deadlines.
 * Read keeps unconsumed bytes in pending_ across calls and takes one frame at a time, so bytes
 * after a frame wait for the next Read. Drain empties pending_ as well as the line. Transact is a
 * Send followed by a Read, and ReadState and ReadImage build on Transact to fetch the state chunk
 * by chunk.
 */
#include "device/pty_client.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "model/preset_files.h"

namespace quarix::device::test {

namespace {
using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline, for poll; never negative, so a deadline already passed gives a
// poll that does not wait.
int RemainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}
} // namespace

std::unique_ptr<PtyClient> PtyClient::Open(const std::string& path) {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal; O_NONBLOCK lets Write
    // and Read wait through poll on their own deadlines.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return nullptr;
    }
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines and CREAD enables the receiver.
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    ::tcsetattr(fd, TCSANOW, &tio);
    ::tcflush(fd, TCIOFLUSH);
    return std::unique_ptr<PtyClient>(new PtyClient(fd));
}

PtyClient::~PtyClient() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool PtyClient::Write(const Bytes& bytes) {
    std::size_t done = 0;
    // A partial write resumes at done, a full buffer waits up to 20 ms for POLLOUT, and the whole
    // write gives up after about 2 s.
    const auto deadline = Clock::now() + 2s;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A write of 0 bytes falls through to the deadline check and poll, just as EAGAIN and
        // EINTR do.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        if (Clock::now() > deadline) {
            return false;
        }
        pollfd pfd{fd_, POLLOUT, 0};
        ::poll(&pfd, 1, 20);
    }
    return true;
}

std::optional<Reply> PtyClient::Read(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    Reply r;
    Bytes frame;
    for (;;) {
        // Consume what is already here.
        while (!pending_.empty()) {
            const std::uint8_t b = pending_.front();
            pending_.erase(pending_.begin());
            // Bytes are skipped until kFrameStart1. After it, a wrong byte is dropped while the
            // start byte is kept, so the next byte is tested as kFrameStart2 again.
            if (frame.empty() && b != kFrameStart1) {
                continue;
            }
            if (frame.size() == 1 && b != kFrameStart2) {
                continue;
            }
            frame.push_back(b);
            // Byte 4 counts the code and the payload, and the frame is that count plus 8 bytes. It
            // holds two start bytes, source, destination, length and code, then the payload, two
            // end bytes and the checksum. Example: LEN 3 makes an 11-byte frame with payload
            // frame[6..7].
            if (frame.size() >= 5 && frame.size() == static_cast<std::size_t>(frame[4]) + 8) {
                r.lastByte = Clock::now();
                r.raw = frame;
                r.source = frame[2];
                r.destination = frame[3];
                r.code = frame[5];
                r.payload.assign(frame.begin() + 6, frame.end() - 3);
                std::uint8_t sum = 0;
                // The checksum is the XOR of every byte before it, start bytes included.
                for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
                    sum ^= frame[i];
                }
                // A bad checksum or end marker does not reject the frame; it is returned flagged
                // so the caller decides.
                r.checksumOk = sum == frame.back();
                r.endOk =
                    frame[frame.size() - 3] == kFrameEnd1 && frame[frame.size() - 2] == kFrameEnd2;
                return r;
            }
        }
        pollfd pfd{fd_, POLLIN, 0};
        const int pr = ::poll(&pfd, 1, RemainingMs(deadline));
        if (pr <= 0) {
            return std::nullopt;
        }
        std::uint8_t buf[512];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            // Set on each read that arrives while nothing is buffered or collected, so junk
            // skipped before a frame does not hold the time back.
            if (frame.empty() && pending_.empty()) {
                r.firstByte = Clock::now();
            }
            pending_.insert(pending_.end(), buf, buf + n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            return std::nullopt;
        }
    }
}

std::optional<Reply> PtyClient::Transact(const LCmd& cmd, std::chrono::milliseconds timeout) {
    if (!Send(cmd)) {
        return std::nullopt;
    }
    return Read(timeout);
}

Bytes PtyClient::Drain(std::chrono::milliseconds window) {
    const auto deadline = Clock::now() + window;
    // Bytes that Read left in pending_ come first; clear() puts the moved-from vector back into a
    // known empty state.
    Bytes out = std::move(pending_);
    pending_.clear();
    for (;;) {
        pollfd pfd{fd_, POLLIN, 0};
        if (::poll(&pfd, 1, RemainingMs(deadline)) <= 0) {
            return out;
        }
        std::uint8_t buf[512];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) {
            return out;
        }
        out.insert(out.end(), buf, buf + n);
    }
}

bool PtyClient::WaitHangup(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        pollfd pfd{fd_, POLLIN, 0};
        const int pr = ::poll(&pfd, 1, RemainingMs(deadline));
        if (pr <= 0) {
            return false;
        }
        // A hang-up shows as POLLHUP or POLLERR, or as a read of 0 or EIO; any data read in the
        // meantime is thrown away, not kept in pending_.
        if (pfd.revents & (POLLHUP | POLLERR)) {
            return true;
        }
        std::uint8_t buf[512];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n == 0 || (n < 0 && errno == EIO)) {
            return true;
        }
    }
}

std::optional<StateBlock> ReadState(PtyClient& client, std::uint8_t id) {
    StateBlock block{};
    // Each chunk's payload starts with its chunk number, and the rest is copied from chunk *
    // kChunkDataSize on, with bytes past the block's end dropped. Any missing, mismatched or
    // bad-checksum answer fails the whole read.
    for (int chunk = 0; chunk < kChunkCount; ++chunk) {
        const auto r =
            client.Transact(CM_MCS_CMD(id, kCodeGetState, static_cast<std::uint8_t>(chunk)));
        if (!r || r->code != kCodeStateChunk || r->payload.empty() || r->payload[0] != chunk ||
            !r->checksumOk) {
            return std::nullopt;
        }
        const std::size_t start = static_cast<std::size_t>(chunk) * kChunkDataSize;
        for (std::size_t i = 1; i < r->payload.size() && start + i - 1 < block.size(); ++i) {
            block[start + i - 1] = r->payload[i];
        }
    }
    return block;
}

std::optional<UnitImage> ReadImage(PtyClient& client, std::uint8_t id) {
    const auto block = ReadState(client, id);
    if (!block) {
        return std::nullopt;
    }
    UnitImage image = DefaultImage();
    UnpackStateBlock(*block, image);
    return image;
}

} // namespace quarix::device::test
