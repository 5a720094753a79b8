// The PEQ pages end to end, editor offscreen against the virtual device: the crossover groups
// (typed frequencies, spinners, slope lists, refresh), the band editors, and dragging the
// handles of the response graphs. Every edit is checked at the device, in its state and in the
// frames it received.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QtTest>
#include <chrono>

#include "graph/fft_draw.h"
#include "response/response_set.h"
#include "ui/dialogs/tfm_network.h"
#include "ui/panels/peq_page.h"
#include "ui/tfm_main.h"
#include "ui_test_support.h"
#include "virtual_line_support.h"
#include "widgets/peq_editor.h"
#include "widgets/up_down.h"

using namespace quarix;

namespace {

// Milliseconds the QTRY waits allow for the device to settle on the editor's image and for an
// expected frame to reach the log.
constexpr int kWait = 3000;
// Channel tags as the page helpers use them: 0 and 1 are the inputs, 2 to 4 the outputs, and
// ShowPage and the box names map tag 2 to "Out1", tag 3 to "Out2" and tag 4 to "Out3".
constexpr int kInA = 0;
constexpr int kInB = 1;
constexpr int kOut1 = 2;
constexpr int kOut2 = 3;
constexpr int kOut3 = 4;

// Payload index 0 is byte 6 of the logged frame. In the crossover frames checked below, payload 0
// is the group, 1 the channel, 2 and 3 the frequency index low byte first, and 4 the slope. For
// example, index 260 arrives as 4 and 1, since 4 + 1 * 256 = 260.
int Byte(const LoggedFrame& f, int payloadIndex) {
    return static_cast<unsigned char>(f.bytes.at(6 + payloadIndex));
}

// The settings the rig's device starts with: the frequencies the refresh cases look at.
UnitImage StartImage() {
    // Only the three low-pass filters differ from the defaults. The refresh test reads these
    // values back from the boxes and lists.
    UnitImage image = DefaultImage();
    image.in[0].lowPass = {4, 171};  // 1023.37 Hz on an input
    image.in[1].lowPass = {18, 200}; // 2.00KHz, Link/Riley -24dB/oct
    image.out[0].lowPass = {4, 171};
    return image;
}

// The link rewrites its last frame after a silence of one reply wait. The keep-alive comes
// first with a reply wait longer than its interval, so a check that nothing was sent sees
// only frames the editor meant to send.
LConnectionTimings RigTimings() {
    // Both reply waits are raised to 1000 ms on top of the fast timings. The other fast values are
    // kept.
    LConnectionTimings t = FastTimings();
    t.linkReplyWait = 1000;
    t.scanCompleteReplyWait = 1000;
    return t;
}

// Where two images differ, in the parameters these pages edit (for failure messages).
QString Differences(const UnitImage& device, const UnitImage& editor) {
    // Each difference found becomes one entry. The entries are joined with "; " at the end.
    QStringList out;
    // Compares a filter pair and, where they differ, records slope/frequency for the device side,
    // then for the editor side.
    auto filter = [&](const QString& what, const FilterRecord& d, const FilterRecord& e) {
        if (!(d == e)) {
            out << QString("%1 device %2/%3 editor %4/%5")
                       .arg(what)
                       .arg(d.slope)
                       .arg(d.frequency)
                       .arg(e.slope)
                       .arg(e.frequency);
        }
    };
    // Generic, so one lambda serves the input and output band arrays, whose lengths differ. It
    // walks d's length and indexes e alike, since both sides come from the same image type.
    auto bands = [&](const QString& what, const auto& d, const auto& e) {
        for (std::size_t b = 0; b < d.size(); ++b) {
            if (!(d[b] == e[b])) {
                out << QString("%1 band %2 device %3/%4/%5/%6 editor %7/%8/%9/%10")
                           .arg(what)
                           .arg(b)
                           .arg(d[b].gain)
                           .arg(d[b].frequency)
                           .arg(d[b].q)
                           .arg(d[b].type)
                           .arg(e[b].gain)
                           .arg(e[b].frequency)
                           .arg(e[b].q)
                           .arg(e[b].type);
            }
        }
    };
    for (int i = 0; i < kInputCount; ++i) {
        filter(QString("in%1 hp").arg(i), device.in[i].highPass, editor.in[i].highPass);
        filter(QString("in%1 lp").arg(i), device.in[i].lowPass, editor.in[i].lowPass);
        bands(QString("in%1").arg(i), device.in[i].peq, editor.in[i].peq);
    }
    for (int o = 0; o < kOutputCount; ++o) {
        filter(QString("out%1 hp").arg(o), device.out[o].highPass, editor.out[o].highPass);
        filter(QString("out%1 lp").arg(o), device.out[o].lowPass, editor.out[o].lowPass);
        bands(QString("out%1").arg(o), device.out[o].peq, editor.out[o].peq);
    }
    // The bypass fields are compared whole. A difference reports only that some bit differs, not
    // which band it belongs to.
    if (device.inBypass != editor.inBypass || device.outBypass != editor.outBypass) {
        out << "bypass bits";
    }
    // If the images differ only in fields this function does not inspect, the message still says
    // so. An empty result means the images are equal.
    if (out.isEmpty() && !(device == editor)) {
        out << "other parameters";
    }
    return out.join("; ");
}

} // namespace

// All slots share one virtual line and one editor window, built in initTestCase and torn down in
// cleanupTestCase. Each test therefore first puts in place the crossovers and bands it needs,
// through SetCrossover or SetBand, and then calls Shown, so that leftovers from earlier tests do
// not decide its result.
class PeqPage : public QObject {
    Q_OBJECT

private slots:
    // Qt runs initTestCase once before the first test slot and cleanupTestCase once after the
    // last.
    void initTestCase();
    void cleanupTestCase();

    void refreshShowsTheSpinnerTextsAndSendsNothing();
    // Each _data slot supplies the rows that the slot of the same name reads with QFETCH.
    void typedCrossoverFrequency_data();
    void typedCrossoverFrequency();
    void slopeListSendsItsCode();
    void frequencySpinnerMayPassTheOtherFilter();

    void bandEditsReachTheDevice();

    void bandDragBeyondEachEdge_data();
    void bandDragBeyondEachEdge();
    void rightButtonStartsNoDrag();
    void aLostReleaseEndsTheDrag();
    void bandHandleWinsOverCrossoverWithin2Db();
    void crossoverDragStopsAtTheOtherCorner_data();
    void crossoverDragStopsAtTheOtherCorner();
    void crossHairOverAHandle();
    void screenshotsWithBandsMoved();

    void pacedDragEndsOnTheFinalBand();

private:
    TfmMain& W() { return *ui_->window; }
    device::VirtualDevice& Dev() { return *line_->Device(); }
    LPeqPage& Page(int tag) { return *W().PeqPage(tag); }
    // A missing widget aborts the whole run through qFatal instead of returning null, so callers
    // never check the result.
    template <typename T> T* Find(const QString& name) {
        T* w = W().findChild<T*>(name);
        if (w == nullptr) {
            qFatal("no widget %s", qPrintable(name));
        }
        return w;
    }
    void ShowPage(int tag);
    // The current log length. Received and mid use it as a start index, so they see only frames
    // logged after this point.
    qsizetype Mark() const { return line_->Log().size(); }
    // Parameter frames of `code` the device received since `mark`.
    QList<LoggedFrame> Received(qsizetype mark, int code) const;
    bool DeviceMatchesImage() { return Dev().Current() == W().Unit().Image(); }
    // Sets crossovers and bands through the model (sending them) and shows them.
    void SetCrossover(int tag, FilterRecord hp, FilterRecord lp);
    void SetBand(int tag, int band, PeqBandRecord rec);
    // Pushes the model into every widget and then waits until the device holds the same image, so
    // a test starts from a known state on both sides.
    void Shown() {
        W().RefreshFromImage();
        Settled();
    }
    // The device holds what the editor shows.
    void Settled() {
        // On timeout, the message lists the differing parameters and the connection state, which
        // separates a lost link from a wrong value.
        QTRY_VERIFY2_WITH_TIMEOUT(DeviceMatchesImage(),
                                  qPrintable(Differences(Dev().Current(), W().Unit().Image()) +
                                             ", " + W().ConnectionState()),
                                  kWait);
    }
    // Types over the box's text and presses Enter. Band boxes are found within their editor.
    void TypeInto(const QString& box, const QString& text, QWidget* within = nullptr);
    // Control pixel of a slot's handle on the channel's graph.
    QPoint HandlePoint(int tag, int slot);
    // The default of four moves means a drag passes through intermediate positions, not only its
    // two end points.
    void Drag(int tag, QPoint from, QPoint to, int steps = 4);

    // The line must outlive the fixture, since the editor holds the line's path open.
    // cleanupTestCase resets the fixture first.
    std::unique_ptr<Line> line_;
    std::unique_ptr<UiFixture> ui_;
};

void PeqPage::initTestCase() {
    // The line exists first, because the fixture is given its path.
    line_ = std::make_unique<Line>();
    // The image is set before the editor connects, so the start-up read gets StartImage.
    Dev().SetCurrent(StartImage());
    ui_ =
        std::make_unique<UiFixture>(QStringList{line_->Path()}, /*autoConnect=*/true, RigTimings());
    // Start-up is complete once three things hold: the editor is on line, the image has been read,
    // and the network dialog is hidden.
    QTRY_COMPARE_WITH_TIMEOUT(W().ConnectionState(), QString("OnLine"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(W().Unit().Image() == StartImage(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(W().Network()->isHidden(), 5000);
    // Key clicks and focus changes in the tests need the window to be active.
    W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&W()));
}

void PeqPage::cleanupTestCase() {
    ui_.reset();
    line_.reset();
}

void PeqPage::ShowPage(int tag) {
    // For example, tag 1 gives "ilbInBPeq" and tag 3 gives "ilbOut2Peq".
    const QString label =
        QStringLiteral("ilb") +
        (tag < 2 ? QString("In%1").arg(QChar('A' + tag)) : QString("Out%1").arg(tag - 1)) + "Peq";
    QTest::mouseClick(Find<QWidget>(label), Qt::LeftButton);
    // Clicking the label switches pages. The wait covers the switch not being immediate.
    QTRY_VERIFY(Page(tag).Widget()->isVisible());
}

QList<LoggedFrame> PeqPage::Received(qsizetype mark, int code) const {
    QList<LoggedFrame> out;
    const QList<LoggedFrame> log = line_->Log();
    for (qsizetype i = mark; i < log.size(); ++i) {
        // "rx" is what the device received, which means frames the editor sent.
        if (log[i].dir == "rx" && log[i].code == code) {
            out.append(log[i]);
        }
    }
    return out;
}

void PeqPage::SetCrossover(int tag, FilterRecord hp, FilterRecord lp) {
    LUnitControl& u = W().Unit();
    const LUnitControl::Crossover now = u.GetCrossover(GroupOfTag(tag), ChannelOfTag(tag));
    // Skipping an unchanged pair keeps the wait-for-nothing checks free of frames that did not
    // come from the test's own edit.
    if (now.highPass == hp && now.lowPass == lp) {
        return; // nothing to send: no frame may trail into the next check
    }
    // Each call carries both records, so a pair in which either filter changed is pushed through
    // both the high-pass call and the low-pass call.
    u.SetCrossover(GroupOfTag(tag), ChannelOfTag(tag), hp, lp, LUnitControl::Which::HighPass);
    u.SetCrossover(GroupOfTag(tag), ChannelOfTag(tag), hp, lp, LUnitControl::Which::LowPass);
}

void PeqPage::SetBand(int tag, int band, PeqBandRecord rec) {
    const int group = GroupOfTag(tag);
    const int channel = ChannelOfTag(tag);
    // A band is sent again even if its record matches, as long as it is bypassed.
    if (W().Unit().GetPeqBand(group, channel, band) == rec &&
        !W().Unit().GetPeqBypass(group, channel, band)) {
        return;
    }
    W().Unit().SetPeqBand(GroupOfTag(tag), ChannelOfTag(tag), band, rec, false);
}

void PeqPage::TypeInto(const QString& box, const QString& text, QWidget* within) {
    // Band boxes share names across editors ("edFreq2" and so on), so they are looked up under the
    // given editor. If one is missing, the failed QVERIFY2 returns only from TypeInto.
    auto* e = within != nullptr ? within->findChild<QLineEdit*>(box) : Find<QLineEdit>(box);
    QVERIFY2(e != nullptr, qPrintable(box));
    // Focus, select all, delete, type, then Return. Return is what commits the text, so a box
    // never sees a half-typed value committed.
    e->setFocus(Qt::MouseFocusReason);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

QPoint PeqPage::HandlePoint(int tag, int slot) {
    // The block holds the handle in graph units. ScreenX and ScreenY give its offset inside the
    // plot rectangle, and the rectangle's corner turns that offset into widget coordinates for the
    // QTest mouse calls.
    const LMyFFTDraw& g = *Page(tag).Graph();
    const LBlock& b = g.GetBlock(slot);
    return g.GetPlotRect().topLeft() +
           QPoint(static_cast<int>(g.ScreenX(b.x)), static_cast<int>(g.ScreenY(b.y)));
}

// The pointer moves by equal fractions of the way. For example, four steps from (0,0) to (40,-40)
// pass through (10,-10), (20,-20), (30,-30) and end at (40,-40), where the release happens.
void PeqPage::Drag(int tag, QPoint from, QPoint to, int steps) {
    LMyFFTDraw* g = Page(tag).Graph();
    QTest::mousePress(g, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(g, from + (to - from) * i / steps);
    }
    QTest::mouseRelease(g, Qt::LeftButton, {}, to);
}

// ---- Crossover groups -----------------------------------------------------------------------

void PeqPage::refreshShowsTheSpinnerTextsAndSendsNothing() {
    // As read from the device at start-up: index 171 reads the same on inputs and outputs.
    QCOMPARE(Find<QLineEdit>("edInALpFreq")->text(), QString("1.02KHz"));
    // The output box shows the same text for the same index, as the input box does.
    QCOMPARE(Find<QLineEdit>("edOut1LpFreq")->text(), QString("1.02KHz"));
    QCOMPARE(Find<QLineEdit>("edInBLpFreq")->text(), QString("2.00KHz"));
    // List index 18 is the slope code StartImage gives InB's low-pass, and the text box beside the
    // list shows its name.
    QCOMPARE(Find<QComboBox>("cbInBLpSlop")->currentIndex(), 18);
    QCOMPARE(Find<QLineEdit>("edInBLpSlop")->text(), QString("Link/Riley -24dB/oct"));
    QCOMPARE(Page(kInB).LowPass()->FreqPosition(), 30);
    QCOMPARE(Find<QLineEdit>("edInAHpFreq")->text(), QString("19.7Hz"));
    // Every band of the editors shows the image.
    for (int tag = 0; tag < kChannelCount; ++tag) {
        // Input editors show 8 bands and output editors 5. Each band's frequency index, gain code
        // and Q code must equal the model's.
        const TMyPEQ& peq = *Page(tag).Peq();
        QCOMPARE(peq.GetChannelNumber(), tag < 2 ? 8 : 5);
        for (int b = 0; b < peq.GetChannelNumber(); ++b) {
            const PeqBandRecord rec = W().Unit().GetPeqBand(GroupOfTag(tag), ChannelOfTag(tag), b);
            QCOMPARE(peq.GetFreqIndex(b), int(rec.frequency));
            QCOMPARE(peq.GetGainCode(b), int(rec.gain));
            QCOMPARE(peq.GetQCode(b), int(rec.q));
        }
    }

    // A refresh sends nothing at all.
    const qsizetype mark = Mark();
    // A refresh from the model must not be taken for user edits.
    W().RefreshFromImage();
    // The 150 ms give any frame the refresh might have sent time to reach the log.
    QTest::qWait(150);
    const QList<LoggedFrame> log = line_->Log();
    for (qsizetype i = mark; i < log.size(); ++i) {
        // Any received frame with a code from kCodeGate to kCodeMatrix counts as a parameter frame
        // and fails the test.
        QVERIFY2(log[i].dir != "rx" || log[i].code < kCodeGate || log[i].code > kCodeMatrix,
                 qPrintable(QString("frame %1 after a refresh").arg(log[i].code)));
    }
}

void PeqPage::typedCrossoverFrequency_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("highPass");
    QTest::addColumn<int>("hpStart");
    QTest::addColumn<int>("lpStart");
    QTest::addColumn<QString>("typed");
    // Rows show the limits. Typed values are clamped to index 0 or 300. A low-pass cannot go below
    // the high-pass: "100" stops at 140, the high-pass start. A high-pass cannot go above the
    // low-pass: "5k" stops at 200.
    QTest::addColumn<int>("index"); // -1: refused, the start stays
    QTest::addColumn<QString>("shown");
    QTest::newRow("1.2kHz into edOut2LpFreq")
        << kOut2 << false << 40 << 260 << "1.2kHz" << 178 << "1.20KHz";
    QTest::newRow("15 into a high-pass") << kOut2 << true << 40 << 260 << "15" << 0 << "19.7Hz";
    QTest::newRow("30000 into a low-pass")
        << kOut2 << false << 40 << 260 << "30000" << 300 << "20.16KHz";
    QTest::newRow("low-pass below the high-pass")
        << kInA << false << 140 << 260 << "100" << 140 << "500.0Hz";
    QTest::newRow("high-pass above the low-pass")
        << kInA << true << 40 << 200 << "5k" << 200 << "2.00KHz";
    QTest::newRow("0.0 into a low-pass")
        << kInA << false << 140 << 260 << "0.0" << 140 << "500.0Hz";
    QTest::newRow("negative into a high-pass")
        << kInA << true << 60 << 260 << "-5" << 0 << "19.7Hz";
    QTest::newRow("leading blanks, Hz")
        << kOut3 << true << 40 << 260 << "  250HZ" << 110 << "250.0Hz";
    QTest::newRow("K in upper case") << kOut3 << false << 40 << 260 << "1.5K" << 188 << "1.52KHz";
    // Every text here is refused. The box then goes back to the low-pass start, 260, shown as
    // "8.00KHz", and no frame is sent.
    for (const char* t : {"0", ".", "1..2", "abc", "5-", "5-3", "-", "", "1e3"}) {
        QTest::newRow(qPrintable(QString("refused '%1'").arg(t)))
            << kOut3 << false << 40 << 260 << t << -1 << "8.00KHz";
    }
}

void PeqPage::typedCrossoverFrequency() {
    QFETCH(int, tag);
    QFETCH(bool, highPass);
    QFETCH(int, hpStart);
    QFETCH(int, lpStart);
    QFETCH(QString, typed);
    QFETCH(int, index);
    QFETCH(QString, shown);
    // Both filters use slope 4, so only the typed frequency differs between rows.
    SetCrossover(tag, {4, std::uint16_t(hpStart)}, {4, std::uint16_t(lpStart)});
    Shown();
    ShowPage(tag);
    const QString which = highPass ? "Hp" : "Lp";
    const QString channel =
        tag < 2 ? QString("In%1").arg(QChar('A' + tag)) : QString("Out%1").arg(tag - 1);
    const QString box = "ed" + channel + which + "Freq";
    // A copy of the total curve from before typing. The response set changes in place when an edit
    // lands.
    const std::vector<double> totalBefore(W().ResponseSet(tag).Total().begin(),
                                          W().ResponseSet(tag).Total().end());

    const qsizetype mark = Mark();
    TypeInto(box, typed);
    const int code = highPass ? kCodeHighPass : kCodeLowPass;
    const LUnitControl::Crossover x = W().Unit().GetCrossover(GroupOfTag(tag), ChannelOfTag(tag));
    const int stored = highPass ? x.highPass.frequency : x.lowPass.frequency;
    QCOMPARE(Find<QLineEdit>(box)->text(), shown);
    // After commit, the cursor stands at the end of the reformatted text.
    QCOMPARE(Find<QLineEdit>(box)->cursorPosition(), int(shown.size()));
    if (index < 0) {
        // A refused text leaves the model at its start, and within 100 ms nothing with the
        // filter's code reaches the device.
        QCOMPARE(stored, highPass ? hpStart : lpStart);
        QTest::qWait(100);
        QVERIFY(Received(mark, code).isEmpty());
        return;
    }
    QCOMPARE(stored, index);
    // Only the typed filter moves. In the clamped rows the stored value equals the other filter's
    // index, for example 140 for both.
    QCOMPARE(x.highPass.frequency, highPass ? index : hpStart); // the other filter stays
    QCOMPARE(x.lowPass.frequency, highPass ? lpStart : index);
    Settled();
    QTRY_VERIFY_WITH_TIMEOUT(!Received(mark, code).isEmpty(), kWait);
    const LoggedFrame f = Received(mark, code).last();
    QCOMPARE(Byte(f, 0), GroupOfTag(tag));
    QCOMPARE(Byte(f, 1), ChannelOfTag(tag));
    // The index travels low byte first. For example, 178 arrives as 178 and 0.
    QCOMPARE(Byte(f, 2) | (Byte(f, 3) << 8), index);
    QCOMPARE(Byte(f, 4), 4);
    // The channel's curve follows at once.
    if (index != (highPass ? hpStart : lpStart)) {
        QVERIFY(!std::equal(totalBefore.begin(), totalBefore.end(),
                            W().ResponseSet(tag).Total().begin()));
    }
    std::vector<double> plotted;
    // The plotted total must be exactly the response set's total, not a stale copy.
    QVERIFY(Page(tag).Graph()->GetPlotY(kTotalPlotNumber, plotted));
    QVERIFY(std::equal(plotted.begin(), plotted.end(), W().ResponseSet(tag).Total().begin()));
}

void PeqPage::slopeListSendsItsCode() {
    // The high-pass starts at slope code 0, so the key presses below start from the top of the
    // list.
    SetCrossover(kInB, {0, 40}, {4, 260});
    Shown();
    ShowPage(kInB);
    auto* list = Find<QComboBox>("cbInBHpSlop");
    QCOMPARE(list->currentIndex(), 0);
    const qsizetype mark = Mark();
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_End); // Link/Riley -48dB/oct
    // End goes to the last entry and two Ups land on 18. Each step is a change, so frames with 20
    // and 19 may be sent before the one with 18.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentIndex(), 18);
    QCOMPARE(Find<QLineEdit>("edInBHpSlop")->text(), QString("Link/Riley -24dB/oct"));
    // InB is channel 1 of the input group, which matches payload bytes 0 and 1 below.
    QCOMPARE(int(W().Unit().GetCrossover(kGroupInput, 1).highPass.slope), 18);
    Settled();
    // The wait is for the last high-pass frame to carry 18, because earlier steps can still be
    // arriving.
    QTRY_VERIFY_WITH_TIMEOUT(!Received(mark, kCodeHighPass).isEmpty() &&
                                 Byte(Received(mark, kCodeHighPass).last(), 4) == 18,
                             kWait);
    const LoggedFrame f = Received(mark, kCodeHighPass).last();
    QCOMPARE(Byte(f, 0), 0);
    QCOMPARE(Byte(f, 1), 1);
    QCOMPARE(Byte(f, 2) | (Byte(f, 3) << 8), 40);

    // The slope spinner under the list: its position is the negative code, so down is steeper.
    auto* spin = Find<LUpDown>("udInBHpSlop");
    // A click near the bottom edge is a step down. With the position being the negative code, that
    // raises the code from 18 to 19.
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, spin->height() - 2));
    QCOMPARE(int(W().Unit().GetCrossover(kGroupInput, 1).highPass.slope), 19);
    QCOMPARE(list->currentIndex(), 19);
    QCOMPARE(Find<QLineEdit>("edInBHpSlop")->text(), QString("Link/Riley -36dB/oct"));
    Settled();
}

void PeqPage::frequencySpinnerMayPassTheOtherFilter() {
    // Both corners start at index 150, so any step of either spinner crosses the other filter.
    SetCrossover(kOut3, {4, 150}, {4, 150});
    Shown();
    ShowPage(kOut3);
    auto* spin = Find<LUpDown>("udOut3HpFreq");
    const qsizetype mark = Mark();
    // A click near the top steps the high-pass up to 151, one past the low-pass. Unlike typing,
    // the spinner is not clamped at the other corner.
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, 1));
    QCOMPARE(int(W().Unit().GetCrossover(kGroupOutput, 2).highPass.frequency), 151);
    QCOMPARE(Find<QLineEdit>("edOut3HpFreq")->text(), QString("644.7Hz"));
    Settled();
    QTRY_VERIFY_WITH_TIMEOUT(!Received(mark, kCodeHighPass).isEmpty(), kWait);
    // The low-pass spinner steps down past the high-pass alike.
    auto* lp = Find<LUpDown>("udOut3LpFreq");
    QTest::mouseClick(lp, Qt::LeftButton, {}, QPoint(lp->width() / 2, lp->height() - 2));
    // The low-pass steps from 150 to 149, below the high-pass, now at 151.
    QCOMPARE(int(W().Unit().GetCrossover(kGroupOutput, 2).lowPass.frequency), 149);
    Settled();
}

// ---- Band editors ---------------------------------------------------------------------------

void PeqPage::bandEditsReachTheDevice() {
    // The fields are gain code, frequency index, Q code and type. Gain code 24 puts the handle at
    // 0 dB, since (24 - 24) * 0.5 = 0.
    SetBand(kInA, 2, {24, 170, 40, 0});
    Shown();
    ShowPage(kInA);
    TMyPEQ* peq = Page(kInA).Peq();
    const auto band = [this] { return W().Unit().GetPeqBand(kGroupInput, 0, 2); };
    // last() is taken only after the frame count or content has been checked by the surrounding
    // wait.
    const auto lastPeq = [this](qsizetype mark) { return Received(mark, kCodePeq).last(); };

    // Typed frequency and gain.
    qsizetype mark = Mark();
    // "1.5k" gives index 188, the same index the crossover test gets for "1.5K".
    TypeInto("edFreq2", "1.5k", peq);
    QCOMPARE(int(band().frequency), 188);
    TypeInto("edGain2", "6dB", peq);
    QCOMPARE(int(band().gain), 36);
    Settled();
    // Typing the frequency already sent a frame with gain 24, so the wait is for one carrying the
    // new gain 36.
    QTRY_VERIFY_WITH_TIMEOUT(Received(mark, kCodePeq).size() >= 1 && Byte(lastPeq(mark), 3) == 36,
                             kWait);
    // PEQ payload: 0 group, 1 channel, 2 band, 3 gain, 4 and 5 frequency index low byte first, 6 Q
    // code. Further checks put the type at 7 and bypass at 8.
    LoggedFrame f = lastPeq(mark);
    QCOMPARE(Byte(f, 0), 0);
    QCOMPARE(Byte(f, 1), 0);
    QCOMPARE(Byte(f, 2), 2);
    QCOMPARE(Byte(f, 4) | (Byte(f, 5) << 8), 188);
    QCOMPARE(Byte(f, 6), 40);
    // The graph follows: band 3's handle stands at +6 dB.
    QCOMPARE(W().ResponseSet(kInA).Handle(2).y, 6.0);

    // Typing back what the boxes show sends nothing.
    QTest::qWait(100);
    // A new mark after a 100 ms pause, so frames from the edits above do not count here.
    mark = Mark();
    TypeInto("edFreq2", peq->findChild<QLineEdit*>("edFreq2")->text(), peq);
    TypeInto("edGain2", "6dB", peq);
    TypeInto("edQ2", peq->findChild<QLineEdit*>("edQ2")->text(), peq);
    QTest::qWait(150);
    QVERIFY(Received(mark, kCodePeq).isEmpty());

    // Spinner clicks: Q code 21 is stored and sent as 21, although "1.3" reads back as 20.
    mark = Mark();
    // The band starts at Q code 40. Nineteen clicks on the bottom edge of the Q spinner bring it
    // down to 21.
    QCOMPARE(int(band().q), 40);
    auto* udQ = peq->findChild<LUpDown*>("udQ2");
    for (int i = 0; i < 19; ++i) {
        QTest::mouseClick(udQ, Qt::LeftButton, {}, QPoint(udQ->width() / 2, udQ->height() - 2));
    }
    QCOMPARE(peq->findChild<QLineEdit*>("edQ2")->text(), QString("1.3"));
    QCOMPARE(int(band().q), 21);
    auto* udGain = peq->findChild<LUpDown*>("udGain2");
    // A click on the top edge raises the gain code from 36 to 37. That is 6.5 dB, as the handle
    // check further down expects.
    QTest::mouseClick(udGain, Qt::LeftButton, {}, QPoint(udGain->width() / 2, 1));
    QCOMPARE(int(band().gain), 37);
    Settled();
    // The wait is for the last frame to carry gain 37. That frame also carries Q 21, not the 20
    // that "1.3" reads back as.
    QTRY_COMPARE_WITH_TIMEOUT(Byte(lastPeq(mark), 3), 37, kWait);
    QCOMPARE(Byte(lastPeq(mark), 6), 21);
    // Committing the shown "1.3" keeps code 21 and sends nothing.
    QTest::qWait(100);
    mark = Mark();
    // Typing the text the box already shows is no change, so the finer code from the spinner
    // survives.
    TypeInto("edQ2", "1.3", peq);
    QTest::qWait(150);
    QVERIFY(Received(mark, kCodePeq).isEmpty());
    QCOMPARE(int(band().q), 21);

    // Type list and bypass.
    mark = Mark();
    auto* type = peq->findChild<QComboBox*>("cbType2");
    type->setFocus(Qt::TabFocusReason);
    // One step down in the type list changes the type from 0 to 1.
    QTest::keyClick(type, Qt::Key_Down);
    QCOMPARE(int(band().type), 1);
    QTest::mouseClick(peq->findChild<QWidget*>("ckBypass2"), Qt::LeftButton);
    QVERIFY(W().Unit().GetPeqBypass(kGroupInput, 0, 2));
    Settled();
    // Payload byte 8 goes to 1 once the bypass box is checked, and byte 7 keeps the type 1.
    QTRY_COMPARE_WITH_TIMEOUT(Byte(lastPeq(mark), 8), 1, kWait);
    QCOMPARE(Byte(lastPeq(mark), 7), 1);
    // A bypassed band adds nothing to the curve but keeps its handle at its gain.
    QCOMPARE(W().ResponseSet(kInA).Handle(2).y, 6.5);
    // Every value of the bypassed band's own curve is zero, within rounding.
    for (double v : W().ResponseSet(kInA).Slot(2).values) {
        QVERIFY(std::abs(v) < 1e-9);
    }
    // The bypass box is unchecked again and the test waits for the device, so later tests find the
    // band active.
    QTest::mouseClick(peq->findChild<QWidget*>("ckBypass2"), Qt::LeftButton);
    Settled();
}

// ---- Dragging on the graph ------------------------------------------------------------------

void PeqPage::bandDragBeyondEachEdge_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("edge");
    // The top and bottom rows expect the end codes 48 and 0, which are +12 dB and -12 dB by (gain
    // - 24) * 0.5. The frequency index stays 170.
    QTest::addColumn<int>("gain");  // PEQ gain code, -1: not checked
    QTest::addColumn<int>("index"); // frequency index, -1: not checked
    for (int tag : {kInA, kOut1}) {
        const QString ch = tag == kInA ? "InA " : "Out1 ";
        QTest::newRow(qPrintable(ch + "above the top")) << tag << "top" << 48 << -1;
        QTest::newRow(qPrintable(ch + "below the bottom")) << tag << "bottom" << 0 << -1;
        // The side rows expect index 0 or 300 and gain code 28 unchanged.
        QTest::newRow(qPrintable(ch + "left of the graph")) << tag << "left" << -1 << 0;
        QTest::newRow(qPrintable(ch + "right of the graph")) << tag << "right" << -1 << 300;
    }
}

void PeqPage::bandDragBeyondEachEdge() {
    QFETCH(int, tag);
    QFETCH(QString, edge);
    QFETCH(int, gain);
    QFETCH(int, index);
    constexpr int kBand = 1;
    // With the corners at the two ends, neither corner limits a sideways band drag.
    SetCrossover(tag, {4, 0}, {4, 300});
    SetBand(tag, kBand, {28, 170, 21, 0}); // 1 kHz, +2 dB, Q code 21
    Shown();
    ShowPage(tag);
    const QPoint from = HandlePoint(tag, kBand);
    const LMyFFTDraw& g = *Page(tag).Graph();
    QPoint to = from;
    if (edge == "top") {
        // Targets lie 40 px beyond the top or bottom edge, or 60 px beyond the left or right edge,
        // outside the widget, so the band has to clamp.
        to.setY(-40);
    } else if (edge == "bottom") {
        to.setY(g.height() + 40);
    } else if (edge == "left") {
        to.setX(-60);
    } else {
        to.setX(g.width() + 60);
    }
    const qsizetype mark = Mark();
    Drag(tag, from, to);
    // No slot is being dragged after the release.
    QCOMPARE(Page(tag).CurveEditor()->DragSlot(), -1);
    const PeqBandRecord rec = W().Unit().GetPeqBand(GroupOfTag(tag), ChannelOfTag(tag), kBand);
    if (gain >= 0) {
        QCOMPARE(int(rec.gain), gain);
        QCOMPARE(int(rec.frequency), 170);
    }
    if (index >= 0) {
        QCOMPARE(int(rec.frequency), index);
        QCOMPARE(int(rec.gain), 28);
    }
    QCOMPARE(int(rec.q), 21); // the chosen code rides along unchanged
    // The band editor and the handle show the same.
    QCOMPARE(Page(tag).Peq()->GetFreqIndex(kBand), int(rec.frequency));
    QCOMPARE(Page(tag).Peq()->GetGainCode(kBand), int(rec.gain));
    // For example, gain code 48 puts the handle at (48 - 24) * 0.5 = 12 dB.
    QCOMPARE(W().ResponseSet(tag).Handle(kBand).y, (rec.gain - 24) * 0.5);
    Settled();
    // A drag that clamps still sends at least one PEQ frame.
    QVERIFY(!Received(mark, kCodePeq).isEmpty());
}

void PeqPage::rightButtonStartsNoDrag() {
    SetCrossover(kInB, {4, 0}, {4, 300});
    SetBand(kInB, 0, {24, 170, 40, 0});
    Shown();
    ShowPage(kInB);
    LMyFFTDraw* g = Page(kInB).Graph();
    const QPoint at = HandlePoint(kInB, 0);
    const qsizetype mark = Mark();
    // A right press over the handle must not grab it, so the move and release afterwards change
    // nothing.
    QTest::mousePress(g, Qt::RightButton, {}, at);
    QCOMPARE(Page(kInB).CurveEditor()->DragSlot(), -1);
    QTest::mouseMove(g, at + QPoint(40, -40));
    QTest::mouseRelease(g, Qt::RightButton, {}, at + QPoint(40, -40));
    QTest::qWait(150);
    // The band is unchanged, and after 150 ms no PEQ frame has arrived.
    QCOMPARE(W().Unit().GetPeqBand(kGroupInput, 1, 0), (PeqBandRecord{24, 170, 40, 0}));
    QVERIFY(Received(mark, kCodePeq).isEmpty());
}

// Another window took the mouse before the button came up: the next move, without the button,
// ends the drag instead of dragging the band along.
void PeqPage::aLostReleaseEndsTheDrag() {
    SetCrossover(kInB, {4, 0}, {4, 300});
    SetBand(kInB, 0, {24, 170, 40, 0});
    Shown();
    ShowPage(kInB);
    LMyFFTDraw* g = Page(kInB).Graph();
    const QPoint at = HandlePoint(kInB, 0);
    QTest::mousePress(g, Qt::LeftButton, {}, at);
    // The left press grabs band 0, the handle under the pointer.
    QCOMPARE(Page(kInB).CurveEditor()->DragSlot(), 0);
    const QPoint away = at + QPoint(40, -40);
    // A move with no button held is sent straight to the graph, the way a move looks after the
    // release went to another window.
    QMouseEvent move(QEvent::MouseMove, QPointF(away), QPointF(g->mapToGlobal(away)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g, &move);
    QCOMPARE(Page(kInB).CurveEditor()->DragSlot(), -1);
    QCOMPARE(W().Unit().GetPeqBand(kGroupInput, 1, 0), (PeqBandRecord{24, 170, 40, 0}));
    // The button is released afterwards, so the widget has its press and release paired.
    QTest::mouseRelease(g, Qt::LeftButton, {}, away);
}

void PeqPage::bandHandleWinsOverCrossoverWithin2Db() {
    // Band 1 and the high-pass corner at 1 kHz; every other band far away.
    SetCrossover(kOut1, {4, 170}, {4, 300});
    for (int b = 0; b < kOutputBands; ++b) {
        SetBand(kOut1, b,
                {b == 0 ? std::uint8_t(24) : std::uint8_t(36),
                 std::uint16_t(b == 0 ? 170 : 40 + 10 * b), 40, 0});
    }
    Shown();
    ShowPage(kOut1);
    LMyFFTDraw* g = Page(kOut1).Graph();
    LCurveEditor& editor = *Page(kOut1).CurveEditor();
    // The high-pass marker's slot lies after the band slots. Its handle shares band 0's x, as
    // checked next.
    const int hpSlot = CrossoverMarkerSlot(kOutputBands, true);
    QCOMPARE(HandlePoint(kOut1, 0).x(), HandlePoint(kOut1, hpSlot).x());
    const QPoint at = HandlePoint(kOut1, 0);
    // 36 dB span the plot height. For example, a 360 px plot gives 10 px per dB, so 1.2 dB is 12
    // px up and 4 dB is 40 px.
    const double pixelsPerDb = g->GetPlotHeight() / 36.0;
    struct Case {
        double dbAbove;
        int slot;
    };
    for (const Case c :
         {Case{0.0, 0}, Case{1.2, 0}, Case{-1.2, 0}, Case{4.0, hpSlot}, Case{-4.0, hpSlot}}) {
        // The pointer is 2 px to the right of the handles. Within 1.2 dB of band 0 the band wins,
        // and at 4 dB away it is the crossover marker that is grabbed.
        const QPoint p = at + QPoint(2, -static_cast<int>(c.dbAbove * pixelsPerDb));
        QTest::mousePress(g, Qt::LeftButton, {}, p);
        QVERIFY2(editor.DragSlot() == c.slot, qPrintable(QString("%1 dB").arg(c.dbAbove)));
        QTest::mouseRelease(g, Qt::LeftButton, {}, p);
        QCOMPARE(editor.DragSlot(), -1);
    }
    // Two bands at the same place: the lower-numbered one is grabbed.
    SetBand(kOut1, 3, {24, 170, 40, 0});
    Shown();
    QTest::mousePress(g, Qt::LeftButton, {}, at);
    QCOMPARE(editor.DragSlot(), 0);
    QTest::mouseRelease(g, Qt::LeftButton, {}, at);
    // Nothing was dragged: the state is as before.
    Settled();
}

void PeqPage::crossoverDragStopsAtTheOtherCorner_data() {
    QTest::addColumn<bool>("highPass");
    QTest::addColumn<int>("toX"); // -1: far left, 1: far right
    QTest::addColumn<int>("hp");
    QTest::addColumn<int>("lp");
    // Out2's bands sit at indices 49, 101, 148, 200 and 248, clear of both corners.
    QTest::newRow("high-pass past the low-pass") << true << 1 << 225 << 225;
    // The high-pass starts at 90 with slope 9 and the low-pass at 225 with slope 4. Dragged past
    // each other, each stops at the other's index.
    QTest::newRow("low-pass past the high-pass") << false << -1 << 90 << 90;
    // Dragged outward, the corners reach the ends of the range, 0 and 300.
    QTest::newRow("high-pass to the left end") << true << -1 << 0 << 225;
    QTest::newRow("low-pass to the right end") << false << 1 << 90 << 300;
}

void PeqPage::crossoverDragStopsAtTheOtherCorner() {
    QFETCH(bool, highPass);
    QFETCH(int, toX);
    QFETCH(int, hp);
    QFETCH(int, lp);
    SetCrossover(kOut2, {9, 90}, {4, 225});
    Shown();
    ShowPage(kOut2);
    const int slot = CrossoverMarkerSlot(kOutputBands, highPass);
    const QPoint from = HandlePoint(kOut2, slot);
    // The target lies 80 px beyond the graph's edge and 30 px below the handle. Eight steps make
    // the drag cross the other corner on its way.
    const QPoint to(toX < 0 ? -80 : Page(kOut2).Graph()->width() + 80, from.y() + 30);
    const qsizetype mark = Mark();
    Drag(kOut2, from, to, 8);
    const LUnitControl::Crossover x = W().Unit().GetCrossover(kGroupOutput, 1);
    QCOMPARE(int(x.highPass.frequency), hp);
    QCOMPARE(int(x.lowPass.frequency), lp);
    QCOMPARE(int(x.highPass.slope), 9); // slopes stay
    QCOMPARE(int(x.lowPass.slope), 4);
    // The spinners and texts moved with the handle.
    QCOMPARE(Page(kOut2).HighPass()->FreqIndex(), hp);
    QCOMPARE(Page(kOut2).LowPass()->FreqIndex(), lp);
    // The text box shows the same text that TMyPEQ::FreqText gives for the new index.
    QCOMPARE(Find<QLineEdit>(highPass ? "edOut2HpFreq" : "edOut2LpFreq")->text(),
             TMyPEQ::FreqText(highPass ? hp : lp));
    Settled();
    // Only the dragged filter's code is sent. The other corner sends no frame even where the drag
    // was stopped against it.
    QVERIFY(!Received(mark, highPass ? kCodeHighPass : kCodeLowPass).isEmpty());
    QVERIFY(Received(mark, highPass ? kCodeLowPass : kCodeHighPass).isEmpty());
}

void PeqPage::crossHairOverAHandle() {
    SetCrossover(kOut1, {4, 0}, {4, 300});
    SetBand(kOut1, 0, {30, 200, 40, 0});
    Shown();
    ShowPage(kOut1);
    LMyFFTDraw* g = Page(kOut1).Graph();
    // One pixel off the band's handle the cursor is a cross hair, and 30 px away it is back to an
    // arrow.
    QTest::mouseMove(g, HandlePoint(kOut1, 0) + QPoint(1, 0));
    QTRY_COMPARE(g->cursor().shape(), Qt::CrossCursor);
    QTest::mouseMove(g, HandlePoint(kOut1, 0) + QPoint(30, 30));
    QTRY_COMPARE(g->cursor().shape(), Qt::ArrowCursor);
    // A crossover handle wants the pointer near the 0 dB line too.
    const QPoint lp = HandlePoint(kOut1, CrossoverMarkerSlot(kOutputBands, false));
    // Two pixels left of the low-pass marker gives a cross hair. At the same x but 40 px below,
    // the cursor is an arrow.
    QTest::mouseMove(g, lp + QPoint(-2, 0));
    QTRY_COMPARE(g->cursor().shape(), Qt::CrossCursor);
    QTest::mouseMove(g, lp + QPoint(-2, 40));
    QTRY_COMPARE(g->cursor().shape(), Qt::ArrowCursor);
}

void PeqPage::screenshotsWithBandsMoved() {
    struct Shot {
        int tag;
        const char* file;
    };
    for (const Shot s : {Shot{kInA, "quarix-peq-ina.png"}, Shot{kOut1, "quarix-peq-out1.png"}}) {
        // Both screenshots use slope codes 18 and 20 and corners at 40 and 250.
        SetCrossover(s.tag, {18, 40}, {20, 250});
        Shown();
        ShowPage(s.tag);
        const LMyFFTDraw& g = *Page(s.tag).Graph();
        const QRect area = g.GetPlotRect();
        // Spread the bands over the graph: alternately up and down.
        const int bands = Page(s.tag).Peq()->GetChannelNumber();
        for (int b = 0; b < bands; ++b) {
            const QPoint from = HandlePoint(s.tag, b);
            // The bands spread evenly across the width. With 8 bands, band 0 goes to 1/10 of the
            // width and band 7 to 8/10, so none lands on an edge.
            const int x = area.left() + area.width() * (b + 1) / (bands + 2);
            // Even bands go to 30 % of the plot height and odd ones to 62 %, so no handle stays at
            // 0 dB.
            const int y = area.top() + area.height() * (b % 2 == 0 ? 30 : 62) / 100;
            Drag(s.tag, from, QPoint(x, y));
            QVERIFY(W().ResponseSet(s.tag).Handle(b).y != 0.0);
        }
        Settled();
        // The files land in the build directory, next to the demo screenshot.
        QVERIFY(W().grab().save(BuildDir() + "/" + s.file));
    }
}

// ---- A fast drag against a device at the real byte rate -------------------------------------

void PeqPage::pacedDragEndsOnTheFinalBand() {
    device::LineOptions options;
    // With pacing, the line passes bytes at the device's real rate, so frames queue during a fast
    // drag.
    options.pace = true;
    Line line(options);
    const auto logStart = std::chrono::steady_clock::now(); // at or after the log's time zero
    UnitImage image = DefaultImage();
    // Full-range corners, so the sweep can reach the right end of the graph.
    image.in[0].highPass = {4, 0};
    image.in[0].lowPass = {4, 300};
    line.Device()->SetCurrent(image);
    // This test builds its own fixture, apart from the shared rig, with the same timings.
    UiFixture f({line.Path()}, /*autoConnect=*/true, RigTimings());
    TfmMain& w = *f.window;
    QTRY_COMPARE_WITH_TIMEOUT(w.ConnectionState(), QString("OnLine"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(w.Unit().Image() == image, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(w.Network()->isHidden(), 5000);
    QTest::mouseClick(w.findChild<QWidget*>("ilbInAPeq"), Qt::LeftButton);
    LPeqPage& page = *w.PeqPage(kInA);
    QTRY_VERIFY(page.Widget()->isVisible());

    LMyFFTDraw* g = page.Graph();
    // This is the same computation as HandlePoint, but for this test's window instead of the
    // shared one.
    const LBlock& b = g->GetBlock(0);
    const QPoint from =
        g->GetPlotRect().topLeft() + QPoint(int(g->ScreenX(b.x)), int(g->ScreenY(b.y)));
    const QRect area = g->GetPlotRect();
    QTest::mousePress(g, Qt::LeftButton, {}, from);
    QCOMPARE(page.CurveEditor()->DragSlot(), 0);
    // 200 moves in 2 s: a sweep across the graph with the gain swinging up and down.
    constexpr int kMoves = 200;
    QElapsedTimer clock;
    clock.start();
    QPoint p = from;
    for (int i = 1; i <= kMoves; ++i) {
        // x runs from 10 px inside the left edge to 10 px inside the right. y swings around the
        // middle by 30 % of the height, about 2.2 sine periods over the 200 moves. For example,
        // move 100 is at mid-width.
        p = QPoint(area.left() + 10 + (area.width() - 20) * i / kMoves,
                   area.top() + area.height() / 2 +
                       static_cast<int>(area.height() * 0.3 * std::sin(i * 0.07)));
        QTest::mouseMove(g, p);
        // Wait for the next move's time in the event loop, asleep: the link's answers are
        // handled meanwhile, and the other core stays free.
        const qint64 left = i * 10 - clock.elapsed();
        if (left > 0) {
            QEventLoop wait;
            QTimer::singleShot(std::chrono::milliseconds(left), Qt::PreciseTimer, &wait,
                               &QEventLoop::quit);
            wait.exec();
        }
    }
    QTest::mouseRelease(g, Qt::LeftButton, {}, p);
    const auto released = std::chrono::steady_clock::now();
    const PeqBandRecord final = w.Unit().GetPeqBand(kGroupInput, 0, 0);
    // The sweep ends near the right edge, so the final index must exceed 250.
    QVERIFY(final.frequency > 250);

    // The device ends on the final band, and no older band arrives after it.
    QVERIFY(WaitFor([&] { return line.Device()->Current() == w.Unit().Image(); }, 5000));
    // The images are compared again after 200 ms more. A stale band arriving late would undo the
    // match.
    QTest::qWait(200);
    QCOMPARE(line.Device()->Current(), w.Unit().Image());
    // On the device's log: the first frame carrying the final band after the last one that
    // carried another.
    QByteArray finalPayload;
    // The expected 9-byte PEQ payload: group 0, channel 0, band 0, gain, frequency low byte,
    // frequency high byte, Q, type, and bypass 0.
    for (const std::uint8_t v : {0, 0, 0, int(final.gain), final.frequency & 0xFF,
                                 final.frequency >> 8, int(final.q), int(final.type), 0}) {
        finalPayload.append(static_cast<char>(v));
    }
    const QList<LoggedFrame> log = line.Log();
    qint64 finalUs = -1;
    int peqFrames = 0;
    for (const LoggedFrame& fr : log) {
        if (fr.dir != "rx" || fr.code != kCodePeq) {
            continue;
        }
        ++peqFrames;
        // Any frame with a different payload clears the mark. What remains is the first final-band
        // frame after the last different one, or -1 if the log ends on another band.
        if (fr.bytes.mid(6, 9) != finalPayload) {
            finalUs = -1;
        } else if (finalUs < 0) {
            finalUs = fr.us;
        }
    }
    QVERIFY(finalUs >= 0);
    // The release time on the log's clock, in the same microseconds as fr.us.
    const qint64 releaseUs =
        std::chrono::duration_cast<std::chrono::microseconds>(released - logStart).count();
    // The report prints the delay from release to the final band. No limit is put on that delay.
    qInfo("paced drag: %d moves in %lld ms, %d band frames reached the device; it held the "
          "final band %.1f ms after the release (negative: before it)",
          kMoves, static_cast<long long>(clock.elapsed()), peqFrames,
          (finalUs - releaseUs) / 1000.0);
}

// QTEST_MAIN creates the application object the widgets need and runs the slots in their declared
// order.
QTEST_MAIN(PeqPage)
#include "test_peq_page.moc"
