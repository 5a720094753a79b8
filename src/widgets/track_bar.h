// LMyTrackBar: a vertical fader. The platform slider paints itself, then the thumb is painted
// over as a solid block in ThumbColor with a thin ThumbCrossColor line across its middle.
#pragma once

#include <QColor>
#include <QRect>
#include <QSlider>

namespace quarix {

class LMyTrackBar : public QSlider {
    Q_OBJECT

public:
    // Vertical, Min at the top like a desk fader, range 0..10, no tick marks, page size 10,
    // positioned in the middle of its range (5).
    explicit LMyTrackBar(QWidget* parent = nullptr);

    // Trackbar names for the slider's own range and value.
    int GetMin() const { return minimum(); }
    int GetMax() const { return maximum(); }
    int GetPosition() const { return value(); }
    void SetMin(int v) { setMinimum(v); }
    void SetMax(int v) { setMaximum(v); }
    void SetPosition(int v) { setValue(v); }

    // Colours of the thumb; a new colour repaints at once, the same colour does nothing.
    QColor GetThumbColor() const { return thumbColor_; }
    QColor GetThumbCrossColor() const { return thumbCrossColor_; }
    void SetThumbColor(const QColor& c);
    void SetThumbCrossColor(const QColor& c);

    // Page size in positions (page keys, clicks beside the thumb). Default 10.
    int GetLineLength() const { return lineLength_; }
    void SetLineLength(int n);

    // Thumb size across the slider in pixels; 0 leaves the style's own size.
    int GetThumbLength() const { return thumbLength_; }
    void SetThumbLength(int n);

    // Shows the selection range SelStart..SelEnd as a bar along the groove.
    bool GetEnableRange() const { return enableRange_; }
    void SetEnableRange(bool on);
    int GetSelStart() const { return selStart_; }
    int GetSelEnd() const { return selEnd_; }
    void SetSelStart(int v);
    void SetSelEnd(int v);

    // The slider's thumb rectangle in widget pixels.
    QRect GetThumbRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintSelection(class QPainter& p) const;

    QColor thumbColor_{255, 0, 0};
    QColor thumbCrossColor_{0, 0, 0};
    int lineLength_ = 10;
    int thumbLength_ = 0;
    bool enableRange_ = false;
    int selStart_ = 0;
    int selEnd_ = 0;
};

} // namespace quarix
