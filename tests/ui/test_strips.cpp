// The "Gain & Phase", "Delay" and "Gate & Limit" panels and the gain twins of the PEQ pages,
// driven with the keyboard and the mouse against the virtual device: every edit is checked
// in the device's state and in the frame log.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

#include "link/comm_proc.h"
#include "model/scales.h"
#include "model/state_block.h"
#include "model/unit_control.h"
#include "ui/panels/block_diagram.h"
#include "ui/tfm_main.h"
#include "ui_test_support.h"
#include "virtual_line_support.h"
#include "widgets/mute_button.h"
#include "widgets/range_up_down.h"
#include "widgets/track_bar.h"

using namespace quarix;

namespace {

// A connected editor on its own virtual line.
struct Connected {
    // The line member is declared before the fixture, so it is built first and its path exists
    // when the fixture is constructed; reordering the two members would hand the fixture the path
    // of a line not yet built.
    explicit Connected(device::LineOptions options = {}, LConnectionTimings timings = FastTimings())
        : line(options), f({line.Path()}, true, timings) {}
    TfmMain& W() { return *f.window; }
    // Looks the control up by object name among all descendants of the main window; a miss logs
    // the name and returns null, so a failing test shows which lookup found nothing.
    template <class T> T* Find(const QString& name) {
        T* w = f.window->findChild<T*>(name);
        if (w == nullptr) {
            qWarning("no control %s", qPrintable(name));
        }
        return w;
    }
    // Short-circuit order matters: the link is checked for null before IsIdle is called on it. The
    // last term requires the editor's image to equal the device's current state, so Ready means
    // every edit has been sent and applied.
    bool Ready() {
        return W().ConnectionState() == "OnLine" && W().Link() != nullptr && W().Link()->IsIdle() &&
               W().Unit().Image() == line.Device()->Current();
    }
    // Parameter frames the editor wrote (keep-alives and reads left out). The link writes its
    // last frame again after a silence of one reply wait, answered or not; such a rewrite (the
    // same bytes as the frame before it, a reply wait later) is no edit and is left out too.
    QList<LoggedFrame> Edits() {
        // Only frames logged as "rx" are scanned, and previous advances over every such frame,
        // including rewrites and frames outside the parameter codes.
        QList<LoggedFrame> out;
        const LoggedFrame* previous = nullptr;
        for (const LoggedFrame& fr : line.Log()) {
            if (fr.dir != "rx") {
                continue;
            }
            // A rewrite is the same bytes as the previous rx frame, logged at least 60000 later on
            // the us clock. A genuine edit that repeats the last frame after such a pause is
            // dropped as well, so consecutive test steps must not send identical frames.
            const bool rewrite =
                previous != nullptr && previous->bytes == fr.bytes && fr.us - previous->us >= 60000;
            // Only codes from kCodeGate through kCodeMatrix, inclusive, count as edits.
            if (!rewrite && fr.code >= kCodeGate && fr.code <= kCodeMatrix) {
                out.append(fr);
            }
            previous = &fr;
        }
        return out;
    }
    Line line;
    UiFixture f;
};

// Payload of a logged frame: the bytes between the code and the end marker.
QList<int> Payload(const LoggedFrame& fr) {
    QList<int> out;
    // Byte 4 holds a length that is one more than the payload size, and the payload starts at byte
    // 6; a length of 4 copies the three bytes at 6, 7 and 8.
    const int len = static_cast<unsigned char>(fr.bytes.at(4));
    for (int i = 0; i < len - 1; ++i) {
        out.append(static_cast<unsigned char>(fr.bytes.at(6 + i)));
    }
    return out;
}

// Brings the panel holding `w` to the front by clicking a block label that selects it.
void ShowPanelOf(TfmMain& main, QWidget* w) {
    QWidget* panel = w;
    // Walks up the parents to the first widget whose name starts with "ipPanel"; the walk stops at
    // null if there is none.
    while (panel != nullptr && !panel->objectName().startsWith("ipPanel")) {
        panel = panel->parentWidget();
    }
    // A failed QVERIFY here records the failure and returns from this helper only; the calling
    // test goes on.
    QVERIFY(panel != nullptr);
    if (panel->isVisible()) {
        return;
    }
    // The panel is matched against every block's panel name, and that block's label is clicked. If
    // no name matches, nothing is clicked and the wait below fails on its timeout.
    for (int tag = 0; tag < kBlockCount; ++tag) {
        if (BlockPanelName(tag) == panel->objectName()) {
            QTest::mouseClick(main.findChild<QWidget*>(BlockLabelName(tag)), Qt::LeftButton);
            break;
        }
    }
    QTRY_VERIFY(panel->isVisible());
}

// Moves a fader with Page Up/Down and the arrow keys, as a user at the keyboard would.
// Up moves the thumb up, towards the fader's minimum.
void KeyFaderTo(QWidget* fader, int target) {
    // The cast assumes the widget is an LMyTrackBar. The loop takes page steps while at least a
    // page away and single steps for the rest; with a page step of 10, going from 0 to 24 presses
    // PageDown twice, then Down until the value is 24. The guard ends the loop if the target can
    // never be reached exactly.
    auto* bar = static_cast<LMyTrackBar*>(fader);
    bar->setFocus();
    for (int guard = 0; bar->value() != target && guard < 100000; ++guard) {
        const int d = target - bar->value();
        const int page = bar->pageStep();
        if (d <= -page) {
            QTest::keyClick(bar, Qt::Key_PageUp);
        } else if (d >= page) {
            QTest::keyClick(bar, Qt::Key_PageDown);
        } else {
            QTest::keyClick(bar, d < 0 ? Qt::Key_Up : Qt::Key_Down);
        }
    }
}

void Type(QLineEdit* ed, const QString& text, bool byEnter = true) {
    // Selecting everything and pressing Backspace empties the box first, so the typed text
    // replaces the old value instead of adding to it. With empty text, the box is committed empty.
    ed->setFocus();
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Backspace);
    QTest::keyClicks(ed, text);
    if (byEnter) {
        QTest::keyClick(ed, Qt::Key_Return);
    } else {
        QTest::keyClick(ed, Qt::Key_Tab); // leaving the box
    }
}

} // namespace

// QtTest runs these private slots in the order they are declared, calling initTestCase once and
// cleanup after each test function and each data row. All tests except the burst share one
// connection, so control positions left by one test are the starting state of the next.
class Strips : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void screenshots();
    void gainFaderToZeroMovesTwinAndSendsOnce();
    void focusedRepeatSendsNothing();
    void moveBackAfterTwinStillSends();
    void muteAndPolarityTwinsChangeTogether();
    void delayShownInEachUnit();
    void typedDynamics_data();
    void typedDynamics();
    void spinnersStepWithKeysAndMouse();
    void tabOrderAndWheel();
    void refreshSendsNothing();
    void burstLeavesDeviceEqualToImage();

private:
    // Created in initTestCase and shared by every test except burstLeavesDeviceEqualToImage, which
    // builds its own.
    std::unique_ptr<Connected> c_;
};

void Strips::initTestCase() {
    c_ = std::make_unique<Connected>();
    // Connecting can take a while, so this first wait is the longest of the shared tests.
    QTRY_VERIFY_WITH_TIMEOUT(c_->Ready(), 8000);
    // Key clicks only reach focused widgets when the window is active, so the tests wait for
    // activation before any keyboard input.
    c_->W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&c_->W()));
}

void Strips::cleanup() {
    // Every edit has reached the device before the next test starts.
    QTRY_VERIFY_WITH_TIMEOUT(c_->Ready(), 5000);
}

// Out2 is out[1] in the device image. A fader value v stands for a gain byte of 120 - v at 0.5 dB
// a step: value 1 shows -0.5dB, value 0 is byte 120 and shows +0dB. The thumbs are expected red
// off zero and blue at zero.
void Strips::gainFaderToZeroMovesTwinAndSendsOnce() {
    Connected& c = *c_;
    auto* fader = c.Find<LMyTrackBar>("tbOut2Gain");
    auto* twin = c.Find<LMyTrackBar>("tbOut2GainBackup");
    ShowPanelOf(c.W(), fader);
    KeyFaderTo(fader, 1);
    QCOMPARE(twin->value(), 1);
    QCOMPARE(c.Find<QLineEdit>("edOut2GainBackup")->text(), QString("-0.5dB"));
    QCOMPARE(twin->GetThumbColor(), QColor(Qt::red));
    // Waiting for Ready before taking the count keeps frames from the approach to value 1 out of
    // the comparison.
    QTRY_VERIFY_WITH_TIMEOUT(c.Ready(), 5000);

    const auto before = c.Edits().size();
    QTest::keyClick(fader, Qt::Key_Up);
    QCOMPARE(fader->value(), 0);
    QCOMPARE(twin->value(), 0);
    for (const char* name : {"edOut2Gain", "edOut2GainBackup"}) {
        QCOMPARE(c.Find<QLineEdit>(name)->text(), QString("+0dB"));
    }
    QCOMPARE(fader->GetThumbColor(), QColor(Qt::blue));
    QCOMPARE(twin->GetThumbColor(), QColor(Qt::blue));
    QTRY_COMPARE_WITH_TIMEOUT(c.line.Device()->Current().out[1].gain, std::uint8_t{120}, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(c.Ready(), 3000);
    const auto edits = c.Edits().mid(before);
    // Both faders and both texts change, yet exactly one gain frame must be sent; the twin's
    // follow-up move must not send a second one.
    QCOMPARE(edits.size(), 1);
    QCOMPARE(edits[0].code, int(kCodeGain));
    // The last payload byte is the gain byte, 120 for +0dB.
    QCOMPARE(Payload(edits[0]), (QList<int>{1, 1, 120}));

    // Dragging the thumb with the mouse: the click gives the fader the focus, so the move is
    // the user's and reaches the device.
    QTRY_VERIFY_WITH_TIMEOUT(c.Ready(), 3000);
    ShowPanelOf(c.W(), fader);
    // Putting the focus elsewhere first lets the check below prove that the mouse press itself
    // moved the focus to this fader.
    c.Find<QWidget>("tbOut1Gain")->setFocus(); // another fader holds the focus before the click
    const QPoint grip = fader->GetThumbRect().center();
    QTest::mousePress(fader, Qt::LeftButton, {}, grip);
    // Dragging the thumb 60 pixels down raises the value, which lowers the gain.
    QTest::mouseMove(fader, grip + QPoint(0, 60));
    QTest::mouseRelease(fader, Qt::LeftButton, {}, grip + QPoint(0, 60));
    QVERIFY(fader->hasFocus());
    QVERIFY(fader->value() > 0);
    QCOMPARE(twin->value(), fader->value());
    // Traced with the same rule as above: a dragged value of 20 would have to reach the device as
    // 100.
    const std::uint8_t dragged = static_cast<std::uint8_t>(120 - fader->value());
    QTRY_COMPARE_WITH_TIMEOUT(c.line.Device()->Current().out[1].gain, dragged, 3000);

    // The twin moves the main fader the same way.
    ShowPanelOf(c.W(), twin);
    // Value 24 is -12dB, so the device must hold 120 - 24 = 96.
    KeyFaderTo(twin, 24);
    QCOMPARE(fader->value(), 24);
    QCOMPARE(c.Find<QLineEdit>("edOut2Gain")->text(), QString("-12dB"));
    QTRY_COMPARE_WITH_TIMEOUT(c.line.Device()->Current().out[1].gain, std::uint8_t{96}, 3000);
}

void Strips::focusedRepeatSendsNothing() {
    Connected& c = *c_;
    // InB is in[1]. Value -24 is 120 + 24 = 144 on the device and shows +12dB, the top of the
    // fader, where Up, PageUp and Home are all expected to leave it unchanged.
    auto* fader = c.Find<LMyTrackBar>("tbInBGain");
    ShowPanelOf(c.W(), fader);
    KeyFaderTo(fader, -24);
    QTRY_VERIFY_WITH_TIMEOUT(c.Ready(), 3000);
    const QString text = c.Find<QLineEdit>("edInBGain")->text();
    QCOMPARE(text, QString("+12dB"));
    const auto before = c.Edits().size();
    // At the top: the keys change nothing, and a change event at the held position sends nothing.
    QTest::keyClick(fader, Qt::Key_Up);
    QTest::keyClick(fader, Qt::Key_PageUp);
    QTest::keyClick(fader, Qt::Key_Home);
    QVERIFY(fader->hasFocus());
    // Emits the change signal without moving the thumb, while the fader has the focus; no frame
    // may follow it.
    emit fader->valueChanged(fader->value());
    // The 150 ms wait gives any frame the signal might have caused time to reach the log before
    // the count is compared.
    QTest::qWait(150);
    QCOMPARE(c.Edits().size(), before);
    QCOMPARE(c.Find<QLineEdit>("edInBGain")->text(), text);
}

void Strips::moveBackAfterTwinStillSends() {
    // The main fader goes to -6 dB, its twin to -3 dB, then the main fader back to -6 dB: the
    // device must end at -6 dB, as both faders and texts show.
    Connected& c = *c_;
    // InA is in[0]. Value 12 is -6 dB and value 6 is -3 dB. The last move goes back to a value
    // this fader already sent two moves earlier, yet the device must still end at 120 - 12 = 108.
    auto* fader = c.Find<LMyTrackBar>("tbInAGain");
    auto* twin = c.Find<LMyTrackBar>("tbInAGainBackup");
    ShowPanelOf(c.W(), fader);
    KeyFaderTo(fader, 12);
    ShowPanelOf(c.W(), twin);
    KeyFaderTo(twin, 6);
    QCOMPARE(fader->value(), 6);
    ShowPanelOf(c.W(), fader);
    KeyFaderTo(fader, 12);
    QCOMPARE(twin->value(), 12);
    QCOMPARE(c.Find<QLineEdit>("edInAGainBackup")->text(), QString("-6dB"));
    QTRY_COMPARE_WITH_TIMEOUT(c.line.Device()->Current().in[0].gain, std::uint8_t{108}, 3000);
}

void Strips::muteAndPolarityTwinsChangeTogether() {
    Connected& c = *c_;
    auto* main = c.Find<LMuteButton>("plInBMute");
    auto* twin = c.Find<LMuteButton>("plInBMuteBackup");
    // The test starts from whatever mute state earlier tests left. In the device's inMute, the bit
    // with value 2 belongs to InB.
    const bool wasMuted = main->IsLowered();
    QCOMPARE(twin->IsLowered(), wasMuted);

    // Mute from the PEQ page with the mouse, unmute from the gain panel with the keyboard.
    ShowPanelOf(c.W(), twin);
    if (!wasMuted) {
        // Mutes first only if needed, so the click that follows is always an unmute.
        QTest::mouseClick(twin, Qt::LeftButton);
    }
    QVERIFY(main->IsLowered() && twin->IsLowered());
    QTRY_VERIFY_WITH_TIMEOUT((c.line.Device()->Current().inMute & 2) != 0, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(c.Ready(), 3000);
    auto before = c.Edits().size();
    QTest::mouseClick(twin, Qt::LeftButton);
    QVERIFY(!main->IsLowered() && !twin->IsLowered());
    QTRY_VERIFY_WITH_TIMEOUT((c.line.Device()->Current().inMute & 2) == 0, 3000);
    // The unmute must produce exactly one mute frame, although both buttons change.
    QTRY_COMPARE_WITH_TIMEOUT(c.Edits().size(), before + 1, 3000);
    QCOMPARE(c.Edits().last().code, int(kCodeMute));
    QCOMPARE(Payload(c.Edits().last()), (QList<int>{0, 1, 0}));
    ShowPanelOf(c.W(), main);
    // The main button is given the focus so that the Space key reaches it.
    main->setFocus();
    QTest::keyClick(main, Qt::Key_Space);
    QVERIFY(main->IsLowered() && twin->IsLowered());
    QTRY_VERIFY_WITH_TIMEOUT((c.line.Device()->Current().inMute & 2) != 0, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(c.Ready(), 3000);

    // Polarity: the unchecked twin checks the main box too.
    auto* pola = c.Find<QCheckBox>("cbOut3Pola");
    auto* polaTwin = c.Find<QCheckBox>("cbOut3PolaBackup");
    // The main box is cleared first if it is checked, so the twin click below always checks; Out3
    // is out[2].
    if (pola->isChecked()) {
        ShowPanelOf(c.W(), pola);
        QTest::mouseClick(pola, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(c.Ready(), 3000);
    }
    QVERIFY(!polaTwin->isChecked());
    before = c.Edits().size();
    ShowPanelOf(c.W(), polaTwin);
    QTest::mouseClick(polaTwin, Qt::LeftButton);
    QVERIFY(pola->isChecked() && polaTwin->isChecked());
    // One frame for the pair, checked by its payload.
    QTRY_COMPARE_WITH_TIMEOUT(c.Edits().size(), before + 1, 3000);
    QCOMPARE(Payload(c.Edits().last()), (QList<int>{1, 2, 0xFF}));
    // The device's polarity byte for out[2] is expected to read 4 when checked and 0 when cleared.
    QTRY_COMPARE_WITH_TIMEOUT(c.line.Device()->Current().out[2].polarity, std::uint8_t{4}, 3000);
    // And off again with the keyboard on the main box.
    ShowPanelOf(c.W(), pola);
    pola->setFocus();
    QTest::keyClick(pola, Qt::Key_Space);
    QVERIFY(!pola->isChecked() && !polaTwin->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(c.line.Device()->Current().out[2].polarity, std::uint8_t{0}, 3000);
}

void Strips::delayShownInEachUnit() {
    Connected& c = *c_;
    // The fader value is the negative of the device's delay: -4761 stores 4761 and shows 99.98ms.
    auto* fader = c.Find<LMyTrackBar>("tbInADelay");
    auto* text = c.Find<QLineEdit>("edInADelay");
    ShowPanelOf(c.W(), fader);
    c.Find<QRadioButton>("rbDelayMs")->click();
    KeyFaderTo(fader, -4761);
    QCOMPARE(text->text(), QString("99.98ms"));
    QTRY_COMPARE_WITH_TIMEOUT(c.line.Device()->Current().in[0].delay, std::uint16_t{4761}, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(c.Ready(), 3000);
    // The last two bytes hold 4761, low byte first: 4761 is 0x1299.
    QCOMPARE(Payload(c.Edits().last()), (QList<int>{0, 0, 0x99, 0x12}));

    // The unit is a display choice: the texts change, nothing is sent.
    const auto before = c.Edits().size();
    // Switching the unit rewrites every delay text, Out4's included, without sending a frame.
    QTest::mouseClick(c.Find<QRadioButton>("rbDelayM"), Qt::LeftButton);
    QCOMPARE(text->text(), QString("34.120m"));
    const int out4 = c.line.Device()->Current().out[3].delay;
    QCOMPARE(c.Find<QLineEdit>("edOut4Delay")->text(), QString::fromStdString(DelayTextM(out4)));
    // Arrow keys move between the units.
    c.Find<QRadioButton>("rbDelayM")->setFocus();
    // Down on a checked radio button moves the check to the next button in its group, from metres
    // to feet here.
    QTest::keyClick(c.Find<QRadioButton>("rbDelayM"), Qt::Key_Down);
    QVERIFY(c.Find<QRadioButton>("rbDelayFt")->isChecked());
    QCOMPARE(text->text(), QString::fromStdString(DelayTextFt(4761)));
    QTest::qWait(100);
    QCOMPARE(c.Edits().size(), before);
    // Milliseconds are restored because later tests expect texts in that unit.
    c.Find<QRadioButton>("rbDelayMs")->click();
    QCOMPARE(text->text(), QString("99.98ms"));
}

void Strips::typedDynamics_data() {
    // One row per typed entry. `position` uses the same -999 sentinel as `same`, and an empty
    // `shown` means the text must stay as it was.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // empty: the text before typing
    QTest::addColumn<int>("position");  // spinner position after; -999: unchanged
    QTest::addColumn<bool>("byEnter");
    const int same = -999;
    // As the rows expect, attack positions are milliseconds minus one: 25ms is 24, and typing 0 is
    // raised to 1ms at position 0.
    QTest::newRow("attack 25ms") << "edInAAttach"
                                 << "25ms"
                                 << "25ms" << 24 << true;
    QTest::newRow("attack 0") << "edInAAttach"
                              << "0"
                              << "1ms" << 0 << true;
    QTest::newRow("attack 200") << "edOut1Attach"
                                << "200"
                                << "200ms" << 199 << true;
    QTest::newRow("attack MS suffix, focus loss") << "edOut1Attach"
                                                  << "7MS"
                                                  << "7ms" << 6 << false;
    // Release stops at 1000ms, which is position 999. The box takes at most five characters, so
    // 123456 arrives as 12345 and is cut to 1000ms.
    QTest::newRow("release 5000") << "edInARelease"
                                  << "5000"
                                  << "1000ms" << 999 << true;
    QTest::newRow("release huge") << "edOut4Release"
                                  << "99999"
                                  << "1000ms" << 999 << true;
    QTest::newRow("release letters") << "edInBRelease"
                                     << "1x"
                                     << "" << same << true;
    QTest::newRow("release empty") << "edInBRelease"
                                   << ""
                                   << "" << same << true;
    QTest::newRow("release typing stops at 5 characters") << "edInBRelease"
                                                          << "123456"
                                                          << "1000ms" << 999 << true;
    // Threshold positions count half decibels: -12.5dB is -25 and +5dB is 10. As these rows
    // expect, -12.7 shows -12.5dB, 3.4 shows 3.0dB, inputs stop at 0dB, outputs at +12dB, and the
    // floor is -90dB.
    QTest::newRow("threshold -12.7") << "edOut2Threshold"
                                     << "-12.7"
                                     << "-12.5dB" << -25 << true;
    QTest::newRow("threshold input stops at 0") << "edInBThreshold"
                                                << "5"
                                                << " 0.0dB" << 0 << true;
    QTest::newRow("threshold output 5") << "edOut1Threshold"
                                        << "5"
                                        << " 5.0dB" << 10 << true;
    QTest::newRow("threshold 3.4dB") << "edOut1Threshold"
                                     << "3.4dB"
                                     << " 3.0dB" << 6 << true;
    QTest::newRow("threshold -100") << "edOut1Threshold"
                                    << "-100"
                                    << "-90.0dB" << -180 << true;
    QTest::newRow("threshold 20 to +12") << "edOut3Threshold"
                                         << "20"
                                         << "12.0dB" << 24 << true;
    for (const char* bad : {"-", ".", "3.", "5-3", "5-", "1.2.3", "--1", "abc"}) {
        QTest::newRow(qPrintable(QString("threshold rejects %1").arg(bad)))
            << "edInAThreshold" << bad << "" << same << true;
    }
    // No two rows in a row send the same frame (see Edits).
    QTest::newRow("ratio 1:4") << "edOut3Ratio"
                               << "1:4"
                               << "1:4.0" << 9 << true;
    QTest::newRow("ratio 4.2") << "edOut3Ratio"
                               << "4.2"
                               << "1:5.0" << 10 << true;
    QTest::newRow("ratio 4") << "edOut3Ratio"
                             << "4"
                             << "1:4.0" << 9 << true;
    QTest::newRow("ratio 0.5") << "edOut3Ratio"
                               << "0.5"
                               << "1:1.0" << 0 << true;
    QTest::newRow("ratio 30") << "edOut3Ratio"
                              << "30"
                              << "Limit" << 15 << true;
    QTest::newRow("ratio 4dB") << "edOut3Ratio"
                               << "4dB"
                               << "1:4.0" << 9 << true;
    for (const char* bad : {"2:1", "1:4dB", "1:", ":", "1:4.", "12:4", "4-"}) {
        QTest::newRow(qPrintable(QString("ratio rejects %1").arg(bad)))
            << "edOut3Ratio" << bad << "" << same << true;
    }
}

void Strips::typedDynamics() {
    // The rows share the connection, so each row starts from the state the previous row left in
    // the same box.
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, position);
    QFETCH(bool, byEnter);
    Connected& c = *c_;
    auto* ed = c.Find<QLineEdit>(box);
    QVERIFY(ed != nullptr);
    // The spinner's name swaps the "ed" prefix for "ud": edOut3Ratio pairs with udOut3Ratio.
    auto* spinner = c.Find<LRangeUpDown>("ud" + box.mid(2));
    ShowPanelOf(c.W(), ed);
    const QString before = ed->text();
    const int positionBefore = spinner->GetPosition();
    const auto framesBefore = c.Edits().size();

    Type(ed, typed, byEnter);

    QCOMPARE(ed->text(), shown.isEmpty() ? before : shown);
    QCOMPARE(spinner->GetPosition(), position == -999 ? positionBefore : position);
    if (byEnter) {
        // After Enter the cursor must sit at the end of the reformatted text.
        QCOMPARE(ed->cursorPosition(), int(ed->text().size()));
    }
    // InA is channel 0 and InB is 1. For an output, the digit at index 5 is added to 1:
    // edOut3Ratio gives '3', so the tag is 4 and the output index tag - 2 is 2.
    const int tag = box.contains("InA") ? 0 : box.contains("InB") ? 1 : 1 + box.mid(5, 1).toInt();
    // A rejected entry must leave the text, the spinner and the line untouched; 100 ms gives a
    // stray frame time to appear.
    if (position == -999) {
        QTest::qWait(100);
        QCOMPARE(c.Edits().size(), framesBefore);
        return;
    }
    // One gate or limiter frame with the channel's whole record, as the device now holds it.
    QTRY_VERIFY_WITH_TIMEOUT(c.Ready(), 3000);
    const auto edits = c.Edits().mid(framesBefore);
    QCOMPARE(edits.size(), 1);
    const UnitImage device = c.line.Device()->Current();
    if (tag < kInputCount) {
        const GateRecord& g = device.in[static_cast<std::size_t>(tag)].gate;
        QCOMPARE(edits[0].code, int(kCodeGate));
        // The gate payload is the channel, attack, release split low byte then high byte, and
        // threshold, all read from the device after the edit.
        QCOMPARE(Payload(edits[0]),
                 (QList<int>{tag, g.attack, g.release & 0xFF, g.release >> 8, g.threshold}));
    } else {
        // The limiter payload carries the output index and the ratio before the same fields as the
        // gate.
        const LimitRecord& l = device.out[static_cast<std::size_t>(tag - 2)].limit;
        QCOMPARE(edits[0].code, int(kCodeLimit));
        QCOMPARE(Payload(edits[0]), (QList<int>{tag - 2, l.ratio, l.attack, l.release & 0xFF,
                                                l.release >> 8, l.threshold}));
    }
    // The prefix "edInA" has five characters and "edOut1" six, so edInBThreshold yields
    // "Threshold" and edOut3Ratio yields "Ratio".
    const QString param = box.mid(box.startsWith("edIn") ? 5 : 6);
    // The device stores a threshold as its position plus 180, so position -25 is stored as 155.
    // Attack, release and ratio are stored equal to their positions.
    const int code = tag < kInputCount
                         ? (param == "Threshold" ? device.in[tag].gate.threshold - 180
                            : param == "Attach"  ? device.in[tag].gate.attack
                                                 : device.in[tag].gate.release)
                         : (param == "Threshold" ? device.out[tag - 2].limit.threshold - 180
                            : param == "Attach"  ? device.out[tag - 2].limit.attack
                            : param == "Release" ? device.out[tag - 2].limit.release
                                                 : device.out[tag - 2].limit.ratio);
    QCOMPARE(code, position);
}

void Strips::spinnersStepWithKeysAndMouse() {
    Connected& c = *c_;
    auto* ratio = c.Find<LRangeUpDown>("udOut4Ratio");
    auto* text = c.Find<QLineEdit>("edOut4Ratio");
    ShowPanelOf(c.W(), ratio);
    ratio->setFocus();
    // Four PageUp presses are expected to land Out4's ratio on position 15, shown as Limit, from
    // the position earlier tests left.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(ratio, Qt::Key_PageUp);
    }
    QCOMPARE(ratio->GetPosition(), 15);
    QCOMPARE(text->text(), QString("Limit"));
    QTRY_COMPARE_WITH_TIMEOUT(c.line.Device()->Current().out[3].limit.ratio, std::uint8_t{15},
                              3000);
    QTRY_VERIFY_WITH_TIMEOUT(c.Ready(), 3000);
    QCOMPARE(c.Edits().last().code, int(kCodeLimit));
    QCOMPARE(Payload(c.Edits().last()).at(1), 15);
    // A click on the lower half steps down; the arrow keys in the text step too.
    QTest::mouseClick(ratio, Qt::LeftButton, {}, QPoint(ratio->width() / 2, ratio->height() - 3));
    QCOMPARE(ratio->GetPosition(), 14);
    QCOMPARE(text->text(), QString("1:20.0"));
    text->setFocus();
    // Down in the text box steps the spinner too, to 13 (1:10.0), which the device must then hold.
    QTest::keyClick(text, Qt::Key_Down);
    QCOMPARE(text->text(), QString("1:10.0"));
    QTRY_COMPARE_WITH_TIMEOUT(c.line.Device()->Current().out[3].limit.ratio, std::uint8_t{13},
                              3000);

    // Threshold spinner of an input: 0.5 dB a step, no higher than 0 dB.
    auto* thr = c.Find<LRangeUpDown>("udInBThreshold");
    thr->setFocus();
    // Thirty page steps are more than enough to reach the input's ceiling of 0dB. One Down then
    // gives -0.5dB, position -1, stored as 180 - 1 = 179.
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(thr, Qt::Key_PageUp);
    }
    QCOMPARE(c.Find<QLineEdit>("edInBThreshold")->text(), QString(" 0.0dB"));
    QTest::keyClick(thr, Qt::Key_Down);
    QCOMPARE(c.Find<QLineEdit>("edInBThreshold")->text(), QString("-0.5dB"));
    QTRY_COMPARE_WITH_TIMEOUT(c.line.Device()->Current().in[1].gate.threshold, std::uint8_t{179},
                              3000);
}

void Strips::tabOrderAndWheel() {
    Connected& c = *c_;
    // Each chain lists the widgets that Tab must visit in order, starting from its first entry.
    // Names are matched by prefix, so "rbDelay" accepts whichever delay-unit button is checked.
    const QList<QStringList> chains = {
        {"tbInAGain", "plInAMute", "cbInAPola", "tbInBGain", "plInBMute", "cbInBPola",
         "tbOut1Gain"},
        {"tbOut3Delay", "tbOut4Delay", "rbDelay"}, // the checked unit
        {"edInAThreshold", "udInAThreshold", "edInAAttach", "udInAAttach", "edInARelease",
         "udInARelease", "edInBThreshold"},
        {"edOut1Release", "udOut1Release", "edOut1Ratio", "udOut1Ratio", "edOut2Threshold"},
        {"tbOut2GainBackup", "plOut2MuteBackup", "cbOut2PolaBackup"},
    };
    for (const QStringList& chain : chains) {
        auto* first = c.Find<QWidget>(chain.first());
        ShowPanelOf(c.W(), first);
        // Each chain starts from focus set directly, so one chain's result does not depend on the
        // one before it.
        first->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), first);
        for (int i = 1; i < chain.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(QApplication::focusWidget()->objectName().startsWith(chain[i]),
                     qPrintable(QApplication::focusWidget()->objectName()));
        }
    }
    // The mouse wheel moves neither a fader nor a spinner.
    auto* fader = c.Find<LMyTrackBar>("tbOut1Gain");
    ShowPanelOf(c.W(), fader);
    fader->setFocus();
    const int value = fader->value();
    const auto before = c.Edits().size();
    const QPoint centre = fader->rect().center();
    // An angle delta of 120 is one standard notch of the wheel, sent straight to the focused
    // fader.
    QWheelEvent wheel(centre, fader->mapToGlobal(centre), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(fader, &wheel);
    QCOMPARE(fader->value(), value);
    // Besides keeping the value, the wheel must not send a frame; the wait lets one show up if it
    // would.
    QTest::qWait(100);
    QCOMPARE(c.Edits().size(), before);
}

void Strips::refreshSendsNothing() {
    Connected& c = *c_;
    // A changed image shown with the faders and spinners focused: the controls follow, the
    // device hears nothing.
    auto* fader = c.Find<LMyTrackBar>("tbOut1Gain");
    ShowPanelOf(c.W(), fader);
    fader->setFocus();
    // The editor's image is changed directly, without the device. The scope guard restores it and
    // refreshes again on any exit, a failed check included, so Ready can match the device again in
    // cleanup.
    const UnitImage saved = c.W().Unit().Image();
    UnitImage changed = saved;
    // A gain byte of 100 is fader value 120 - 100 = 20, shown as -10dB with a red thumb.
    changed.out[0].gain = 100;
    changed.outMute ^= 1;
    changed.out[0].polarity = changed.out[0].polarity != 0 ? 0 : 1;
    changed.in[1].delay = 480;
    // A ratio byte of 15 shows Limit, and attack 9 shows 10ms, one above the stored value.
    changed.out[0].limit.ratio = 15;
    changed.in[0].gate.attack = 9;
    const auto before = c.Edits().size();
    const auto restore = qScopeGuard([&] {
        c.W().Unit().Image() = saved;
        c.W().RefreshFromImage();
    });
    c.W().Unit().Image() = changed;
    c.W().RefreshFromImage();
    QCOMPARE(fader->value(), 20);
    QCOMPARE(c.Find<LMyTrackBar>("tbOut1GainBackup")->value(), 20);
    QCOMPARE(c.Find<QLineEdit>("edOut1Gain")->text(), QString("-10dB"));
    QCOMPARE(c.Find<QLineEdit>("edOut1GainBackup")->text(), QString("-10dB"));
    QCOMPARE(fader->GetThumbColor(), QColor(Qt::red));
    QCOMPARE(c.Find<LMuteButton>("plOut1MuteBackup")->IsLowered(), (changed.outMute & 1) != 0);
    QCOMPARE(c.Find<QCheckBox>("cbOut1PolaBackup")->isChecked(), changed.out[0].polarity != 0);
    QCOMPARE(c.Find<QLineEdit>("edInBDelay")->text(), QString::fromStdString(DelayTextMs(480)));
    QCOMPARE(c.Find<QLineEdit>("edOut1Ratio")->text(), QString("Limit"));
    QCOMPARE(c.Find<QLineEdit>("edInAAttach")->text(), QString("10ms"));
    // The refresh must neither alter the image nor send anything while the controls have the
    // focus.
    QVERIFY(c.W().Unit().Image() == changed); // the refresh wrote nothing of its own
    QTest::qWait(150);
    QCOMPARE(c.Edits().size(), before);
}

void Strips::screenshots() {
    Connected& c = *c_;
    // Images go to the directory named by QUARIX_BUILD_DIR, or to the system temp directory when
    // it is unset.
    const QByteArray buildDir = qgetenv("QUARIX_BUILD_DIR");
    const QString dir = buildDir.isEmpty() ? QDir::tempPath() : QString(buildDir);
    const QList<QPair<QString, QString>> shots = {{"ilbInAGain", "gain"},
                                                  {"ilbInADelay", "delay"},
                                                  {"ilbInAGate", "gate"},
                                                  {"ilbOut1Peq", "peq-out1-twins"}};
    for (const auto& [label, file] : shots) {
        // Clicking a block label brings its panel forward; the 20 ms wait lets it paint before the
        // window is grabbed.
        QTest::mouseClick(c.Find<QWidget>(label), Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(c.W().grab().save(dir + "/quarix-panel-" + file + ".png"));
    }
}

void Strips::burstLeavesDeviceEqualToImage() {
    // A few hundred edits in a few seconds over every control of the three panels and the
    // twins, against a device that answers at the line's real byte rate.
    device::LineOptions paced;
    // This test builds its own paced line rather than using the shared one, so it starts from a
    // fresh connection.
    paced.pace = true;
    LConnectionTimings timings = FastTimings();
    timings.linkReplyWait = 600; // a loaded machine may answer late; no resends wanted here
    Connected c(paced, timings);
    // A paced line connects more slowly, hence the 15 s wait.
    QTRY_VERIFY_WITH_TIMEOUT(c.Ready(), 15000);
    c.W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&c.W()));

    QStringList faders, buttons, boxes, spinners, texts;
    // Names are built for every channel; only outputs (tags from kInputCount on) get a Ratio row.
    for (int tag = 0; tag < kChannelCount; ++tag) {
        const QString ch = ChannelName(tag);
        faders << "tb" + ch + "Gain"
               << "tb" + ch + "GainBackup"
               << "tb" + ch + "Delay";
        buttons << "pl" + ch + "Mute"
                << "pl" + ch + "MuteBackup";
        boxes << "cb" + ch + "Pola"
              << "cb" + ch + "PolaBackup";
        QStringList rows = {"Threshold", "Attach", "Release"};
        if (tag >= kInputCount) {
            rows << "Ratio";
        }
        for (const QString& r : rows) {
            spinners << "ud" + ch + r;
            texts << "ed" + ch + r;
        }
    }
    // The typed list mixes valid entries with ones the boxes reject.
    const QStringList typed = {"12",  "-3.5", "250ms", "1:2",   "7", "-60dB",
                               "5-3", "900",  "3.",    "1:4dB", "0", "-100"};
    const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown};
    // The fixed seed makes the sequence of controls, keys and texts the same on every run.
    QRandomGenerator rng(20261213);
    QElapsedTimer clock;
    clock.start();
    int edits = 0;
    for (; edits < 300; ++edits) {
        // Six outcomes: faders, mute buttons and polarity boxes each one in six, spinners two in
        // six, and text boxes the rest.
        switch (rng.bounded(6)) {
        case 0: {
            auto* f = c.Find<QWidget>(faders[rng.bounded(faders.size())]);
            ShowPanelOf(c.W(), f);
            f->setFocus();
            QTest::keyClick(f, keys[rng.bounded(4)]);
            break;
        }
        case 1: {
            auto* b = c.Find<QWidget>(buttons[rng.bounded(buttons.size())]);
            ShowPanelOf(c.W(), b);
            QTest::mouseClick(b, Qt::LeftButton);
            break;
        }
        case 2: {
            auto* b = c.Find<QWidget>(boxes[rng.bounded(boxes.size())]);
            ShowPanelOf(c.W(), b);
            QTest::mouseClick(b, Qt::LeftButton);
            break;
        }
        case 3:
        case 4: {
            auto* s = c.Find<QWidget>(spinners[rng.bounded(spinners.size())]);
            ShowPanelOf(c.W(), s);
            s->setFocus();
            QTest::keyClick(s, keys[rng.bounded(4)]);
            break;
        }
        default: {
            auto* e = c.Find<QLineEdit>(texts[rng.bounded(texts.size())]);
            ShowPanelOf(c.W(), e);
            Type(e, typed[rng.bounded(typed.size())]);
            break;
        }
        }
        // About one edit in 25 also switches the delay unit, which must send nothing.
        if (rng.bounded(25) == 0) {
            ShowPanelOf(c.W(), c.Find<QWidget>("rdDelayUnit"));
            c.Find<QRadioButton>(
                 QStringList{"rbDelayMs", "rbDelayM", "rbDelayFt"}.at(rng.bounded(3)))
                ->click();
        }
    }
    const qint64 editing = clock.elapsed();
    // Up to 60 s for the paced line to drain all queued edits and reach Ready.
    QTRY_VERIFY_WITH_TIMEOUT(c.Ready(), 60000);
    qInfo("%d edits in %lld ms, link idle and device equal after %lld ms", edits,
          static_cast<long long>(editing), static_cast<long long>(clock.elapsed()));
    // Ready already requires equal images; this check names that as the test's result.
    QVERIFY(c.W().Unit().Image() == c.line.Device()->Current());
    // And the state block the device would send back is the image's, byte for byte.
    const UnitImage image = c.W().Unit().Image();
    // Packing both images as state blocks compares them byte for byte too.
    const auto mine = PackStateBlock(image);
    const auto theirs = PackStateBlock(c.line.Device()->Current());
    QVERIFY(mine == theirs);
    // The burst must not have dropped the connection.
    QCOMPARE(c.W().ConnectionState(), QString("OnLine"));
}

QTEST_MAIN(Strips)
#include "test_strips.moc"
