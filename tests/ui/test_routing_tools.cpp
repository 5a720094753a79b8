// The editor's tools against the virtual device: routing matrix and its sketch, channel copy
// on the device and in the image, the test signal, the level meters and the front-panel lock.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <algorithm>

#include "device/demo.h"
#include "device/virtual_line.h"
#include "graph/fft_draw.h"
#include "link/comm_proc.h"
#include "response/response_set.h"
#include "ui/dialogs/tfm_copy.h"
#include "ui/dialogs/tfm_lock_password.h"
#include "ui/dialogs/tfm_lock_setup.h"
#include "ui/dialogs/tfm_test.h"
#include "ui/panels/block_diagram.h"
#include "ui/panels/level_meters.h"
#include "ui/session/lock_chain.h"
#include "ui/tfm_main.h"
#include "ui_test_support.h"
#include "virtual_line_support.h"
#include "widgets/level_bar.h"

using namespace quarix;

namespace {

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kFuchsia(0xFF, 0x00, 0xFF);
const QColor kBlue(0x00, 0x00, 0xFF);

// Payloads of the frames the editor sent with `code`, in order. A frame the link wrote again
// after a silence (a loaded machine) counts once.
QList<QByteArray> Sent(const QList<LoggedFrame>& log, int code) {
    QList<QByteArray> out;
    QByteArray last;
    for (const LoggedFrame& f : log) {
        // Only frames the device received ("rx") count. Frames with no code and keep-alives are
        // skipped here and do not update the repeat check below.
        if (f.dir != "rx" || f.code < 0 || f.code == kCodeKeepAlive) {
            continue;
        }
        // The payload is the frame minus its first 6 and last 3 bytes, so frames under 9 bytes are
        // skipped; an 11-byte frame yields its bytes 6 and 7. A frame equal to the one just before
        // it is taken as a rewrite, so two identical edits written back to back also count once.
        if (f.code == code && f.bytes.size() >= 9 && f.bytes != last) {
            out.append(f.bytes.mid(6, f.bytes.size() - 9));
        }
        // last follows every kept frame of any code, so a repeat with another frame between them
        // counts again.
        last = f.bytes;
    }
    return out;
}

// Builds a two-byte payload from the low bytes of a and b. For example, Bytes2(1, 3) is the matrix
// frame that sets output index 1 to 3.
QByteArray Bytes2(int a, int b) {
    QByteArray p;
    p.append(char(a));
    p.append(char(b));
    return p;
}

// Waits until the window is on line and holds the device's state. On a loaded machine the link
// may write a state request again and both answers arrive: the read is over once no further
// state request has gone out for a while.
void WaitConnected(TfmMain& w, Line& line) {
    QTRY_COMPARE_WITH_TIMEOUT(w.ConnectionState(), QString("OnLine"), 5000);
    // "39:7" is the last request of the state read, as the request order checked in
    // copyOnDeviceSendsOnlyTheCopyThenReadsBack shows.
    QTRY_VERIFY_WITH_TIMEOUT(Requests(line.Log()).contains("39:7"), 5000);
    auto stateRequests = [&] {
        return Requests(line.Log()).filter(QRegularExpression("^39:")).size();
    };
    // seen starts at -1, so the first pass always samples. The loop ends when the count of "39:"
    // requests held steady over one 250 ms wait, or after 20 passes, about five seconds.
    for (int seen = -1, tries = 0; seen != stateRequests() && tries < 20; ++tries) {
        seen = stateRequests();
        QTest::qWait(250);
    }
    // The image is compared only after the requests settle, so a late second answer has already
    // been applied.
    QTRY_VERIFY_WITH_TIMEOUT(w.Unit().Image() == line.Device()->Current(), 3000);
}

QAction* Action(TfmMain& w, const char* name) {
    return w.findChild<QAction*>(name);
}

// Whether the sketch shows a line of `color` through column x near the line's own y.
bool SketchHasLine(TfmMain& w, int fromY, int toY, const QColor& color) {
    QWidget* sketch = w.findChild<QWidget*>("pbRouting");
    const QImage img = sketch->grab().toImage();
    const int right = sketch->width() - 1;
    // Sample three columns away from where other lines cross.
    int hits = 0;
    for (int x : {right / 4, right / 2 + 7, (right * 3) / 4 + 5}) {
        // y lies on the straight line from (0, fromY) to (right, toY), using integer division:
        // right 199, fromY 0, toY 33 gives y 8 at x 49. The rows one above and one below absorb
        // the rounding.
        const int y = fromY + (toY - fromY) * x / right;
        for (int dy = -1; dy <= 1; ++dy) {
            if (y + dy >= 0 && y + dy < img.height() && img.pixelColor(x, y + dy) == color) {
                ++hits;
                break;
            }
        }
    }
    // All three samples must hit, so a line drawn only in part, or a colour crossing one column,
    // reads as absent.
    return hits == 3;
}

Bytes LevelFrame(const QByteArray& payload) {
    // Builds a level reply as the device would send it, to hand straight to LinkFrame without
    // going through the virtual line.
    return EncodeFrame(1, kEditorAddress, kCodeGetLevels,
                       std::span(reinterpret_cast<const std::uint8_t*>(payload.constData()),
                                 static_cast<std::size_t>(payload.size())));
}

QByteArray Words(const std::array<quint32, 6>& words) {
    QByteArray p;
    for (quint32 w : words) {
        // Each word is written low byte first, four bytes per channel, so six words make 24 bytes;
        // 0x01000000 becomes 00 00 00 01.
        for (int k = 0; k < 4; ++k) {
            p.append(char((w >> (8 * k)) & 0xFF));
        }
    }
    return p;
}

int Position(TfmMain& w, const QString& name) {
    auto* bar = w.findChild<LProgressBar*>(name);
    // -1 marks a missing bar, so callers can tell it apart from a bar at zero.
    return bar == nullptr ? -1 : bar->property("position").toInt();
}

QStringList BarNames() {
    QStringList names;
    for (int tag = 0; tag < kChannelCount; ++tag) {
        // Every channel has a level bar and a backup. Only tags 2 and up, the outputs, also carry
        // a limiter bar and its backup. With six channels that gives 12 + 8 = 20 names, the count
        // asserted in levelDisplayOffBlanksAndStopsPolls.
        names << "pb" + ChannelName(tag) + "Level"
              << "pb" + ChannelName(tag) + "LevelBackup";
        if (tag >= 2) {
            names << "pb" + ChannelName(tag) + "Limit"
                  << "pb" + ChannelName(tag) + "LimitBackup";
        }
    }
    return names;
}

int LitBars(TfmMain& w) {
    int lit = 0;
    for (const QString& n : BarNames()) {
        // A missing bar's -1 counts as unlit, so LitBars alone cannot prove that the bars exist.
        lit += Position(w, n) > 0 ? 1 : 0;
    }
    return lit;
}

void ClickCopy(TfmMain& w, int number) {
    Action(w, "miCopy")->trigger();
    auto* dialog = w.findChild<TfmCopy*>();
    QTRY_VERIFY(dialog->isVisible());
    auto* button = dialog->findChild<QPushButton*>(QString("btnCopy%1").arg(number));
    // The button's tag must equal the number the caller passes; a mismatch stops the test before
    // any click.
    QCOMPARE(button->property("tag").toInt(), number);
    QTest::mouseClick(button, Qt::LeftButton);
    // Waiting for the dialog to hide means the click has been handled before the caller reads the
    // image.
    QTRY_VERIFY(!dialog->isVisible());
}

LConnectionTimings PatientTimings() {
    // The unlock tests hold a frame unanswered for over a second: the link must not give up.
    LConnectionTimings t = FastTimings();
    // Every other timing comes from FastTimings; only the reply wait is raised, to 3000.
    t.scanCompleteReplyWait = 3000;
    return t;
}

} // namespace

// Runs the editor's routing, copy, test-signal, level-meter and lock tools against a virtual
// device, with each private slot one QtTest case. Cases that need a device build a Line, start a
// UiFixture on its path and call WaitConnected before acting. The offline cases edit the window's
// image directly. Checks read the line's frame log, the virtual device's state and widgets found
// by object name. levelReplyThresholds takes its rows from levelReplyThresholds_data.
class RoutingTools : public QObject {
    Q_OBJECT

private slots:
    void matrixBoxesStoreSendAndDraw();
    void copyDialogCaptions();
    void offlineCopyKeepsRoutingAndRedraws();
    void inputCopyCarriesTheMuteBitBothWays();
    void copyOnDeviceSendsOnlyTheCopyThenReadsBack();
    void testSignalModes();
    void levelReplyThresholds_data();
    void levelReplyThresholds();
    void levelDisplayOffBlanksAndStopsPolls();
    void levelPollsNeverQueueAheadOfEdits();
    void lockSetupSendsCapitalsPaddedAndGoesOffLine();
    void unlockAcceptedAfterTwoChecks();
    void wrongPasswordThenAnotherTry();
    void unlockTimesOutAfterFourChecks();
};

void RoutingTools::matrixBoxesStoreSendAndDraw() {
    Line line;
    UnitImage image = DefaultImage();
    // The matrix byte holds InA in bit 0 and InB in bit 1. Out2 at 1 shows only InA checked, and
    // checking InB below makes it 3.
    image.out[0].matrix = 0;
    image.out[1].matrix = 1;
    image.out[2].matrix = 0;
    image.out[3].matrix = 3;
    line.Device()->SetCurrent(image);
    UiFixture f({line.Path()}, true);
    TfmMain& w = *f.window;
    WaitConnected(w, line);
    // Clicking Out2's matrix label shows the matrix panel, whose boxes the rest of the test
    // clicks.
    QTest::mouseClick(w.findChild<QWidget*>("ilbOut2Matrix"), Qt::LeftButton);
    QTRY_VERIFY(w.findChild<QWidget*>("ipPanelMatrix")->isVisible());

    auto* out2InA = w.findChild<QCheckBox*>("cbOut2MatrixInA");
    auto* out2InB = w.findChild<QCheckBox*>("cbOut2MatrixInB");
    QVERIFY(out2InA->isChecked() && !out2InB->isChecked());
    QCOMPARE(out2InB->property("tag").toInt(), 5);
    QCOMPARE(w.findChild<QCheckBox*>("cbOut4MatrixInA")->property("tag").toInt(), 3);
    // In the sketch InA sits at y 0, InB at y 99, Out2 at y 33 and Out4 at y 99. These two checks
    // find the fuchsia InA-to-Out2 line and no blue InB-to-Out2 line.
    QVERIFY(SketchHasLine(w, 0, 33, kFuchsia));
    QVERIFY(!SketchHasLine(w, 99, 33, kBlue));

    QTest::mouseClick(out2InB, Qt::LeftButton);
    // The image changes at once, before any frame goes out. The frame's payload is the output
    // index, then the new matrix value.
    QCOMPARE(w.Unit().GetMatrix(1), 3);
    QTRY_COMPARE(Sent(line.Log(), kCodeMatrix), QList<QByteArray>{Bytes2(1, 3)});
    QTRY_COMPARE(line.Device()->Current().out[1].matrix, 3);
    QTRY_VERIFY(SketchHasLine(w, 99, 33, kBlue));

    // Both boxes of Out4 cleared: no line into Out4 is left.
    QVERIFY(SketchHasLine(w, 0, 99, kFuchsia) && SketchHasLine(w, 99, 99, kBlue));
    // Out4 starts at 3: the first click leaves 2 and the second leaves 0.
    QTest::mouseClick(w.findChild<QCheckBox*>("cbOut4MatrixInA"), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QCheckBox*>("cbOut4MatrixInB"), Qt::LeftButton);
    QCOMPARE(w.Unit().GetMatrix(3), 0);
    // The second click may replace the first one's frame while it waits (same output).
    QTRY_COMPARE(Sent(line.Log(), kCodeMatrix).last(), Bytes2(3, 0));
    // The log is read once, so both accepted lists are compared with the same snapshot.
    const QList<QByteArray> matrixFrames = Sent(line.Log(), kCodeMatrix);
    QVERIFY(matrixFrames == (QList<QByteArray>{Bytes2(1, 3), Bytes2(3, 2), Bytes2(3, 0)}) ||
            matrixFrames == (QList<QByteArray>{Bytes2(1, 3), Bytes2(3, 0)}));
    QTRY_COMPARE(line.Device()->Current().out[3].matrix, 0);
    QTRY_VERIFY(!SketchHasLine(w, 0, 99, kFuchsia) && !SketchHasLine(w, 99, 99, kBlue));
    // With no input routed, the InA-to-Out4 path is still drawn, but in sky blue.
    QVERIFY(SketchHasLine(w, 0, 99, kSkyBlue));

    const QByteArray dir = qgetenv("QUARIX_BUILD_DIR");
    // The screenshot goes to QUARIX_BUILD_DIR when it is set, otherwise to the temp directory. The
    // save result is asserted, so an unwritable directory fails the test.
    QVERIFY(w.grab().save((dir.isEmpty() ? QDir::tempPath() : QString(dir)) +
                          "/quarix-matrix-panel.png"));
}

void RoutingTools::copyDialogCaptions() {
    // No line is given, so the window stays off line and only the dialog itself is checked.
    UiFixture f;
    TfmMain& w = *f.window;
    Action(w, "miCopy")->trigger();
    auto* dialog = w.findChild<TfmCopy*>();
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Channel Copy"));
    const QStringList captions = {"InA => InB",   "InB => InA",   "Out1 => Out2", "Out1 => Out3",
                                  "Out1 => Out4", "Out2 => Out1", "Out2 => Out3", "Out2 => Out4",
                                  "Out3 => Out1", "Out3 => Out2", "Out3 => Out4", "Out4 => Out1",
                                  "Out4 => Out2", "Out4 => Out3"};
    // Button n carries caption n and tag n, so the number passed to ClickCopy is the button's
    // place in this list.
    for (int n = 0; n < 14; ++n) {
        auto* b = dialog->findChild<QPushButton*>(QString("btnCopy%1").arg(n));
        QCOMPARE(b->text(), captions[n]);
        QCOMPARE(b->property("tag").toInt(), n);
    }
    // Out1's and Out3's buttons on the left, Out2's and Out4's on the right.
    auto x = [&](int n) {
        return dialog->findChild<QPushButton*>(QString("btnCopy%1").arg(n))->x();
    };
    // Out1 => Out3 (2) lines up with Out3 => Out4 (10), and Out2 => Out1 (5) with Out4 => Out2
    // (13). The first column lies left of the second.
    QVERIFY(x(2) == x(10) && x(5) == x(13) && x(2) < x(5));
    dialog->reject();
}

void RoutingTools::offlineCopyKeepsRoutingAndRedraws() {
    UiFixture f;
    TfmMain& w = *f.window;
    UnitImage image = DemoImage();
    // Out1 takes InB only (2) and Out3 takes InA only (1), so a copy that carried the routing
    // would show.
    image.out[0].matrix = 2;
    image.out[2].matrix = 1;
    image.outMute = 0b0100; // Out3 muted, Out1 not
    image.outBypass[2] = 0b10101;
    image.out[2].peq[1].gain = 40;
    image.out[2].gain = 90;
    image.out[2].delay = 480;
    w.Unit().Image() = image;
    w.RefreshFromImage();
    // The EQ bands differ beforehand, so an equal record after the copy proves they moved.
    QVERIFY(image.out[0].peq != image.out[2].peq);

    ClickCopy(w, 8); // "Out3 => Out1"
    OutputRecord expected = image.out[2];
    // Out1 gets Out3's whole record except its own routing.
    expected.matrix = 2;
    QCOMPARE(w.Unit().Image().out[0], expected);
    // The bypass bits move too, and bit 2 of outMute is copied into bit 0, giving 0b0101.
    QCOMPARE(w.Unit().Image().outBypass[0], 0b10101);
    QCOMPARE(w.Unit().Image().outMute, 0b0101);
    // The routing boxes still show Out1's own routing; its curve is Out3's now.
    QVERIFY(!w.findChild<QCheckBox*>("cbOut1MatrixInA")->isChecked());
    QVERIFY(w.findChild<QCheckBox*>("cbOut1MatrixInB")->isChecked());
    // Response sets and graphs are indexed by channel tag: 2 is Out1 and 4 is Out3. The plotted
    // total must match Out3's curve, which shows the graph was redrawn and not just the data.
    const auto out1 = w.ResponseSet(2).Total();
    const auto out3 = w.ResponseSet(4).Total();
    QVERIFY(std::equal(out1.begin(), out1.end(), out3.begin()));
    std::vector<double> plotted;
    QVERIFY(w.Graph(2)->GetPlotY(kTotalPlotNumber, plotted));
    QVERIFY(std::equal(plotted.begin(), plotted.end(), out3.begin()));
}

void RoutingTools::inputCopyCarriesTheMuteBitBothWays() {
    UiFixture f;
    TfmMain& w = *f.window;
    struct Case {
        std::uint8_t before;
        std::uint8_t after;
    };
    // bit 0 InA, bit 1 InB: a muted InB mutes InA, a sounding InB unmutes it.
    for (const Case c : {Case{0b10, 0b11}, Case{0b01, 0b00}, Case{0b11, 0b11}, Case{0b00, 0b00}}) {
        w.Unit().Image().inMute = c.before;
        ClickCopy(w, 1); // "InB => InA"
        // Across the four cases bit 1 never changes; only InA's bit follows it.
        QCOMPARE(w.Unit().Image().inMute, c.after);
    }
}

void RoutingTools::copyOnDeviceSendsOnlyTheCopyThenReadsBack() {
    Line line;
    UnitImage image = DemoImage();
    // Out4 takes InA only (1) while Out1 takes both inputs (3), so a copy that carried Out1's
    // routing would show.
    image.out[3].matrix = 1;
    image.out[0].matrix = 3;
    line.Device()->SetCurrent(image);
    UiFixture f({line.Path()}, true);
    TfmMain& w = *f.window;
    WaitConnected(w, line);
    // Log entries before this point belong to the connect read and are cut off below.
    const int before = static_cast<int>(line.Log().size());

    ClickCopy(w, 4); // "Out1 => Out4"
    // Nothing changes here until the device's state has been read again.
    QCOMPARE(w.Unit().Image(), image);
    OutputRecord expected = image.out[0];
    expected.matrix = 1;
    // The copied record arrives only with the read-back, hence the long wait. Its routing stays
    // Out4's own 1.
    QTRY_COMPARE_WITH_TIMEOUT(w.Unit().Image().out[3], expected, 5000);
    QTRY_VERIFY(Requests(line.Log().mid(before)).contains("39:7"));
    QCOMPARE(w.Unit().Image(), line.Device()->Current());
    // A matrix value of 1 is InA alone, so only InA's box is checked.
    QVERIFY(w.findChild<QCheckBox*>("cbOut4MatrixInA")->isChecked());

    // The copy, then the directory, the names and the whole state; level polls may interleave.
    QStringList requests = Requests(line.Log().mid(before));
    // Level polls can land anywhere, and a loaded link may write a request twice. removeDuplicates
    // keeps first occurrences, so the order check still holds.
    requests.removeAll(QString::number(kCodeGetLevels));
    requests.removeDuplicates();
    // "42:4" is the copy with button number 4. Nothing else is written before the read starts.
    const QStringList expectedRequests = {"42:4", "34",   "20",   "41:0", "39:0", "39:1",
                                          "39:2", "39:3", "39:4", "39:5", "39:6", "39:7"};
    QCOMPARE(requests, expectedRequests);
}

void RoutingTools::testSignalModes() {
    Line line;
    UiFixture f({line.Path()}, true);
    TfmMain& w = *f.window;
    WaitConnected(w, line);
    // Level display is on after connecting; this trigger turns it off so polls do not crowd the
    // log.
    Action(w, "miLevelDisplay")->trigger(); // quiet line: only the work modes matter here

    Action(w, "miTestTone")->trigger();
    auto* dialog = w.findChild<TfmTest*>();
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Test Signal"));
    QCOMPARE(dialog->size(), QSize(241, 254));
    auto* list = dialog->findChild<QComboBox*>("cbSineFreq");
    QCOMPARE(list->count(), 31);
    QCOMPARE(list->currentText(), QString("20Hz"));
    auto radio = [&](int mode) {
        return dialog->findChild<QRadioButton*>(QString("rbSignal%1").arg(mode));
    };
    QCOMPARE(radio(1)->text(), QString("Pink   Noise"));
    // Opening sends no work-mode frame: the first one in the log comes from the list choice below.
    QVERIFY(!radio(1)->isChecked() && !radio(2)->isChecked() && !radio(3)->isChecked());

    // Choosing "1.25KHz" in the list's popup.
    list->showPopup();
    QAbstractItemView* view = list->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex item = view->model()->index(18, 0);
    QCOMPARE(item.data().toString(), QString("1.25KHz"));
    // scrollTo brings item 18 into view, so the click at the centre of its rectangle lands on it.
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    // Picking a frequency selects mode 3 and sends it with the list index, 18.
    QTRY_COMPARE(Sent(line.Log(), kCodeWorkMode).value(0), Bytes2(3, 18));
    QVERIFY(radio(3)->isChecked());
    QTRY_COMPARE(line.Device()->Mode(), (device::WorkMode{3, 18}));

    QTest::mouseClick(radio(2), Qt::LeftButton); // "White Noise"
    QTRY_COMPARE(Sent(line.Log(), kCodeWorkMode).size(), 2);
    // The noise modes keep the list index in their frame, so white noise goes out as 2 with 18.
    QCOMPARE(Sent(line.Log(), kCodeWorkMode).value(1), Bytes2(2, 18));
    QTest::mouseClick(radio(1), Qt::LeftButton); // "Pink   Noise"
    QTRY_COMPARE(Sent(line.Log(), kCodeWorkMode).size(), 3);
    QCOMPARE(Sent(line.Log(), kCodeWorkMode).value(2), Bytes2(1, 18));
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnExit"), Qt::LeftButton);
    QTRY_COMPARE(Sent(line.Log(), kCodeWorkMode).size(), 4);
    // Exit sends mode 0 with index 0 and hides the dialog.
    QCOMPARE(Sent(line.Log(), kCodeWorkMode).value(3), Bytes2(0, 0));
    QVERIFY(!dialog->isVisible());
    QTRY_COMPARE(line.Device()->Mode(), (device::WorkMode{0, 0}));

    // Reopened: nothing selected, the list keeps its choice; the close box and Escape both
    // return the device to its inputs.
    for (int way = 0; way < 2; ++way) {
        Action(w, "miTestTone")->trigger();
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(!radio(1)->isChecked() && !radio(2)->isChecked() && !radio(3)->isChecked());
        QCOMPARE(list->currentText(), QString("1.25KHz"));
        QTest::mouseClick(radio(1), Qt::LeftButton);
        // Each pass adds two frames, the choice and the return to 0, 0. That gives four frames
        // before the loop, six after the first pass and eight after the second.
        QTRY_COMPARE(Sent(line.Log(), kCodeWorkMode).size(), 5 + 2 * way);
        QCOMPARE(Sent(line.Log(), kCodeWorkMode).last(), Bytes2(1, 18));
        if (way == 0) {
            dialog->close();
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_COMPARE(Sent(line.Log(), kCodeWorkMode).size(), 6 + 2 * way);
        QCOMPARE(Sent(line.Log(), kCodeWorkMode).last(), Bytes2(0, 0));
        QTRY_COMPARE(line.Device()->Mode(), (device::WorkMode{0, 0}));
    }
    QCOMPARE(Sent(line.Log(), kCodeWorkMode).size(), 8);

    // Closing the editor while a signal plays: the signal stops, then the release follows.
    Action(w, "miTestTone")->trigger();
    QTRY_VERIFY(dialog->isVisible());
    QTest::mouseClick(radio(2), Qt::LeftButton);
    QTRY_COMPARE(line.Device()->Mode(), (device::WorkMode{2, 18}));
    w.close();
    QTRY_COMPARE(line.Device()->Mode(), (device::WorkMode{0, 0}));
    // Exactly one release frame goes out, counted after rewrites are dropped.
    QTRY_COMPARE(Sent(line.Log(), kCodeRelease).size(), 1);
}

void RoutingTools::levelReplyThresholds_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QList<int>>("levels"); // InA, InB, Out1..Out4
    QTest::addColumn<QList<int>>("limits"); // Out1..Out4
    // On an output word, bit 24 is the limiter flag.
    const quint32 flag = 1u << 24;
    // At 187352 nothing lights; at 187353, in the next row, one segment lights.
    QTest::newRow("at the first entry") << Words({187352, 187352, 187352, 187352, 187352, 187352})
                                        << QList<int>{0, 0, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0};
    QTest::newRow("just above it") << Words({187353, 187353, 187353, 187353, 187353, 187353})
                                   << QList<int>{1, 1, 1, 1, 1, 1} << QList<int>{0, 0, 0, 0};
    // The traced boundaries: 1053562 and 3331652 give 2, 3331653 up to 9389877 give 3, and 9389878
    // gives 4 on Out4.
    QTest::newRow("each boundary") << Words({1053562, 3331652, 3331653, 5924612, 9389877, 9389878})
                                   << QList<int>{2, 2, 3, 3, 3, 4} << QList<int>{0, 0, 0, 0};
    // 9389878 gives 5 on an input but 4 on Out1. Larger values, 0xFFFFFFFF on InB and 0x00FFFFFF
    // on Out2, stay at each bar's top.
    QTest::newRow("top of the scale") << Words({9389878, 0xFFFFFFFF, 9389878, 0x00FFFFFF, 0, 0})
                                      << QList<int>{5, 5, 4, 4, 0, 0} << QList<int>{0, 0, 0, 0};
    // Inputs have no flag: 16777216 is a level that lights all five; on an output it is the
    // limiter lamp alone.
    QTest::newRow("limiter flag") << Words({flag, flag, flag, flag | 3331653, 0, flag | 187353})
                                  << QList<int>{5, 5, 0, 3, 0, 1} << QList<int>{1, 1, 0, 1};
}

void RoutingTools::levelReplyThresholds() {
    QFETCH(QByteArray, payload);
    QFETCH(QList<int>, levels);
    QFETCH(QList<int>, limits);
    Line line;
    UiFixture f({line.Path()}, true);
    TfmMain& w = *f.window;
    WaitConnected(w, line);
    // Polling held (as a transfer holds it): only the replies below reach the bars.
    w.Session().HoldLevelPolling(true);
    QVERIFY(!w.Session().IsLevelPolling());
    QTest::qWait(100); // a request already out is answered first

    // LinkFrame handles the frame as if the link had read it. The bars are set before it returns,
    // so the checks need no wait.
    w.LinkFrame(w.Link(), LevelFrame(payload), 0);
    for (int tag = 0; tag < kChannelCount; ++tag) {
        const QString ch = ChannelName(tag);
        QCOMPARE(Position(w, "pb" + ch + "Level"), levels[tag]);
        QCOMPARE(Position(w, "pb" + ch + "LevelBackup"), levels[tag]);
        if (tag >= 2) {
            QCOMPARE(Position(w, "pb" + ch + "Limit"), limits[tag - 2]);
            QCOMPARE(Position(w, "pb" + ch + "LimitBackup"), limits[tag - 2]);
        }
    }
    // Lit segments follow the position on the five-, four- and one-segment bars.
    QCOMPARE(w.findChild<LProgressBar*>("pbInALevel")->GetLitCount(), levels[0]);
    QCOMPARE(w.findChild<LProgressBar*>("pbOut1LevelBackup")->GetLitCount(), levels[2]);
    QCOMPARE(w.findChild<LProgressBar*>("pbOut1Limit")->GetLitCount(), limits[0]);

    // A short reply updates the channels it holds whole and leaves the others; an empty one
    // changes nothing.
    const QByteArray shortReply = Words({0, 0, 0, 0, 0, 0}).left(4 * 3 + 2);
    w.LinkFrame(w.Link(), LevelFrame(shortReply), 0);
    w.LinkFrame(w.Link(), LevelFrame({}), 0);
    // The first three channels drop to zero, while Out2 to Out4 keep this row's values, limiter
    // lamps included.
    QCOMPARE(Position(w, "pbInALevel"), 0);
    QCOMPARE(Position(w, "pbOut1LevelBackup"), 0);
    QCOMPARE(Position(w, "pbOut1Limit"), 0);
    QCOMPARE(Position(w, "pbOut2Level"), levels[3]);
    QCOMPARE(Position(w, "pbOut2Limit"), limits[1]);
    QCOMPARE(Position(w, "pbOut4LevelBackup"), levels[5]);
}

void RoutingTools::levelDisplayOffBlanksAndStopsPolls() {
    Line line;
    UnitImage image = DemoImage();
    // Mutes are cleared so the pink noise reaches every meter.
    image.inMute = 0;
    image.outMute = 0;
    line.Device()->SetCurrent(image);
    UiFixture f({line.Path()}, true);
    TfmMain& w = *f.window;
    WaitConnected(w, line);
    QAction* levelDisplay = Action(w, "miLevelDisplay");
    QVERIFY(levelDisplay->isEnabled() && levelDisplay->isChecked());
    QVERIFY(w.Session().IsLevelPolling());
    QCOMPARE(BarNames().size(), 20);
    for (const QString& n : BarNames()) {
        QVERIFY2(Position(w, n) >= 0, qPrintable(n)); // every bar exists
    }
    // The device plays pink noise: every input and output meter shows something.
    w.SendCommand(CM_MCS_WORK_MODE(1, kSignalPink, 0), true);
    QTRY_VERIFY_WITH_TIMEOUT(Position(w, "pbInALevel") > 0 && Position(w, "pbOut4Level") > 0, 3000);
    // The gate label click only shapes the saved screenshot; nothing checked afterwards depends on
    // it.
    QTest::mouseClick(w.findChild<QWidget*>("ilbInAGate"), Qt::LeftButton);
    const QByteArray dir = qgetenv("QUARIX_BUILD_DIR");
    QVERIFY(w.grab().save((dir.isEmpty() ? QDir::tempPath() : QString(dir)) +
                          "/quarix-gate-meters.png"));

    levelDisplay->trigger();
    QVERIFY(!levelDisplay->isChecked());
    // Switching the display off blanks every bar at once, with no wait.
    QCOMPARE(LitBars(w), 0);
    // A reply to a request sent before the switch does not light them again.
    w.LinkFrame(w.Link(), LevelFrame(Words({9389878, 9389878, 9389878, 0, 0, 0})), 0);
    QCOMPARE(LitBars(w), 0);
    QVERIFY(!w.Session().IsLevelPolling());
    QTest::qWait(400); // a request already out may still be answered, or written again
    const int polls = static_cast<int>(Sent(line.Log(), kCodeGetLevels).size());
    QTest::qWait(700);
    // The poll count taken after the settle wait must not grow over the next 700 ms.
    QCOMPARE(static_cast<int>(Sent(line.Log(), kCodeGetLevels).size()), polls);
    QCOMPARE(LitBars(w), 0);

    levelDisplay->trigger();
    QVERIFY(levelDisplay->isChecked());
    // Switching the display back on resumes polling, and InA lights again within three seconds.
    QTRY_VERIFY_WITH_TIMEOUT(Position(w, "pbInALevel") > 0, 3000);

    // A disconnect drops every bar to zero.
    w.Disconnect();
    QCOMPARE(w.ConnectionState(), QString("OffLine"));
    QCOMPARE(LitBars(w), 0);
}

void RoutingTools::levelPollsNeverQueueAheadOfEdits() {
    Line line;
    LConnectionTimings t = PatientTimings();
    // Keep-alives come every 3000 ms; the patient reply wait keeps the link from giving up while
    // answers lag.
    t.keepAliveInterval = 3000;
    UiFixture f({line.Path()}, true, t);
    TfmMain& w = *f.window;
    WaitConnected(w, line);
    // The device turns slower than the poll interval: unchecked, requests would pile up.
    line.line->SetAnswerDelay(450);
    // Three seconds lets any backlog of level requests build up before the edit.
    QTest::qWait(3000);
    const int before = static_cast<int>(line.Log().size());
    // The edit goes through the unit model rather than a widget, and must leave as a gain frame
    // within four seconds.
    w.Unit().SetGain(kGroupInput, 0, 77);
    QTRY_VERIFY_WITH_TIMEOUT(!Sent(line.Log().mid(before), kCodeGain).isEmpty(), 4000);
    // Between the edit and its frame at most one level request was written.
    int pollsAhead = 0;
    // Counts raw level requests, rewrites included, written after the mark and before the first
    // gain frame.
    for (const LoggedFrame& fr : line.Log().mid(before)) {
        if (fr.dir == "rx" && fr.code == kCodeGain) {
            break;
        }
        pollsAhead += (fr.dir == "rx" && fr.code == kCodeGetLevels) ? 1 : 0;
    }
    QVERIFY2(pollsAhead <= 1, qPrintable(QString::number(pollsAhead)));
    // Answers go back to immediate before the fixture closes.
    line.line->SetAnswerDelay(0);
}

void RoutingTools::lockSetupSendsCapitalsPaddedAndGoesOffLine() {
    Line line;
    UiFixture f({line.Path()}, true);
    TfmMain& w = *f.window;
    WaitConnected(w, line);
    Action(w, "miLockSetup")->trigger();
    auto* dialog = w.findChild<TfmLockSetup*>();
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Lock Setup"));
    auto* edit = dialog->findChild<QLineEdit*>("edName");
    // The field opens on 1234 with all of it selected, so typing replaces it; it holds four
    // characters at most.
    QCOMPARE(edit->text(), QString("1234"));
    QCOMPARE(edit->selectedText(), QString("1234"));
    QCOMPARE(edit->maxLength(), 4);
    QTest::keyClicks(edit, "ab");
    // Lower-case input is shown in capitals.
    QCOMPARE(edit->text(), QString("AB"));
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    // The lock frame carries the capitals padded with zero bytes to four, and the editor goes off
    // line once it is sent.
    QTRY_COMPARE(Sent(line.Log(), kCodeSetLock), QList<QByteArray>{QByteArray("AB\0\0", 4)});
    QTRY_COMPARE(w.ConnectionState(), QString("OffLine"));
    QTRY_VERIFY(!dialog->isVisible());
    QVERIFY(line.Device()->Locked());
    QCOMPARE(line.Device()->Password(), std::string("AB\0\0", 4));

    // Off line, OK sends nothing and the window still closes; Cancel closes at once.
    Action(w, "miLockSetup")->trigger();
    QTRY_VERIFY(dialog->isVisible());
    // Return presses OK. Off line it sends nothing but still hides the dialog.
    QTest::keyClick(dialog->findChild<QLineEdit*>("edName"), Qt::Key_Return);
    QTRY_VERIFY(!dialog->isVisible());
    Action(w, "miLockSetup")->trigger();
    QTRY_VERIFY(dialog->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton*>("bnCancel"), Qt::LeftButton);
    // Cancel hides the dialog with no wait, and the lock frame count stays at one.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(Sent(line.Log(), kCodeSetLock).size(), 1);
}

void RoutingTools::unlockAcceptedAfterTwoChecks() {
    device::LineOptions o;
    // The device starts locked with this password, so the unlock prompt appears as soon as the
    // editor connects.
    o.lockedPassword = "ABCD";
    Line line(o);
    UiFixture f({line.Path()}, true, PatientTimings());
    TfmMain& w = *f.window;
    auto* dialog = w.findChild<TfmLockPassWord*>();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
    QCOMPARE(dialog->windowTitle(), QString("UnLock"));
    auto* edit = dialog->findChild<QLineEdit*>("edName");
    // The field opens on four selected asterisks, in password mode showing '*'.
    QCOMPARE(edit->text(), QString("****"));
    QCOMPARE(edit->selectedText(), QString("****"));
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit),
             int('*'));

    // The device holds its verdict: it arrives only after the second check.
    line.line->SetSilent(true);
    QTest::keyClicks(edit, "abcd");
    QTest::keyClick(edit, Qt::Key_Return);
    // The submit payload is a zero byte followed by the password in capitals.
    QTRY_COMPARE(Sent(line.Log(), kCodePassSubmit).value(0), QByteArray("\0ABCD", 5));
    auto* chain = w.findChild<LUnlockChain*>();
    QTRY_COMPARE(chain->CheckCount(), 2);
    // While the device is silent, the device read has not begun: there is no "34" request.
    QCOMPARE(Requests(line.Log()).count("34"), 0);
    line.line->SetSilent(false);
    const Bytes verdict = EncodeFrame(1, kEditorAddress, kCodePassSubmit, Bytes{0, 1});
    // The injected 0, 1 reply is what the editor takes as acceptance here.
    w.LinkFrame(w.Link(), verdict, 0);
    w.Link()->Pump(); // the held frame counts as answered
    QTRY_COMPARE(chain->CheckCount(), 3);
    // The dialog stays up until the read begins, and the third check is the last one.
    QVERIFY(dialog->isVisible());
    QTRY_VERIFY(Requests(line.Log()).contains("34"));
    QCOMPARE(chain->CheckCount(), 3);
    QTRY_VERIFY(!dialog->isVisible());
    // The device read goes on: directory, names, state.
    QTRY_VERIFY_WITH_TIMEOUT(Requests(line.Log()).contains("39:7"), 5000);
    QCOMPARE(w.ConnectionState(), QString("OnLine"));
    QVERIFY(!w.IsLockPromptDue());
    // No message was shown along the way.
    QCOMPARE(f.messenger.texts, QStringList());
}

void RoutingTools::wrongPasswordThenAnotherTry() {
    device::LineOptions o;
    o.lockedPassword = "ABCD";
    Line line(o);
    UiFixture f({line.Path()}, true, PatientTimings());
    TfmMain& w = *f.window;
    auto* dialog = w.findChild<TfmLockPassWord*>();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
    auto* edit = dialog->findChild<QLineEdit*>("edName");
    // "zz" replaces the selected asterisks and goes out as capitals padded with zero bytes.
    QTest::keyClicks(edit, "zz");
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    QTRY_COMPARE(f.messenger.texts, QStringList{"Password Error!!"});
    QVERIFY(dialog->isVisible());
    // After the error the field resets to the selected asterisks, ready for the next try.
    QCOMPARE(edit->text(), QString("****"));
    QCOMPARE(edit->selectedText(), QString("****"));
    QTest::qWait(400);
    QCOMPARE(Sent(line.Log(), kCodePassSubmit).size(), 1); // nothing more until the next OK

    QTest::keyClicks(edit, "abcd");
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    QTRY_VERIFY(!dialog->isVisible());
    WaitConnected(w, line);
    QCOMPARE(Sent(line.Log(), kCodePassSubmit),
             (QList<QByteArray>{QByteArray("\0ZZ\0\0", 5), QByteArray("\0ABCD", 5)}));
    // The device is unlocked, and only the first try's message was ever shown.
    QVERIFY(!line.Device()->Locked());
    QCOMPARE(f.messenger.texts, QStringList{"Password Error!!"});
}

void RoutingTools::unlockTimesOutAfterFourChecks() {
    device::LineOptions o;
    o.lockedPassword = "ABCD";
    Line line(o);
    UiFixture f({line.Path()}, true, PatientTimings());
    TfmMain& w = *f.window;
    auto* dialog = w.findChild<TfmLockPassWord*>();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
    line.line->SetSilent(true);
    // An untouched field submits its four asterisks as the password.
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton); // untouched
    QTRY_COMPARE(Sent(line.Log(), kCodePassSubmit).value(0), QByteArray("\0****", 5));
    // With no verdict, the chain gives up after four checks within three seconds and shows the
    // timeout message.
    QTRY_COMPARE_WITH_TIMEOUT(f.messenger.texts, QStringList{"Check Time Out!"}, 3000);
    QCOMPARE(w.findChild<LUnlockChain*>()->CheckCount(), 4);
    QTRY_COMPARE(w.ConnectionState(), QString("OffLine"));
    QTRY_VERIFY(!dialog->isVisible());
    // The device stays locked after the timeout.
    QVERIFY(line.Device()->Locked());

    // Cancel on the next prompt also goes off line.
    line.line->SetSilent(false);
    // Reconnecting prompts again, since the device is still locked.
    Action(w, "bnConnect")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
    const QByteArray dir = qgetenv("QUARIX_BUILD_DIR");
    QVERIFY(dialog->grab().save((dir.isEmpty() ? QDir::tempPath() : QString(dir)) +
                                "/quarix-unlock-dialog.png"));
    QTest::mouseClick(dialog->findChild<QPushButton*>("bnCancel"), Qt::LeftButton);
    QTRY_COMPARE(w.ConnectionState(), QString("OffLine"));
    QVERIFY(!dialog->isVisible());

    // Lock setup still opens off line; here it is only shown for the screenshot and then rejected.
    Action(w, "miLockSetup")->trigger();
    auto* setup = w.findChild<TfmLockSetup*>();
    QTRY_VERIFY(setup->isVisible());
    QVERIFY(setup->grab().save((dir.isEmpty() ? QDir::tempPath() : QString(dir)) +
                               "/quarix-lock-setup-dialog.png"));
    setup->reject();
}

// QTEST_MAIN builds the application and runs every private slot in declaration order. The moc
// include is needed because RoutingTools is declared with Q_OBJECT in this file.
QTEST_MAIN(RoutingTools)
#include "test_routing_tools.moc"
