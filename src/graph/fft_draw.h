// LMyFFTDraw: the response graph control. Numbered plots over linear or logarithmic axes with
// grid, ticks, axis lines, labels and titles, plus 50 coloured handles (blocks). Everything is
// drawn into off-screen pages that are then copied to the control.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <span>
#include <vector>

#include "graph/number_format.h"

namespace quarix {

enum class TMyAxisStyle { Box, Centered, CenteredBox, LB, None };
enum class TMyAxisFormat { Linear, Log };
enum class TFFTNumber { n256, n512, n1024, n2048, n4096 }; // 256 * 2^k points
enum class TSampleRate { n48000, n96000, n192000 };

// Plot styles (TMyPlotStyle). A plot with any other value is kept but not drawn.
inline constexpr int kPlotLine = 0;
inline constexpr int kPlotFilledPoints = 1;
inline constexpr int kPlotHollowPoints = 2;
inline constexpr int kPlotLineFilledPoints = 3;
inline constexpr int kPlotLineHollowPoints = 4;

// One plot of the list.
struct TPlotListMember {
    std::vector<double> x;
    std::vector<double> y;
    QColor color;
    int style = kPlotLine;
    int number = 0;
};

// One handle. Screen positions are inside the plot area, as placed by DrawBlock or
// SetBlockPosition; they do not follow later range changes.
struct LBlock {
    double x = 0.0; // data units
    double y = 0.0;
    QColor color{0, 0, 0};
    double screenX = 0.0;
    double screenY = 0.0;
    int pixelX = 0; // screen position truncated toward zero
    int pixelY = 0;
    bool hidden = false;
    int shape = 0; // 0 square, 1 circle
};

class LMyFFTDraw : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBlockCount = 50;
    // Size of the editor's channel graphs.
    static constexpr int kEditorWidth = 649;
    static constexpr int kEditorHeight = 193;

    enum class Page { PlotArea, XLabels, YLabels, XTitle, YTitle, PlotTitle, RightMargin };
    static constexpr int kPageCount = 7;

    explicit LMyFFTDraw(QWidget* parent = nullptr);
    ~LMyFFTDraw() override;
    LMyFFTDraw(const LMyFFTDraw&) = delete;
    LMyFFTDraw& operator=(const LMyFFTDraw&) = delete;

    // The settings of the editor's six channel graphs: 649 x 193, x 1100..4096 (grid indices of
    // the 4096-point response grid), y -18..+18 dB, no auto-scaling, FFT mapping for 4096
    // points at 48 kHz, 11-pixel "MS Sans Serif" (or the nearest sans-serif) in #00FF00.
    void ApplyEditorSettings();

    // ---- Plots. Each call copies the data; an existing plot number keeps its colour and style
    // and gets the new points. Returns true when the plot already existed.
    bool FFTDraw(std::span<const double> y, int plotNumber, const QColor& color, int style);
    bool FFTDraw(std::span<const double> x, std::span<const double> y, int plotNumber,
                 const QColor& color, int style); // uses the shorter of the two
    bool FFTDraw(std::span<const double> y, double xFirst, double xLast, int plotNumber,
                 const QColor& color, int style);
    bool RemovePlot(int plotNumber); // false when there is no such plot
    int GetPlotCount() const { return static_cast<int>(plots_.size()); }
    bool GetPlotStyle(int plotNumber, int& style) const;
    bool GetPlotColor(int plotNumber, QColor& color) const;
    bool GetPlotNumPoints(int plotNumber, int& count) const;
    bool GetPlotX(int plotNumber, std::vector<double>& x) const;
    bool GetPlotY(int plotNumber, std::vector<double>& y) const;
    bool SetPlotStyle(int plotNumber, int style);
    bool SetPlotColor(int plotNumber, const QColor& color);
    void AssignPlot(const LMyFFTDraw& other);     // plots and properties
    void AssignPlotData(const LMyFFTDraw& other); // plots only, replacing ours
    void AppendPlotData(const LMyFFTDraw& other); // adds, replacing equal numbers

    // ---- Blocks (handles), numbers 0..49; other numbers are ignored.
    void DrawBlock(double y, double x, const QColor& color, int blockNumber, bool hidden,
                   int shape);
    QPoint GetBlockPos(int blockNumber) const; // (0, 0) for a number out of range
    void SetBlockPosition(double screenX, double screenY, int blockNumber);
    const LBlock& GetBlock(int blockNumber) const; // block 0 for a number out of range
    void BlockPaint();

    // ---- Geometry. Plot area in control pixels and its size.
    QRect GetPlotRect() const;
    int GetPlotWidth() const;
    int GetPlotHeight() const;
    QRect GetPageRect(Page page) const;
    // Data -> pixel inside the plot area (not truncated).
    double ScreenX(double x) const;
    double ScreenY(double y) const;
    double FFTScreenX(double x) const { return ScreenX(x); }
    double FFTScreenY(double y) const { return ScreenY(y); }
    // Control pixel -> data.
    double PlotX(int pixelX) const;
    double PlotY(int pixelY) const;
    // x of a frequency in Hz under the FFT mapping: N * log10(f) / log10(F).
    double FFTPosition(double hz) const;

    // ---- Ranges. Non-finite values are refused; equal and, on log axes, non-positive limits
    // are repaired.
    void SetXYMinMax(double xMin, double xMax, double yMin, double yMax);
    double GetXMin() const { return xMin_; }
    double GetXMax() const { return xMax_; }
    double GetYMin() const { return yMin_; }
    double GetYMax() const { return yMax_; }
    void SetXMin(double v);
    void SetXMax(double v);
    void SetYMin(double v);
    void SetYMax(double v);
    void FindXMaxMin(); // auto-scale x over all plots (only with XAutoScale)
    void FindYMaxMin();

    // ---- Drawing.
    void Redraw(); // plots, labels and titles
    void DrawPlotsAndLabels();
    void DrawAllPlots();
    void ResizePaintPage(); // layout
    void UpdatePaintPage(Page page);

    // ---- Properties.
    bool GetAutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool on);
    QColor GetAxisColor() const { return axisColor_; }
    void SetAxisColor(const QColor& c);
    TMyAxisStyle GetAxisStyle() const { return axisStyle_; }
    void SetAxisStyle(TMyAxisStyle s);
    TMyAxisFormat GetXAxisFormat() const { return xAxisFormat_; }
    TMyAxisFormat GetYAxisFormat() const { return yAxisFormat_; }
    void SetXAxisFormat(TMyAxisFormat f);
    void SetYAxisFormat(TMyAxisFormat f);
    bool GetShowXLabel() const { return showXLabel_; }
    bool GetShowYLabel() const { return showYLabel_; }
    void SetShowXLabel(bool on);
    void SetShowYLabel(bool on);
    bool GetXAutoScale() const { return xAutoScale_; }
    bool GetYAutoScale() const { return yAutoScale_; }
    void SetXAutoScale(bool on);
    void SetYAutoScale(bool on);
    int GetXLabelPrecision() const { return xLabelPrecision_; }
    int GetYLabelPrecision() const { return yLabelPrecision_; }
    int GetXLabelDigits() const { return xLabelDigits_; }
    int GetYLabelDigits() const { return yLabelDigits_; }
    TStringFloatFormat GetXLabelFormat() const { return xLabelFormat_; }
    TStringFloatFormat GetYLabelFormat() const { return yLabelFormat_; }
    void SetXLabelPrecision(int n);
    void SetYLabelPrecision(int n);
    void SetXLabelDigits(int n);
    void SetYLabelDigits(int n);
    void SetXLabelFormat(TStringFloatFormat f);
    void SetYLabelFormat(TStringFloatFormat f);
    int GetPointSize() const { return pointSize_; }
    void SetPointSize(int n); // clamped to 1..10
    bool GetShowVertGrid() const { return showVertGrid_; }
    bool GetShowHorzGrid() const { return showHorzGrid_; }
    bool GetShowVertTicks() const { return showVertTicks_; }
    bool GetShowHorzTicks() const { return showHorzTicks_; }
    void SetShowVertGrid(bool on);
    void SetShowHorzGrid(bool on);
    void SetShowVertTicks(bool on);
    void SetShowHorzTicks(bool on);
    int GetVertTickLength() const { return vertTickLength_; }
    int GetHorzTickLength() const { return horzTickLength_; }
    void SetVertTickLength(int n); // clamped to 0..control height
    void SetHorzTickLength(int n);
    int GetNumVertGrid() const { return numVertGrid_; }
    int GetNumHorzGrid() const { return numHorzGrid_; }
    void SetNumVertGrid(int n); // below 0 becomes 0
    void SetNumHorzGrid(int n);
    QColor GetGridColor() const { return gridColor_; }
    void SetGridColor(const QColor& c);
    bool GetShowXTitle() const { return showXTitle_; }
    bool GetShowYTitle() const { return showYTitle_; }
    bool GetShowPlotTitle() const { return showPlotTitle_; }
    void SetShowXTitle(bool on);
    void SetShowYTitle(bool on);
    void SetShowPlotTitle(bool on);
    QString GetXTitle() const { return xTitle_; }
    QString GetYTitle() const { return yTitle_; }
    QString GetPlotTitle() const { return plotTitle_; }
    void SetXTitle(const QString& s);
    void SetYTitle(const QString& s);
    void SetPlotTitle(const QString& s);
    QFont GetPlotTitleFont() const { return plotTitleFont_; }
    QFont GetAxisTitleFont() const { return axisTitleFont_; }
    QFont GetAxisLabelFont() const { return axisLabelFont_; }
    QColor GetPlotTitleFontColor() const { return plotTitleFontColor_; }
    QColor GetAxisTitleFontColor() const { return axisTitleFontColor_; }
    QColor GetAxisLabelFontColor() const { return axisLabelFontColor_; }
    void SetPlotTitleFont(const QFont& f, const QColor& color);
    void SetAxisTitleFont(const QFont& f, const QColor& color);
    void SetAxisLabelFont(const QFont& f, const QColor& color);
    TFFTNumber GetFFTNuimber() const { return fftNumber_; }
    void SetFFTNuimber(TFFTNumber n);
    TSampleRate GetSampleRate() const { return sampleRate_; }
    void SetSampleRate(TSampleRate r);
    QColor GetColor() const { return color_; } // background
    void SetColor(const QColor& c);
    int GetTag() const { return tag_; } // the channel on the editor's graphs (0 InA .. 5 Out4)
    void SetTag(int tag) { tag_ = tag; }

signals:
    // The plot list changed (a plot set or removed).
    void OnChange();
    // Mouse events are left to the owner. x and y are control pixels.
    void OnMouseDown(quarix::LMyFFTDraw* sender, Qt::MouseButton button,
                     Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseMove(quarix::LMyFFTDraw* sender, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseUp(quarix::LMyFFTDraw* sender, Qt::MouseButton button,
                   Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct PaintPage {
        QImage image;
        QRect rect; // on the control
    };

    bool SetPlot(std::vector<double> x, std::vector<double> y, int plotNumber, const QColor& color,
                 int style);
    TPlotListMember* FindPlot(int plotNumber);
    const TPlotListMember* FindPlot(int plotNumber) const;
    void PlotsChanged();
    void RepairRanges();
    bool CanDraw();
    PaintPage& PageOf(Page page) { return pages_[static_cast<std::size_t>(page)]; }
    const PaintPage& PageOf(Page page) const { return pages_[static_cast<std::size_t>(page)]; }
    void ClearPage(Page page);
    void CopyPage(Page page);
    std::vector<double> HorzGridValues() const;
    std::vector<double> VertGridPositions() const;
    // After a property change: redraw now when the control redraws on every change.
    void AutoDrawAllPlots() {
        if (autoRedraw_) {
            DrawAllPlots();
        }
    }
    void AutoDrawPlotsAndLabels() {
        if (autoRedraw_) {
            DrawPlotsAndLabels();
        }
    }
    void DrawAxis(class QPainter& p) const;
    void DrawOnePlot(class QPainter& p, const TPlotListMember& plot) const;
    void DrawXAxisLabels();
    void DrawYAxisLabels();
    void DrawTitles();
    void LayoutChanged();
    int WidestLabel() const;
    double FFTPositionOfLog(double log10Hz) const;

    bool autoRedraw_ = true;
    QColor axisColor_{0, 255, 0};
    TMyAxisStyle axisStyle_ = TMyAxisStyle::CenteredBox;
    TMyAxisFormat xAxisFormat_ = TMyAxisFormat::Linear;
    TMyAxisFormat yAxisFormat_ = TMyAxisFormat::Linear;
    bool showXLabel_ = true;
    bool showYLabel_ = true;
    bool xAutoScale_ = true;
    bool yAutoScale_ = true;
    double xMin_ = 150.0;
    double xMax_ = 800.0;
    double yMin_ = -15.0;
    double yMax_ = 15.0;
    double logXMin_ = 0.0; // log10 of the limits, for log axes
    double logXMax_ = 0.0;
    double logYMin_ = 0.0;
    double logYMax_ = 0.0;
    int xLabelPrecision_ = 4;
    int yLabelPrecision_ = 4;
    int xLabelDigits_ = 4;
    int yLabelDigits_ = 4;
    TStringFloatFormat xLabelFormat_ = TStringFloatFormat::sffGeneral;
    TStringFloatFormat yLabelFormat_ = TStringFloatFormat::sffGeneral;
    int pointSize_ = 2;
    bool showVertGrid_ = true;
    bool showHorzGrid_ = true;
    bool showVertTicks_ = true;
    bool showHorzTicks_ = true;
    int vertTickLength_ = 6;
    int horzTickLength_ = 6;
    int numVertGrid_ = 10;
    int numHorzGrid_ = 5;
    QColor gridColor_{0, 128, 0};
    bool showXTitle_ = false;
    bool showYTitle_ = false;
    bool showPlotTitle_ = false;
    QString xTitle_ = QStringLiteral("Frequency ");
    QString yTitle_ = QStringLiteral("dB");
    QString plotTitle_ = QStringLiteral("Frequency Response");
    QFont plotTitleFont_;
    QFont axisTitleFont_;
    QFont axisLabelFont_;
    QColor plotTitleFontColor_{0, 255, 0};
    QColor axisTitleFontColor_{0, 255, 0};
    QColor axisLabelFontColor_{0, 255, 0};
    TFFTNumber fftNumber_ = TFFTNumber::n1024;
    TSampleRate sampleRate_ = TSampleRate::n48000;
    QColor color_{0, 0, 0};
    int tag_ = 0;

    std::vector<TPlotListMember> plots_; // newest first
    std::array<LBlock, kBlockCount> blocks_{};
    std::array<PaintPage, kPageCount> pages_{};
    int yLabelLeft_ = 0;
    QSize laidOutSize_;
    bool stale_ = true;     // a redraw was skipped while hidden
    bool painting_ = false; // inside paintEvent: draw even if not visible, no update()
};

} // namespace quarix
