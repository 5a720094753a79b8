/*
 * A Qt widget that plots numbered (x, y) series on linear or logarithmic axes. It draws into
 * several off-screen page images: plot area, x and y labels, x and y titles, plot title and right
 * margin. ResizePaintPage fixes the page rectangles, the Draw methods paint the pages, and
 * paintEvent copies the pages to the screen. When drawing is not possible, the stale_ flag defers
 * the whole redraw to the next paint. Axis limits pass through RepairRanges, which keeps them
 * usable and caches their logarithms for the pixel mapping. Up to kBlockCount marker blocks are
 * repainted over the plot area after each update of that page.
 */
#include "graph/fft_draw.h"

#include <QBrush>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>
#include <tuple>

namespace quarix {

namespace {

// ---- Pixels ----------------------------------------------------------------------------------

// A pixel coordinate that is known to lie within a few plot sizes of the page.
int Trunc(double v) {
    // Truncation goes toward zero, so -0.7 becomes 0 and 3.9 becomes 3. Callers check Near first,
    // so the value fits an int.
    return static_cast<int>(v);
}

// True when the pixel lies within two plot sizes left/above and three right/below of the
// area; anything farther (or NaN) is not drawn at all.
bool Near(double px, double py, int w, int h) {
    // With w = 500, px must lie in [-1000, 1500). A NaN fails every comparison and is rejected.
    return px >= -2.0 * w && px < 3.0 * w && py >= -2.0 * h && py < 3.0 * h;
}

// Pens of width 0 are one pixel wide whatever the transformation, and take Qt's fast path.

// Shapes centred on a pixel, reaching r pixels to each side.
void CentredSquare(QPainter& p, int x, int y, int r) {
    // With r = 4 this is an 8 by 8 rectangle whose top-left corner is (x-4, y-4).
    p.drawRect(QRect(x - r, y - r, 2 * r, 2 * r));
}
void CentredCircle(QPainter& p, int x, int y, int r) {
    p.drawEllipse(QPoint(x, y), r, r);
}

// Repairs one axis range: positive limits on a log axis, distinct limits on any axis.
// logTop: what a non-positive upper limit becomes; logBottom: factor for a non-positive lower.
void RepairRange(double& lo, double& hi, bool log, double logBottom) {
    // On a log axis, hi = -5 and lo = -1 with logBottom 0.1 become hi 10 and lo 1. On a linear
    // axis, equal limits of 3 become 3..4.
    if (log) {
        if (hi <= 0.0) {
            hi = 10.0;
        }
        if (lo <= 0.0) {
            lo = hi * logBottom;
        }
    }
    if (hi == lo) {
        hi = log ? lo * 10.0 : lo + 1.0;
    }
    // Limits so large that the step above is lost in rounding or overflows.
    if (hi == lo || !std::isfinite(hi)) {
        hi = lo;
        lo = log ? hi / 10.0 : std::nextafter(hi, -std::numeric_limits<double>::infinity());
    }
}

double Log10Or0(double v) {
    // On a linear axis the limits may be zero or negative. The cached logs are then 0 and are not
    // used by the linear mapping.
    return v > 0.0 ? std::log10(v) : 0.0;
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

LMyFFTDraw::LMyFFTDraw(QWidget* parent) : QWidget(parent) {
    // paintEvent fills every pixel it is asked for, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse moves are reported even with no button held, so OnMouseMove fires on every move.
    setMouseTracking(true);
    resize(500, 250);
    // The ranges are repaired first so that the cached logs are valid before any drawing.
    RepairRanges();
    ResizePaintPage();
}

LMyFFTDraw::~LMyFFTDraw() = default;

void LMyFFTDraw::ApplyEditorSettings() {
    // Auto redraw is switched off during the changes below. SetAutoRedraw at the end restores it
    // and redraws once if it was on.
    const bool redraw = autoRedraw_;
    autoRedraw_ = false;
    resize(kEditorWidth, kEditorHeight);
    xAutoScale_ = false;
    yAutoScale_ = false;
    numVertGrid_ = 10;
    numHorzGrid_ = 5;
    showXTitle_ = false;
    showYTitle_ = false;
    showPlotTitle_ = false;
    fftNumber_ = TFFTNumber::n4096;
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    const QColor green(0, 255, 0);
    plotTitleFont_ = axisTitleFont_ = axisLabelFont_ = font;
    plotTitleFontColor_ = axisTitleFontColor_ = axisLabelFontColor_ = green;
    color_ = QColor(0, 0, 0);
    SetXYMinMax(1100.0, 4096.0, -18.0, 18.0);
    // The size, fonts and title flags changed, so the pages are laid out again before the redraw.
    ResizePaintPage();
    SetAutoRedraw(redraw);
}

// ---- Plots -----------------------------------------------------------------------------------

bool LMyFFTDraw::FFTDraw(std::span<const double> y, int plotNumber, const QColor& color,
                         int style) {
    // Each value's x is its index: 0, 1, ..., n-1.
    std::vector<double> xs(y.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = static_cast<double>(i);
    }
    return SetPlot(std::move(xs), std::vector<double>(y.begin(), y.end()), plotNumber, color,
                   style);
}

bool LMyFFTDraw::FFTDraw(std::span<const double> x, std::span<const double> y, int plotNumber,
                         const QColor& color, int style) {
    // Values past the end of the shorter span are dropped.
    const std::size_t n = std::min(x.size(), y.size());
    return SetPlot(std::vector<double>(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n)),
                   std::vector<double>(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n)),
                   plotNumber, color, style);
}

bool LMyFFTDraw::FFTDraw(std::span<const double> y, double xFirst, double xLast, int plotNumber,
                         const QColor& color, int style) {
    std::vector<double> xs(y.size());
    // For 5 values from 0 to 100 the step is 25, giving 0, 25, 50, 75, 100. A single value gets
    // step 0 and sits at xFirst.
    const double step = y.size() > 1 ? (xLast - xFirst) / static_cast<double>(y.size() - 1) : 0.0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = xFirst + step * static_cast<double>(i);
    }
    return SetPlot(std::move(xs), std::vector<double>(y.begin(), y.end()), plotNumber, color,
                   style);
}

bool LMyFFTDraw::SetPlot(std::vector<double> x, std::vector<double> y, int plotNumber,
                         const QColor& color, int style) {
    // A plot already holding the number keeps its colour and style; only its data is replaced. A
    // new plot goes to the head of the list. The result is true when a plot was replaced and false
    // when one was added.
    TPlotListMember* existing = FindPlot(plotNumber);
    if (existing != nullptr) {
        existing->x = std::move(x);
        existing->y = std::move(y);
    } else {
        plots_.insert(plots_.begin(),
                      TPlotListMember{std::move(x), std::move(y), color, style, plotNumber});
    }
    PlotsChanged();
    return existing != nullptr;
}

void LMyFFTDraw::PlotsChanged() {
    // Auto-scaled limits are found before drawing, so the new data decides the range it is drawn
    // with.
    FindXMaxMin();
    FindYMaxMin();
    AutoDrawPlotsAndLabels();
    emit OnChange();
}

TPlotListMember* LMyFFTDraw::FindPlot(int plotNumber) {
    // The first match is returned. Numbers stay unique because SetPlot and AppendPlotData add a
    // plot only after finding no match.
    for (auto& p : plots_) {
        if (p.number == plotNumber) {
            return &p;
        }
    }
    return nullptr;
}

const TPlotListMember* LMyFFTDraw::FindPlot(int plotNumber) const {
    for (const auto& p : plots_) {
        if (p.number == plotNumber) {
            return &p;
        }
    }
    return nullptr;
}

bool LMyFFTDraw::RemovePlot(int plotNumber) {
    const auto it = std::find_if(plots_.begin(), plots_.end(),
                                 [&](const TPlotListMember& p) { return p.number == plotNumber; });
    if (it == plots_.end()) {
        return false;
    }
    plots_.erase(it);
    PlotsChanged();
    return true;
}

// The output argument is left untouched when no plot has the number.
bool LMyFFTDraw::GetPlotStyle(int plotNumber, int& style) const {
    const TPlotListMember* p = FindPlot(plotNumber);
    if (p != nullptr) {
        style = p->style;
    }
    return p != nullptr;
}

bool LMyFFTDraw::GetPlotColor(int plotNumber, QColor& color) const {
    const TPlotListMember* p = FindPlot(plotNumber);
    if (p != nullptr) {
        color = p->color;
    }
    return p != nullptr;
}

bool LMyFFTDraw::GetPlotNumPoints(int plotNumber, int& count) const {
    const TPlotListMember* p = FindPlot(plotNumber);
    if (p != nullptr) {
        count = static_cast<int>(p->y.size());
    }
    return p != nullptr;
}

bool LMyFFTDraw::GetPlotX(int plotNumber, std::vector<double>& x) const {
    const TPlotListMember* p = FindPlot(plotNumber);
    if (p != nullptr) {
        x = p->x;
    }
    return p != nullptr;
}

bool LMyFFTDraw::GetPlotY(int plotNumber, std::vector<double>& y) const {
    const TPlotListMember* p = FindPlot(plotNumber);
    if (p != nullptr) {
        y = p->y;
    }
    return p != nullptr;
}

bool LMyFFTDraw::SetPlotStyle(int plotNumber, int style) {
    TPlotListMember* p = FindPlot(plotNumber);
    if (p == nullptr) {
        return false;
    }
    p->style = style;
    // Only the look changed, so the ranges are not searched again.
    AutoDrawAllPlots();
    return true;
}

bool LMyFFTDraw::SetPlotColor(int plotNumber, const QColor& color) {
    TPlotListMember* p = FindPlot(plotNumber);
    if (p == nullptr) {
        return false;
    }
    p->color = color;
    AutoDrawAllPlots();
    return true;
}

void LMyFFTDraw::AssignPlot(const LMyFFTDraw& other) {
    if (&other == this) {
        return;
    }
    autoRedraw_ = other.autoRedraw_;
    axisColor_ = other.axisColor_;
    axisStyle_ = other.axisStyle_;
    xAxisFormat_ = other.xAxisFormat_;
    yAxisFormat_ = other.yAxisFormat_;
    showXLabel_ = other.showXLabel_;
    showYLabel_ = other.showYLabel_;
    xAutoScale_ = other.xAutoScale_;
    yAutoScale_ = other.yAutoScale_;
    xMin_ = other.xMin_;
    xMax_ = other.xMax_;
    yMin_ = other.yMin_;
    yMax_ = other.yMax_;
    xLabelPrecision_ = other.xLabelPrecision_;
    yLabelPrecision_ = other.yLabelPrecision_;
    xLabelDigits_ = other.xLabelDigits_;
    yLabelDigits_ = other.yLabelDigits_;
    xLabelFormat_ = other.xLabelFormat_;
    yLabelFormat_ = other.yLabelFormat_;
    pointSize_ = other.pointSize_;
    showVertGrid_ = other.showVertGrid_;
    showHorzGrid_ = other.showHorzGrid_;
    showVertTicks_ = other.showVertTicks_;
    showHorzTicks_ = other.showHorzTicks_;
    vertTickLength_ = other.vertTickLength_;
    horzTickLength_ = other.horzTickLength_;
    numVertGrid_ = other.numVertGrid_;
    numHorzGrid_ = other.numHorzGrid_;
    gridColor_ = other.gridColor_;
    showXTitle_ = other.showXTitle_;
    showYTitle_ = other.showYTitle_;
    showPlotTitle_ = other.showPlotTitle_;
    xTitle_ = other.xTitle_;
    yTitle_ = other.yTitle_;
    plotTitle_ = other.plotTitle_;
    plotTitleFont_ = other.plotTitleFont_;
    axisTitleFont_ = other.axisTitleFont_;
    axisLabelFont_ = other.axisLabelFont_;
    plotTitleFontColor_ = other.plotTitleFontColor_;
    axisTitleFontColor_ = other.axisTitleFontColor_;
    axisLabelFontColor_ = other.axisLabelFontColor_;
    fftNumber_ = other.fftNumber_;
    sampleRate_ = other.sampleRate_;
    color_ = other.color_;
    plots_ = other.plots_;
    // The cached logs are not copied, so they are rebuilt here; the layout is rebuilt because the
    // fonts and show flags may have changed. Blocks, size and page images stay as they were.
    RepairRanges();
    ResizePaintPage();
    if (autoRedraw_) {
        Redraw();
    }
    emit OnChange();
}

void LMyFFTDraw::AssignPlotData(const LMyFFTDraw& other) {
    if (&other == this) {
        return;
    }
    // The whole list is replaced. PlotsChanged then redoes any auto-scaling against the new data.
    plots_ = other.plots_;
    PlotsChanged();
}

void LMyFFTDraw::AppendPlotData(const LMyFFTDraw& other) {
    if (&other == this) {
        return;
    }
    // Walk the other list from its oldest plot so that the newest ends up at our head.
    for (auto it = other.plots_.rbegin(); it != other.plots_.rend(); ++it) {
        TPlotListMember* mine = FindPlot(it->number);
        // A plot with a number we already hold is overwritten in place, colour and style included,
        // and keeps its position in our list.
        if (mine != nullptr) {
            *mine = *it;
        } else {
            plots_.insert(plots_.begin(), *it);
        }
    }
    PlotsChanged();
}

// ---- Blocks ----------------------------------------------------------------------------------

void LMyFFTDraw::DrawBlock(double y, double x, const QColor& color, int blockNumber, bool hidden,
                           int shape) {
    // Block numbers outside 0..kBlockCount-1 are ignored.
    if (blockNumber < 0 || blockNumber >= kBlockCount) {
        return;
    }
    LBlock& b = blocks_[static_cast<std::size_t>(blockNumber)];
    b.x = x;
    b.y = y;
    b.color = color;
    b.hidden = hidden;
    b.shape = shape;
    SetBlockPosition(ScreenX(x), ScreenY(y), blockNumber);

    QImage& img = PageOf(Page::PlotArea).image;
    const int w = GetPlotWidth();
    const int h = GetPlotHeight();
    // The outline is drawn onto the page at once. UpdatePaintPage then paints every block solid on
    // top and queues the page for display.
    if (!hidden && !img.isNull() && Near(b.screenX, b.screenY, w, h)) {
        QPainter p(&img);
        p.setPen(QPen(color, 0));
        const int px = Trunc(b.screenX);
        const int py = Trunc(b.screenY);
        if (shape == 1) {
            p.setBrush(QBrush(color, Qt::CrossPattern));
            CentredCircle(p, px, py, 5);
        } else {
            p.setBrush(Qt::NoBrush);
            CentredSquare(p, px, py, 4);
        }
    }
    UpdatePaintPage(Page::PlotArea);
}

QPoint LMyFFTDraw::GetBlockPos(int blockNumber) const {
    if (blockNumber < 0 || blockNumber >= kBlockCount) {
        // An out-of-range number yields (0, 0).
        return {0, 0};
    }
    const LBlock& b = blocks_[static_cast<std::size_t>(blockNumber)];
    return {b.pixelX, b.pixelY};
}

const LBlock& LMyFFTDraw::GetBlock(int blockNumber) const {
    if (blockNumber < 0 || blockNumber >= kBlockCount) {
        // An out-of-range number yields block 0.
        return blocks_[0];
    }
    return blocks_[static_cast<std::size_t>(blockNumber)];
}

void LMyFFTDraw::SetBlockPosition(double screenX, double screenY, int blockNumber) {
    if (blockNumber < 0 || blockNumber >= kBlockCount) {
        return;
    }
    // Saturate before truncating: a handle far off the graph must not overflow an int.
    static constexpr double kLimit = 1 << 30;
    auto pixel = [](double v) {
        if (std::isnan(v)) {
            return 0;
        }
        return static_cast<int>(std::clamp(v, -kLimit, kLimit));
    };
    LBlock& b = blocks_[static_cast<std::size_t>(blockNumber)];
    b.screenX = screenX;
    b.screenY = screenY;
    b.pixelX = pixel(screenX);
    b.pixelY = pixel(screenY);
}

void LMyFFTDraw::BlockPaint() {
    QImage& img = PageOf(Page::PlotArea).image;
    if (img.isNull()) {
        return;
    }
    // A 5-pixel pen around a square of +-2 pixels (or a circle of radius 3) leaves a solid
    // block 9 pixels across (a disc of radius 5.5); filling that directly is much cheaper than
    // stroking a wide pen, and this runs for every page update.
    constexpr int kReach = 6;
    // The test area is widened by six pixels on each side, so a block centred just off the image
    // still shows its visible edge.
    const QRect visible = img.rect().adjusted(-kReach, -kReach, kReach, kReach);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    for (const LBlock& b : blocks_) {
        if (b.hidden) {
            continue;
        }
        // The position is recomputed from the block's data coordinates, so blocks follow any
        // change of limits or size since they were set.
        const double fx = ScreenX(b.x);
        const double fy = ScreenY(b.y);
        if (!(fx >= visible.left() && fx <= visible.right() && fy >= visible.top() &&
              fy <= visible.bottom())) {
            continue;
        }
        const int px = Trunc(fx);
        const int py = Trunc(fy);
        if (b.shape == 1) {
            p.setBrush(b.color);
            // With the centre at px + 0.5 and radius 5.5, the disc covers pixels px-5 to px+5,
            // like the 9 by 9 square covers px-4 to px+4.
            p.drawEllipse(QPointF(px + 0.5, py + 0.5), 5.5, 5.5);
        } else {
            p.fillRect(QRect(px - 4, py - 4, 9, 9), b.color);
        }
    }
}

// ---- Geometry --------------------------------------------------------------------------------

QRect LMyFFTDraw::GetPlotRect() const {
    return PageOf(Page::PlotArea).rect;
}
int LMyFFTDraw::GetPlotWidth() const {
    return PageOf(Page::PlotArea).rect.width();
}
int LMyFFTDraw::GetPlotHeight() const {
    return PageOf(Page::PlotArea).rect.height();
}
QRect LMyFFTDraw::GetPageRect(Page page) const {
    return PageOf(page).rect;
}

double LMyFFTDraw::ScreenX(double x) const {
    const double w = GetPlotWidth();
    if (xAxisFormat_ == TMyAxisFormat::Linear) {
        // The result is relative to the plot area: 0 at xMin_ and w at xMax_. With w = 400 and
        // limits 0..100, x = 25 maps to 100.
        return w * (x - xMin_) / (xMax_ - xMin_);
    }
    // A non-positive x on a log axis is placed one decade left of the left edge. With w = 500 and
    // limits 1..1000, x = 10 maps to 166.7 and x = 0 maps to -166.7.
    const double lx = x > 0.0 ? std::log10(x) : std::log10(xMin_ * 0.1);
    return w * (lx - logXMin_) / (logXMax_ - logXMin_);
}

double LMyFFTDraw::ScreenY(double y) const {
    const double h = GetPlotHeight();
    if (yAxisFormat_ == TMyAxisFormat::Linear) {
        // Pixel rows grow downwards, so yMax_ maps to row 0 and yMin_ maps to row h.
        return h - h * (y - yMin_) / (yMax_ - yMin_);
    }
    const double ly = y > 0.0 ? std::log10(y) : std::log10(yMin_ * 0.1);
    return h - h * (ly - logYMin_) / (logYMax_ - logYMin_);
}

double LMyFFTDraw::PlotX(int pixelX) const {
    const int w = GetPlotWidth();
    if (w <= 0) {
        return xMin_;
    }
    // Unlike ScreenX, this takes widget pixels and subtracts the area's left edge. With the area
    // at 60 and 400 wide and limits 0..100, pixel 160 gives dx = 0.25 and the value 25.
    const double dx = static_cast<double>(pixelX - GetPlotRect().left()) / w;
    if (xAxisFormat_ == TMyAxisFormat::Linear) {
        return xMin_ + dx * (xMax_ - xMin_);
    }
    return std::pow(10.0, logXMin_ + dx * (logXMax_ - logXMin_));
}

double LMyFFTDraw::PlotY(int pixelY) const {
    const int h = GetPlotHeight();
    if (h <= 0) {
        return yMin_;
    }
    // dy runs from -1 at the area's top to 0 at its bottom, so the top gives yMax_ and the bottom
    // gives yMin_.
    const double dy = static_cast<double>(pixelY - GetPlotRect().top() - h) / h;
    if (yAxisFormat_ == TMyAxisFormat::Linear) {
        return yMin_ - dy * (yMax_ - yMin_);
    }
    return std::pow(10.0, logYMin_ - dy * (logYMax_ - logYMin_));
}

double LMyFFTDraw::FFTPosition(double hz) const {
    return FFTPositionOfLog(std::log10(hz));
}

double LMyFFTDraw::FFTPositionOfLog(double log10Hz) const {
    // n = 256 * 2^fftNumber_ and f = 24000 * (sampleRate_ + 1). With enum values 4 and 1, n is
    // 4096 and f is 48000, so 1000 Hz lands at 4096 * 3 / 4.681 ≈ 2625.
    const double n = 256.0 * static_cast<double>(1 << static_cast<int>(fftNumber_));
    const double f = 24000.0 * (static_cast<int>(sampleRate_) + 1);
    return n * log10Hz / std::log10(f);
}

// ---- Ranges ----------------------------------------------------------------------------------

void LMyFFTDraw::RepairRanges() {
    // A non-positive lower limit becomes one decade below the top on x and two decades below on y.
    // The ranges are repaired here and the log caches rebuilt, and the log mapping reads those
    // caches.
    RepairRange(xMin_, xMax_, xAxisFormat_ == TMyAxisFormat::Log, 0.1);
    RepairRange(yMin_, yMax_, yAxisFormat_ == TMyAxisFormat::Log, 0.01);
    logXMin_ = Log10Or0(xMin_);
    logXMax_ = Log10Or0(xMax_);
    logYMin_ = Log10Or0(yMin_);
    logYMax_ = Log10Or0(yMax_);
}

void LMyFFTDraw::SetXYMinMax(double xMin, double xMax, double yMin, double yMax) {
    // A non-finite argument leaves that limit unchanged. The single-limit setters below pass the
    // current values for the other three.
    if (std::isfinite(xMin)) {
        xMin_ = xMin;
    }
    if (std::isfinite(xMax)) {
        xMax_ = xMax;
    }
    if (std::isfinite(yMin)) {
        yMin_ = yMin;
    }
    if (std::isfinite(yMax)) {
        yMax_ = yMax;
    }
    RepairRanges();
    AutoDrawPlotsAndLabels();
}

void LMyFFTDraw::SetXMin(double v) {
    SetXYMinMax(v, xMax_, yMin_, yMax_);
}
void LMyFFTDraw::SetXMax(double v) {
    SetXYMinMax(xMin_, v, yMin_, yMax_);
}
void LMyFFTDraw::SetYMin(double v) {
    SetXYMinMax(xMin_, xMax_, v, yMax_);
}
void LMyFFTDraw::SetYMax(double v) {
    SetXYMinMax(xMin_, xMax_, yMin_, v);
}

namespace {
// The finite range of one coordinate over every plot; -1..1 when there is none.
std::pair<double, double> FiniteRange(const std::vector<TPlotListMember>& plots,
                                      std::vector<double> TPlotListMember::*axis) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const auto& p : plots) {
        for (double v : p.*axis) {
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    // With no finite value, lo is still +inf and hi is -inf. A single value gives lo == hi, which
    // RepairRanges then widens.
    if (lo > hi) {
        return {-1.0, 1.0};
    }
    return {lo, hi};
}
} // namespace

void LMyFFTDraw::FindXMaxMin() {
    // With auto-scale off, the limits are left as the user set them.
    if (!xAutoScale_) {
        return;
    }
    std::tie(xMin_, xMax_) = FiniteRange(plots_, &TPlotListMember::x);
    RepairRanges();
}

void LMyFFTDraw::FindYMaxMin() {
    if (!yAutoScale_) {
        return;
    }
    std::tie(yMin_, yMax_) = FiniteRange(plots_, &TPlotListMember::y);
    RepairRanges();
}

// ---- Layout ----------------------------------------------------------------------------------

int LMyFFTDraw::WidestLabel() const {
    // Formatting pi times every power of ten from 1e-100 to 1e100 finds the widest label any
    // magnitude can produce. It uses the larger precision and digit count of the two axes.
    const QFontMetrics fm(axisLabelFont_);
    const int precision = std::max(xLabelPrecision_, yLabelPrecision_);
    const int digits = std::max(xLabelDigits_, yLabelDigits_);
    int widest = 0;
    for (int k = -100; k <= 100; ++k) {
        const QString s =
            FloatToStrF(std::numbers::pi * std::pow(10.0, k), xLabelFormat_, precision, digits);
        widest = std::max(widest, fm.horizontalAdvance(s));
    }
    return widest;
}

void LMyFFTDraw::ResizePaintPage() {
    laidOutSize_ = size();
    const int w = width();
    const int h = height();
    // When the texts do not fit, the loop drops them and lays out again. Each retry has cleared at
    // least one show flag, so it ends within three passes. Flags cleared here stay cleared when
    // the widget later grows.
    for (;;) {
        const QFontMetrics label(axisLabelFont_);
        const QFontMetrics title(axisTitleFont_);
        const QFontMetrics plotTitle(plotTitleFont_);
        // Example: a widest label of 50 pixels gives left = 50 + 4 - 30 = 24.
        int left = -30;
        int bottom = h;
        int xTitleTop = h;
        yLabelLeft_ = 0;
        if (showXLabel_) {
            // With h = 250 and a label height of 13, bottom = 250 - 15.6, which truncates to 234.
            bottom = static_cast<int>(h - 1.2 * label.height());
        }
        if (showXTitle_) {
            bottom -= 2 * title.height();
            xTitleTop -= 2 * title.height();
        }
        if (showYLabel_) {
            left += WidestLabel() + 4;
        }
        if (showYTitle_) {
            left += 2 * title.height();
            yLabelLeft_ += 2 * title.height();
        }
        // Without y labels the -30 would push the area off the control's left edge.
        left = std::max(left, yLabelLeft_);
        const int top = showPlotTitle_ ? 2 * plotTitle.height() : 10;
        const int right = w - 10;

        if (top < bottom && left < right) {
            auto set = [&](Page page, int l, int t, int r, int b) {
                PaintPage& pg = PageOf(page);
                // A negative span becomes an empty rectangle with a null image. An image is
                // reallocated, and filled with color_, only when its size changes; otherwise its
                // contents are kept.
                pg.rect = QRect(l, t, std::max(r - l, 0), std::max(b - t, 0));
                if (pg.rect.isEmpty()) {
                    pg.image = QImage();
                } else if (pg.image.size() != pg.rect.size()) {
                    pg.image = QImage(pg.rect.size(), QImage::Format_RGB32);
                    pg.image.fill(color_);
                }
            };
            set(Page::PlotArea, left, top, right, bottom);
            set(Page::XLabels, left, bottom, right, xTitleTop);
            set(Page::XTitle, left, xTitleTop, right, h);
            set(Page::YLabels, yLabelLeft_, top, left, h);
            set(Page::YTitle, 0, top, yLabelLeft_, h);
            set(Page::PlotTitle, 0, 0, right, top);
            set(Page::RightMargin, right, 0, w, h);
            return;
        }
        // Too small: drop the texts in the way and try again; with nothing left to drop the
        // control shows only its background.
        bool dropped = false;
        if (bottom <= top && (showPlotTitle_ || showXLabel_ || showXTitle_)) {
            showPlotTitle_ = showXLabel_ = showXTitle_ = false;
            dropped = true;
        }
        if (left >= right && (showYLabel_ || showYTitle_)) {
            showYLabel_ = showYTitle_ = false;
            dropped = true;
        }
        if (!dropped) {
            for (PaintPage& pg : pages_) {
                pg.rect = QRect();
                pg.image = QImage();
            }
            return;
        }
    }
}

void LMyFFTDraw::LayoutChanged() {
    ResizePaintPage();
    if (autoRedraw_) {
        Redraw();
    }
}

// ---- Drawing ---------------------------------------------------------------------------------

bool LMyFFTDraw::CanDraw() {
    // Inside paintEvent, or while visible, drawing goes ahead. Otherwise stale_ makes the next
    // paintEvent redraw every page.
    if (painting_ || isVisible()) {
        return true;
    }
    stale_ = true;
    return false;
}

void LMyFFTDraw::ClearPage(Page page) {
    QImage& img = PageOf(page).image;
    if (!img.isNull()) {
        img.fill(color_);
    }
}

std::vector<double> LMyFFTDraw::HorzGridValues() const {
    std::vector<double> v;
    const int n = numHorzGrid_;
    if (yAxisFormat_ == TMyAxisFormat::Linear) {
        for (int i = 1; i <= n; ++i) {
            // For -18..18 with n = 5 the step is 6, giving -12, -6, 0, 6, 12. The limits
            // themselves get no line.
            double y = yMin_ + i * (yMax_ - yMin_) / (n + 1);
            if (std::fabs(y) < 1e-9 * (yMax_ - yMin_)) {
                y = 0.0; // no "-1.7E-0015dB" from rounding
            }
            v.push_back(y);
        }
        return v;
    }
    // Each decade, and inside it the multiples of a tenth of the next decade divided by n.
    for (int k = static_cast<int>(std::floor(logYMin_)); k < logYMax_; ++k) {
        const double decade = std::pow(10.0, k);
        v.push_back(decade);
        for (int j = 1; j < n; ++j) {
            // For the decade 0.01 with n = 5 this adds 0.02, 0.04, 0.06 and 0.08. With n = 10, j =
            // 1 equals the decade and is skipped. An n of 0 or 1 gives decades only.
            const double value = j * decade * 10.0 / n;
            if (value > decade) {
                v.push_back(value);
            }
        }
    }
    return v;
}

std::vector<double> LMyFFTDraw::VertGridPositions() const {
    std::vector<double> v;
    if (xAxisFormat_ == TMyAxisFormat::Linear) {
        // Plots carry FFT bin indices: lines at 10, 20, ..., 100, 200, ... Hz.
        static const std::array<double, 11> kLog10 = [] {
            std::array<double, 11> t{};
            for (int j = 1; j <= 10; ++j) {
                t[static_cast<std::size_t>(j)] = std::log10(static_cast<double>(j));
            }
            return t;
        }();
        v.reserve(140);
        for (int i = 1; i <= 14; ++i) {
            for (int j = 1; j <= 10; ++j) {
                // Each position is that of j * 10^i Hz through FFTPositionOfLog, so the x values
                // are read as positions set by fftNumber_ and sampleRate_. numVertGrid_ does not
                // affect this path.
                v.push_back(FFTPositionOfLog(i + kLog10[static_cast<std::size_t>(j)]));
            }
        }
        return v;
    }
    const int n = numVertGrid_;
    for (int k = static_cast<int>(std::floor(logXMin_)); k < logXMax_; ++k) {
        const double decade = std::pow(10.0, k);
        v.push_back(decade);
        for (int j = 1; j < n; ++j) {
            const double value = j * decade * 10.0 / n;
            if (value > decade) {
                v.push_back(value);
            }
        }
    }
    return v;
}

void LMyFFTDraw::DrawAxis(QPainter& p) const {
    const int w = GetPlotWidth();
    const int h = GetPlotHeight();
    p.setPen(QPen(axisColor_, 0));
    p.setBrush(axisColor_);
    const bool box = axisStyle_ == TMyAxisStyle::Box || axisStyle_ == TMyAxisStyle::CenteredBox;
    const bool centered =
        axisStyle_ == TMyAxisStyle::Centered || axisStyle_ == TMyAxisStyle::CenteredBox;
    if (box) {
        p.setBrush(Qt::NoBrush);
        // With a 0-width pen the rectangle's right and bottom lines fall on pixels w-1 and h-1,
        // the last inside the area.
        p.drawRect(0, 0, w - 1, h - 1);
    }
    if (centered) {
        const double y0 = ScreenY(0.0);
        // A zero line is drawn only when it lies within one pixel of the area.
        if (yMax_ != yMin_ && y0 >= -1.0 && y0 <= h + 1.0) {
            p.drawLine(0, Trunc(y0), w, Trunc(y0));
        }
        const double x0 = ScreenX(0.0);
        if (xMax_ != xMin_ && x0 >= -1.0 && x0 <= w + 1.0) {
            p.drawLine(Trunc(x0), 0, Trunc(x0), h);
        }
    }
    if (axisStyle_ == TMyAxisStyle::LB) {
        p.drawLine(0, 0, 0, h - 1);
        p.drawLine(0, h - 1, w - 1, h - 1);
    }
}

void LMyFFTDraw::DrawOnePlot(QPainter& p, const TPlotListMember& plot) const {
    const int style = plot.style;
    if (style < kPlotLine || style > kPlotLineHollowPoints) {
        return;
    }
    const int w = GetPlotWidth();
    const int h = GetPlotHeight();
    // kPlotLine draws a line only. kPlotLineFilledPoints and above draw a line and points, and the
    // other styles in range draw points only. Hollow points are filled with the background colour.
    const bool line = style == kPlotLine || style >= kPlotLineFilledPoints;
    const bool points = style != kPlotLine;
    p.setPen(QPen(plot.color, 0));
    p.setBrush(style == kPlotFilledPoints || style == kPlotLineFilledPoints ? plot.color : color_);

    // A point far outside the area (or not a number) lifts the pen: the line breaks there and
    // starts again at the next point near the area.
    QPolygon run;
    auto flush = [&] {
        if (run.size() > 1) {
            p.drawPolyline(run);
        } else if (run.size() == 1) {
            // A lone point between two breaks is shown as a single pixel.
            p.drawPoint(run[0]);
        }
        run.clear();
    };
    const std::size_t n = std::min(plot.x.size(), plot.y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double fx = ScreenX(plot.x[i]);
        const double fy = ScreenY(plot.y[i]);
        if (!Near(fx, fy, w, h)) {
            if (line) {
                flush();
            }
            continue;
        }
        const QPoint pt(Trunc(fx), Trunc(fy));
        if (line) {
            run.append(pt);
        }
        if (points) {
            // The squares are painted as each point is reached, but a run's polyline only at its
            // flush, so the lines lie over the squares.
            CentredSquare(p, pt.x(), pt.y(), pointSize_);
        }
    }
    if (line) {
        flush();
    }
}

void LMyFFTDraw::DrawAllPlots() {
    if (!CanDraw()) {
        return;
    }
    QImage& img = PageOf(Page::PlotArea).image;
    if (img.isNull()) {
        return;
    }
    const int w = img.width();
    const int h = img.height();
    {
        QPainter p(&img);
        p.fillRect(img.rect(), color_);

        const std::vector<double> horz = HorzGridValues();
        const std::vector<double> vert = VertGridPositions();
        p.setPen(QPen(gridColor_, 0));
        if (showHorzGrid_) {
            for (double v : horz) {
                const double py = ScreenY(v);
                if (py >= 0.0 && py < h) {
                    p.drawLine(0, Trunc(py), w, Trunc(py));
                }
            }
        }
        if (showVertGrid_) {
            for (double v : vert) {
                const double px = ScreenX(v);
                if (px >= 0.0 && px < w) {
                    p.drawLine(Trunc(px), 0, Trunc(px), h);
                }
            }
        }

        p.setPen(QPen(axisColor_, 0));
        if (showHorzTicks_) {
            for (double v : horz) {
                const double py = ScreenY(v);
                if (py >= 0.0 && py < h && horzTickLength_ > 0) {
                    p.drawLine(0, Trunc(py), horzTickLength_ - 1, Trunc(py));
                }
            }
        }
        if (showVertTicks_) {
            // On a linear x axis the vertical ticks are two pixels longer than set.
            const int len = vertTickLength_ + (xAxisFormat_ == TMyAxisFormat::Linear ? 2 : 0);
            for (double v : vert) {
                const double px = ScreenX(v);
                if (px >= 0.0 && px < w && len > 0) {
                    p.drawLine(Trunc(px), h - 1, Trunc(px), h - len);
                }
            }
        }

        DrawAxis(p);

        // New plots sit at the head of the list, so the oldest plot is drawn last and ends up on
        // top.
        for (const TPlotListMember& plot : plots_) {
            DrawOnePlot(p, plot);
        }
    }
    UpdatePaintPage(Page::PlotArea);
}

void LMyFFTDraw::DrawXAxisLabels() {
    if (!CanDraw()) {
        return;
    }
    ClearPage(Page::XLabels);
    QImage& img = PageOf(Page::XLabels).image;
    if (!showXLabel_ || img.isNull()) {
        return;
    }
    QPainter p(&img);
    p.setFont(axisLabelFont_);
    p.setPen(axisLabelFontColor_);
    const QFontMetrics fm(axisLabelFont_);
    const int w = GetPlotWidth();
    for (int q = 1; q <= 14; ++q) {
        const double f = std::pow(10.0, q);
        // From 1000 Hz up, the label shows kilohertz: q = 4 formats 10 with "KHz".
        const QString text = f >= 1000.0
                                 ? FloatToStrF(std::pow(10.0, q - 3), xLabelFormat_,
                                               xLabelPrecision_, xLabelDigits_) +
                                       QStringLiteral("KHz")
                                 : FloatToStrF(f, xLabelFormat_, xLabelPrecision_, xLabelDigits_) +
                                       QStringLiteral("Hz");
        // The XLabels page shares the plot area's left edge, so plot-area x positions place text
        // directly. The labels sit at the FFT positions of 10^q Hz whatever the axis format.
        const double px = ScreenX(FFTPosition(f));
        // Labels whose centre lies more than one plot width outside the area are skipped; partly
        // outside text is clipped by the image.
        if (!(px >= -w && px < 2.0 * w)) {
            continue;
        }
        const int x = Trunc(px) - fm.horizontalAdvance(text) / 2;
        p.drawText(x, 1 + fm.ascent(), text);
    }
}

void LMyFFTDraw::DrawYAxisLabels() {
    if (!CanDraw()) {
        return;
    }
    ClearPage(Page::YLabels);
    QImage& img = PageOf(Page::YLabels).image;
    if (!showYLabel_ || img.isNull()) {
        return;
    }
    QPainter p(&img);
    p.setFont(axisLabelFont_);
    p.setPen(axisLabelFontColor_);
    const QFontMetrics fm(axisLabelFont_);
    const int h = GetPlotHeight();
    // Labels are right-aligned two pixels from the page's right edge, which is the plot area's
    // left edge.
    const int right = img.width() - 2;
    auto label = [&](double value, int top) {
        const QString text =
            FloatToStrF(value, yLabelFormat_, yLabelPrecision_, yLabelDigits_) + "dB";
        p.drawText(right - fm.horizontalAdvance(text), top + fm.ascent(), text);
    };
    auto centred = [&](double value) {
        const double py = ScreenY(value);
        // A label is drawn when its centre lies within one text height of the area.
        if (py >= -fm.height() && py <= h + fm.height()) {
            label(value, Trunc(py) - fm.height() / 2);
        }
    };
    if (yAxisFormat_ == TMyAxisFormat::Linear) {
        // On a linear axis, the top label's top is at row 0 and the bottom label's bottom is at
        // the area's last row.
        label(yMax_, 0);
        label(yMin_, h - fm.height());
        for (double v : HorzGridValues()) {
            centred(v);
        }
        return;
    }
    // Only decades strictly inside the range are labelled: 0.01..10 labels 0.1 and 1.
    for (int k = static_cast<int>(std::floor(logYMin_)) + 1; k < logYMax_; ++k) {
        centred(std::pow(10.0, k));
    }
}

void LMyFFTDraw::DrawTitles() {
    if (!CanDraw()) {
        return;
    }
    ClearPage(Page::PlotTitle);
    ClearPage(Page::XTitle);
    ClearPage(Page::YTitle);
    ClearPage(Page::RightMargin);

    QImage& pt = PageOf(Page::PlotTitle).image;
    if (showPlotTitle_ && !pt.isNull()) {
        QPainter p(&pt);
        p.setFont(plotTitleFont_);
        p.setPen(plotTitleFontColor_);
        const QFontMetrics fm(plotTitleFont_);
        const QRect area = GetPlotRect();
        // The plot title page starts at x 0, so the plot area's left edge is added to centre the
        // title over the area.
        const int x = area.left() + (area.width() - fm.horizontalAdvance(plotTitle_)) / 2;
        const int top = pt.height() - fm.height() * 3 / 2;
        p.drawText(x, top + fm.ascent(), plotTitle_);
    }
    QImage& xt = PageOf(Page::XTitle).image;
    if (showXTitle_ && !xt.isNull()) {
        QPainter p(&xt);
        p.setFont(axisTitleFont_);
        p.setPen(axisTitleFontColor_);
        const QFontMetrics fm(axisTitleFont_);
        const int x = (xt.width() - fm.horizontalAdvance(xTitle_)) / 2;
        const int top = xt.height() - fm.height() * 3 / 2;
        p.drawText(x, top + fm.ascent(), xTitle_);
    }
    QImage& yt = PageOf(Page::YTitle).image;
    if (showYTitle_ && !yt.isNull()) {
        // Written upwards, centred in its page.
        QPainter p(&yt);
        p.setFont(axisTitleFont_);
        p.setPen(axisTitleFontColor_);
        const QFontMetrics fm(axisTitleFont_);
        // The painter is turned -90 degrees about the page centre, so the text reads bottom to
        // top.
        p.translate(yt.width() / 2.0, yt.height() / 2.0);
        p.rotate(-90.0);
        p.drawText(-fm.horizontalAdvance(yTitle_) / 2, fm.ascent() - fm.height() / 2, yTitle_);
    }
    // The label pages are not copied here; Redraw copies them.
    for (Page page : {Page::PlotTitle, Page::XTitle, Page::YTitle, Page::RightMargin}) {
        CopyPage(page);
    }
}

void LMyFFTDraw::Redraw() {
    DrawAllPlots();
    DrawXAxisLabels();
    DrawYAxisLabels();
    DrawTitles();
    CopyPage(Page::XLabels);
    CopyPage(Page::YLabels);
}

// The same as Redraw except that the title pages are left as they are.
void LMyFFTDraw::DrawPlotsAndLabels() {
    DrawAllPlots();
    DrawXAxisLabels();
    DrawYAxisLabels();
    CopyPage(Page::XLabels);
    CopyPage(Page::YLabels);
}

void LMyFFTDraw::UpdatePaintPage(Page page) {
    // Blocks are painted over each new plot-area image before it is queued for display.
    BlockPaint();
    CopyPage(page);
}

void LMyFFTDraw::CopyPage(Page page) {
    // Inside paintEvent the pages are copied right after; outside, the page's rectangle is
    // queued for the next paint.
    if (!painting_) {
        // The page rectangles are in widget coordinates, so update() repaints exactly that page.
        update(PageOf(page).rect);
    }
}

// ---- Events ----------------------------------------------------------------------------------

void LMyFFTDraw::paintEvent(QPaintEvent* event) {
    // painting_ lets CanDraw draw while a paint is in progress. It also stops CopyPage from
    // queueing another update from inside this paint.
    painting_ = true;
    if (size() != laidOutSize_) {
        ResizePaintPage();
        stale_ = true;
    }
    if (stale_) {
        stale_ = false;
        Redraw();
    }
    QPainter p(this);
    // The fill covers the gaps between pages, which the opaque-paint attribute leaves to this
    // method.
    p.fillRect(event->rect(), color_);
    for (const PaintPage& pg : pages_) {
        if (!pg.image.isNull() && pg.rect.intersects(event->rect())) {
            p.drawImage(pg.rect.topLeft(), pg.image);
        }
    }
    painting_ = false;
}

void LMyFFTDraw::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // laidOutSize_ records the size already laid out, so paintEvent does not lay out the same size
    // again.
    if (size() != laidOutSize_) {
        ResizePaintPage();
        stale_ = true;
        update();
    }
}

void LMyFFTDraw::mousePressEvent(QMouseEvent* event) {
    // The fractional position is rounded to whole pixels.
    const QPoint pos = event->position().toPoint();
    emit OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
}

void LMyFFTDraw::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Moves report every held button, while press and release report the button that changed.
    emit OnMouseMove(this, event->buttons(), event->modifiers(), pos.x(), pos.y());
}

void LMyFFTDraw::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit OnMouseUp(this, event->button(), event->modifiers(), pos.x(), pos.y());
}

// ---- Property setters ------------------------------------------------------------------------

void LMyFFTDraw::SetAutoRedraw(bool on) {
    autoRedraw_ = on;
    // Turning redraw on draws everything at once; turning it off only stops later automatic
    // drawing.
    if (on) {
        Redraw();
    }
}

void LMyFFTDraw::SetAxisColor(const QColor& c) {
    axisColor_ = c;
    // Only the axis lines go onto the plot page; the screen follows at the next page update.
    QImage& img = PageOf(Page::PlotArea).image;
    if (!img.isNull()) {
        QPainter p(&img);
        DrawAxis(p);
    }
}

void LMyFFTDraw::SetAxisStyle(TMyAxisStyle s) {
    axisStyle_ = s;
    AutoDrawAllPlots();
}

void LMyFFTDraw::SetXAxisFormat(TMyAxisFormat f) {
    if (f == TMyAxisFormat::Log && xAxisFormat_ != TMyAxisFormat::Log && xMax_ <= 0.0) {
        // A log x axis whose top limit is not positive starts from 1..10. The y axis relies on
        // RepairRanges instead, so -18..18 becomes 0.18..18.
        xMin_ = 1.0;
        xMax_ = 10.0;
    }
    xAxisFormat_ = f;
    RepairRanges();
    AutoDrawPlotsAndLabels();
}

void LMyFFTDraw::SetYAxisFormat(TMyAxisFormat f) {
    yAxisFormat_ = f;
    RepairRanges();
    AutoDrawPlotsAndLabels();
}

void LMyFFTDraw::SetShowXLabel(bool on) {
    showXLabel_ = on;
    LayoutChanged();
}

void LMyFFTDraw::SetShowYLabel(bool on) {
    showYLabel_ = on;
    LayoutChanged();
}

void LMyFFTDraw::SetXAutoScale(bool on) {
    xAutoScale_ = on;
    // Turning auto-scale on takes the limits from the data at once; turning it off keeps the
    // current limits.
    FindXMaxMin();
    AutoDrawPlotsAndLabels();
}

void LMyFFTDraw::SetYAutoScale(bool on) {
    yAutoScale_ = on;
    FindYMaxMin();
    AutoDrawPlotsAndLabels();
}

// The label formats also decide the width reserved for the y labels, hence the new layout.
void LMyFFTDraw::SetXLabelPrecision(int n) {
    xLabelPrecision_ = n;
    LayoutChanged();
}

void LMyFFTDraw::SetYLabelPrecision(int n) {
    yLabelPrecision_ = n;
    LayoutChanged();
}

void LMyFFTDraw::SetXLabelDigits(int n) {
    xLabelDigits_ = n;
    LayoutChanged();
}

void LMyFFTDraw::SetYLabelDigits(int n) {
    yLabelDigits_ = n;
    LayoutChanged();
}

void LMyFFTDraw::SetXLabelFormat(TStringFloatFormat f) {
    xLabelFormat_ = f;
    LayoutChanged();
}

void LMyFFTDraw::SetYLabelFormat(TStringFloatFormat f) {
    yLabelFormat_ = f;
    LayoutChanged();
}

void LMyFFTDraw::SetPointSize(int n) {
    // Point squares reach 1 to 10 pixels from their centre.
    pointSize_ = std::clamp(n, 1, 10);
    AutoDrawAllPlots();
}

void LMyFFTDraw::SetShowVertGrid(bool on) {
    showVertGrid_ = on;
    AutoDrawAllPlots();
}

void LMyFFTDraw::SetShowHorzGrid(bool on) {
    showHorzGrid_ = on;
    AutoDrawAllPlots();
}

void LMyFFTDraw::SetShowVertTicks(bool on) {
    showVertTicks_ = on;
    AutoDrawAllPlots();
}

void LMyFFTDraw::SetShowHorzTicks(bool on) {
    showHorzTicks_ = on;
    AutoDrawAllPlots();
}

void LMyFFTDraw::SetVertTickLength(int n) {
    // The length is limited by the widget height at the time of the call; a later resize does not
    // change it.
    vertTickLength_ = std::clamp(n, 0, std::max(height(), 0));
    AutoDrawAllPlots();
}

void LMyFFTDraw::SetHorzTickLength(int n) {
    horzTickLength_ = std::clamp(n, 0, std::max(height(), 0));
    AutoDrawAllPlots();
}

void LMyFFTDraw::SetNumVertGrid(int n) {
    // A negative count becomes 0. On a log axis that leaves only the decade lines.
    numVertGrid_ = std::max(n, 0);
    AutoDrawAllPlots();
}

void LMyFFTDraw::SetNumHorzGrid(int n) {
    numHorzGrid_ = std::max(n, 0);
    // The horizontal grid values also place the linear y labels, so the labels are redrawn too.
    AutoDrawPlotsAndLabels();
}

void LMyFFTDraw::SetGridColor(const QColor& c) {
    gridColor_ = c;
    AutoDrawAllPlots();
}

void LMyFFTDraw::SetShowXTitle(bool on) {
    showXTitle_ = on;
    LayoutChanged();
}

void LMyFFTDraw::SetShowYTitle(bool on) {
    showYTitle_ = on;
    LayoutChanged();
}

void LMyFFTDraw::SetShowPlotTitle(bool on) {
    showPlotTitle_ = on;
    LayoutChanged();
}

void LMyFFTDraw::SetXTitle(const QString& s) {
    xTitle_ = s;
    // The space reserved for a title depends on its font only, so new text needs no new layout.
    DrawTitles();
}

void LMyFFTDraw::SetYTitle(const QString& s) {
    yTitle_ = s;
    DrawTitles();
}

void LMyFFTDraw::SetPlotTitle(const QString& s) {
    plotTitle_ = s;
    DrawTitles();
}

void LMyFFTDraw::SetPlotTitleFont(const QFont& f, const QColor& color) {
    plotTitleFont_ = f;
    plotTitleFontColor_ = color;
    LayoutChanged();
}

void LMyFFTDraw::SetAxisTitleFont(const QFont& f, const QColor& color) {
    axisTitleFont_ = f;
    axisTitleFontColor_ = color;
    LayoutChanged();
}

void LMyFFTDraw::SetAxisLabelFont(const QFont& f, const QColor& color) {
    axisLabelFont_ = f;
    axisLabelFontColor_ = color;
    LayoutChanged();
}

void LMyFFTDraw::SetFFTNuimber(TFFTNumber n) {
    // The FFT size moves the vertical grid and the x labels, so both are redrawn.
    fftNumber_ = n;
    AutoDrawPlotsAndLabels();
}

void LMyFFTDraw::SetSampleRate(TSampleRate r) {
    sampleRate_ = r;
    AutoDrawPlotsAndLabels();
}

void LMyFFTDraw::SetColor(const QColor& c) {
    // Pages keep their old background until they are next drawn. Without auto redraw, only images
    // made by a later layout use the new colour at once.
    color_ = c;
    if (autoRedraw_) {
        Redraw();
    }
}

} // namespace quarix
