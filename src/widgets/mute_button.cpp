/*
 * A framed panel with a bold, centred caption that acts as a push button. A left click, or Space,
 * Return or Enter while it has the focus, emits clicked and leaves its look unchanged. Only
 * SetLowered sets the bevel and background, and an underlined caption follows the keyboard focus.
 */
#include "widgets/mute_button.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quarix {

LMuteButton::LMuteButton(const QString& caption, QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setLineWidth(2);
    label_ = new QLabel(caption, this);
    label_->setAlignment(Qt::AlignCenter);
    QFont f = label_->font();
    f.setBold(true);
    label_->setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(label_);
    // Sets the raised bevel and the default button background before the first show.
    SetLowered(false);
}

QString LMuteButton::Caption() const {
    return label_->text();
}

void LMuteButton::SetLowered(bool lowered) {
    lowered_ = lowered;
    setFrameStyle(QFrame::Panel | (lowered ? QFrame::Sunken : QFrame::Raised));
    QPalette pal = palette();
    // A fresh QPalette() supplies the application's button colour; taking it from palette() would
    // keep the red set by an earlier SetLowered(true).
    pal.setColor(QPalette::Window, lowered ? QColor(Qt::red) : QPalette().color(QPalette::Button));
    setPalette(pal);
    update();
}

void LMuteButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Returning here consumes the press, so the frame's base handler never sees left presses.
        emit clicked();
        return;
    }
    QFrame::mousePressEvent(event);
}

void LMuteButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void LMuteButton::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    ShowFocus();
}

void LMuteButton::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    ShowFocus();
}

void LMuteButton::ShowFocus() {
    // An underlined caption marks the keyboard focus without touching the bevel.
    QFont f = label_->font();
    f.setUnderline(hasFocus());
    label_->setFont(f);
}

} // namespace quarix
