// The editor against the virtual device on a pseudo-terminal: start-up scan, handshake, preset
// directory and state read, rejected versions, a device that falls silent or hangs up, a locked
// front panel, and the scan over several ports.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "device/demo.h"
#include "device/virtual_line.h"
#include "graph/fft_draw.h"
#include "link/comm_proc.h"
#include "response/response_set.h"
#include "ui/dialogs/tfm_network.h"
#include "ui/session/device_scan.h"
#include "ui/tfm_main.h"
#include "ui_test_support.h"
#include "virtual_line_support.h"

using namespace quarix;

namespace {

QString ScanLabel(TfmMain& w) {
    return w.Network()->findChild<QLabel*>("lblScan")->text();
}

} // namespace

class Connection : public QObject {
    Q_OBJECT

private slots:
    void startupReadsTheWholeDevice();
    void versionMismatchReleasesAndGoesOffLine_data();
    void versionMismatchReleasesAndGoesOffLine();
    void silentOrHungUpDeviceTakesEditorOffLine_data();
    void silentOrHungUpDeviceTakesEditorOffLine();
    void lockedDeviceStopsAfterStatus();
    void scanFindsDeviceOnSecondPort();
    void scanWithNoDevice();
    void unopenablePortSaysWhy();
    void connectButtonDisconnects();
    void closingWindowReleases();
    void shortAndOddRepliesAreSafe();
    void pacedTurnaround();
};

void Connection::startupReadsTheWholeDevice() {
    Line line;
    const UnitImage image = DemoImage();
    line.Device()->SetCurrent(image);
    line.Device()->StorePreset(0, "Main PA", image);
    line.Device()->StorePreset(5, "Stage Left", DefaultImage());

    UiFixture f({line.Path()}, /*autoConnect=*/true);
    TfmMain& w = *f.window;
    QTRY_COMPARE_WITH_TIMEOUT(w.ConnectionState(), QString("OnLine"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(w.Unit().Image() == line.Device()->Current(), 5000);
    QCOMPARE(f.messenger.texts, QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(w.Network()->isHidden(), 5000);
    QCOMPARE(w.findChild<QComboBox*>("cbIdNumber")->currentText(), QString("1"));

    // The handshake and the reads go out in order; no parameter frame follows the refresh.
    QTRY_VERIFY_WITH_TIMEOUT(Requests(line.Log()).contains("39:7"), 2000);
    QTest::qWait(100);
    const QStringList expected = {"16",   "19",   "44",   "34",   "20",   "41:0", "41:5", "39:0",
                                  "39:1", "39:2", "39:3", "39:4", "39:5", "39:6", "39:7"};
    // A request the link wrote again after a silence counts once.
    QStringList requests = Requests(line.Log());
    requests.removeDuplicates();
    QCOMPARE(requests, expected);

    // Names and the current preset arrived.
    const QStringList presets = w.PresetList();
    QCOMPARE(presets.at(1), QString("     U00=  Main PA       "));
    QCOMPARE(presets.at(6), QString("     U05=  Stage Left    "));
    QCOMPARE(presets.at(2), QString("     U01=  Default Preset"));
    QVERIFY(w.Unit().IsPresetUsed(0) && w.Unit().IsPresetUsed(5) && !w.Unit().IsPresetUsed(1));
    QCOMPARE(w.CurrentPresetNumber(), line.Device()->PresetNumber());

    // Every graph shows its channel's total.
    for (int tag = 0; tag < kChannelCount; ++tag) {
        std::vector<double> y;
        QVERIFY(w.Graph(tag)->GetPlotY(kTotalPlotNumber, y));
        QCOMPARE(int(y.size()), kGridPoints);
        const auto total = w.ResponseSet(tag).Total();
        QVERIFY(std::equal(y.begin(), y.end(), total.begin()));
    }
    // Out1 has a 24 dB/oct low-pass at 1.2 kHz in the demo settings: far above it, the total drops.
    QVERIFY(w.ResponseSet(2).Total()[4000] < -30.0);

    // Choosing the device already in use sends nothing but lengthens the reply wait.
    const int framesBefore = static_cast<int>(line.Log().size());
    emit w.findChild<QComboBox*>("cbIdNumber")->activated(0);
    QCOMPARE(w.Link()->ReplyWait(), FastTimings().switchDeviceReplyWait);
    QTest::qWait(50);
    const QList<LoggedFrame> log = line.Log();
    for (int i = framesBefore; i < log.size(); ++i) {
        // Keep-alives and rewrites of the held frame may pass; a directory read may not.
        QVERIFY(!(log[i].dir == "rx" && log[i].code == kCodeGetPresetTable));
    }

    // A picture for a person to look at.
    const QByteArray buildDir = qgetenv("QUARIX_BUILD_DIR");
    const QString png = (buildDir.isEmpty() ? QDir::tempPath() : QString(buildDir)) +
                        "/quarix-editor-connected.png";
    QTest::mouseClick(w.findChild<QWidget*>("ilbOut1Peq"), Qt::LeftButton);
    QTRY_VERIFY(w.findChild<QWidget*>("ipPanelPeqOut1")->isVisible());
    QVERIFY(w.grab().save(png));
}

void Connection::versionMismatchReleasesAndGoesOffLine_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("message");
    const QString versionMsg = "The Control Unit's Version is UnMatched!!";
    const QString typeMsg = "The Control Unit's Type is UnMatched!!";
    QTest::newRow("last digit") << "2x4 V015" << versionMsg;
    QTest::newRow("one blank more") << "2x4 V014 " << versionMsg;
    QTest::newRow("capital X") << "2X4 V014" << typeMsg;
    QTest::newRow("empty") << "" << typeMsg;
}

void Connection::versionMismatchReleasesAndGoesOffLine() {
    QFETCH(QString, version);
    QFETCH(QString, message);
    device::LineOptions o;
    o.version = version.toStdString();
    Line line(o);
    UiFixture f({line.Path()}, true);
    QTRY_COMPARE_WITH_TIMEOUT(f.messenger.texts, QStringList{message}, 5000);
    QCOMPARE(f.window->ConnectionState(), QString("OffLine"));
    // Released, then off line once the disconnect timer has run.
    QTRY_VERIFY_WITH_TIMEOUT(f.window->Link() == nullptr, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QList<LoggedFrame> log = line.Log();
            return std::any_of(log.begin(), log.end(), [](const LoggedFrame& fr) {
                return fr.dir == "rx" && fr.code == kCodeRelease && fr.dst == 255;
            });
        }(),
        2000);
    QCOMPARE(f.window->ConnectionState(), QString("OffLine"));
    QVERIFY(!Requests(line.Log()).contains("44"));
}

void Connection::silentOrHungUpDeviceTakesEditorOffLine_data() {
    QTest::addColumn<bool>("hangup");
    QTest::newRow("falls silent") << false;
    QTest::newRow("hangs up") << true;
}

void Connection::silentOrHungUpDeviceTakesEditorOffLine() {
    QFETCH(bool, hangup);
    Line line;
    const UnitImage image = DemoImage();
    line.Device()->SetCurrent(image);
    UiFixture f({line.Path()}, true);
    TfmMain& w = *f.window;
    QTRY_VERIFY_WITH_TIMEOUT(w.Unit().Image() == image, 5000);
    QCOMPARE(w.ConnectionState(), QString("OnLine"));
    // The trouble starts once the device has been read.
    if (hangup) {
        line.line->Stop(); // the cable is pulled: the port hangs up
    } else {
        line.line->SetSilent(true);
    }
    // Silence: keep-alive after 200 ms, two rewrites and four silences of 200 ms, then off line.
    QTRY_COMPARE_WITH_TIMEOUT(w.ConnectionState(), QString("OffLine"), 8000);
    QVERIFY(w.Link() == nullptr);
    // The image and the controls keep what was read, and editing goes on.
    QVERIFY(w.Unit().Image() == image);
    w.Unit().SetGain(kGroupOutput, 0, 100);
    QCOMPARE(int(w.Unit().GetGain(kGroupOutput, 0)), 100);
}

void Connection::lockedDeviceStopsAfterStatus() {
    device::LineOptions o;
    o.lockedPassword = "1234";
    Line line(o);
    UiFixture f({line.Path()}, true);
    QTRY_COMPARE_WITH_TIMEOUT(f.window->ConnectionState(), QString("OnLine"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(f.window->IsLockPromptDue(), 2000);
    QTest::qWait(300);
    // The link may write the held status request again after a silence; nothing new follows.
    QStringList requests = Requests(line.Log());
    requests.removeDuplicates();
    QCOMPARE(requests, (QStringList{"16", "19", "44"}));
}

void Connection::scanFindsDeviceOnSecondPort() {
    DeadPort dead;
    Line line;
    QTemporaryDir dir;
    // Symlinks give the ports names whose numbers fix the order: the dead one first.
    const QString first = dir.path() + "/port1";
    const QString second = dir.path() + "/port2";
    QVERIFY(QFile::link(dead.path, first));
    QVERIFY(QFile::link(line.Path(), second));
    UiFixture f({second, first}, true);
    TfmMain& w = *f.window;
    QTRY_COMPARE_WITH_TIMEOUT(ScanLabel(w), QString("Scaning Port %1 ......").arg(first), 2000);
    QCOMPARE(w.Session().Scan().Ports(), (QStringList{first, second}));
    QTRY_COMPARE_WITH_TIMEOUT(w.ConnectionState(), QString("OnLine"), 8000);
    QCOMPARE(w.PortName(), second);
    QTRY_VERIFY(w.Network()->isHidden());
}

void Connection::scanWithNoDevice() {
    DeadPort a;
    DeadPort b;
    UiFixture f({a.path, b.path}, true);
    TfmMain& w = *f.window;
    QTRY_VERIFY_WITH_TIMEOUT(w.Network()->isVisible(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(ScanLabel(w), QString("No Device found."), 8000);
    QTRY_VERIFY(w.Network()->findChild<QPushButton*>("btnOK")->isEnabled());
    QVERIFY(w.Network()->findChild<QPushButton*>("btnExit")->isEnabled());
    QVERIFY(w.Network()->findChild<QPushButton*>("btnSetId")->isEnabled());
    QCOMPARE(w.Network()->findChild<QLabel*>("lblDeviceID")->text(), QString());
    QVERIFY(w.Link() == nullptr);
    QCOMPARE(w.ConnectionState(), QString("OffLine"));

    // No port at all: at once, with only Exit enabled.
    UiFixture none({}, false);
    none.window->Network()->show();
    none.window->Session().Scan().Start();
    QCOMPARE(ScanLabel(*none.window), QString("No Device found."));
    QVERIFY(!none.window->Network()->findChild<QPushButton*>("btnOK")->isEnabled());
    QVERIFY(none.window->Network()->findChild<QPushButton*>("btnExit")->isEnabled());
}

void Connection::unopenablePortSaysWhy() {
    UiFixture f({"/nonexistent/ttyUSB9"}, true);
    QTRY_COMPARE_WITH_TIMEOUT(f.messenger.texts, QStringList{"COM Port Error!!"}, 3000);
    const QString info = f.window->findChild<QLabel*>("stInfo")->text();
    QVERIFY2(info.contains("/nonexistent/ttyUSB9"), qPrintable(info));
    QVERIFY2(info.contains("No such file", Qt::CaseInsensitive) ||
                 info.contains("not found", Qt::CaseInsensitive),
             qPrintable(info));
}

void Connection::connectButtonDisconnects() {
    Line line;
    // Idle when the button is pressed: a release queued behind a keep-alive is discarded.
    LConnectionTimings t = FastTimings();
    t.keepAliveInterval = 60000;
    // Answers slowed by a loaded machine must not cause rewrites, whose answers keep frames in
    // flight.
    t.scanCompleteReplyWait = 1000;
    line.Device()->SetCurrent(DemoImage());
    UiFixture f({line.Path()}, true, t);
    TfmMain& w = *f.window;
    QTRY_VERIFY_WITH_TIMEOUT(w.Unit().Image() == line.Device()->Current(), 5000);
    QCOMPARE(w.ConnectionState(), QString("OnLine"));
    // The link thread marks the link idle just after the last answer was handled: a release
    // sent before that would be queued behind it and discarded, as it must be.
    QTRY_VERIFY_WITH_TIMEOUT(w.Link() != nullptr && w.Link()->IsIdle(), 5000);
    w.findChild<QAction*>("bnConnect")->trigger();
    QCOMPARE(w.ConnectionState(), QString("OffLine"));
    QVERIFY(w.Link() == nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const LoggedFrame& fr : line.Log()) {
                if (fr.dir == "rx" && fr.code == kCodeRelease && fr.dst == 255) {
                    return true;
                }
            }
            return false;
        }(),
        2000);
    // Commands while off line are dropped; the image keeps the edit.
    w.Unit().SetGain(kGroupInput, 0, 90);
    QCOMPARE(int(w.Unit().GetGain(kGroupInput, 0)), 90);
}

void Connection::closingWindowReleases() {
    Line line;
    // No keep-alive in flight when the window closes: a release queued behind one is discarded.
    LConnectionTimings t = FastTimings();
    t.keepAliveInterval = 60000;
    // Answers slowed by a loaded machine must not cause rewrites, whose answers keep frames in
    // flight.
    t.scanCompleteReplyWait = 1000;
    line.Device()->SetCurrent(DemoImage()); // differs from the editor's defaults
    UiFixture f({line.Path()}, true, t);
    QTRY_VERIFY_WITH_TIMEOUT(f.window->Unit().Image() == line.Device()->Current(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(f.window->Link() != nullptr && f.window->Link()->IsIdle(), 5000);
    f.window->close();
    QVERIFY(f.window->Link() == nullptr);
    QCOMPARE(f.window->ConnectionState(), QString("OnLine")); // the status bar is left alone
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QList<LoggedFrame> log = line.Log();
            return std::any_of(log.begin(), log.end(), [](const LoggedFrame& fr) {
                return fr.dir == "rx" && fr.code == kCodeRelease && fr.dst == 255;
            });
        }(),
        2000);
}

// Every answer the dispatch knows, with no payload, a short one, and garbage: nothing is read
// past the payload (the sanitizer build checks), nothing crashes, the device's settings stay.
void Connection::shortAndOddRepliesAreSafe() {
    Line line;
    line.Device()->SetCurrent(DemoImage());
    UiFixture f({line.Path()}, true);
    TfmMain& w = *f.window;
    QTRY_VERIFY_WITH_TIMEOUT(w.Unit().Image() == line.Device()->Current(), 5000);
    const UnitImage before = w.Unit().Image();
    auto frame = [](std::uint8_t code, const QByteArray& payload) {
        Bytes b = {0x10, 0x02, 0x05, 0x00, static_cast<std::uint8_t>(payload.size() + 1), code};
        for (char c : payload) {
            b.push_back(static_cast<std::uint8_t>(c));
        }
        b.push_back(0x10);
        b.push_back(0x03);
        b.push_back(0x00); // checksums are not examined
        return b;
    };
    // The type answer goes last: a mismatch takes the editor off line.
    const std::uint8_t codes[] = {1, 16, 20, 34, 36, 37, 40, 41, 44, 45, 64, 0, 18, 255, 19};
    const QByteArray payloads[] = {QByteArray(), QByteArray(1, '\x21'), QByteArray(5, '\xFF')};
    for (std::uint8_t code : codes) {
        for (const QByteArray& p : payloads) {
            w.LinkFrame(w.Link(), frame(code, p), 0);
        }
    }
    // Garbage and bare bytes as a frame.
    w.LinkFrame(w.Link(), Bytes{}, 0);
    w.LinkFrame(w.Link(), Bytes{0x10}, 0);
    w.LinkFrame(w.Link(), Bytes{0x10, 0x02, 0x05}, 0);
    QCOMPARE(f.messenger.texts,
             QStringList(std::size(payloads), "The Control Unit's Type is UnMatched!!"));
    // A state chunk numbered past the block, and a short one, left the image alone.
    QVERIFY(w.Unit().Image() == before);
    QTRY_VERIFY_WITH_TIMEOUT(w.Link() == nullptr, 2000);
}

// Turnaround from the last byte of an answer to the next request during the connection
// sequence, at the real byte rate. Measured on the device's log; the answer's last byte leaves
// the device (its length) x 1.0417 ms after the answer was logged.
void Connection::pacedTurnaround() {
    device::LineOptions o;
    o.pace = true;
    Line line(o);
    line.Device()->StorePreset(2, "Paced", DefaultImage());
    line.Device()->SetCurrent(DemoImage());
    UiFixture f({line.Path()}, true);
    // QTRY_* would sleep the GUI thread between tries and measure the test, not the editor.
    QVERIFY(WaitFor([&] { return f.window->Unit().Image() == line.Device()->Current(); }, 15000));
    const QList<LoggedFrame> log = line.Log();
    std::vector<double> gaps;
    for (int i = 0; i + 1 < log.size(); ++i) {
        if (log[i].dir != "tx" || log[i + 1].dir != "rx" || log[i + 1].code == kCodeKeepAlive) {
            continue;
        }
        // Byte k of an answer leaves k byte times after the answer was logged.
        const double lastByteUs =
            double(log[i].us) + double(log[i].bytes.size() - 1) * device::kByteMicroseconds;
        // The request's first byte reaches the device a request length earlier than its end.
        gaps.push_back(double(log[i + 1].us) - lastByteUs);
    }
    QVERIFY(gaps.size() >= 10);
    std::sort(gaps.begin(), gaps.end());
    const double median = gaps[gaps.size() / 2];
    // Reported, not asserted: on a loaded machine this measures the scheduler. The speed goal is
    // measured by bench/transfer_timing.
    qInfo("turnaround median %.3f ms over %zu answers", median / 1000.0, gaps.size());
}

QTEST_MAIN(Connection)
#include "test_connection.moc"
