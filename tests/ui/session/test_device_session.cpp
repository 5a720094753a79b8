// The device session without any window, against the virtual device on a pseudo-terminal: the
// start-up scan and handshake, a device that falls silent, a locked front panel.
#include <QSignalSpy>
#include <QtTest>

#include "device/demo.h"
#include "link/comm_proc.h"
#include "session_test_support.h"
#include "ui/session/device_scan.h"
#include "ui/session/device_session.h"
#include "virtual_line_support.h"

using namespace quarix;

namespace {

// A session set up as the window sets it up at creation, scanning only `port`.
struct SessionFixture {
    explicit SessionFixture(const QString& port, LConnectionTimings timings = FastTimings())
        : session(timings) {
        ScanOnly(session, {port});
        // Messages are recorded, never shown.
        QObject::connect(&session, &LDeviceSession::information,
                         [this](const QString& text) { messages.append(text); });
    }
    LDeviceSession session;
    QStringList messages;
};

} // namespace

class DeviceSessionTest : public QObject {
    Q_OBJECT

private slots:
    void startUpScanReadsTheDevice();
    void silentDeviceTakesTheSessionOffLine();
    void lockedDeviceStopsAfterTheStatus();
};

void DeviceSessionTest::startUpScanReadsTheDevice() {
    Line line;
    const UnitImage image = DemoImage();
    line.Device()->SetCurrent(image);
    line.Device()->StorePreset(2, "Front Fill", image);

    SessionFixture f(line.Path());
    QSignalSpy started(&f.session, &LDeviceSession::scanStarted);
    QSignalSpy found(&f.session, &LDeviceSession::deviceFound);
    QSignalSpy online(&f.session, &LDeviceSession::onlineChanged);
    QSignalSpy read(&f.session, &LDeviceSession::stateRead);
    QSignalSpy scanFound(&f.session.Scan(), &LDeviceScan::found);
    f.session.StartUpConnect();

    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 5000);
    QCOMPARE(started.count(), 1);
    QCOMPARE(found.count(), 1);
    QCOMPARE(found.at(0).at(0).toInt(), 1); // ID 1 at position 0
    QCOMPARE(found.at(0).at(1).toInt(), 0);
    QCOMPARE(online.count(), 1);
    QVERIFY(online.at(0).at(0).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(scanFound.count(), 1, 2000);
    QVERIFY(f.session.IsOnLine());
    QVERIFY(f.session.Unit().Image() == image);
    QCOMPARE(f.session.DeviceIds(), std::vector<std::uint8_t>{1});
    QCOMPARE(f.session.Presets().names[2], QString("Front Fill    "));
    QCOMPARE(f.messages, QStringList());

    QTRY_VERIFY_WITH_TIMEOUT(Requests(line.Log()).contains("39:7"), 2000);
    QStringList requests = Requests(line.Log());
    requests.removeDuplicates(); // a request the link wrote again after a silence counts once
    QCOMPARE(requests, (QStringList{"16", "19", "44", "34", "20", "41:0", "41:2", "39:0", "39:1",
                                    "39:2", "39:3", "39:4", "39:5", "39:6", "39:7"}));
}

void DeviceSessionTest::silentDeviceTakesTheSessionOffLine() {
    Line line;
    const UnitImage image = DemoImage();
    line.Device()->SetCurrent(image);
    SessionFixture f(line.Path());
    QSignalSpy read(&f.session, &LDeviceSession::stateRead);
    QSignalSpy gone(&f.session, &LDeviceSession::disconnected);
    f.session.StartUpConnect();
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 5000);

    line.line->SetSilent(true);
    // Keep-alive, two rewrites and four silences, then off line.
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 8000);
    QVERIFY(!f.session.IsOnLine());
    QVERIFY(f.session.Link() == nullptr);
    QVERIFY(f.session.Unit().Image() == image); // the image keeps what was read
}

void DeviceSessionTest::lockedDeviceStopsAfterTheStatus() {
    device::LineOptions o;
    o.lockedPassword = "1234";
    Line line(o);
    SessionFixture f(line.Path());
    QSignalSpy prompt(&f.session, &LDeviceSession::unlockPromptDue);
    QSignalSpy read(&f.session, &LDeviceSession::stateRead);
    f.session.StartUpConnect();
    QTRY_COMPARE_WITH_TIMEOUT(prompt.count(), 1, 5000);
    QVERIFY(f.session.IsOnLine());
    QVERIFY(f.session.IsLockPromptDue());
    QTest::qWait(300); // nothing more is asked for in the meantime
    QStringList requests = Requests(line.Log());
    requests.removeDuplicates();
    QCOMPARE(requests, (QStringList{"16", "19", "44"}));
    QCOMPARE(read.count(), 0);
}

QTEST_GUILESS_MAIN(DeviceSessionTest)
#include "test_device_session.moc"
