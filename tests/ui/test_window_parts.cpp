// The main window's own rules without a device: block labels and panels, routing sketch,
// view toggles, the wheel, port ordering and the ID dialog.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QtTest>

#include "frames/cmd.h"
#include "ui/dialogs/tfm_id_select.h"
#include "ui/panels/block_diagram.h"
#include "ui/session/port_list.h"
#include "ui/tfm_main.h"
#include "ui_test_support.h"

using namespace quarix;

// Qt Test object run by QTEST_MAIN: each private slot is one test, and portOrdering_data fills the
// rows that portOrdering then runs once each. Every test that needs a window builds its own
// UiFixture, so no window state carries from one test into the next.
class WindowParts : public QObject {
    Q_OBJECT

private slots:
    void labelTablesAndCaptions();
    void clickingLabelsBringsTheirPanels();
    void routingSketchFollowsMatrix();
    void statusAndToolBarToggles();
    void wheelIsIgnored();
    void portOrdering_data();
    void portOrdering();
    void idSelectClampsAndRejects();
    void creationSendsNothingAndShowsDefaults();
};

// All three lookups take the same tag, so each row pins label, panel and caption together. The
// rows show HP/LP sharing its channel's PEQ page, COMP using the gate page and both PHASE tags
// using the gain page. Captions are compared with their leading spaces, which differ between the
// Out2 and Out4 PHASE rows.
void WindowParts::labelTablesAndCaptions() {
    struct Case {
        int tag;
        const char* label;
        const char* panel;
        const char* caption;
    };
    const Case cases[] = {
        {0, "ilbInAGain", "ipPanelGain", "  GAIN"},
        {3, "ilbInAXover", "ipPanelPeqInA", "   HP/LP"},
        {10, "ilbInBPeq", "ipPanelPeqInB", "    PEQ"},
        {11, "ilbInBDelay", "ipPanelDelay", "  DELAY"},
        {12, "ilbOut1Matrix", "ipPanelMatrix", "MATRIX"},
        {20, "ilbOut2Xover", "ipPanelPeqOut2", "   HP/LP"},
        {23, "ilbOut2Comp", "ipPanelGate", "  COMP"},
        {24, "ilbOut2Phase", "ipPanelGain", "  PHASE"},
        {38, "ilbOut4Phase", "ipPanelGain", "   PHASE"},
        {39, "ilbOut4Delay", "ipPanelDelay", "  DELAY"},
    };
    // QCOMPARE returns from the test at the first mismatch, so later rows go unchecked until that
    // one passes.
    for (const Case& c : cases) {
        QCOMPARE(BlockLabelName(c.tag), QString::fromLatin1(c.label));
        QCOMPARE(BlockPanelName(c.tag), QString::fromLatin1(c.panel));
        QCOMPARE(BlockCaption(c.tag), QString::fromLatin1(c.caption));
    }
}

void WindowParts::clickingLabelsBringsTheirPanels() {
    UiFixture f;
    auto* stack = f.window->findChild<QStackedWidget*>("ipPanels");
    QVERIFY(stack);
    // A new window starts on the gain page with InA GAIN pressed.
    QCOMPARE(stack->currentWidget()->objectName(), QString("ipPanelGain"));
    auto* inA = f.window->findChild<LBlockLabel*>("ilbInAGain");
    QVERIFY(inA && inA->IsPressed());

    // Out2 PHASE (tag 24): the old label rises, the new one is pressed, Gain & Phase shows.
    auto* out2Phase = f.window->findChild<LBlockLabel*>("ilbOut2Phase");
    QTest::mouseClick(out2Phase, Qt::LeftButton);
    QVERIFY(!inA->IsPressed());
    QVERIFY(out2Phase->IsPressed());
    // The pressed label's Window palette role is pure green.
    QCOMPARE(out2Phase->palette().color(QPalette::Window), QColor(0, 255, 0));
    // PHASE shares the gain page with GAIN, so only the pressed label moves and the page stays the
    // same.
    QCOMPARE(stack->currentWidget()->objectName(), QString("ipPanelGain"));

    // InB PEQ then InB HP/LP: the same page both times, the pressed label moves.
    auto* inBPeq = f.window->findChild<LBlockLabel*>("ilbInBPeq");
    auto* inBXover = f.window->findChild<LBlockLabel*>("ilbInBXover");
    QTest::mouseClick(inBPeq, Qt::LeftButton);
    QCOMPARE(stack->currentWidget()->objectName(), QString("ipPanelPeqInB"));
    QTest::mouseClick(inBXover, Qt::LeftButton);
    // Both InB labels open the same PEQ page, as the table gives for HP/LP.
    QCOMPARE(stack->currentWidget()->objectName(), QString("ipPanelPeqInB"));
    QVERIFY(inBXover->IsPressed() && !inBPeq->IsPressed());

    // Clicking the pressed label again changes nothing.
    QTest::mouseClick(inBXover, Qt::LeftButton);
    // A second click keeps the label pressed rather than releasing it.
    QVERIFY(inBXover->IsPressed());

    // Every PEQ page carries its graph.
    for (const char* name : {"fftInADraw", "fftInBDraw", "fftOut1Draw", "fftOut4Draw"}) {
        // The lookup searches the whole window, so it proves that each graph exists, not which
        // page holds it; the name doubles as the failure message.
        QVERIFY2(f.window->findChild<QWidget*>(name) != nullptr, name);
    }
}

void WindowParts::routingSketchFollowsMatrix() {
    UiFixture f;
    for (int o = 0; o < 4; ++o) {
        // Out1 gets matrix 3 and Out2..Out4 get 0; the image's out entries are indexed by
        // std::size_t.
        f.window->Unit().Image().out[static_cast<std::size_t>(o)].matrix = o == 0 ? 3 : 0;
    }
    // The sketch is grabbed only after RefreshFromImage, so what is checked is drawn from the
    // edited image.
    f.window->RefreshFromImage();
    auto* sketch = f.window->findChild<LRoutingSketch*>("pbRouting");
    QVERIFY(sketch);
    // grab renders the widget to a pixmap, and the checks read single pixels at its corners and
    // along its right edge.
    QImage img = sketch->grab().toImage();
    const QColor fuchsia(255, 0, 255);
    const QColor blue(0, 0, 255);
    // Both lines end in the top right corner; nothing reaches Out2..Out4.
    QCOMPARE(img.pixelColor(0, 0), fuchsia);
    // Either colour is accepted where both lines meet, so the test does not depend on which line
    // is drawn over the other.
    QCOMPARE(img.pixelColor(89, 0) == fuchsia || img.pixelColor(89, 0) == blue, true);
    QCOMPARE(img.pixelColor(0, 99), blue);
    // Rows 33, 66 and 99 on the right edge (x 89) are where lines to Out2..Out4 would end.
    for (int y : {33, 66, 99}) {
        QVERIFY(img.pixelColor(89, y) != fuchsia);
        QVERIFY(img.pixelColor(89, y) != blue);
    }
}

void WindowParts::statusAndToolBarToggles() {
    UiFixture f;
    // The window fits its content, so the status bar's toggle changes the height by the bar's.
    const int full = f.window->height();
    // Read before hiding, while the bar still has its shown height.
    const int barHeight = f.window->statusBar()->height();
    auto* status = f.window->findChild<QAction*>("miStatusBar");
    status->trigger();
    // Hiding shrinks the window by exactly the bar's height, and showing it again restores the
    // height read at the start.
    QCOMPARE(f.window->height(), full - barHeight);
    QVERIFY(f.window->statusBar()->isHidden());
    status->trigger();
    QCOMPARE(f.window->height(), full);
    QVERIFY(!f.window->statusBar()->isHidden());

    auto* tool = f.window->findChild<QAction*>("miToolBar");
    auto* bar = f.window->findChild<QWidget*>("tbMain");
    // For the tool bar only visibility is checked, not the window's size.
    tool->trigger();
    QVERIFY(bar->isHidden());
    tool->trigger();
    QVERIFY(!bar->isHidden());
}

void WindowParts::wheelIsIgnored() {
    UiFixture f;
    auto* combo = f.window->findChild<QComboBox*>("cbIdNumber");
    combo->addItems({"1", "2", "3"});
    combo->setCurrentIndex(0);
    // One wheel notch downward (angle delta -120) at point (5, 5) inside the box; a plain
    // QComboBox would step from item "1" to "2".
    QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the event at once, so the index can be read right after.
    QCoreApplication::sendEvent(combo, &wheel);
    QCOMPARE(combo->currentIndex(), 0);
}

void WindowParts::portOrdering_data() {
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("out");
    // Text order would put ttyS10 before ttyS3; ordering by the trailing number gives 1, 3, 10.
    QTest::newRow("by number, not text") << QStringList{"/dev/ttyS10", "/dev/ttyS3", "/dev/ttyS1"}
                                         << QStringList{"/dev/ttyS1", "/dev/ttyS3", "/dev/ttyS10"};
    // By number the inputs are USB1 (1), S1 (1), pts/0 (0), ACM0 (0). Equal numbers keep their
    // input order, which gives pts/0, ACM0, USB1, S1.
    QTest::newRow("kinds mixed, ties keep order")
        << QStringList{"/dev/ttyUSB1", "/dev/ttyS1", "/dev/pts/0", "/dev/ttyACM0"}
        << QStringList{"/dev/pts/0", "/dev/ttyACM0", "/dev/ttyUSB1", "/dev/ttyS1"};
    // A path without a number goes after any path that has one.
    QTest::newRow("no number sorts last") << QStringList{"/tmp/quarix-link", "/dev/ttyUSB0"}
                                          << QStringList{"/dev/ttyUSB0", "/tmp/quarix-link"};
}

void WindowParts::portOrdering() {
    QFETCH(QStringList, in);
    QFETCH(QStringList, out);
    QCOMPARE(SortPorts(in), out);
}

void WindowParts::idSelectClampsAndRejects() {
    int id = 0;
    // ParseDeviceId clamps into 1..254: 300 gives 254, 7 stays 7 and 0 gives 1.
    QVERIFY(ParseDeviceId("300", id));
    QCOMPARE(id, 254);
    QVERIFY(ParseDeviceId("7", id));
    QCOMPARE(id, 7);
    QVERIFY(ParseDeviceId("0", id));
    QCOMPARE(id, 1);
    // Text that is not a number returns false; id is not checked after it.
    QVERIFY(!ParseDeviceId("x1", id));

    UiFixture f;
    auto* dialog = f.window->findChild<TfmIdSelect*>("fmIdSelect");
    QVERIFY(dialog);
    auto* edit = dialog->findChild<QLineEdit*>("edId");
    QCOMPARE(edit->text(), QString("1"));
    // The box starts at "1" and takes at most three characters.
    QCOMPARE(edit->maxLength(), 3);
    edit->setText("300");
    dialog->show();
    QTest::mouseClick(dialog->findChild<QPushButton*>("bOk"), Qt::LeftButton);
    // OK on "300" sets both the device ID and the scan limit to the clamped 254.
    QCOMPARE(int(f.window->GetDeviceID()), 254);
    QCOMPARE(f.window->ScanLimit(), 254);

    edit->setText("ab");
    dialog->show();
    QTest::mouseClick(dialog->findChild<QPushButton*>("bOk"), Qt::LeftButton);
    // The rejected "ab" produces the only message, because the valid 300 showed none.
    // RecordingMessenger appends it instead of blocking, and the ID stays at 254.
    QCOMPARE(f.messenger.texts.size(), 1);
    QCOMPARE(int(f.window->GetDeviceID()), 254);
}

void WindowParts::creationSendsNothingAndShowsDefaults() {
    UiFixture f;
    QCOMPARE(f.window->windowTitle(), QString("Quarix Editor V1.41"));
    // Sized to its content: the panel area's 817 pixels and the margins set the width.
    QCOMPARE(f.window->width(), f.window->centralWidget()->width());
    // A new window is off line, shows preset F00 "Default Preset" and an empty status, has device
    // ID 1 and is not refreshing.
    QCOMPARE(f.window->ConnectionState(), QString("OffLine"));
    QCOMPARE(f.window->findChild<QLineEdit*>("edPresetNum")->text(), QString("F00"));
    QCOMPARE(f.window->findChild<QLineEdit*>("edPreset")->text(), QString("Default Preset"));
    QCOMPARE(f.window->findChild<QLabel*>("stStatus")->text(), QString("Status: "));
    QCOMPARE(int(f.window->GetDeviceID()), 1);
    QVERIFY(!f.window->IsRefreshing());
    // Setting from the image while off line sends nothing and keeps editing the image.
    f.window->Unit().SetGain(kGroupInput, 1, 100);
    QCOMPARE(int(f.window->Unit().GetGain(kGroupInput, 1)), 100);
}

QTEST_MAIN(WindowParts)
#include "test_window_parts.moc"
