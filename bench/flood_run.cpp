// flood_run [SECONDS]: a timed run of the editor's session against a peer that, once the
// device has been read, floods the line without pause with probe answers, type answers and
// random well-formed frames (default 60 s). Reports the resident memory over time, the
// longest stall of the GUI thread's event loop, and whether the ID list, the image and the
// connection stayed as they were. Exit status 0 when they did.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "device/demo.h"
#include "device/virtual_device.h"
#include "device/wire.h"
#include "frames/frame_assembler.h"
#include "ui/session/device_scan.h"
#include "ui/session/device_session.h"

using namespace quarix;

namespace {

// Returns the resident size in kB, or -1 when the file or the line is missing. For example,
// "VmRSS:     51234 kB" yields 51234, because stol skips the blanks and stops at " kB".
long RssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// The far end of a pseudo-terminal: a virtual device answering what it is asked, and, once
// flooding, a writer that never pauses.
class Peer {
public:
    // The device is preloaded with DemoImage, which is what the editor should read back. The
    // master side is put in raw mode so frames pass byte for byte. The reader starts at once, so
    // the editor's probes and reads are answered before any flooding.
    Peer() : dev_(device::DeviceConfig{}) {
        dev_.SetCurrent(DemoImage());
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) {
            termios t{};
            ::tcgetattr(master_, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(master_, TCSANOW, &t);
            path_ = name;
        }
        reader_ = std::thread([this] { Read(); });
    }
    // stop_ is set first, so every loop notices it within one 50 ms poll. The flooder is joined
    // only if StartFlood ran, and the descriptors are closed only after both threads have ended.
    ~Peer() {
        stop_ = true;
        if (flooder_.joinable()) {
            flooder_.join();
        }
        reader_.join();
        ::close(master_);
        ::close(slave_);
    }
    const std::string& Path() const { return path_; }
    UnitImage Current() const { return dev_.Current(); }
    void StartFlood() {
        flooder_ = std::thread([this] { Flood(); });
    }
    std::uint64_t Flooded() const { return flooded_.load(); }

private:
    // The loop keeps polling until the whole frame is written or stop_ is set. The 50 ms timeout
    // lets a stop be seen even while the editor is not draining the terminal.
    void Write(const Bytes& b) {
        std::lock_guard lock(writeMutex_); // whole frames: answers and flood never interleave
        std::size_t off = 0;
        while (off < b.size() && !stop_) {
            pollfd p{master_, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const ssize_t n = ::write(master_, b.data() + off, b.size() - off);
            if (n > 0) {
                off += static_cast<std::size_t>(n);
            }
        }
    }
    // The assembler rebuilds frames from reads of any size. Only frames addressed to device 1, the
    // ID main selects, or to the broadcast address are answered, and an empty answer sends
    // nothing.
    void Read() {
        FrameAssembler assembler;
        std::vector<FrameAssembler::Event> events;
        std::uint8_t buf[512];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) {
                continue;
            }
            events.clear();
            assembler.Feed({buf, static_cast<std::size_t>(n)}, events);
            for (const auto& e : events) {
                if (e.kind == FrameAssembler::Event::Kind::kFrame &&
                    (e.bytes[3] == 1 || e.bytes[3] == kBroadcastAddress)) {
                    const Bytes answer = dev_.Answer(device::RequestFromFrame(e.bytes));
                    if (!answer.empty()) {
                        Write(answer);
                    }
                }
            }
        }
    }
    // The fixed seed gives the same flood on every run. Sources range over 1..254. Each frame is,
    // in roughly equal shares, an empty probe, a type answer, or a random code with 0..41 random
    // payload bytes, all sent to the editor's address.
    void Flood() {
        std::mt19937 rng(11);
        while (!stop_) {
            const auto source = static_cast<std::uint8_t>(1 + rng() % 254);
            Bytes payload;
            std::uint8_t code = kCodeProbe;
            switch (rng() % 3) {
            case 0:
                break;
            case 1:
                code = kCodeGetType;
                payload = {'2', 'x', '4', ' ', 'V', '0', '1', '4'};
                break;
            default:
                code = static_cast<std::uint8_t>(rng());
                payload.resize(rng() % 42);
                for (auto& b : payload) {
                    b = static_cast<std::uint8_t>(rng());
                }
                break;
            }
            Write(EncodeFrame(source, kEditorAddress, code, payload));
            // Counted once Write returns.
            ++flooded_;
        }
    }

    device::VirtualDevice dev_;
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> flooded_{0};
    // Shared by the reader's answers and the flooder, so their frames are never mixed.
    std::mutex writeMutex_;
    std::thread reader_;
    std::thread flooder_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    Peer peer;
    if (peer.Path().empty()) {
        std::fprintf(stderr, "flood_run: no pseudo-terminal\n");
        return 2;
    }
    // Only the peer's terminal is scanned, with refreshing off, device ID 1 and at most one
    // device.
    LDeviceSession session;
    session.Scan().SetExtraPorts({QString::fromStdString(peer.Path())});
    session.Scan().SetIncludeSystemPorts(false);
    session.SetRefreshing(false);
    session.SetDeviceID(1);
    session.SetScanLimit(1);

    // The event loop's longest stall: a 10 ms timer that should tick every 10 ms.
    QElapsedTimer sinceTick;
    // Holds the largest lateness of the 10 ms tick. For example, a 35 ms gap between ticks records
    // 25.
    qint64 longestStall = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceTick.restart() - 10); });

    long rssStart = 0;
    long rssMax = 0;
    QElapsedTimer clock;
    QTimer sample;
    sample.setInterval(5000);
    // Every 5 s, prints the elapsed time, resident size, frames flooded, ID count and connection
    // state, and keeps the peak resident size.
    QObject::connect(&sample, &QTimer::timeout, [&] {
        const long rss = RssKb();
        rssMax = std::max(rssMax, rss);
        std::printf("%5.0f s  RSS %ld kB  flooded %llu frames  IDs %zu  %s\n",
                    double(clock.elapsed()) / 1000.0, rss,
                    static_cast<unsigned long long>(peer.Flooded()), session.DeviceIds().size(),
                    session.IsOnLine() ? "OnLine" : "OffLine");
        std::fflush(stdout);
    });

    // Once the device has been read, the baseline memory is taken, the flood starts, and the
    // timers and the run's own end, with exit code 0, are armed.
    QObject::connect(&session, &LDeviceSession::stateRead, [&] {
        rssStart = RssKb();
        rssMax = rssStart;
        std::printf("device read; flooding for %d s from RSS %ld kB\n", seconds, rssStart);
        peer.StartFlood();
        clock.start();
        sinceTick.start();
        tick.start();
        sample.start();
        QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });
    });
    // Watchdog allowing 30 s to connect plus the run. Code 3 means stateRead never came. A read
    // slower than 30 s can also end the run here.
    QTimer::singleShot(30000 + seconds * 1000, &app, [] { QCoreApplication::exit(3); });
    session.StartUpConnect();
    if (QCoreApplication::exec() == 3) {
        std::fprintf(stderr, "flood_run: the device was never read\n");
        return 3;
    }
    const long rssEnd = RssKb();
    // The editor's image must still equal the device's image after the flood.
    const bool same = session.Unit().Image() == peer.Current();
    std::printf("flooded %llu frames in %d s; RSS %ld -> %ld kB (max %ld); longest event-loop "
                "stall %lld ms; IDs %zu; image %s; %s\n",
                static_cast<unsigned long long>(peer.Flooded()), seconds, rssStart, rssEnd, rssMax,
                static_cast<long long>(longestStall), session.DeviceIds().size(),
                same ? "unchanged" : "CHANGED", session.IsOnLine() ? "OnLine" : "OffLine");
    session.Close();
    // The exit status rests only on exactly one ID and an unchanged image. The connection state is
    // printed but not tested.
    return session.DeviceIds().size() == 1 && same ? 0 : 1;
}
