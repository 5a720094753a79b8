/*
 * A small tool window that shows one transfer's progress. Start sets the text and range, centres
 * the window on the primary screen and shows it; SetPosition moves the bar; Finish hides the
 * window and clears the text. closeEvent and keyPressEvent keep the user from dismissing it, and
 * the getters read back the current text, position and maximum.
 */
#include "ui/dialogs/tfm_process.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>

namespace quarix {

TfmProcess::TfmProcess(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("fmProcess"));
    setWindowTitle(QStringLiteral("Process"));
    setFixedSize(360, 78);
    pbProcess_ = new QProgressBar(this);
    pbProcess_->setObjectName(QStringLiteral("pbProcess"));
    pbProcess_->setGeometry(12, 12, 336, 22);
    pbProcess_->setRange(0, 100);
    pbProcess_->setValue(0);
    pbProcess_->setTextVisible(false); // a smooth fill, no percentage
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sbProcess"));
    bar->setSizeGripEnabled(false);
    bar->setGeometry(0, 50, 360, 28);
    stProcess_ = new QLabel(QStringLiteral("download now"), bar);
    stProcess_->setObjectName(QStringLiteral("stProcess"));
    bar->addWidget(stProcess_, 1);
}

void TfmProcess::Start(const QString& text, int maximum) {
    stProcess_->setText(text);
    pbProcess_->setRange(0, maximum);
    pbProcess_->setValue(0);
    // Without a primary screen the window is shown without being moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
}

void TfmProcess::SetPosition(int position) {
    // A position above the maximum stops at it: with a maximum of 100, 130 shows as 100.
    pbProcess_->setValue(std::min(position, pbProcess_->maximum()));
}

void TfmProcess::Finish() {
    // closeEvent lets a close through only while finishing_ is true, and only Finish sets it.
    finishing_ = true;
    hide();
    finishing_ = false;
    stProcess_->clear();
}

QString TfmProcess::StatusText() const {
    return stProcess_->text();
}

int TfmProcess::Position() const {
    return pbProcess_->value();
}

int TfmProcess::Maximum() const {
    return pbProcess_->maximum();
}

void TfmProcess::closeEvent(QCloseEvent* event) {
    // Only the transfer ends this window.
    if (!finishing_) {
        event->ignore();
    }
}

void TfmProcess::keyPressEvent(QKeyEvent* event) {
    event->ignore(); // Escape does not close it either
}

} // namespace quarix
