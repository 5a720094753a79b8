/*
 * A vertical segmented level meter drawn as LED-like blocks. The segment count is the sum of three
 * zone counts. Zone 0 takes the top segments and zone 2 the bottom ones, each zone with its own
 * lit and dark colour. Segment rectangles are cached and rebuilt lazily whenever the widget's size
 * differs from laidOutSize_. SetPosition turns a value into a number of lit segments filled from
 * the bottom, and ShowLit repaints only the segments whose state changed.
 */
#include "widgets/level_bar.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quarix {

// Starts at 14 x 132 and builds segments for the initial zone counts.
LProgressBar::LProgressBar(QWidget* parent) : QWidget(parent) {
    resize(14, 132);
    Rebuild();
}

void LProgressBar::SetFirstNum(int n) {
    SetZoneNum(firstNum_, n);
}
void LProgressBar::SetSecondNum(int n) {
    SetZoneNum(secondNum_, n);
}
void LProgressBar::SetThirdNum(int n) {
    SetZoneNum(thirdNum_, n);
}

// Negative counts become 0. Any change rebuilds all segments from defaults, so the lit state shown
// before is not kept.
void LProgressBar::SetZoneNum(int& num, int n) {
    n = std::max(n, 0);
    if (n == num) {
        return;
    }
    num = n;
    Rebuild();
}

// zone is used as an index into the colour arrays, with 0 to 2 as ZoneOf returns. Only the
// segments in that zone currently in the matching lit state are repainted.
void LProgressBar::SetZoneColor(int zone, bool lit, const QColor& c) {
    QColor& slot = lit ? lit_[zone] : dark_[zone];
    if (slot == c) {
        return;
    }
    slot = c;
    EnsureLaidOut();
    // Only the segments that show this colour change on screen.
    for (int i = 0; i < GetSegmentCount(); ++i) {
        const Segment& s = segments_[static_cast<std::size_t>(i)];
        if (ZoneOf(i) == zone && s.lit == lit) {
            update(s.rect);
        }
    }
}

// The early return compares the raw value, before clamping into min_..max_. The count is measured
// from 0 in steps of max_ / n. With max_ 100 and 10 segments, 35 lights 3, 5 lights none and 100
// lights all 10.
void LProgressBar::SetPosition(int p) {
    if (p == position_) {
        return;
    }
    position_ = p > max_ ? max_ : (p < min_ ? min_ : p);

    const int n = GetSegmentCount();
    int count = 0;
    if (n > 0) {
        // Single precision as the bar has always computed it; a Max of 0 gives no finite step,
        // which lights nothing here rather than converting NaN or infinity to an integer.
        const float step = static_cast<float>(max_) / static_cast<float>(n);
        const float q = static_cast<float>(position_) / step;
        if (q >= static_cast<float>(n)) {
            count = n;
        } else if (q >= 1.0f) {
            count = static_cast<int>(q);
        }
        // A value at or above max_ lights every segment even when float division leaves q just
        // under n. For example, q = 2.9999 with n = 3 gives 3, not 2.
        if (p >= max_ && count < n) {
            ++count;
        }
    }
    ShowLit(count);
}

int LProgressBar::GetLitCount() const {
    return static_cast<int>(
        std::count_if(segments_.begin(), segments_.end(), [](const Segment& s) { return s.lit; }));
}

// Indices here are 1-based, from 1 to the segment count. Any other index gives an empty rectangle.
QRect LProgressBar::GetSegmentRect(int i) const {
    if (i < 1 || i > GetSegmentCount()) {
        return {};
    }
    EnsureLaidOut();
    return segments_[static_cast<std::size_t>(i - 1)].rect;
}

bool LProgressBar::IsSegmentLit(int i) const {
    return i >= 1 && i <= GetSegmentCount() && segments_[static_cast<std::size_t>(i - 1)].lit;
}

QColor LProgressBar::GetSegmentColor(int i) const {
    if (i < 1 || i > GetSegmentCount()) {
        return {};
    }
    const int zone = ZoneOf(i - 1);
    return segments_[static_cast<std::size_t>(i - 1)].lit ? lit_[zone] : dark_[zone];
}

// With zone counts 3, 4 and 5, index0 0 to 2 is zone 0, 3 to 6 is zone 1 and 7 to 11 is zone 2.
int LProgressBar::ZoneOf(int index0) const {
    const int i = index0 + 1;
    if (i <= firstNum_) {
        return 0;
    }
    if (i <= firstNum_ + secondNum_) {
        return 1;
    }
    return 2;
}

void LProgressBar::Rebuild() {
    segments_.assign(static_cast<std::size_t>(firstNum_ + secondNum_ + thirdNum_), Segment{});
    LayOut();
    update();
}

// const, so getters and painting can refresh the cached rectangles on demand.
void LProgressBar::EnsureLaidOut() const {
    if (size() != laidOutSize_) {
        LayOut();
    }
}

// Segment height is height / n, rounded down. For example, 132 / 10 = 13 leaves 2 px at the bottom
// uncovered, and 12 segments of 11 px fill it exactly. With no segments only the size is recorded.
void LProgressBar::LayOut() const {
    laidOutSize_ = size();
    const int n = GetSegmentCount();
    if (n == 0) {
        return;
    }
    const int h = height() / n;
    for (int i = 0; i < n; ++i) {
        segments_[static_cast<std::size_t>(i)].rect = QRect(0, i * h, width(), h);
    }
}

// Segment i is lit when it is among the bottom count segments. With n = 10 and count 3, segments 7
// to 9 light up.
void LProgressBar::ShowLit(int count) {
    EnsureLaidOut();
    const int n = GetSegmentCount();
    for (int i = 0; i < n; ++i) {
        Segment& s = segments_[static_cast<std::size_t>(i)];
        const bool lit = i >= n - count;
        if (s.lit != lit) {
            s.lit = lit;
            update(s.rect);
        }
    }
}

void LProgressBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (size() != laidOutSize_) {
        LayOut();
        update();
    }
}

// Paints black, then two bevels, then the segments over them. If the bar is shorter than its
// segment count, h is 0 and the empty rectangles are skipped.
void LProgressBar::paintEvent(QPaintEvent* event) {
    EnsureLaidOut();
    QPainter p(this);
    p.setClipRegion(event->region());
    const int w = width();
    const int h = height();
    p.fillRect(rect(), Qt::black);
    // Lowered outer and inner bevel; the segments cover it except below the last one.
    const QColor shadow(128, 128, 128), light(255, 255, 255), darkShadow(64, 64, 64),
        face(192, 192, 192);
    auto bevel = [&](int inset, const QColor& topLeft, const QColor& bottomRight) {
        const int l = inset, t = inset, r = w - 1 - inset, b = h - 1 - inset;
        if (r <= l || b <= t) {
            return;
        }
        p.setPen(topLeft);
        p.drawLine(l, t, r, t);
        p.drawLine(l, t, l, b);
        p.setPen(bottomRight);
        p.drawLine(l, b, r, b);
        p.drawLine(r, t, r, b);
    };
    bevel(0, shadow, light);
    bevel(1, darkShadow, face);

    for (int i = 0; i < GetSegmentCount(); ++i) {
        const Segment& s = segments_[static_cast<std::size_t>(i)];
        if (s.rect.isEmpty()) {
            continue;
        }
        const int zone = ZoneOf(i);
        p.fillRect(s.rect, s.lit ? lit_[zone] : dark_[zone]);
        // A black frame keeps neighbouring segments apart, like LEDs.
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        // The frame is shrunk by one pixel so it stays inside the segment's own rectangle.
        p.drawRect(s.rect.adjusted(0, 0, -1, -1));
    }
}

} // namespace quarix
