/*
 * Tests LProgressBar, a column of segments split from top to bottom into red, yellow and green
 * zones whose sizes come from SetFirstNum, SetSecondNum and SetThirdNum. SetPosition clamps its
 * value to the range and lights segments from the bottom. Picture turns the column into one letter
 * per segment, so each case compares a single string. The tests cover lit counts, when a range
 * change takes effect, segment rectangles after a resize or a zone change, and which setters
 * repaint, counted by PaintCounter.
 */
#include <QtTest>

#include "widgets/level_bar.h"
#include "widgets/paint_counter.h"

using quarix::LProgressBar;
using quarix::test::PaintCounter;

namespace {

// One letter per segment from the top: r/y/g for the red, yellow and green zones,
// upper case when lit.
QString Picture(const LProgressBar& bar) {
    QString s;
    // Segments are numbered from 1 at the top, so the string reads from top to bottom.
    for (int i = 1; i <= bar.GetSegmentCount(); ++i) {
        const QColor c = bar.GetSegmentColor(i);
        // '?' marks a colour that belongs to no zone. Zones are tried red, yellow, green in turn,
        // so a colour shared by two zones gets the first letter.
        QChar ch = '?';
        if (c == bar.GetFirstColor() || c == bar.GetLFirstColor()) {
            ch = 'r';
        } else if (c == bar.GetSecondColor() || c == bar.GetLSecondColor()) {
            ch = 'y';
        } else if (c == bar.GetThirdColor() || c == bar.GetLThirdColor()) {
            ch = 'g';
        }
        // A zone's lit and dark colours give the same letter; only the case tells whether the
        // segment is lit.
        s += bar.IsSegmentLit(i) ? ch.toUpper() : ch;
    }
    return s;
}

} // namespace

class TestLevelBar : public QObject {
    Q_OBJECT

private slots:
    void litSegments_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("third");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("picture");

        // With Max 100 and five segments, each segment is worth 100 / 5 = 20. So 19 lights none,
        // 20 lights one, and 99 gives 4.95, which lights four.
        QTest::newRow("default 19 lights nothing") << 1 << 1 << 3 << 100 << 19 << 19 << "ryggg";
        QTest::newRow("default 20 lights the bottom") << 1 << 1 << 3 << 100 << 20 << 20 << "ryggG";
        QTest::newRow("default 99 lights four") << 1 << 1 << 3 << 100 << 99 << 99 << "rYGGG";
        QTest::newRow("default 100 lights all") << 1 << 1 << 3 << 100 << 100 << 100 << "RYGGG";
        QTest::newRow("input meter 4") << 1 << 1 << 3 << 5 << 4 << 4 << "rYGGG";
        QTest::newRow("input meter 5") << 1 << 1 << 3 << 5 << 5 << 5 << "RYGGG";
        // One yellow segment with Max 1: the single segment lights at position 1.
        QTest::newRow("limit lamp") << 0 << 1 << 0 << 1 << 1 << 1 << "Y";
        QTest::newRow("output meter, no yellow") << 1 << 0 << 3 << 4 << 4 << 4 << "RGGG";
        // Four segments worth 1 each, so position 2 lights the bottom two green ones.
        QTest::newRow("output meter 2") << 1 << 0 << 3 << 4 << 2 << 2 << "rgGG";
        QTest::newRow("above Max is Max") << 1 << 1 << 3 << 100 << 150 << 100 << "RYGGG";
        // Clamping stores -5 as 0, so Min is 0 here.
        QTest::newRow("below Min is Min") << 1 << 1 << 3 << 100 << -5 << 0 << "ryggg";
        // 8 / (8 / 7) in single precision falls just short of 7; reaching Max still lights all.
        QTest::newRow("rounding short, at Max") << 2 << 2 << 3 << 8 << 8 << 8 << "RRYYGGG";
        // 7 / (8 / 7) is 6.125, so six of the seven segments light and the top red one stays dark.
        QTest::newRow("rounding short, below") << 2 << 2 << 3 << 8 << 7 << 7 << "rRYYGGG";
    }

    void litSegments() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, third);
        QFETCH(int, max);
        QFETCH(int, position);
        QFETCH(int, stored);
        QFETCH(QString, picture);

        LProgressBar bar;
        bar.SetFirstNum(first);
        bar.SetSecondNum(second);
        bar.SetThirdNum(third);
        bar.SetMax(max);
        // Max is set before the position; rangeChangeWaitsForNextPosition shows why the order
        // matters.
        bar.SetPosition(position);
        // GetPosition returns the clamped value, not the value passed in.
        QCOMPARE(bar.GetPosition(), stored);
        QCOMPARE(Picture(bar), picture);
    }

    void rangeChangeWaitsForNextPosition() {
        LProgressBar bar;
        bar.SetPosition(3);
        QCOMPARE(Picture(bar), QString("ryggg"));
        // At Max 5, position 3 would light three segments, but SetMax alone leaves the picture as
        // it was; only the next SetPosition recomputes it.
        bar.SetMax(5);
        QCOMPARE(Picture(bar), QString("ryggg"));
        bar.SetPosition(4);
        QCOMPARE(Picture(bar), QString("rYGGG"));
    }

    void layout() {
        LProgressBar bar;
        // Five 26-pixel segments fill 130 of the 132 rows, so the last two rows belong to no
        // segment.
        QCOMPARE(bar.size(), QSize(14, 132));
        QCOMPARE(bar.GetSegmentCount(), 5);
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(bar.GetSegmentRect(i), QRect(0, (i - 1) * 26, 14, 26));
        }
        // At 340 pixels each segment is 340 / 5 = 68 high, and indexes 0 and 6 lie outside the
        // column and give empty rectangles.
        bar.resize(14, 340);
        QCOMPARE(bar.GetSegmentRect(1), QRect(0, 0, 14, 68));
        QCOMPARE(bar.GetSegmentRect(5), QRect(0, 272, 14, 68));
        QVERIFY(bar.GetSegmentRect(6).isEmpty());
        QVERIFY(bar.GetSegmentRect(0).isEmpty());

        // A zone change rebuilds the column: new count, new layout, everything dark.
        bar.SetPosition(100);
        bar.SetThirdNum(2);
        QCOMPARE(bar.GetSegmentCount(), 4);
        // There are now four segments of 340 / 4 = 85 pixels, so the fourth starts at 255. All are
        // dark even though the position is 100.
        QCOMPARE(bar.GetSegmentRect(4), QRect(0, 255, 14, 85));
        QCOMPARE(Picture(bar), QString("rygg"));

        // A negative zone size is stored as 0, which drops the red zone and leaves three segments.
        bar.SetFirstNum(-3);
        QCOMPARE(bar.GetFirstNum(), 0);
        QCOMPARE(Picture(bar), QString("ygg"));
    }

    void repaintRules() {
        LProgressBar bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        PaintCounter paints(&bar);
        // Settling after exposure discards the paints caused by showing, so every later count
        // starts from 0.
        paints.Settle();

        bar.SetPosition(60);
        QVERIFY(paints.Settle() > 0);
        bar.SetPosition(60);
        // Setting the same position again repaints nothing.
        QCOMPARE(paints.Settle(), 0);

        // The red zone is dark at 60, so its dark colour shows and its lit colour does not.
        bar.SetFirstColor(Qt::darkMagenta);
        QVERIFY(paints.Settle() > 0);
        bar.SetFirstColor(Qt::darkMagenta);
        QCOMPARE(paints.Settle(), 0);
        bar.SetLFirstColor(Qt::magenta);
        QCOMPARE(paints.Settle(), 0);
        // At 60 the bottom three segments (60 / 20) are lit green, so changing the lit green
        // colour shows and repaints.
        bar.SetLThirdColor(Qt::cyan);
        QVERIFY(paints.Settle() > 0);

        bar.SetThirdNum(3);
        // 3 is already the green zone's size, so nothing is rebuilt and nothing repaints.
        QCOMPARE(paints.Settle(), 0);

        // What is painted follows the state.
        const QImage img = bar.grab().toImage();
        const QRect bottom = bar.GetSegmentRect(5);
        const QRect top = bar.GetSegmentRect(1);
        QCOMPARE(img.pixelColor(bottom.center()), QColor(Qt::cyan));
        QCOMPARE(img.pixelColor(top.center()), QColor(Qt::darkMagenta));
    }
};

QTEST_MAIN(TestLevelBar)
#include "test_level_bar.moc"
