/*
 * Makes a QSlider into a vertical fader whose thumb is painted by hand over what the style draws.
 * A shared proxy style widens the handle rectangle across the slider to ThumbLength, so the
 * style's painting, its hit tests and GetThumbRect all see the same box. paintEvent lets QSlider
 * paint first, then adds the optional selection bar. It then fills the thumb with ThumbColor, adds
 * a sliver along its bottom edge and draws a ThumbCrossColor line across the middle. Each setter
 * returns early when the value has not changed.
 */
#include "widgets/track_bar.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QProxyStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace quarix {

namespace {

// Widens the slider's thumb across the slider to the fader's ThumbLength, so that the style
// draws, hit-tests and reports the same thumb the fader paints over.
class ThumbLengthStyle : public QProxyStyle {
public:
    // Only the slider handle is changed; every other sub-control keeps the base style's rectangle.
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* widget) const override {
        QRect r = QProxyStyle::subControlRect(cc, opt, sc, widget);
        if (cc != CC_Slider || sc != SC_SliderHandle) {
            return r;
        }
        const auto* bar = qobject_cast<const LMyTrackBar*>(widget);
        const auto* so = qstyleoption_cast<const QStyleOptionSlider*>(opt);
        // A length of 0 or less, a widget that is not a fader, or an option that is not a slider
        // option leaves the style's own handle.
        if (bar == nullptr || so == nullptr || bar->GetThumbLength() <= 0) {
            return r;
        }
        // On a vertical slider the thumb length runs across its width. It is capped to the widget
        // width, centred on the base handle, then clamped to stay inside opt->rect. Example: width
        // 40, length 20 and base centre 30 give left = clamp(20, 0, 20) = 20.
        if (so->orientation == Qt::Vertical) {
            const int len = std::min(bar->GetThumbLength(), opt->rect.width());
            const int left = std::clamp(r.center().x() - len / 2, opt->rect.left(),
                                        opt->rect.left() + opt->rect.width() - len);
            return {left, r.top(), len, r.height()};
        }
        const int len = std::min(bar->GetThumbLength(), opt->rect.height());
        const int top = std::clamp(r.center().y() - len / 2, opt->rect.top(),
                                   opt->rect.top() + opt->rect.height() - len);
        return {r.left(), top, r.width(), len};
    }
};

// One style for all faders, owned by the application object.
QStyle* FaderStyle() {
    // QPointer becomes null if the application object deletes the style, so the next call builds a
    // new one instead of returning a dangling pointer.
    static QPointer<ThumbLengthStyle> style;
    if (style.isNull()) {
        style = new ThumbLengthStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style.data();
}

} // namespace

LMyTrackBar::LMyTrackBar(QWidget* parent) : QSlider(Qt::Vertical, parent) {
    setStyle(FaderStyle());
    // Min at the top; the up key moves the thumb up.
    setInvertedAppearance(true);
    setInvertedControls(true);
    setTickPosition(QSlider::NoTicks);
    setRange(0, 10);
    // The page step is taken from lineLength_, so the default of 10 applies before any
    // SetLineLength call.
    setPageStep(lineLength_);
    // (10 + 0) / 2 = 5, the middle of the range.
    setValue((maximum() + minimum()) / 2);
}

void LMyTrackBar::SetThumbColor(const QColor& c) {
    if (c == thumbColor_) {
        return;
    }
    thumbColor_ = c;
    repaint();
}

void LMyTrackBar::SetThumbCrossColor(const QColor& c) {
    if (c == thumbCrossColor_) {
        return;
    }
    thumbCrossColor_ = c;
    repaint();
}

void LMyTrackBar::SetLineLength(int n) {
    if (n == lineLength_) {
        return;
    }
    lineLength_ = n;
    // Only keyboard and click paging change; nothing drawn depends on it, so no update is needed.
    setPageStep(n);
}

void LMyTrackBar::SetThumbLength(int n) {
    if (n == thumbLength_) {
        return;
    }
    thumbLength_ = n;
    // updateGeometry is called because the style's handle rectangle now depends on the new thumb
    // length.
    updateGeometry();
    update();
}

void LMyTrackBar::SetEnableRange(bool on) {
    if (on == enableRange_) {
        return;
    }
    enableRange_ = on;
    update();
}

void LMyTrackBar::SetSelStart(int v) {
    if (v == selStart_) {
        return;
    }
    selStart_ = v;
    // The selection values are kept while the range is hidden, and a repaint is needed only when
    // it is shown.
    if (enableRange_) {
        update();
    }
}

void LMyTrackBar::SetSelEnd(int v) {
    if (v == selEnd_) {
        return;
    }
    selEnd_ = v;
    if (enableRange_) {
        update();
    }
}

QRect LMyTrackBar::GetThumbRect() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // Goes through the widget's style, so with FaderStyle installed the rectangle already reflects
    // ThumbLength.
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
}

void LMyTrackBar::PaintSelection(QPainter& p) const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect thumb = GetThumbRect();
    const bool vertical = orientation() == Qt::Vertical;
    const int len = vertical ? thumb.height() : thumb.width();
    // span is how far the thumb's leading edge can travel; adding len / 2 puts a and b at the
    // thumb's centre for each end. Example: height 100, thumb 20, range 0..10 and lo 5 give span
    // 80, position 40, so a = 50.
    const int span = (vertical ? opt.rect.height() : opt.rect.width()) - len;
    // The ends are ordered and clamped to the slider's range, so a reversed or out-of-range
    // selection still lands on the track.
    const int lo = std::clamp(std::min(selStart_, selEnd_), minimum(), maximum());
    const int hi = std::clamp(std::max(selStart_, selEnd_), minimum(), maximum());
    const int a =
        QStyle::sliderPositionFromValue(minimum(), maximum(), lo, span, opt.upsideDown) + len / 2;
    const int b =
        QStyle::sliderPositionFromValue(minimum(), maximum(), hi, span, opt.upsideDown) + len / 2;
    // A bar wider than the groove, framed, so it stands out from the groove's own fill.
    const QColor fill = palette().color(QPalette::Highlight);
    const QColor frame = palette().color(QPalette::Shadow);
    QRect bar;
    if (vertical) {
        const int cx = groove.center().x();
        // QRect built from two points includes both corners, so the bar is 9 pixels across,
        // centred on the groove.
        bar = QRect(QPoint(cx - 4, std::min(a, b)), QPoint(cx + 4, std::max(a, b)));
    } else {
        const int cy = groove.center().y();
        bar = QRect(QPoint(std::min(a, b), cy - 4), QPoint(std::max(a, b), cy + 4));
    }
    p.fillRect(bar, fill);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    // Shrunk by one pixel because a one-pixel outline drawn with drawRect reaches one pixel past
    // the right and bottom edges.
    p.drawRect(bar.adjusted(0, 0, -1, -1));
}

void LMyTrackBar::paintEvent(QPaintEvent* event) {
    // The selection goes after the base slider so it lies over the groove, and before the thumb so
    // the thumb covers it.
    QSlider::paintEvent(event);
    QPainter p(this);
    if (enableRange_) {
        PaintSelection(p);
    }
    // Thumb rectangle as left/top inclusive, right/bottom exclusive.
    const QRect t = GetThumbRect();
    const int l = t.left();
    const int top = t.top();
    const int r = t.left() + t.width();
    const int b = t.top() + t.height();
    // Below 3 pixels wide or 4 high the inner fill would be empty or negative, so the style's own
    // thumb is left as drawn.
    if (r - l < 3 || b - top < 4) {
        return;
    }
    // Fills inside a one-pixel border, from l+1 to r-1 across and from top+1 to b-2 down. Example:
    // a 20x10 thumb at 0,0 gives an 18x7 fill at (1,1).
    p.fillRect(QRect(l + 1, top + 1, (r - 1) - (l + 1), (b - 2) - (top + 1)), thumbColor_);
    p.setPen(thumbColor_);
    p.setBrush(thumbColor_);
    // The fill stops at row b-3; this flat triangle covers row b-2 from l+1 to r-2, with its apex
    // on b-3.
    p.drawPolygon(
        QPolygon({QPoint(l + 1, b - 2), QPoint(r - 2, b - 2), QPoint((l + r) / 2, b - 3)}));
    // y is halfway between top+1 and b-2, rounded toward b-2. Example: top 0 and b 10 give 8 - 7/2
    // = 5.
    const int y = (b - 2) - ((b - 2) - (top + 1)) / 2;
    p.setPen(QPen(thumbCrossColor_, 1));
    p.drawLine(l + 1, y, r - 2, y);
}

} // namespace quarix
