/*
 * Draws a two-half spinner and turns mouse presses, held buttons and arrow or page keys into
 * signed Stepped requests. A left press picks +1 or -1 from the half that was hit, emits once and
 * starts repeat_. Repeat keeps emitting at a faster rate until a release clears held_. held_ also
 * decides which half is drawn sunken.
 */
#include "widgets/up_down.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace quarix {

namespace {
// Like a platform spinner: a pause before the first repeat, then a steady rate.
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 60;
} // namespace

int StepForKey(int key, int pageStep) {
    switch (key) {
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Down:
        return -1;
    case Qt::Key_PageUp:
        return pageStep;
    case Qt::Key_PageDown:
        return -pageStep;
    default:
        return 0;
    }
}

LUpDown::LUpDown(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(&repeat_, &QTimer::timeout, this, &LUpDown::Repeat);
}

void LUpDown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int half = height() / 2;
    // When the height is odd, the lower half takes the extra pixel.
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        QStyleOption opt;
        opt.initFrom(this);
        opt.rect = halves[i];
        // The upper half draws sunken while held_ is 1, and the lower half while it is -1.
        const bool sunken = held_ == (i == 0 ? 1 : -1);
        opt.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &p, this);
        opt.rect = halves[i].adjusted(3, 1, -3, -1);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &opt, &p, this);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void LUpDown::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The comparison is done in doubles so an odd height splits exactly; a point on the midline
    // counts as the lower half.
    held_ = event->position().y() < height() / 2.0 ? 1 : -1;
    update();
    // The first repeat waits kFirstRepeatMs; Repeat then shortens the interval for later ticks.
    repeat_.start(kFirstRepeatMs);
    emit Stepped(held_);
}

void LUpDown::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    held_ = 0;
    repeat_.stop();
    update();
}

void LUpDown::keyPressEvent(QKeyEvent* event) {
    const int delta = StepForKey(event->key(), pageStep_);
    if (delta == 0) {
        // Keys that ask for no step go to QWidget, which ignores them so they pass on to the
        // parent.
        QWidget::keyPressEvent(event);
        return;
    }
    emit Stepped(delta);
}

void LUpDown::Repeat() {
    // Stops repeating when nothing is held or the widget is no longer visible, and clears held_ in
    // both cases.
    if (held_ == 0 || !isVisible()) {
        held_ = 0;
        repeat_.stop();
        return;
    }
    repeat_.setInterval(kRepeatMs);
    emit Stepped(held_);
}

} // namespace quarix
