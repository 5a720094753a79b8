/*
 * Tests TMyPEQ, a parametric EQ editor with one row per band, up to 15: frequency, Q and gain
 * boxes with a spinner inside each, a type box and a bypass box. Each field holds a code:
 * frequency indexes 0..300 with 170 at 1 kHz and 30 steps per octave, Q codes 0..100, and gain
 * codes 0..48 in 0.5 dB steps with 24 at 0 dB. A user edit commits to a code and emits OnChange
 * with the band, which also becomes GetNowIndex. The plain setters stay silent unless asked. Shown
 * puts the editor on screen and active, so typing, clicks and Tab behave as they do for a user.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "model/scales.h"
#include "widgets/peq_editor.h"
#include "widgets/up_down.h"

using quarix::TMyPEQ;

namespace {

// qFatal stops the whole run at a missing child, so later lookups never dereference null.
template <typename T> T* Find(const QWidget& parent, const QString& name) {
    auto* w = parent.findChild<T*>(name);
    if (w == nullptr) {
        qFatal("no child %s", qPrintable(name));
    }
    return w;
}

// The editor as the window holds it: 489 x 177, shown and active so focus moves as for a user.
struct Shown {
    explicit Shown(int bands) {
        peq.SetChannelNumber(bands);
        peq.show();
        peq.activateWindow();
    }
    // QApplication::focusWidget, which the Tab test reads, stays null until the window is active,
    // so every focus test checks this first.
    bool Ready() { return QTest::qWaitForWindowActive(&peq); }
    QLineEdit* Edit(const QString& name) { return Find<QLineEdit>(peq, name); }
    quarix::LUpDown* Spin(const QString& name) { return Find<quarix::LUpDown>(peq, name); }

    // Selects the box's text and types over it, as a user would; nothing committed yet.
    void Type(const QString& box, const QString& text) {
        QLineEdit* e = Edit(box);
        // Focus comes first and then select-all, so keyClicks replaces the whole old text instead
        // of adding to it.
        e->setFocus(Qt::MouseFocusReason);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Left click on the upper (up) or lower (down) half of a spinner.
    void Click(const QString& spinner, bool up) {
        quarix::LUpDown* s = Spin(spinner);
        // One pixel inside the top or bottom edge, at mid width, lands clearly in the spinner's
        // upper or lower half.
        const int y = up ? 1 : s->height() - 2;
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() / 2, y));
    }

    TMyPEQ peq;
    // Declared after peq, so the spy connects to an editor that is already built; from then on it
    // counts every OnChange.
    QSignalSpy changes{&peq, &TMyPEQ::OnChange};
};

// Any field other than Freq or Q is read as gain.
int CodeOf(const TMyPEQ& peq, const QString& field, int band) {
    if (field == "Freq") {
        return peq.GetFreqIndex(band);
    }
    if (field == "Q") {
        return peq.GetQCode(band);
    }
    return peq.GetGainCode(band);
}

void SetCodeOf(TMyPEQ& peq, const QString& field, int band, int code) {
    if (field == "Freq") {
        peq.SetFreqIndex(band, code);
    } else if (field == "Q") {
        peq.SetQCode(band, code);
    } else {
        peq.SetGainCode(band, code);
    }
}

constexpr int kBand = 3; // a band other than the first, to catch rows mixed up

} // namespace

class TestPeqEditor : public QObject {
    Q_OBJECT

private slots:
    // A new editor shows all 15 bands at index 170 (1.00KHz), Q code 20 (1.26) and gain code 24
    // (0dB), each set to Peak and not bypassed.
    void freshEditor() {
        TMyPEQ peq;
        QCOMPARE(peq.title(), QString(" PEQ "));
        QCOMPARE(peq.GetChannelNumber(), 15);
        QCOMPARE(peq.size(), QSize(489, 177));
        const char* const colours[] = {"#ff0000", "#ffff00", "#ff00ff", "#00ffff", "#00ff00",
                                       "#0000ff", "#a6caf0", "#800080", "#008080", "#800000"};
        for (int k = 0; k < 15; ++k) {
            const QString n = QString::number(k);
            auto* label = Find<QLabel>(peq, "lbBand" + n);
            QCOMPARE(label->text(), QString::number(k + 1));
            // Only the first ten band labels have their colour checked.
            if (k < 10) {
                QCOMPARE(label->palette().color(QPalette::Window).name(), QString(colours[k]));
            }
            QCOMPARE(Find<QLineEdit>(peq, "edFreq" + n)->text(), QString("1.00KHz"));
            QCOMPARE(Find<QLineEdit>(peq, "edQ" + n)->text(), QString("1.26"));
            QCOMPARE(Find<QLineEdit>(peq, "edGain" + n)->text(), QString("0dB"));
            auto* type = Find<QComboBox>(peq, "cbType" + n);
            QCOMPARE(type->count(), 3);
            QCOMPARE(type->itemText(0), QString("Peak"));
            QCOMPARE(type->itemText(1), QString("Low Shelf"));
            QCOMPARE(type->itemText(2), QString("High Shelf"));
            QCOMPARE(type->currentText(), QString("Peak"));
            auto* bypass = Find<QCheckBox>(peq, "ckBypass" + n);
            QCOMPARE(bypass->text(), QString("ByPass"));
            QVERIFY(!bypass->isChecked());
            QCOMPARE(peq.GetFreqIndex(k), 170);
            QCOMPARE(peq.GetQCode(k), 20);
            QCOMPARE(peq.GetGainCode(k), 24);
            QCOMPARE(peq.GetFreqValue(k), 1000.0);
            QCOMPARE(peq.GetGainValue(k), 0.0);
            // The Q value is the single-precision 1.26 widened to double, so it is compared
            // against the float literal.
            QCOMPARE(peq.GetQValue(k), double(1.26f));
            // Each gain spinner carries its zero-based band in the tag property.
            QCOMPARE(Find<QWidget>(peq, "udGain" + n)->property("tag").toInt(), k);
        }
        // Spoken names and the object name as description.
        auto* q = Find<QLineEdit>(peq, "edQ2");
        // Spoken names count bands from 1, while object names count from 0: edQ2 is Band 3.
        QCOMPARE(q->accessibleName(), QString("Band 3 Q"));
        QCOMPARE(q->accessibleDescription(), QString("edQ2"));
        QCOMPARE(Find<QWidget>(peq, "edFreq2")->accessibleName(), QString("Band 3 frequency"));
        QCOMPARE(Find<QWidget>(peq, "udGain2")->accessibleName(), QString("Band 3 gain spinner"));
        QCOMPARE(Find<QWidget>(peq, "ckBypass2")->accessibleName(), QString("Band 3 bypass"));
    }

    void layout_data() {
        QTest::addColumn<int>("bands");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("c");
        // r is the row height and c the column width for that band count and size.
        QTest::newRow("inputs") << 8 << QSize(489, 177) << 15 << 81;
        QTest::newRow("outputs") << 5 << QSize(489, 177) << 23 << 81;
        QTest::newRow("all") << 15 << QSize(489, 177) << 8 << 81;
        QTest::newRow("few bands") << 4 << QSize(489, 177) << 28 << 81;
        QTest::newRow("resized") << 5 << QSize(589, 255) << 36 << 101;
    }

    void layout() {
        QFETCH(int, bands);
        QFETCH(QSize, size);
        QFETCH(int, r);
        QFETCH(int, c);
        TMyPEQ peq;
        peq.SetChannelNumber(bands);
        peq.resize(size);
        peq.show(); // a hidden widget gets its resize when shown
        QVERIFY(QTest::qWaitForWindowExposed(&peq));

        // Headers sit at y 15; with c at 81, the Type header starts at 81 + 3 * 81 = 324.
        QCOMPARE(Find<QLabel>(peq, "lbHeadEQ")->geometry(), QRect(8, 15, 20, r));
        QCOMPARE(Find<QLabel>(peq, "lbHeadFrequency")->geometry(), QRect(45, 15, c, r));
        QCOMPARE(Find<QLabel>(peq, "lbHeadType")->geometry(), QRect(81 + 3 * c, 15, c, r));
        for (int k : {0, bands - 1}) {
            const QString n = QString::number(k);
            // Rows step by r + 2 below the header row. At 8 bands (r 15), band 7 starts at 17 * 7
            // + 15 + 17 = 151.
            const int top = (r + 2) * k + r + 17;
            QCOMPARE(Find<QLabel>(peq, "lbBand" + n)->geometry(),
                     QRect(8, top, 20, bands <= 4 ? 18 : r - 2));
            QCOMPARE(Find<QWidget>(peq, "edFreq" + n)->geometry(), QRect(40, top, c, r));
            // Each box after the frequency one sits a pixel higher and starts 12 pixels after the
            // previous column: 52 + c, 64 + 2c, 76 + 3c and 88 + 4c.
            QCOMPARE(Find<QWidget>(peq, "edQ" + n)->geometry(), QRect(52 + c, top - 1, c, r));
            QCOMPARE(Find<QWidget>(peq, "edGain" + n)->geometry(),
                     QRect(64 + 2 * c, top - 1, c, r));
            QCOMPARE(Find<QWidget>(peq, "cbType" + n)->geometry(),
                     QRect(76 + 3 * c, top - 1, c, r));
            QCOMPARE(Find<QWidget>(peq, "ckBypass" + n)->geometry(),
                     QRect(88 + 4 * c, top - 1, c - 20, r));
            for (const char* field : {"Freq", "Q", "Gain"}) {
                const QRect box = Find<QWidget>(peq, QString("ed") + field + n)->geometry();
                const QRect spin = Find<QWidget>(peq, QString("ud") + field + n)->geometry();
                QCOMPARE(spin.width(), 20);
                QVERIFY2(box.contains(spin), field);
                // Each spinner is 20 wide, lies inside its box and ends 2 pixels short of the
                // box's right edge.
                QCOMPARE(box.right() - spin.right(), 2);
            }
            QVERIFY(!Find<QWidget>(peq, "edFreq" + n)->isHidden());
        }
        // Every widget of a band past the count is hidden.
        for (int k = bands; k < 15; ++k) {
            const QString n = QString::number(k);
            for (const char* name : {"lbBand", "edFreq", "udFreq", "edQ", "udQ", "edGain", "udGain",
                                     "cbType", "ckBypass"}) {
                QVERIFY2(Find<QWidget>(peq, name + n)->isHidden(), qPrintable(name + n));
            }
        }
    }

    void channelNumber_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("shown");
        QTest::newRow("20 shows 15") << 20 << 15;
        QTest::newRow("5") << 5 << 5;
        QTest::newRow("0 keeps one row") << 0 << 1;
        QTest::newRow("negative keeps one row") << -3 << 1;
    }

    void channelNumber() {
        QFETCH(int, set);
        QFETCH(int, shown);
        TMyPEQ peq;
        // Starting from 8 bands means the second call has to show rows in some cases and hide them
        // in others.
        peq.SetChannelNumber(8);
        peq.SetChannelNumber(set);
        QCOMPARE(peq.GetChannelNumber(), shown);
        QVERIFY(!Find<QWidget>(peq, QString("cbType%1").arg(shown - 1))->isHidden());
        // At 15 bands there is no next row to check.
        if (shown < 15) {
            QVERIFY(Find<QWidget>(peq, QString("cbType%1").arg(shown))->isHidden());
        }
    }

    void typedEntry_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        // Frequency: suffixes in any case, nearest index, clamped to the scale.
        for (const char* t : {"1.5k", "1.5K", "1.5kHz", "1500Hz", "1500hz", "1.5KHZ"}) {
            QTest::newRow(qPrintable(QString("freq ") + t))
                << "Freq" << 170 << t << 188 << "1.52KHz";
        }
        QTest::newRow("freq typed back") << "Freq" << 170 << "1.00KHz" << 170 << "1.00KHz";
        // Without a suffix the number is in Hz: 250 Hz is two octaves, or 60 steps, below 170,
        // which gives 110.
        QTest::newRow("freq plain Hz") << "Freq" << 170 << "250" << 110 << "250.0Hz";
        // "1." reads as 1 Hz and clamps to index 0, whereas "0" is rejected.
        QTest::newRow("freq 1.") << "Freq" << 170 << "1." << 0 << "19.7Hz";
        QTest::newRow("freq .5k") << "Freq" << 170 << ".5k" << 140 << "500.0Hz";
        QTest::newRow("freq below scale") << "Freq" << 170 << "1" << 0 << "19.7Hz";
        QTest::newRow("freq above scale") << "Freq" << 170 << "99k" << 300 << "20.16KHz";
        // Rejected text leaves the code at 188 and shows its text again; the band is still
        // reported once.
        for (const char* t : {"", "0", "0.0", "1.2.3", ".", "k", "Hz", "-5", "1 k", "1e3", "abc"}) {
            QTest::newRow(qPrintable(QString("freq invalid '%1'").arg(t)))
                << "Freq" << 188 << t << 188 << "1.52KHz";
        }
        // Q: by the Q rule, clamped; the table value is shown.
        QTest::newRow("Q 1.3") << "Q" << 40 << "1.3" << 20 << "1.26";
        QTest::newRow("Q 1000") << "Q" << 20 << "1000" << 100 << "128";
        QTest::newRow("Q 0.1") << "Q" << 20 << "0.1" << 0 << "0.4";
        QTest::newRow("Q 4") << "Q" << 20 << "4" << 40 << "4";
        for (const char* t : {"", "0", "0.0", "1.2.3", ".", "-1", "x"}) {
            QTest::newRow(qPrintable(QString("Q invalid '%1'").arg(t)))
                << "Q" << 40 << t << 40 << "4";
        }
        // Gain: dB suffix in any case, clamped, cut toward zero to 0.5 dB.
        QTest::newRow("gain 13") << "Gain" << 24 << "13" << 48 << "12dB";
        QTest::newRow("gain -20dB") << "Gain" << 24 << "-20dB" << 0 << "-12dB";
        QTest::newRow("gain 3.7") << "Gain" << 24 << "3.7" << 31 << "3.5dB";
        QTest::newRow("gain -3.7") << "Gain" << 24 << "-3.7" << 17 << "-3.5dB";
        // Starting from code 30 (3dB) lets the 0.4 row show a real change to code 24.
        QTest::newRow("gain 0.4") << "Gain" << 30 << "0.4" << 24 << "0dB";
        QTest::newRow("gain -.5") << "Gain" << 24 << "-.5" << 23 << "-0.5dB";
        QTest::newRow("gain 6DB") << "Gain" << 24 << "6DB" << 36 << "6dB";
        // A sign in the wrong place, a trailing point, repeated points or a suffix alone are all
        // rejected, keeping code 30.
        for (const char* t : {"", "-", ".", "1-2", "--3", "5-", "5.", "1.2.3", "abc", "dB"}) {
            QTest::newRow(qPrintable(QString("gain invalid '%1'").arg(t)))
                << "Gain" << 30 << t << 30 << "3dB";
        }
    }

    // Every entry, valid or not, is committed with Enter, ends with the caret at the end and
    // reports the band once.
    void typedEntry() {
        QFETCH(QString, field);
        QFETCH(int, start);
        QFETCH(QString, typed);
        QFETCH(int, code);
        QFETCH(QString, shown);
        Shown f(8);
        QVERIFY(f.Ready());
        // SetCodeOf uses the silent setters, so the spy is still empty before typing.
        SetCodeOf(f.peq, field, kBand, start);
        QCOMPARE(f.changes.count(), 0);
        const QString box = "ed" + field + QString::number(kBand);
        f.Type(box, typed);
        // Return commits the entry, and the single OnChange counted afterwards comes from it.
        QTest::keyClick(f.Edit(box), Qt::Key_Return);

        QCOMPARE(CodeOf(f.peq, field, kBand), code);
        QCOMPARE(f.Edit(box)->text(), shown);
        // The caret ends after the reformatted text, not where typing stopped.
        QCOMPARE(f.Edit(box)->cursorPosition(), int(shown.size()));
        QCOMPARE(f.changes.count(), 1);
        QCOMPARE(f.changes.at(0).at(0).toInt(), kBand);
        QCOMPARE(f.peq.GetNowIndex(), kBand);
    }

    void leavingTheBoxCommits() {
        Shown f(8);
        QVERIFY(f.Ready());
        f.Type("edFreq2", "2k");
        QCOMPARE(f.changes.count(), 0);
        QTest::keyClick(f.Edit("edFreq2"), Qt::Key_Tab);
        // Tab commits as well: 2 kHz is one octave, 30 steps, above 170.
        QCOMPARE(f.peq.GetFreqIndex(2), 200);
        QCOMPARE(f.Edit("edFreq2")->text(), QString("2.00KHz"));
        QCOMPARE(f.changes.count(), 1);
        QCOMPARE(f.peq.GetNowIndex(), 2);
    }

    void spinnerClick_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("freq up") << "Freq" << 170 << true << 171 << "1.02KHz";
        // A spinner click steps one code: 169 is 1000 * 2^(-1/30) = 977.2 Hz.
        QTest::newRow("freq down") << "Freq" << 170 << false << 169 << "977.2Hz";
        // At either end the code stays put, yet the click still reports the band once.
        QTest::newRow("freq top") << "Freq" << 300 << true << 300 << "20.16KHz";
        QTest::newRow("freq bottom") << "Freq" << 0 << false << 0 << "19.7Hz";
        QTest::newRow("Q up") << "Q" << 20 << true << 21 << "1.3";
        QTest::newRow("Q top") << "Q" << 100 << true << 100 << "128";
        QTest::newRow("Q bottom") << "Q" << 0 << false << 0 << "0.4";
        QTest::newRow("gain down") << "Gain" << 24 << false << 23 << "-0.5dB";
        QTest::newRow("gain top") << "Gain" << 48 << true << 48 << "12dB";
        QTest::newRow("gain bottom") << "Gain" << 0 << false << 0 << "-12dB";
    }

    void spinnerClick() {
        QFETCH(QString, field);
        QFETCH(int, start);
        QFETCH(bool, up);
        QFETCH(int, code);
        QFETCH(QString, shown);
        Shown f(8);
        QVERIFY(f.Ready());
        SetCodeOf(f.peq, field, kBand, start);
        f.Click("ud" + field + QString::number(kBand), up);
        QCOMPARE(CodeOf(f.peq, field, kBand), code);
        QCOMPARE(f.Edit("ed" + field + QString::number(kBand))->text(), shown);
        QCOMPARE(f.changes.count(), 1);
        QCOMPARE(f.peq.GetNowIndex(), kBand);
    }

    void gainSpinnerTakesTheFocus() {
        Shown f(8);
        QVERIFY(f.Ready());
        // The typed 5 (code 34) is committed first, so one step up gives 35, shown as 5.5dB.
        f.Type("edGain3", "5"); // pending entry: counts before the step
        f.Click("udGain3", true);
        // QTRY_COMPARE polls, since focus may move after the click has been delivered.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Spin("udGain3")));
        QCOMPARE(f.peq.GetGainCode(3), 35);
        QCOMPARE(f.Edit("edGain3")->text(), QString("5.5dB"));
    }

    // Q code 21 shows "1.3", which the Q rule reads as 20: the chosen code must survive being
    // shown, committed unchanged and queried.
    void qCode21RoundTrip() {
        Shown f(8);
        QVERIFY(f.Ready());
        // One step up from the default code 20 gives 21, shown as 1.3.
        f.Click("udQ1", true);
        QCOMPARE(f.Edit("edQ1")->text(), QString("1.3"));
        f.Edit("edQ1")->setFocus(Qt::MouseFocusReason);
        // Return and then Tab commit the unchanged text twice; the code must stay 21 rather than
        // be read back as 20.
        QTest::keyClick(f.Edit("edQ1"), Qt::Key_Return);
        QTest::keyClick(f.Edit("edQ1"), Qt::Key_Tab);
        QCOMPARE(f.peq.GetQCode(1), 21);
        QCOMPARE(f.peq.GetQValue(1), double(1.30f));
        QCOMPARE(f.Edit("edQ1")->text(), QString("1.3"));
    }

    void keySteps_data() {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("freq up") << "edFreq3"
                                 << "" << int(Qt::Key_Up) << 171 << "1.02KHz";
        QTest::newRow("freq down") << "edFreq3"
                                   << "" << int(Qt::Key_Down) << 169 << "977.2Hz";
        // Page keys step 10 codes for frequency and Q and 6 codes for gain (24 to 18 is -3dB);
        // arrow keys step one code.
        QTest::newRow("freq page up") << "edFreq3"
                                      << "" << int(Qt::Key_PageUp) << 180 << "1.26KHz";
        QTest::newRow("freq page down") << "edFreq3"
                                        << "" << int(Qt::Key_PageDown) << 160 << "793.7Hz";
        // The pending 2k is committed to 200 before the Up key makes it 201.
        QTest::newRow("typed then up") << "edFreq3"
                                       << "2k" << int(Qt::Key_Up) << 201 << "2.05KHz";
        QTest::newRow("Q page up") << "edQ3"
                                   << "" << int(Qt::Key_PageUp) << 30 << "2.2";
        QTest::newRow("gain up") << "edGain3"
                                 << "" << int(Qt::Key_Up) << 25 << "0.5dB";
        QTest::newRow("gain page down") << "edGain3"
                                        << "" << int(Qt::Key_PageDown) << 18 << "-3dB";
        QTest::newRow("Q spinner up") << "udQ3"
                                      << "" << int(Qt::Key_Up) << 21 << "1.3";
        QTest::newRow("gain spinner page up") << "udGain3"
                                              << "" << int(Qt::Key_PageUp) << 30 << "3dB";
    }

    void keySteps() {
        QFETCH(QString, widget);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, code);
        QFETCH(QString, shown);
        Shown f(8);
        QVERIFY(f.Ready());
        // Drops the two-letter prefix and the one-digit band, so udGain3 gives Gain.
        const QString field = widget.mid(2, widget.size() - 3);
        const QString box = "ed" + field + "3";
        if (!typed.isEmpty()) {
            f.Type(box, typed);
        }
        auto* target = Find<QWidget>(f.peq, widget);
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(CodeOf(f.peq, field, 3), code);
        QCOMPARE(f.Edit(box)->text(), shown);
        QCOMPARE(f.peq.GetNowIndex(), 3);
        // At least one signal is expected, since a commit and a step may each report the band.
        QVERIFY(f.changes.count() >= 1);
    }

    void tabGoesThroughTheRowsInOrder() {
        Shown f(5);
        QVERIFY(f.Ready());
        f.Edit("edFreq3")->setFocus(Qt::TabFocusReason);
        QStringList seen;
        // 17 entries: the starting widget plus the 16 reached by Tab, with hidden rows skipped.
        for (int i = 0; i < 17; ++i) {
            seen << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        const QStringList row = {"edFreq", "udFreq", "edQ",    "udQ",
                                 "edGain", "udGain", "cbType", "ckBypass"};
        QStringList expected;
        for (const QString& name : row) {
            expected << name + "3";
        }
        for (const QString& name : row) {
            expected << name + "4";
        }
        expected << "edFreq0"; // band 5 is the last shown: round to the first
        QCOMPARE(seen, expected);
    }

    void typeAndBypassReportTheBand() {
        Shown f(8);
        QVERIFY(f.Ready());
        auto* type = Find<QComboBox>(f.peq, "cbType4");
        type->setFocus(Qt::TabFocusReason);
        // Down moves the type from Peak to Low Shelf, value 1.
        QTest::keyClick(type, Qt::Key_Down);
        QCOMPARE(f.peq.GetTypeValue(4), 1);
        QCOMPARE(f.changes.count(), 1);
        QCOMPARE(f.peq.GetNowIndex(), 4);

        // The wheel never changes a type.
        QWheelEvent wheel(QPointF(5, 5), type->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(type, &wheel);
        QCOMPARE(f.peq.GetTypeValue(4), 1);

        auto* bypass = Find<QCheckBox>(f.peq, "ckBypass6");
        QTest::mouseClick(bypass, Qt::LeftButton, {}, QPoint(5, bypass->height() / 2));
        // The bypass click reports band 6 and is the second OnChange.
        QVERIFY(f.peq.GetBypassValue(6));
        QCOMPARE(f.changes.count(), 2);
        QCOMPARE(f.peq.GetNowIndex(), 6);
    }

    void settersAreSilentUnlessAsked() {
        TMyPEQ peq;
        QSignalSpy changes(&peq, &TMyPEQ::OnChange);
        peq.SetFreqValue(2, quarix::FrequencyFromIndex(188));
        peq.SetGainValue(2, 3.7);
        // Q 21.9 gives code 21, shown as 1.3.
        peq.SetQValue(2, 21.9);
        peq.SetTypeValue(2, 2);
        peq.SetBypassValue(2, true);
        // Bands 15 and -1 do not exist; these calls change nothing and emit nothing.
        peq.SetFreqIndex(15, 100); // no such band
        peq.SetGainCode(-1, 0);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(peq.GetNowIndex(), 0);
        QCOMPARE(peq.GetFreqIndex(2), 188);
        QCOMPARE(Find<QLineEdit>(peq, "edFreq2")->text(), QString("1.52KHz"));
        // The frequency is 1000 * 2^((188 - 170) / 30).
        QCOMPARE(peq.GetFreqValue(2), 1000.0 * std::pow(2.0, 18.0 / 30.0));
        QCOMPARE(peq.GetGainCode(2), 31);
        QCOMPARE(peq.GetGainValue(2), 3.5);
        QCOMPARE(Find<QLineEdit>(peq, "edGain2")->text(), QString("3.5dB"));
        QCOMPARE(peq.GetQCode(2), 21);
        QCOMPARE(Find<QLineEdit>(peq, "edQ2")->text(), QString("1.3"));
        QCOMPARE(peq.GetTypeValue(2), 2);
        QCOMPARE(Find<QComboBox>(peq, "cbType2")->currentText(), QString("High Shelf"));
        QVERIFY(peq.GetBypassValue(2));

        // The third argument asks for the signal, which also sets GetNowIndex.
        peq.SetGainValue(5, -0.5, true);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toInt(), 5);
        QCOMPARE(peq.GetNowIndex(), 5);
        QCOMPARE(peq.GetGainCode(5), 23);
    }

    void setFreqValue_data() {
        QTest::addColumn<float>("hz");
        QTest::addColumn<int>("index");
        // Gives the frequency p steps from index 170, where p may be fractional.
        const auto at = [](double p) { return float(1000.0 * std::pow(2.0, p / 30.0)); };
        QTest::newRow("1 kHz") << 1000.0f << 170;
        // The nearest step is taken: 17.7 rounds up to 188, 17.3 rounds down to 187 and -17.7
        // becomes 152.
        QTest::newRow(".7 of a step up") << at(17.7) << 188;
        QTest::newRow(".3 of a step up") << at(17.3) << 187;
        QTest::newRow(".7 of a step down") << at(-17.7) << 152;
        QTest::newRow("above the scale") << 1e9f << 300;
        QTest::newRow("below the scale") << 1.0f << 0;
        // Zero and negative input clamp to index 0, like any value below the scale.
        QTest::newRow("zero") << 0.0f << 0;
        QTest::newRow("negative") << -5.0f << 0;
    }

    void setFreqValue() {
        QFETCH(float, hz);
        QFETCH(int, index);
        TMyPEQ peq;
        peq.SetFreqValue(0, hz);
        QCOMPARE(peq.GetFreqIndex(0), index);
        // The box shows FormatFrequency of the chosen index's frequency, not of the value passed
        // in.
        QCOMPARE(
            Find<QLineEdit>(peq, "edFreq0")->text(),
            QString::fromStdString(quarix::FormatFrequency(quarix::FrequencyFromIndex(index))));
    }

    // A drag snaps to the scale and passes that frequency: it must land on its own step.
    void setFreqValueKeepsEveryScaleStep() {
        TMyPEQ peq;
        for (int i = 0; i <= 300; ++i) {
            // For all 301 steps, a frequency taken from the scale must map back to its own index
            // despite rounding.
            peq.SetFreqValue(0, quarix::FrequencyFromIndex(i));
            QCOMPARE(peq.GetFreqIndex(0), i);
        }
    }

    void setColor() {
        TMyPEQ peq;
        peq.SetColor(2, Qt::blue);
        for (const char* name : {"edFreq2", "edQ2", "edGain2"}) {
            // SetColor sets the text colour of the band's three boxes and the window text of its
            // bypass box; other bands keep their colours.
            QCOMPARE(Find<QWidget>(peq, name)->palette().color(QPalette::Text), QColor(Qt::blue));
        }
        QCOMPARE(Find<QWidget>(peq, "ckBypass2")->palette().color(QPalette::WindowText),
                 QColor(Qt::blue));
        QVERIFY(Find<QWidget>(peq, "edFreq1")->palette().color(QPalette::Text) != QColor(Qt::blue));
    }
};

QTEST_MAIN(TestPeqEditor)
#include "test_peq_editor.moc"
