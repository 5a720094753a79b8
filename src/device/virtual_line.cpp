/*
 * Runs a set of VirtualDevices behind one pseudo-terminal. Start validates the options, builds one
 * device per ID, opens the master and a held slave set to raw mode, and starts a thread in Run.
 * The thread polls the master, feeds bytes to a FrameAssembler, hands each good frame to the
 * device it addresses and writes the answer back. Answers can be paced per byte, delayed, dropped,
 * prefixed with junk, corrupted, silenced or followed by a hang-up. An eventfd lets Stop wake
 * every wait in the thread, counters are atomics, and traffic can be logged as JSON lines.
 */
#include "device/virtual_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>

#include "device/wire.h"

namespace quarix::device {

namespace {

using Clock = std::chrono::steady_clock;

// A write that the reader leaves stuck in a full pseudo-terminal for this long is dropped.
constexpr auto kWriteGiveUp = std::chrono::seconds(2);
// Upper bound on the junk bytes written before one answer.
constexpr int kMaxGarbage = 8;

std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

void CloseFd(int& fd) {
    // Resetting to -1 lets Stop, the hang-up and ~Impl all call this on the same field without
    // closing a descriptor twice.
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

struct VirtualLine::Impl {
    LineOptions options;
    int master = -1;
    int slave = -1; // held open so that the editor closing its port never hangs up the line
    int wake = -1;  // eventfd: Stop wakes the thread through it
    std::FILE* log = nullptr;
    Clock::time_point start = Clock::now();
    std::atomic<bool> stop{false};
    // Seeded from options.seed in Start, so the same seed and the same traffic inject the same
    // faults.
    std::mt19937_64 rng;
    FrameAssembler assembler;

    ~Impl() {
        CloseFd(master);
        CloseFd(slave);
        CloseFd(wake);
        if (log != nullptr) {
            std::fclose(log);
        }
    }

    bool Chance(double p) {
        // Returns without drawing, so rates left at zero do not shift the random sequence the
        // other faults see.
        if (p <= 0.0) {
            return false;
        }
        return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p;
    }

    // Sleeps until `deadline`; false when Stop asked the thread to end meanwhile.
    bool WaitUntil(Clock::time_point deadline) {
        // Each pass recomputes the time left, so an early return from ppoll, such as on a signal,
        // just waits again.
        for (;;) {
            if (stop.load()) {
                return false;
            }
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero()) {
                return true;
            }
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            pollfd pfd{wake, POLLIN, 0};
            // The eventfd is never read, so once Stop writes to it every later wait returns at
            // once.
            if (::ppoll(&pfd, 1, &ts, nullptr) > 0) {
                return false;
            }
        }
    }

    enum class WriteResult { kWritten, kGaveUp, kStopped };

    // The master is non-blocking, so a zero or EAGAIN write means the terminal buffer is full.
    WriteResult WriteAll(const std::uint8_t* data, std::size_t size) {
        const auto giveUp = Clock::now() + kWriteGiveUp;
        while (size > 0) {
            // After a hang-up the master is closed, and nothing more can be written.
            if (master < 0) {
                return WriteResult::kGaveUp;
            }
            const ssize_t n = ::write(master, data, size);
            if (n > 0) {
                data += n;
                size -= static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return WriteResult::kGaveUp;
            }
            // Nobody is reading the other end and the terminal buffer is full: wait a little.
            if (Clock::now() > giveUp) {
                return WriteResult::kGaveUp;
            }
            pollfd fds[2] = {{master, POLLOUT, 0}, {wake, POLLIN, 0}};
            // On a timeout or when the master becomes writable, the loop simply retries the write.
            if (::poll(fds, 2, 50) > 0 && (fds[1].revents & POLLIN)) {
                return WriteResult::kStopped;
            }
        }
        return WriteResult::kWritten;
    }

    // Writes bytes on the line; with pacing, byte i leaves at t0 + i byte times.
    WriteResult Send(const Bytes& bytes) {
        if (!options.pace) {
            return WriteAll(bytes.data(), bytes.size());
        }
        const auto t0 = Clock::now();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Times are measured from one start point, so a late byte does not delay the rest:
            // byte 3 leaves 3 × kByteMicroseconds after t0, rounded to the nanosecond.
            const auto at = t0 + std::chrono::nanoseconds(static_cast<long long>(
                                     std::llround(i * kByteMicroseconds * 1000.0)));
            if (!WaitUntil(at)) {
                return WriteResult::kStopped;
            }
            // Each byte is written alone so that it leaves at its own time.
            const WriteResult r = WriteAll(&bytes[i], 1);
            if (r != WriteResult::kWritten) {
                return r;
            }
        }
        return WriteResult::kWritten;
    }

    void Log(const char* dir, std::span<const std::uint8_t> bytes, const char* note,
             bool frameFields) {
        if (log == nullptr) {
            return;
        }
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        std::fprintf(log, "{\"t_us\":%lld,\"dir\":\"%s\"", static_cast<long long>(us), dir);
        // Source, destination and code sit at bytes 2, 3 and 5 of a frame; shorter byte runs get
        // no frame fields.
        if (frameFields && bytes.size() >= 6) {
            std::fprintf(log, ",\"src\":%u,\"dst\":%u,\"code\":%u", bytes[2], bytes[3], bytes[5]);
        }
        if (note != nullptr) {
            std::fprintf(log, ",\"note\":\"%s\"", note);
        }
        std::fprintf(log, ",\"hex\":\"%s\"}\n", HexText(bytes).c_str());
        // Flushed after every line so the log can be followed while the line runs.
        std::fflush(log);
    }
};

VirtualLine::VirtualLine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

VirtualLine::~VirtualLine() {
    // Stop joins the thread before the members it uses are destroyed.
    Stop();
}

std::unique_ptr<VirtualLine> VirtualLine::Start(const LineOptions& options, std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<VirtualLine> {
        if (error != nullptr) {
            *error = std::move(why);
        }
        return nullptr;
    };
    // Options are checked before any descriptor is opened, and the first problem found is
    // reported.
    if (options.ids.empty()) {
        return fail("no device ID");
    }
    std::set<std::uint8_t> seen;
    for (std::uint8_t id : options.ids) {
        if (id < kMinDeviceId || id > kMaxDeviceId) {
            return fail("device ID " + std::to_string(id) + " is outside 1..254");
        }
        if (!seen.insert(id).second) {
            return fail("device ID " + std::to_string(id) + " is given twice");
        }
    }
    // Memory files pair with IDs by position. Fewer files leave the last devices without one, and
    // an empty entry skips its device.
    if (options.memoryFiles.size() > options.ids.size()) {
        return fail("more memory files than devices");
    }
    if (options.version.size() > kMaxPayload) {
        return fail("version text longer than 254 bytes");
    }
    if (options.lockedPassword && options.lockedPassword->size() > kPasswordLength) {
        return fail("lock password longer than 4 characters");
    }
    for (double rate : {options.dropRate, options.garbageRate, options.corruptRate}) {
        // The negated test also rejects NaN.
        if (!(rate >= 0.0 && rate <= 1.0)) {
            return fail("fault rates must lie between 0 and 1");
        }
    }
    if (options.answerDelayMs < 0 || options.partialTimeoutMs <= 0) {
        return fail("delays must not be negative");
    }

    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->rng.seed(options.seed);
    // From here on a failure returns nullptr, which destroys the line; its destructor's Stop finds
    // no thread and closes whatever was opened.
    auto line = std::unique_ptr<VirtualLine>(new VirtualLine(std::move(impl)));
    Impl& m = *line->impl_;

    // Devices are built before the terminal, so a bad memory file fails before any terminal
    // exists.
    for (std::size_t i = 0; i < options.ids.size(); ++i) {
        DeviceConfig config;
        config.id = options.ids[i];
        config.version = options.version;
        config.lockedPassword = options.lockedPassword;
        config.seed = options.seed;
        auto dev = std::make_unique<VirtualDevice>(config);
        if (i < options.memoryFiles.size() && !options.memoryFiles[i].empty()) {
            std::string why;
            if (!dev->AttachMemoryFile(options.memoryFiles[i], &why)) {
                return fail(why);
            }
        }
        line->devices_.emplace(config.id, std::move(dev));
    }

    m.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m.master < 0) {
        return fail(ErrnoText("posix_openpt"));
    }
    if (::grantpt(m.master) != 0 || ::unlockpt(m.master) != 0) {
        return fail(ErrnoText("unlockpt"));
    }
    char name[256] = {};
    if (::ptsname_r(m.master, name, sizeof name) != 0) {
        return fail(ErrnoText("ptsname"));
    }
    line->slavePath_ = name;
    // The slave is kept open for the life of the line.
    m.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m.slave < 0) {
        return fail(ErrnoText(name));
    }
    termios tio{};
    if (::tcgetattr(m.slave, &tio) != 0) {
        return fail(ErrnoText("tcgetattr"));
    }
    // A plain 8N1 byte pipe: no echo, no line editing, no translation.
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines and CREAD enables the receiver. Byte timing on the
    // line comes from Send's pacing.
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    if (::tcsetattr(m.slave, TCSANOW, &tio) != 0) {
        return fail(ErrnoText("tcsetattr"));
    }
    const int flags = ::fcntl(m.master, F_GETFL);
    // A non-blocking master lets WriteAll and the read loop wait in poll, where the wake
    // descriptor can interrupt them.
    if (flags < 0 || ::fcntl(m.master, F_SETFL, flags | O_NONBLOCK) != 0) {
        return fail(ErrnoText("fcntl"));
    }
    m.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m.wake < 0) {
        return fail(ErrnoText("eventfd"));
    }
    if (!options.logPath.empty()) {
        // The "e" mode opens the log with close-on-exec, like the other descriptors.
        m.log = std::fopen(options.logPath.c_str(), "we");
        if (m.log == nullptr) {
            return fail(ErrnoText(options.logPath.c_str()));
        }
    }

    // Log timestamps count from here.
    m.start = Clock::now();
    line->running_ = true;
    // The thread holds a raw pointer, which stays valid because the destructor joins the thread
    // before the line goes away.
    line->thread_ = std::thread([raw = line.get()] { raw->Run(); });
    return line;
}

void VirtualLine::Stop() {
    // The mutex makes concurrent or repeated Stop calls join only once; later calls find the
    // thread no longer joinable.
    std::lock_guard lock(stopMutex_);
    if (thread_.joinable()) {
        impl_->stop = true;
        const std::uint64_t one = 1;
        // Writing 1 makes the eventfd readable for good, which wakes poll, ppoll and every later
        // wait in the thread.
        [[maybe_unused]] const ssize_t n = ::write(impl_->wake, &one, sizeof one);
        thread_.join();
    }
    running_ = false;
    // Descriptors are closed only after the join, so the thread never uses a closed one. The wake
    // descriptor stays open until ~Impl.
    CloseFd(impl_->master);
    CloseFd(impl_->slave);
    if (impl_->log != nullptr) {
        std::fclose(impl_->log);
        impl_->log = nullptr;
    }
}

VirtualDevice* VirtualLine::Device(int id) const {
    const auto it = devices_.find(static_cast<std::uint8_t>(id));
    // The cast wraps, so 257 would find device 1; the range check rejects such values.
    return id >= 0 && id <= 255 && it != devices_.end() ? it->second.get() : nullptr;
}

std::vector<std::uint8_t> VirtualLine::Ids() const {
    std::vector<std::uint8_t> ids;
    for (const auto& [id, dev] : devices_) {
        ids.push_back(id);
    }
    return ids;
}

LineCounters VirtualLine::Counters() const {
    // Each counter is read separately, so the four values need not come from the same instant.
    return {received_.load(), answered_.load(), bad_.load(), dropped_.load()};
}

void VirtualLine::Run() {
    Impl& m = *impl_;
    const LineOptions& opt = m.options;
    std::vector<FrameAssembler::Event> events;
    auto lastByte = Clock::now();
    // At most 512 bytes are read per pass.
    std::uint8_t buf[512];

    auto hangUp = [&] {
        // As if the cable were pulled: the editor's end sees the terminal go away. Closing the
        // master discards what the other end has not read yet, so the last answer is given a
        // moment to be taken first, as it would have been on a real wire.
        // (The terminal hands written bytes over a moment later, hence the short first wait.)
        const auto giveUp = Clock::now() + std::chrono::seconds(1);
        // The first wait lets the terminal hand over the answer. FIONREAD on the slave is then
        // checked every 2 ms until the editor has read everything, the one-second limit passes, or
        // Stop arrives.
        m.WaitUntil(Clock::now() + std::chrono::milliseconds(20));
        int queued = 0;
        while (::ioctl(m.slave, FIONREAD, &queued) == 0 && queued > 0 && Clock::now() < giveUp) {
            if (!m.WaitUntil(Clock::now() + std::chrono::milliseconds(2))) {
                break;
            }
        }
        m.Log("tx", {}, "hangup", false);
        CloseFd(m.master);
        CloseFd(m.slave);
        // With the master closed, the main loop, which needs master >= 0, ends.
        hungUp_ = true;
    };

    // One good frame; false when the thread has to end (stop or hang-up).
    auto dispatch = [&](const Bytes& frame) -> bool {
        received_++;
        const std::uint8_t dst = frame[3];
        const LCmd cmd = RequestFromFrame(frame);
        // Broadcasts reach every device, get no answer and bypass the fault options; they count as
        // received but not as answered.
        if (dst == kBroadcastAddress) {
            m.Log("rx", frame, "broadcast", true);
            for (auto& [id, dev] : devices_) {
                dev->Answer(cmd);
            }
            return true;
        }
        VirtualDevice* dev = Device(dst);
        if (dev == nullptr) {
            m.Log("rx", frame, "other-id", true);
            return true;
        }
        // This runs when the answer count has already been reached, as with hangupAfter 0: the
        // first addressed frame then hangs up the line without an answer.
        if (opt.hangupAfter >= 0 &&
            answered_.load() >= static_cast<std::uint64_t>(opt.hangupAfter)) {
            m.Log("rx", frame, nullptr, true);
            hangUp();
            return false;
        }
        // silent_ can be switched at run time. silentAfter N lets N answers through and then
        // ignores addressed frames, counting them as dropped.
        if (silent_.load() || (opt.silentAfter >= 0 &&
                               answered_.load() >= static_cast<std::uint64_t>(opt.silentAfter))) {
            dropped_++;
            m.Log("rx", frame, "silent", true);
            return true;
        }
        if (m.Chance(opt.dropRate)) {
            dropped_++;
            m.Log("rx", frame, "dropped", true);
            return true;
        }
        m.Log("rx", frame, nullptr, true);
        // The device is called only now, so dropped and silent frames change no device state.
        Bytes answer = dev->Answer(cmd);
        if (answer.empty()) {
            return true;
        }
        // A run-time override of zero or more wins; a negative one falls back to the option.
        const int delayMs = answerDelayMs_.load() >= 0 ? answerDelayMs_.load() : opt.answerDelayMs;
        if (delayMs > 0 && !m.WaitUntil(Clock::now() + std::chrono::milliseconds(delayMs))) {
            return false;
        }
        if (m.Chance(opt.garbageRate)) {
            // Never a 0x10, so a receiver hunting for the start marker skips all of it.
            const int count = std::uniform_int_distribution<int>(1, kMaxGarbage)(m.rng);
            Bytes junk;
            for (int i = 0; i < count; ++i) {
                std::uint8_t b = kFrameStart1;
                // Draws repeat until the byte is not the start marker.
                while (b == kFrameStart1) {
                    b = static_cast<std::uint8_t>(
                        std::uniform_int_distribution<int>(0, 255)(m.rng));
                }
                junk.push_back(b);
            }
            m.Log("tx", junk, "garbage", false);
            if (m.Send(junk) == Impl::WriteResult::kStopped) {
                return false;
            }
        }
        const char* note = nullptr;
        if (m.Chance(opt.corruptRate)) {
            // Any byte but the start markers and LEN: the frame keeps its length, and the
            // receiver's end-marker or checksum check has to catch it.
            std::size_t pos = 4;
            while (pos == 4) {
                // Position 4 is redrawn, and positions 0 and 1 are never drawn.
                pos = std::uniform_int_distribution<std::size_t>(2, answer.size() - 1)(m.rng);
            }
            // XOR with a value from 1..255 always changes the byte.
            answer[pos] ^=
                static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, 255)(m.rng));
            note = "corrupted";
        }
        m.Log("tx", answer, note, true);
        const Impl::WriteResult r = m.Send(answer);
        if (r == Impl::WriteResult::kStopped) {
            return false;
        }
        // An answer that could not be written is logged but not counted as answered, and the
        // thread keeps going.
        if (r == Impl::WriteResult::kGaveUp) {
            m.Log("tx", {}, "write-failed", false);
            return true;
        }
        answered_++;
        // With hangupAfter 3, the third answer is written in full and the line then hangs up.
        if (opt.hangupAfter >= 0 &&
            answered_.load() >= static_cast<std::uint64_t>(opt.hangupAfter)) {
            hangUp();
            return false;
        }
        return true;
    };

    auto process = [&]() -> bool {
        // Events are handled in the order the assembler produced them. Returning false leaves the
        // rest unhandled, since the thread then ends.
        for (const FrameAssembler::Event& e : events) {
            switch (e.kind) {
            case FrameAssembler::Event::Kind::kJunk:
                m.Log("rx", e.bytes, "junk", false);
                break;
            case FrameAssembler::Event::Kind::kBadFrame:
                bad_++;
                m.Log("rx", e.bytes, FrameFaultName(e.fault), true);
                break;
            case FrameAssembler::Event::Kind::kFrame:
                if (!dispatch(e.bytes)) {
                    return false;
                }
                break;
            }
        }
        events.clear();
        return true;
    };

    while (!m.stop.load() && m.master >= 0) {
        // Without a partial frame, poll waits only for bytes or the wake.
        int timeout = -1;
        if (m.assembler.HasPartial()) {
            const auto due = lastByte + std::chrono::milliseconds(opt.partialTimeoutMs);
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
            // The timeout is the milliseconds until partialTimeoutMs after the last byte, plus one
            // to land past the deadline despite truncation. With 50 ms and the last byte 20 ms ago
            // it is 31; the clamp keeps it between 0 and the full timeout plus one.
            timeout =
                static_cast<int>(std::clamp<long long>(left + 1, 0, opt.partialTimeoutMs + 1));
        }
        pollfd fds[2] = {{m.master, POLLIN, 0}, {m.wake, POLLIN, 0}};
        const int r = ::poll(fds, 2, timeout);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // The wake is checked before data, so Stop wins over pending input.
        if (fds[1].revents & POLLIN) {
            break;
        }
        if (r == 0) {
            // A poll timeout can come slightly early, so the elapsed time is checked again before
            // the partial frame is flushed into events.
            if (m.assembler.HasPartial() &&
                Clock::now() - lastByte >= std::chrono::milliseconds(opt.partialTimeoutMs)) {
                m.assembler.Flush(events);
                if (!process()) {
                    break;
                }
            }
            continue;
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(m.master, buf, sizeof buf);
            if (n > 0) {
                // Every read restarts the partial-frame timer.
                lastByte = Clock::now();
                m.assembler.Feed({buf, static_cast<std::size_t>(n)}, events);
                if (!process()) {
                    break;
                }
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
        }
        // Hang-up or error on the master with no data: cannot happen while the slave is held
        // open, but never spin on it.
        if (!m.WaitUntil(Clock::now() + std::chrono::milliseconds(50))) {
            break;
        }
    }
    // Cleared on every exit, a hang-up or error included, not only through Stop.
    running_ = false;
}

} // namespace quarix::device
