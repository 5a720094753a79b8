// The connection at the device's own timings, and two devices sharing one line.
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>

#include "device/demo.h"
#include "device/virtual_line.h"
#include "link/comm_proc.h"
#include "ui/tfm_main.h"
#include "ui_test_support.h"
#include "virtual_line_support.h"

using namespace quarix;

namespace {

// Level polling would keep the line busy; these tests watch the keep-alive alone.
void NoLevelPolling(TfmMain& w) {
    auto* level = w.findChild<QAction*>("miLevelDisplay");
    if (level != nullptr && level->isEnabled() && level->isChecked()) {
        level->trigger();
    }
    w.Session().SetLevelDisplay(false);
}

int SourceOf(const LoggedFrame& f) {
    return f.bytes.size() > 2 ? static_cast<unsigned char>(f.bytes[2]) : -1;
}

int ChunkOf(const LoggedFrame& f) {
    return f.bytes.size() > 6 ? static_cast<unsigned char>(f.bytes[6]) : -1;
}

} // namespace

class ConnectionTiming : public QObject {
    Q_OBJECT

private slots:
    void silentDeviceAtRealTimings();
    void twoDevicesOnOneLine();
};

// A device that falls silent right after the state read, with the device's own timings: the
// keep-alive polls 2 s after the last request, the poll is written three times 2 s apart, and
// the editor goes off line seven silences of 2 s after the poll, about 16 s after the last
// request: not at the first silence, and not much later.
void ConnectionTiming::silentDeviceAtRealTimings() {
    Line line;
    line.Device()->SetCurrent(DemoImage());
    UiFixture f({line.Path()}, false, LConnectionTimings{});
    TfmMain& w = *f.window;
    NoLevelPolling(w);

    QElapsedTimer sinceRead;
    int replyWaitAtRead = -1;
    int resendLimitAtRead = -1;
    // Falls silent from inside the handler of the last chunk: nothing more is answered.
    connect(&w, &TfmMain::stateRead, &w, [&] {
        line.line->SetSilent(true);
        sinceRead.start();
        replyWaitAtRead = w.Link()->ReplyWait();
        resendLimitAtRead = w.Link()->ResendLimit();
    });
    w.findChild<QAction*>("bnConnect")->trigger();
    QVERIFY(WaitFor([&] { return sinceRead.isValid(); }, 10000));
    QCOMPARE(w.ConnectionState(), QString("OnLine"));
    // After the scan: the handshake's reply wait and resend limit.
    QCOMPARE(replyWaitAtRead, 1000);
    QCOMPARE(resendLimitAtRead, 2);

    // Still on line well past the first silences (1 s reply wait, 2 s to the poll).
    QVERIFY(!WaitFor([&] { return w.ConnectionState() == "OffLine"; }, 14500));
    QCOMPARE(w.Link()->ReplyWait(), 2000); // the poll's own wait
    QVERIFY(WaitFor([&] { return w.ConnectionState() == "OffLine"; }, 5000));
    const qint64 offLineAfter = sinceRead.elapsed();
    qInfo("off line %lld ms after the state read", offLineAfter);
    QVERIFY2(offLineAfter >= 15000 && offLineAfter <= 18500,
             qPrintable(QString::number(offLineAfter)));

    // The line shows the poll and its two rewrites, 2 s apart, the first 2 s after the last
    // request the device answered.
    const QList<LoggedFrame> log = line.Log();
    qint64 lastRequestUs = -1; // the request of chunk 7; later copies are the link's rewrites
    QList<qint64> polls;
    for (const LoggedFrame& fr : log) {
        if (fr.dir == "rx" && fr.code == kCodeGetState && ChunkOf(fr) == 7 && lastRequestUs < 0) {
            lastRequestUs = fr.us;
        }
        if (fr.dir == "rx" && fr.code == kCodeKeepAlive) {
            polls.append(fr.us);
        }
    }
    QVERIFY(lastRequestUs >= 0);
    QCOMPARE(polls.size(), 3);
    const double firstPollMs = double(polls[0] - lastRequestUs) / 1000.0;
    QVERIFY2(firstPollMs >= 2000.0 && firstPollMs < 2600.0,
             qPrintable(QString::number(firstPollMs)));
    for (int i = 1; i < polls.size(); ++i) {
        const double gapMs = double(polls[i] - polls[i - 1]) / 1000.0;
        QVERIFY2(gapMs >= 1990.0 && gapMs < 2600.0, qPrintable(QString::number(gapMs)));
    }
}

// IDs 1 and 2 on one line, the scan looking for both: the editor reads the last one found;
// choosing the other ID in the list reads that device, and every state chunk is asked of the
// device that answered the chunk before it.
void ConnectionTiming::twoDevicesOnOneLine() {
    device::LineOptions o;
    o.ids = {1, 2};
    Line line(o);
    UnitImage first = DemoImage();
    UnitImage second = DefaultImage();
    second.in[0].gain = 100;
    second.out[3].delay = 4761;
    std::copy_n("Second device ", kNameLength, second.name.begin());
    line.line->Device(1)->SetCurrent(first);
    line.line->Device(2)->SetCurrent(second);

    UiFixture f({line.Path()}, false);
    TfmMain& w = *f.window;
    NoLevelPolling(w);
    w.SetDeviceID(1);
    w.SetScanLimit(2);
    w.findChild<QAction*>("bnConnect")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(w.Unit().Image() == second, 5000);
    auto* ids = w.findChild<QComboBox*>("cbIdNumber");
    QCOMPARE(ids->count(), 2);
    QCOMPARE(ids->itemText(0), QString("1"));
    QCOMPARE(ids->itemText(1), QString("2"));
    QCOMPARE(int(w.GetDeviceID()), 2);

    const int before = static_cast<int>(line.Log().size());
    emit ids->activated(0);
    QCOMPARE(int(w.GetDeviceID()), 1);
    QTRY_VERIFY_WITH_TIMEOUT(w.Unit().Image() == first, 5000);
    // Everything after the switch is asked of device 1, keep-alives aside (they poll the
    // device the scan found last).
    QTRY_VERIFY_WITH_TIMEOUT(Requests(line.Log().mid(before)).contains("39:7"), 2000);
    const QList<LoggedFrame> afterSwitch = line.Log().mid(before);
    for (const LoggedFrame& fr : afterSwitch) {
        if (fr.dir == "rx" && fr.code != kCodeKeepAlive) {
            QCOMPARE(fr.dst, 1);
        }
    }

    emit ids->activated(1);
    QTRY_VERIFY_WITH_TIMEOUT(w.Unit().Image() == second, 5000);

    // Chunk n + 1 goes to the device that sent chunk n, in every read of the test.
    const QList<LoggedFrame> log = line.Log();
    int checked = 0;
    for (int i = 0; i < log.size(); ++i) {
        const LoggedFrame& answer = log[i];
        if (answer.dir != "tx" || answer.code != kCodeStateChunk || ChunkOf(answer) >= 7) {
            continue;
        }
        for (int j = i + 1; j < log.size(); ++j) {
            const LoggedFrame& next = log[j];
            if (next.dir == "rx" && next.code == kCodeGetState &&
                ChunkOf(next) == ChunkOf(answer) + 1) {
                QCOMPARE(next.dst, SourceOf(answer));
                ++checked;
                break;
            }
        }
    }
    QVERIFY(checked >= 3 * 7);
}

QTEST_MAIN(ConnectionTiming)
#include "test_connection_timing.moc"
