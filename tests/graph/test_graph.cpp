/*
 * Tests the LMyFFTDraw plot control and FloatToStrF with QtTest. Plots are kept under
 * caller-chosen numbers; FFTDraw adds or replaces one, and the getters read it back. Axis ranges
 * are repaired when set to equal, non-finite or log-invalid bounds. ScreenX/ScreenY map values
 * into plot-area pixels, and PlotX/PlotY map control pixels back to values. Pixel tests grab the
 * plot rectangle and count pixels of one exact colour, so blended pixels never count.
 */
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

#include "graph/fft_draw.h"

using quarix::FloatToStrF;
using quarix::LMyFFTDraw;
using quarix::TMyAxisFormat;
using quarix::TStringFloatFormat;

// Lets the format enum be used as a QTest data column.
Q_DECLARE_METATYPE(TStringFloatFormat)

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The plot area as drawn on the control.
QImage PlotImage(LMyFFTDraw& g) {
    // The image starts at the plot area's top-left corner, so ScreenX/ScreenY results index it
    // directly.
    return g.grab(g.GetPlotRect()).toImage();
}

// The area is clipped to the image first, so callers may pass rectangles reaching past its edges.
int CountColour(const QImage& img, const QColor& c, QRect area) {
    area &= img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += img.pixelColor(x, y) == c;
        }
    }
    return n;
}

} // namespace

class TestGraph : public QObject {
    Q_OBJECT

private slots:
    void plotReplacement() {
        LMyFFTDraw g;
        const std::vector<double> first{1, 2, 3};
        const std::vector<double> second{4, 5, 6, 7};
        // FFTDraw returns false when it adds a new plot number and true when it replaces one.
        QVERIFY(!g.FFTDraw(first, 21, Qt::red, quarix::kPlotLine));
        // Replacing keeps the first colour and style but takes the new y data. The x values
        // default to indexes 0..n-1.
        QVERIFY(g.FFTDraw(second, 21, Qt::blue, quarix::kPlotLineFilledPoints));
        QCOMPARE(g.GetPlotCount(), 1);

        QColor colour;
        int style = -1;
        int count = 0;
        std::vector<double> x;
        std::vector<double> y;
        QVERIFY(g.GetPlotColor(21, colour));
        QVERIFY(g.GetPlotStyle(21, style));
        QVERIFY(g.GetPlotNumPoints(21, count));
        QVERIFY(g.GetPlotX(21, x));
        QVERIFY(g.GetPlotY(21, y));
        QCOMPARE(colour, QColor(Qt::red));
        QCOMPARE(style, quarix::kPlotLine);
        QCOMPARE(count, 4);
        QCOMPARE(x, (std::vector<double>{0, 1, 2, 3}));
        QCOMPARE(y, second);

        // Explicit x: a list, or evenly spaced from first to last.
        QVERIFY(!g.FFTDraw(std::vector<double>{10, 20, 30}, std::vector<double>{1, 2}, 5, Qt::green,
                           quarix::kPlotLine));
        // An x list longer than y is cut to y's length, here 2.
        QVERIFY(g.GetPlotX(5, x));
        QCOMPARE(x, (std::vector<double>{10, 20}));
        // Evenly spaced x over 5 points: a step of (200 - 100) / 4 = 25.
        QVERIFY(!g.FFTDraw(std::vector<double>{0, 0, 0, 0, 0}, 100.0, 200.0, 6, Qt::green,
                           quarix::kPlotLine));
        QVERIFY(g.GetPlotX(6, x));
        QCOMPARE(x, (std::vector<double>{100, 125, 150, 175, 200}));

        // Removal succeeds once. After that, each getter and setter for that number returns false.
        QVERIFY(g.RemovePlot(21));
        QVERIFY(!g.RemovePlot(21));
        QVERIFY(!g.GetPlotColor(21, colour));
        QVERIFY(!g.SetPlotStyle(21, quarix::kPlotLine));
        QVERIFY(!g.SetPlotColor(21, Qt::red));
        // Plots 5 and 6 remain.
        QCOMPARE(g.GetPlotCount(), 2);

        // Appending another control's plots replaces equal numbers and adds the rest.
        LMyFFTDraw other;
        other.FFTDraw(std::vector<double>{9, 9}, 5, Qt::white, quarix::kPlotHollowPoints);
        other.FFTDraw(std::vector<double>{8}, 7, Qt::white, quarix::kPlotLine);
        // `other` holds 5 and 7 and g holds 5 and 6: 5 is replaced and 7 added, giving 3 plots.
        g.AppendPlotData(other);
        QCOMPARE(g.GetPlotCount(), 3);
        QVERIFY(g.GetPlotY(5, y));
        QCOMPARE(y, (std::vector<double>{9, 9}));
        // Unlike an FFTDraw replacement, appending takes the other plot's style as well.
        QVERIFY(g.GetPlotStyle(5, style));
        QCOMPARE(style, quarix::kPlotHollowPoints);
    }

    // Worked rows: equal linear bounds 5,5 become 5,6. Equal log bounds 2,2 become 2,20. An
    // all-negative log axis becomes 1,10. A log minimum of 0 under 100 becomes 10. 1e300 + 1
    // rounds back to 1e300, so the minimum moves one step down instead.
    void rangeRepair_data() {
        QTest::addColumn<bool>("xLog");
        QTest::addColumn<bool>("yLog");
        QTest::addColumn<QList<double>>("set"); // xMin, xMax, yMin, yMax
        QTest::addColumn<QList<double>>("fixed");

        using L = QList<double>;
        QTest::newRow("linear equal x") << false << false << L{5, 5, -1, 1} << L{5, 6, -1, 1};
        QTest::newRow("linear equal y") << false << false << L{0, 1, -3, -3} << L{0, 1, -3, -2};
        QTest::newRow("log equal x") << true << false << L{2, 2, -1, 1} << L{2, 20, -1, 1};
        QTest::newRow("log x all negative") << true << false << L{-5, -1, 0, 1} << L{1, 10, 0, 1};
        QTest::newRow("log x min zero") << true << false << L{0, 100, 0, 1} << L{10, 100, 0, 1};
        QTest::newRow("log y min negative") << false << true << L{0, 1, -1, 50} << L{0, 1, 0.5, 50};
        QTest::newRow("log y all zero") << false << true << L{0, 1, 0, 0} << L{0, 1, 0.1, 10};
        // The non-finite bounds are refused and the previous ones kept. For this linear row no
        // range was set first, so 150, 800 and -15 are the control's starting values.
        QTest::newRow("non-finite refused")
            << false << false << L{kNaN, kInf, -kInf, 7} << L{150, 800, -15, 7};
        QTest::newRow("equal beyond the last digit") << false << false << L{1e300, 1e300, -1, 1}
                                                     << L{std::nextafter(1e300, 0.0), 1e300, -1, 1};
    }

    void rangeRepair() {
        QFETCH(bool, xLog);
        QFETCH(bool, yLog);
        QFETCH(QList<double>, set);
        QFETCH(QList<double>, fixed);
        LMyFFTDraw g;
        g.SetXAutoScale(false);
        g.SetYAutoScale(false);
        g.SetXAxisFormat(xLog ? TMyAxisFormat::Log : TMyAxisFormat::Linear);
        g.SetYAxisFormat(yLog ? TMyAxisFormat::Log : TMyAxisFormat::Linear);
        // Log rows start from a range that is positive on the log axes, so any repair starts from
        // known values.
        if (xLog || yLog) {
            g.SetXYMinMax(150, 800, yLog ? 1 : -15, 15);
        }
        g.SetXYMinMax(set[0], set[1], set[2], set[3]);
        QCOMPARE(g.GetXMin(), fixed[0]);
        QCOMPARE(g.GetXMax(), fixed[1]);
        QCOMPARE(g.GetYMin(), fixed[2]);
        QCOMPARE(g.GetYMax(), fixed[3]);
        // A finite screen position for the maximum shows the repaired span is not zero.
        QVERIFY(std::isfinite(g.ScreenX(g.GetXMax())));
        QVERIFY(std::isfinite(g.ScreenY(g.GetYMax())));
    }

    void switchingToLogWithNoPositiveRange() {
        LMyFFTDraw g;
        g.SetXAutoScale(false);
        g.SetXYMinMax(-20, -10, -1, 1);
        g.SetXAxisFormat(TMyAxisFormat::Log);
        // Switching to log with no positive x puts the range at 1..10.
        QCOMPARE(g.GetXMin(), 1.0);
        QCOMPARE(g.GetXMax(), 10.0);
    }

    void autoScale() {
        LMyFFTDraw g; // auto-scales by default
        // NaN is skipped when scaling y, and x spans the indexes 0..3.
        g.FFTDraw(std::vector<double>{-4, kNaN, 9, 2}, 1, Qt::red, quarix::kPlotLine);
        QCOMPARE(g.GetYMin(), -4.0);
        QCOMPARE(g.GetYMax(), 9.0);
        QCOMPARE(g.GetXMin(), 0.0);
        QCOMPARE(g.GetXMax(), 3.0);
        g.RemovePlot(1);
        // With no plots left, y falls back to -1..1.
        QCOMPARE(g.GetYMin(), -1.0);
        QCOMPARE(g.GetYMax(), 1.0);
    }

    void coordinateRoundTrip_data() {
        QTest::addColumn<bool>("xLog");
        QTest::addColumn<bool>("yLog");
        QTest::newRow("linear") << false << false;
        QTest::newRow("log x") << true << false;
        QTest::newRow("log y") << false << true;
        QTest::newRow("log both") << true << true;
    }

    void coordinateRoundTrip() {
        QFETCH(bool, xLog);
        QFETCH(bool, yLog);
        LMyFFTDraw g;
        g.ApplyEditorSettings();
        g.SetXAxisFormat(xLog ? TMyAxisFormat::Log : TMyAxisFormat::Linear);
        g.SetYAxisFormat(yLog ? TMyAxisFormat::Log : TMyAxisFormat::Linear);
        // The y minimum is 0.5 on a log axis, since -18 cannot be shown there.
        g.SetXYMinMax(1100, 4096, yLog ? 0.5 : -18, 18);
        const QRect area = g.GetPlotRect();
        const int w = g.GetPlotWidth();
        const int h = g.GetPlotHeight();
        QVERIFY(w > 100 && h > 100);

        // Y is inverted: the maximum maps to row 0 and the minimum to the plot height.
        QCOMPARE(g.ScreenX(g.GetXMin()), 0.0);
        QVERIFY(std::fabs(g.ScreenX(g.GetXMax()) - w) < 1e-9);
        QVERIFY(std::fabs(g.ScreenY(g.GetYMax())) < 1e-9);
        QVERIFY(std::fabs(g.ScreenY(g.GetYMin()) - h) < 1e-9);
        // PlotX takes control pixels, hence area.left() + px. Points up to 50 px outside the area
        // must round-trip too.
        for (int px = -50; px <= w + 50; px += 37) {
            const double x = g.PlotX(area.left() + px);
            QVERIFY2(std::fabs(g.ScreenX(x) - px) < 1e-6, qPrintable(QString::number(px)));
        }
        for (int py = -20; py <= h + 20; py += 13) {
            const double y = g.PlotY(area.top() + py);
            QVERIFY2(std::fabs(g.ScreenY(y) - py) < 1e-6, qPrintable(QString::number(py)));
        }
        if (!xLog) {
            // A 1000 Hz handle at x = 2805.3 sits (2805.3 - 1100) / 2996 across the area.
            QVERIFY(std::fabs(g.ScreenX(2805.3) - w * (2805.3 - 1100) / 2996) < 1e-9);
        }
    }

    void editorLayout() {
        LMyFFTDraw g;
        g.ApplyEditorSettings();
        QCOMPARE(g.size(), QSize(649, 193));
        const QRect area = g.GetPlotRect();
        QCOMPARE(area.top(), 10);
        // The plot area ends 10 px before the right edge.
        QCOMPARE(area.left() + area.width(), 649 - 10);
        QVERIFY(area.left() > 0);
        QVERIFY(area.bottom() < 193 - 8);

        // The pages tile the control exactly.
        QRegion covered;
        int pixels = 0;
        for (int p = 0; p < LMyFFTDraw::kPageCount; ++p) {
            const QRect r = g.GetPageRect(static_cast<LMyFFTDraw::Page>(p));
            QVERIFY(!covered.intersects(r));
            covered += r;
            pixels += r.width() * r.height();
        }
        QCOMPARE(covered, QRegion(g.rect()));
        QCOMPARE(pixels, 649 * 193);
    }

    void tooSmallDropsTheTexts() {
        LMyFFTDraw g;
        g.resize(60, 16);
        g.ResizePaintPage(); // a hidden control lays out again when painted
        // Labels are dropped to make room for the plot.
        QVERIFY(!g.GetShowXLabel());
        QVERIFY(!g.GetShowYLabel());
        QVERIFY(g.GetPlotRect().left() >= 0);
        QVERIFY(g.GetPlotWidth() > 0 && g.GetPlotHeight() > 0);

        // Nothing left to drop: only the background, and no endless retry.
        g.resize(5, 5);
        g.ResizePaintPage();
        QCOMPARE(g.GetPlotWidth(), 0);
        g.FFTDraw(std::vector<double>{1, 2, 3}, 1, Qt::red, quarix::kPlotLine);
        g.DrawBlock(0, 0, Qt::red, 0, false, 0);
        QVERIFY(!g.grab().isNull());
    }

    void farPointsBreakTheLine_data() {
        QTest::addColumn<double>("spike");
        QTest::addColumn<bool>("drawn");
        // +30 and -40 dB lie off the area but are drawn toward its edge. +200 dB and non-finite
        // values break the line instead.
        QTest::newRow("+30 dB runs off the top") << 30.0 << true;
        QTest::newRow("-40 dB runs off the bottom") << -40.0 << true;
        QTest::newRow("+200 dB breaks") << 200.0 << false;
        QTest::newRow("-200 dB breaks") << -200.0 << false;
        QTest::newRow("infinity breaks") << kInf << false;
        QTest::newRow("NaN breaks") << kNaN << false;
    }

    void farPointsBreakTheLine() {
        QFETCH(double, spike);
        QFETCH(bool, drawn);
        LMyFFTDraw g;
        g.ApplyEditorSettings();
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // 4096 points at 0 dB, with the spike at indexes 2000..2099.
        std::vector<double> y(4096, 0.0);
        std::fill(y.begin() + 2000, y.begin() + 2100, spike);
        const QColor colour(0xFF, 0x00, 0xFF);
        g.FFTDraw(y, 21, colour, quarix::kPlotLine);

        const QImage img = PlotImage(g);
        const int row0 = static_cast<int>(g.ScreenY(0.0));
        const int left = static_cast<int>(g.ScreenX(1999));
        const int right = static_cast<int>(g.ScreenX(2100));
        // The flat parts either side are there in every case.
        QVERIFY(CountColour(img, colour, QRect(0, row0, left - 2, 1)) > left / 2);
        QVERIFY(CountColour(img, colour, QRect(right + 2, row0, img.width(), 1)) > 100);
        // The flanks of the spike, away from the 0 dB row.
        const int flank = CountColour(img, colour, QRect(left - 1, 0, 4, row0 - 3)) +
                          CountColour(img, colour, QRect(left - 1, row0 + 3, 4, img.height())) +
                          CountColour(img, colour, QRect(right - 2, 0, 4, row0 - 3)) +
                          CountColour(img, colour, QRect(right - 2, row0 + 3, 4, img.height()));
        // Flank pixels lie more than 2 rows from the 0 dB row, so the flat line itself is not
        // counted there.
        QCOMPARE(flank > 20, drawn);
        // Nothing joins the two flat parts across the spike.
        QCOMPARE(CountColour(img, colour, QRect(left + 3, row0 - 1, right - left - 6, 3)), 0);
    }

    void blocks() {
        LMyFFTDraw g;
        g.ApplyEditorSettings();
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));

        // Arguments are y, x, colour, block number, hidden and shape. The stored position is the
        // truncated screen position.
        g.DrawBlock(6.0, 2805.3, QColor(0xFF, 0, 0), 0, false, 0);
        const QPoint pos = g.GetBlockPos(0);
        QCOMPARE(pos, QPoint(static_cast<int>(g.ScreenX(2805.3)), static_cast<int>(g.ScreenY(6))));
        g.DrawBlock(0.0, 1200.0, QColor(0x80, 0, 0), 19, false, 1);   // circular handle
        g.DrawBlock(-6.0, 3500.0, QColor(0xFF, 0xFF, 0), 1, true, 0); // hidden
        g.DrawBlock(0.0, 0.0, QColor(0, 0xFF, 0xFF), 3, false, 0);    // left of the area
        const QImage img = PlotImage(g);
        const auto near = [](QPoint p) { return QRect(p - QPoint(6, 6), QSize(13, 13)); };
        // A visible handle fills at least 25 pixels of a 13x13 box around it. The hidden block and
        // the block left of the area leave none.
        QVERIFY(CountColour(img, QColor(0xFF, 0, 0), near(pos)) >= 25);
        QVERIFY(CountColour(img, QColor(0x80, 0, 0), near(g.GetBlockPos(19))) >= 25);
        QCOMPARE(CountColour(img, QColor(0xFF, 0xFF, 0), img.rect()), 0);
        QCOMPARE(CountColour(img, QColor(0, 0xFF, 0xFF), img.rect()), 0);
        QVERIFY(g.GetBlockPos(3).x() < -100);

        // The stored position stays where the block was placed.
        g.SetXYMinMax(0, 4096, -30, 30);
        // Changing the range does not move a stored block position.
        QCOMPARE(g.GetBlockPos(0), pos);

        // Truncation toward zero; far-off values saturate; other numbers are ignored.
        g.SetBlockPosition(-3.7, 12.9, 5);
        // -3.7 becomes -3 and 12.9 becomes 12.
        QCOMPARE(g.GetBlockPos(5), QPoint(-3, 12));
        g.DrawBlock(1e300, -1e300, Qt::white, 6, false, 0);
        // x = -1e300 and y = 1e300 both map far above or left of the area, and the positions
        // saturate instead of overflowing.
        QVERIFY(g.GetBlockPos(6).x() < -1000000 && g.GetBlockPos(6).y() < -1000000);
        g.DrawBlock(kNaN, kNaN, Qt::white, 7, false, 1);
        QCOMPARE(g.GetBlockPos(7), QPoint(0, 0));
        g.DrawBlock(0, 2000, Qt::white, 50, false, 0);
        // Block numbers 50 and -1 are ignored by both calls, so block 50 still reads (0, 0).
        g.SetBlockPosition(1, 1, -1);
        QCOMPARE(g.GetBlockPos(50), QPoint(0, 0));
        QVERIFY(!PlotImage(g).isNull());
    }

    void drawnWhileHiddenShowsWhenPainted() {
        LMyFFTDraw g;
        g.ApplyEditorSettings();
        std::vector<double> y(4096, 0.0);
        g.FFTDraw(y, 21, QColor(0xFF, 0, 0), quarix::kPlotLine);
        // The control is never shown, so this checks that grab paints data plotted before any
        // paint event.
        const QImage img = PlotImage(g);
        const int row0 = static_cast<int>(g.ScreenY(0.0));
        QVERIFY(CountColour(img, QColor(0xFF, 0, 0), QRect(0, row0, img.width(), 1)) >
                img.width() - 2);
    }

    void numberFormats_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<TStringFloatFormat>("format");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        // In general format a value that rounds past the precision switches to exponent form.
        // 9999.7 at 4 digits rounds to 10000, giving "1E0004". The general exponent has four
        // digits and a sign only when negative. In exponent format, digits sets the exponent width
        // instead.
        const auto g = TStringFloatFormat::sffGeneral;
        QTest::newRow("18") << 18.0 << g << 4 << 4 << "18";
        QTest::newRow("-6") << -6.0 << g << 4 << 4 << "-6";
        QTest::newRow("0") << 0.0 << g << 4 << 4 << "0";
        QTest::newRow("half") << 0.5 << g << 4 << 4 << "0.5";
        QTest::newRow("third") << 1.0 / 3.0 << g << 4 << 4 << "0.3333";
        QTest::newRow("1000") << 1000.0 << g << 4 << 4 << "1000";
        QTest::newRow("rounds up a digit") << 9999.7 << g << 4 << 4 << "1E0004";
        QTest::newRow("big") << 123456.0 << g << 4 << 4 << "1.235E0005";
        QTest::newRow("small fixed") << 0.00001 << g << 4 << 4 << "0.00001";
        QTest::newRow("smaller") << 0.000001 << g << 4 << 4 << "1E-0006";
        QTest::newRow("widest label") << M_PI * 1e-100 << g << 4 << 4 << "3.142E-0100";
        QTest::newRow("exponent") << 1234.56 << TStringFloatFormat::sffExponent << 4 << 2
                                  << "1.235E+03";
        QTest::newRow("fixed") << 3.14159 << TStringFloatFormat::sffFixed << 4 << 2 << "3.14";
        QTest::newRow("fixed pads") << 2.5 << TStringFloatFormat::sffFixed << 4 << 3 << "2.500";
        QTest::newRow("number") << 1234567.0 << TStringFloatFormat::sffNumber << 7 << 2
                                << "1,234,567.00";
        QTest::newRow("currency") << -2.5 << TStringFloatFormat::sffCurrency << 4 << 2 << "-$2.50";
        QTest::newRow("not a number") << kNaN << g << 4 << 4 << "NAN";
        QTest::newRow("infinity") << -kInf << g << 4 << 4 << "-INF";
    }

    void numberFormats() {
        QFETCH(double, value);
        QFETCH(TStringFloatFormat, format);
        QFETCH(int, precision);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(FloatToStrF(value, format, precision, digits), text);
    }
};

// QTEST_MAIN creates the application object widgets need. The moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestGraph)
#include "test_graph.moc"
