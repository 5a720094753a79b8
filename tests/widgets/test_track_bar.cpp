/*
 * Unit tests for the LMyTrackBar widget, run by QtTest. Each private slot builds a fresh bar and
 * checks one behaviour: its defaults and range, how SetLineLength drives the page step, where the
 * thumb sits, which colours land on which pixels, and when the selection range is drawn. The
 * painting tests resize the bar first so the thumb rectangle and grabbed image have a fixed
 * geometry.
 */
#include <QtTest>

#include "widgets/paint_counter.h"
#include "widgets/track_bar.h"

using quarix::LMyTrackBar;
using quarix::test::PaintCounter;

class TestTrackBar : public QObject {
    Q_OBJECT

private slots:
    void startsInTheMiddle() {
        LMyTrackBar bar;
        QCOMPARE(bar.orientation(), Qt::Vertical);
        QCOMPARE(bar.tickPosition(), QSlider::NoTicks);
        QCOMPARE(bar.GetMin(), 0);
        QCOMPARE(bar.GetMax(), 10);
        QCOMPARE(bar.GetPosition(), 5);
        QCOMPARE(bar.pageStep(), 10);

        // The windows set their own range and position afterwards.
        bar.setRange(-24, 120);
        // The position is checked at the new upper end, 120, which lies outside the default 0 to
        // 10 range.
        bar.SetPosition(120);
        QCOMPARE(bar.GetPosition(), 120);
    }

    void lineLengthIsThePageSize() {
        LMyTrackBar bar;
        bar.setRange(-32767, 0);
        bar.SetPosition(-5000);
        bar.setPageStep(3);
        bar.SetLineLength(10); // unchanged: the page size is left alone
        QCOMPARE(bar.pageStep(), 3);

        // 20 differs from the current page step of 3, so it replaces it; a page-add then moves
        // -5000 by 20 to -4980.
        bar.SetLineLength(20);
        QCOMPARE(bar.GetLineLength(), 20);
        QCOMPARE(bar.pageStep(), 20);
        bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(bar.GetPosition(), -4980);
    }

    void minimumIsAtTheTop() {
        LMyTrackBar bar;
        bar.resize(40, 200);
        bar.setRange(-24, 120);
        bar.SetPosition(-24);
        // With the default vertical orientation, the minimum -24 must put the thumb above where it
        // sits at 120, so its centre y is smaller.
        const int topY = bar.GetThumbRect().center().y();
        bar.SetPosition(120);
        QVERIFY(bar.GetThumbRect().center().y() > topY);
    }

    void thumbColourRepaintsAtOnce() {
        LMyTrackBar bar;
        bar.resize(40, 200);
        bar.SetThumbColor(Qt::blue);
        bar.show();
        // The bar must be exposed before counting starts, so the counted paints come from the
        // colour changes that follow.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        PaintCounter paints(&bar);
        paints.Settle();

        bar.SetThumbColor(Qt::red);
        QVERIFY(paints.count() > 0); // painted before any event processing
        paints.Settle();
        // Setting the same colour again must produce no paint, so Settle returns zero.
        bar.SetThumbColor(Qt::red);
        QCOMPARE(paints.Settle(), 0);

        bar.SetThumbCrossColor(Qt::white);
        QVERIFY(paints.count() > 0);
        paints.Settle();
        bar.SetThumbCrossColor(Qt::white);
        QCOMPARE(paints.Settle(), 0);
    }

    void thumbIsPaintedOver() {
        LMyTrackBar bar;
        bar.resize(40, 200);
        bar.setRange(-24, 120);
        bar.SetPosition(48);
        bar.SetThumbLength(25);
        bar.SetThumbColor(Qt::blue);
        bar.SetThumbCrossColor(Qt::yellow);

        const QRect t = bar.GetThumbRect();
        QCOMPARE(t.width(), 25);
        QVERIFY(t.height() >= 6);

        const QImage img = bar.grab().toImage();
        const int l = t.left();
        const int r = t.left() + t.width();
        const int top = t.top();
        const int b = t.top() + t.height();
        // crossY is the midpoint between rows top+1 and b-2, rounded toward b-2; for example, top
        // 10 and height 6 give b 16 and crossY 14 - (14-11)/2 = 13.
        const int crossY = (b - 2) - ((b - 2) - (top + 1)) / 2;
        QCOMPARE(img.pixelColor(l + 1, crossY), QColor(Qt::yellow));
        QCOMPARE(img.pixelColor(r - 2, crossY), QColor(Qt::yellow));
        // Points inside the block but off the cross row must show the thumb colour.
        QCOMPARE(img.pixelColor((l + r) / 2, top + 1), QColor(Qt::blue));
        QCOMPARE(img.pixelColor(l + 1, b - 3), QColor(Qt::blue));
        QCOMPARE(img.pixelColor(r - 2, b - 3), QColor(Qt::blue));
        // The one-pixel rim around the shrunken block stays the style's own.
        QVERIFY(img.pixelColor(l, crossY - 1) != QColor(Qt::blue));
    }

    void selectionRangeShowsOnlyWhenEnabled() {
        LMyTrackBar bar;
        bar.resize(40, 200);
        bar.setRange(0, 100);
        bar.SetPosition(0);
        bar.SetSelStart(40);
        bar.SetSelEnd(80);
        const QImage plain = bar.grab().toImage();

        // Enabling the range must change the image, and disabling it again must restore the first
        // grab exactly.
        bar.SetEnableRange(true);
        const QImage ranged = bar.grab().toImage();
        QVERIFY(ranged != plain);

        bar.SetEnableRange(false);
        QCOMPARE(bar.grab().toImage(), plain);
    }
};

QTEST_MAIN(TestTrackBar)
#include "test_track_bar.moc"
