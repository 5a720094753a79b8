// Timed tool run: how long a user's edit takes to reach the device while the level meters poll.
// The editor's window (offscreen) talks to a paced virtual device (9600 8N1 byte rate) on a
// pseudo-terminal; each edit is a gain change, timed from the setter call until the device
// holds the new value. Edits start at random moments against the 300 ms poll tick.
//
//   edit_latency [EDITS]     (default 200; run with QT_QPA_PLATFORM=offscreen)
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "device/virtual_line.h"
#include "ui/tfm_main.h"

using namespace quarix;

namespace {

template <class Pred> bool Spin(Pred pred, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    return true;
}

struct Figures {
    double median = 0, p95 = 0, max = 0, min = 0;
};

Figures Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    Figures f;
    if (v.empty()) {
        return f;
    }
    f.min = v.front();
    f.median = v[v.size() / 2];
    f.p95 = v[std::min(v.size() - 1, (v.size() * 95) / 100)];
    f.max = v.back();
    return f;
}

std::vector<double> Measure(TfmMain& w, device::VirtualDevice& dev, int edits, std::mt19937& rng) {
    std::vector<double> ms;
    std::uniform_int_distribution<int> pause(0, 300);
    for (int i = 0; i < edits; ++i) {
        const auto gain = static_cast<std::uint8_t>(100 + (i % 40));
        QElapsedTimer gap;
        gap.start();
        const int wait = pause(rng);
        Spin([&] { return gap.elapsed() >= wait; }, 1000);
        QElapsedTimer t;
        t.start();
        w.Unit().SetGain(kGroupOutput, i % 4, gain);
        if (!Spin([&] { return dev.Current().out[static_cast<std::size_t>(i % 4)].gain == gain; },
                  5000)) {
            std::fprintf(stderr, "edit %d never reached the device\n", i);
            continue;
        }
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int edits = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    device::LineOptions lo;
    lo.pace = true;
    std::string error;
    auto line = device::VirtualLine::Start(lo, &error);
    if (!line) {
        std::fprintf(stderr, "cannot start the virtual line: %s\n", error.c_str());
        return 1;
    }
    LEditorOptions o;
    o.extraPorts = {QString::fromStdString(line->SlavePath())};
    o.includeSystemPorts = false;
    TfmMain w(o);
    w.show();
    if (!Spin([&] { return w.ConnectionState() == "OnLine" && w.Session().IsLevelPolling(); },
              20000)) {
        std::fprintf(stderr, "the editor did not connect\n");
        return 1;
    }
    device::VirtualDevice& dev = *line->Device(1);
    std::mt19937 rng(14);

    // 11-byte gain frame and 9-byte acknowledgement; 9-byte level request and 32-byte reply.
    const double byteMs = device::kByteMicroseconds / 1000.0;
    const double frameTimes = 2 * (11 + 9) * byteMs;
    const double poll = (9 + 32) * byteMs;

    const std::vector<double> polling = Measure(w, dev, edits, rng);
    const std::uint64_t pollsBefore = line->Counters().framesReceived;
    w.findChild<QAction*>("miLevelDisplay")->trigger(); // polls off
    Spin([] { return false; }, 400);
    const std::vector<double> quiet = Measure(w, dev, edits / 2, rng);
    (void)pollsBefore;

    const Figures a = Summarise(polling);
    const Figures b = Summarise(quiet);
    std::printf("edit latency to the paced device (ms), %zu edits while polling, %zu without\n",
                polling.size(), quiet.size());
    std::printf("  polling : min %.1f  median %.1f  p95 %.1f  max %.1f\n", a.min, a.median, a.p95,
                a.max);
    std::printf("  quiet   : min %.1f  median %.1f  p95 %.1f  max %.1f\n", b.min, b.median, b.p95,
                b.max);
    std::printf("  budget  : two frame times (%.1f) + one poll (%.1f) = %.1f\n", frameTimes, poll,
                frameTimes + poll);
    w.close();
    return a.max <= frameTimes + poll ? 0 : 2;
}
