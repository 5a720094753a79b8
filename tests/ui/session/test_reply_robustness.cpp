// The session against devices and peers that misbehave: corrupted, garbled and lost answers, a
// device slower than the reply wait, a peer flooding the line, a bogus header, and ports on
// which the scan could stall. The image only ever holds what the device sent, and every scan
// ends.
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <map>
#include <random>
#include <thread>

#include "device/demo.h"
#include "device/virtual_device.h"
#include "device/wire.h"
#include "link/comm_proc.h"
#include "link/pty_peer.h"
#include "session_test_support.h"
#include "ui/session/device_scan.h"
#include "ui/session/device_session.h"
#include "virtual_line_support.h"

using namespace quarix;

namespace {

struct SessionFixture {
    explicit SessionFixture(const QStringList& ports, LConnectionTimings timings = FastTimings())
        : session(timings) {
        ScanOnly(session, ports);
        QObject::connect(&session, &LDeviceSession::information,
                         [this](const QString& text) { messages.append(text); });
        QObject::connect(&session.Scan(), &LDeviceScan::statusText,
                         [this](const QString& text) { statuses.append(text); });
        QObject::connect(
            &session.Scan(), &LDeviceScan::buttonsEnabled,
            [this](bool scan, bool exit, bool setId) { buttonsEnabled = scan && exit && setId; });
    }
    LDeviceSession session;
    QStringList messages;
    QStringList statuses;
    bool buttonsEnabled = false;
};

// Presets whose names differ by single characters: a corrupted byte would show.
const std::map<int, std::string> kPresets = {
    {0, "Bar Test State"}, {5, "Bar Test Stage"}, {9, "Front Fill"}};

void StorePresets(device::VirtualDevice& dev) {
    for (const auto& [slot, name] : kPresets) {
        dev.StorePreset(slot, name, DefaultImage());
    }
}

// The image and the names the session read are exactly the device's.
bool HoldsDevice(const LDeviceSession& s, const device::VirtualDevice& dev, QString* why) {
    if (!(s.Unit().Image() == dev.Current())) {
        *why = "image differs";
        return false;
    }
    for (const auto& [slot, name] : kPresets) {
        const std::string stored = dev.SlotName(slot);
        const QString expected = PresetNameText(std::span<const char>(stored));
        if (s.Presets().names[static_cast<std::size_t>(slot)] != expected) {
            *why = "name of slot " + QString::number(slot) + " is \"" +
                   s.Presets().names[static_cast<std::size_t>(slot)] + "\"";
            return false;
        }
    }
    return true;
}

// A device on a PtyPeer: the virtual device answers every checked frame addressed to it.
struct PeerDevice {
    PeerDevice() : dev(device::DeviceConfig{}) {
        dev.SetCurrent(DemoImage());
        StorePresets(dev);
    }
    // `tamper` may change (or drop, by emptying) each answer before it is written.
    void Answer(std::function<void(const Bytes& request, Bytes& answer)> tamper = {}) {
        peer.SetResponder([this, tamper](const Bytes& frame) -> std::optional<Bytes> {
            if (frame[3] != 1 && frame[3] != kBroadcastAddress) {
                return std::nullopt;
            }
            std::lock_guard lock(mutex);
            Bytes answer = dev.Answer(device::RequestFromFrame(frame));
            if (tamper) {
                tamper(frame, answer);
            }
            if (answer.empty()) {
                return std::nullopt;
            }
            return answer;
        });
    }
    std::mutex mutex;
    device::VirtualDevice dev;
    test::PtyPeer peer;
};

} // namespace

class ReplyRobustness : public QObject {
    Q_OBJECT

private slots:
    void faultyLineNeverShowsWhatTheDeviceDidNotSend();
    void slowDeviceGetsEachRequestAtMostTwice();
    void floodOfUnaskedFramesChangesNothing();
    void bogusHeaderGivesWayToTheNextAnswer();
    void everyScanEnds_data();
    void everyScanEnds();
};

// Fixed seeds; each connection either ends on line holding exactly the device's state or goes
// off line (or finds nothing) within the link's times.
void ReplyRobustness::faultyLineNeverShowsWhatTheDeviceDidNotSend() {
    int complete = 0;
    int failed = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        device::LineOptions o;
        o.corruptRate = 0.08;
        o.garbageRate = 0.15;
        o.dropRate = 0.04;
        o.seed = seed;
        Line line(o);
        line.Device()->SetCurrent(DemoImage());
        StorePresets(*line.Device());
        SessionFixture f({line.Path()});
        QSignalSpy read(&f.session, &LDeviceSession::stateRead);
        QSignalSpy gone(&f.session, &LDeviceSession::disconnected);
        f.session.StartUpConnect();
        // Read, gone off line again, or the scan found nothing.
        const bool ended = QTest::qWaitFor(
            [&] {
                return read.count() > 0 || gone.count() > 0 ||
                       (!f.session.Scan().IsRunning() && !f.statuses.isEmpty() &&
                        f.statuses.last().startsWith(LDeviceScan::NoDeviceText()));
            },
            15000);
        QVERIFY2(ended, qPrintable(QString("seed %1: neither read nor ended").arg(seed)));
        if (read.count() > 0) {
            QString why;
            QVERIFY2(HoldsDevice(f.session, *line.Device(), &why),
                     qPrintable(QString("seed %1: %2").arg(seed).arg(why)));
            QVERIFY(f.session.IsOnLine());
            ++complete;
        } else {
            QTRY_VERIFY(!f.session.IsOnLine() && f.session.Link() == nullptr);
            ++failed;
        }
        QVERIFY2(!f.messages.contains("The Control Unit's Type is UnMatched!!") &&
                     !f.messages.contains("The Control Unit's Version is UnMatched!!"),
                 qPrintable(QString("seed %1: false rejection").arg(seed)));
    }
    qInfo("%d connections read the device, %d ended without it", complete, failed);
    QVERIFY(complete > 0);
}

// Reply wait 200 ms, answers 220 ms late once on line (the 1 s / 1.1 s case, scaled down).
void ReplyRobustness::slowDeviceGetsEachRequestAtMostTwice() {
    Line line;
    line.Device()->SetCurrent(DemoImage());
    StorePresets(*line.Device());
    LConnectionTimings t = FastTimings();
    t.scanCompleteReplyWait = 200;
    t.keepAliveInterval = 60000;
    SessionFixture f({line.Path()}, t);
    QObject::connect(&f.session, &LDeviceSession::onlineChanged, [&line](bool on) {
        if (on) {
            line.line->SetAnswerDelay(220);
        }
    });
    QSignalSpy read(&f.session, &LDeviceSession::stateRead);
    f.session.StartUpConnect();
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 30000);
    QString why;
    QVERIFY2(HoldsDevice(f.session, *line.Device(), &why), qPrintable(why));
    QVERIFY(f.session.IsOnLine());
    QTest::qWait(600); // answers still on their way
    std::map<QString, int> sent;
    for (const QString& r : Requests(line.Log())) {
        ++sent[r];
    }
    QVERIFY(sent.count("39:7") == 1);
    for (const auto& [request, count] : sent) {
        QVERIFY2(count <= 2, qPrintable(QString("%1 sent %2 times").arg(request).arg(count)));
    }
}

// Once the device is read, a peer floods the line with probe answers, type answers and random
// well-formed frames: none was asked for, so the ID list, the image and the names stay.
void ReplyRobustness::floodOfUnaskedFramesChangesNothing() {
    PeerDevice d;
    QVERIFY(d.peer.Ok());
    d.Answer();
    SessionFixture f({d.peer.Path()});
    QSignalSpy read(&f.session, &LDeviceSession::stateRead);
    f.session.StartUpConnect();
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 5000);

    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<int> frames{0};
    std::thread flood([&] {
        std::mt19937 rng(7);
        auto byte = [&rng] { return static_cast<std::uint8_t>(rng() & 0xFF); };
        while (!stop) {
            const std::uint8_t source = static_cast<std::uint8_t>(1 + rng() % 254);
            Bytes frame;
            switch (rng() % 3) {
            case 0:
                frame = EncodeFrame(source, kEditorAddress, kCodeProbe, {});
                break;
            case 1: {
                const Bytes type = {'2', 'x', '4', ' ', 'V', '0', '1', '4'};
                frame = EncodeFrame(source, kEditorAddress, kCodeGetType, type);
                break;
            }
            default: {
                Bytes payload(rng() % 42);
                for (auto& b : payload) {
                    b = byte();
                }
                frame = EncodeFrame(source, kEditorAddress, byte(), payload);
                break;
            }
            }
            d.peer.Send(frame);
            ++frames;
        }
        finished = true;
    });
    int handled = 0;
    QObject::connect(&f.session, &LDeviceSession::replyReceived, [&handled] { ++handled; });
    // A real event loop (QTest::qWait sleeps between passes): the editor reads at its own pace.
    WaitFor([] { return false; }, 3000);
    stop = true;
    // A write blocked on a full line ends only while the editor reads.
    const bool flooded = WaitFor([&] { return finished.load(); }, 10000);
    flood.join();
    QVERIFY(flooded);
    qInfo("%d frames sent, %d passed on to the chains", frames.load(), handled);
    QVERIFY(frames > 100);
    QCOMPARE(f.session.DeviceIds(), std::vector<std::uint8_t>{1});
    QString why;
    QVERIFY2(HoldsDevice(f.session, d.dev, &why), qPrintable(why));
    QVERIFY(f.session.IsOnLine());
    QVERIFY(f.messages.isEmpty());
}

// A header announcing 263 bytes comes just before the answer to a state request: the answer
// is found inside the given-up partial frame and the read goes on.
void ReplyRobustness::bogusHeaderGivesWayToTheNextAnswer() {
    PeerDevice d;
    QVERIFY(d.peer.Ok());
    std::atomic<bool> done{false};
    d.Answer([&done](const Bytes& request, Bytes& answer) {
        if (request[5] == kCodeGetState && request[6] == 2 && !done.exchange(true)) {
            answer.insert(answer.begin(), {0x10, 0x02, 0x01, 0x00, 0xFF});
        }
    });
    SessionFixture f({d.peer.Path()});
    QSignalSpy read(&f.session, &LDeviceSession::stateRead);
    f.session.StartUpConnect();
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 5000);
    QVERIFY(done);
    QString why;
    QVERIFY2(HoldsDevice(f.session, d.dev, &why), qPrintable(why));
}

// A port that cannot be opened, one whose line is never quiet, one that vanishes while probed
// and a device that answers the probe but never the type request: each ends its port's
// attempt, the next port is tried, and after the last one the buttons are enabled again.
void ReplyRobustness::everyScanEnds_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("cannot be opened") << "unopenable";
    QTest::newRow("never quiet") << "noisy";
    QTest::newRow("vanishes while probed") << "vanishing";
    QTest::newRow("answers the probe only") << "probe-only";
}

void ReplyRobustness::everyScanEnds() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    DeadPort dead;
    test::PtyPeer peer;
    std::atomic<bool> stop{false};
    std::thread noise;
    const QString first = dir.path() + "/port1";
    const QString second = dir.path() + "/port2";
    QVERIFY(QFile::link(dead.path, second));
    if (kind != "unopenable") {
        QVERIFY(QFile::link(peer.Path(), first));
    }
    if (kind == "noisy") {
        noise = std::thread([&] {
            while (!stop) {
                peer.Send(Bytes(8, 0x55)); // never a frame, never a 0x10
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    } else if (kind == "vanishing") {
        peer.SetResponder([&peer](const Bytes&) -> std::optional<Bytes> {
            std::thread([&peer] { peer.Vanish(); }).detach();
            return std::nullopt;
        });
    } else if (kind == "probe-only") {
        peer.SetResponder([](const Bytes& frame) -> std::optional<Bytes> {
            if (frame[5] == kCodeProbe) {
                return test::DeviceFrame(frame[3], kCodeProbe);
            }
            return std::nullopt;
        });
    }
    SessionFixture f({first, second});
    f.session.ConnectButton();
    const bool ended =
        QTest::qWaitFor([&] { return !f.session.Scan().IsRunning() && f.buttonsEnabled; }, 10000);
    stop = true; // the noise thread never blocks long: the link reads all the time
    if (noise.joinable()) {
        noise.join();
    }
    QVERIFY2(ended, qPrintable(f.statuses.join(" | ")));
    QVERIFY(f.statuses.contains(QString("Scaning Port %1 ......").arg(second)));
    QVERIFY(f.session.Link() == nullptr);
    QVERIFY(!f.session.IsOnLine());
    if (kind == "unopenable") {
        QCOMPARE(f.messages, QStringList{"COM Port Error!!"});
        QVERIFY(std::any_of(f.statuses.begin(), f.statuses.end(), [&](const QString& s) {
            return s.startsWith("Cannot open " + first + ": ");
        }));
        QCOMPARE(f.statuses.last(), "No Device found.\nCannot open: " + first);
    } else {
        QVERIFY(f.messages.isEmpty());
        QCOMPARE(f.statuses.last(), QString("No Device found."));
    }
    if (kind == "probe-only") {
        QVERIFY(f.statuses.contains(first + ": no answer to the type request"));
    }
}

QTEST_GUILESS_MAIN(ReplyRobustness)
#include "test_reply_robustness.moc"
