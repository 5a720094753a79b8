// LUpDown: a small up/down spinner beside an edit box. It holds no value of its own: a click on
// its upper or lower half, or an arrow or page key while it has the focus, asks its owner to step
// by a signed amount, and the owner applies and clamps the step. The mouse wheel is left to the
// parent.
#pragma once

#include <QTimer>
#include <QWidget>

namespace quarix {

class LUpDown : public QWidget {
    Q_OBJECT

public:
    explicit LUpDown(QWidget* parent = nullptr);

    // Steps asked for by Page Up / Page Down. Default 10.
    int GetPageStep() const { return pageStep_; }
    void SetPageStep(int n) { pageStep_ = n; }

    QSize sizeHint() const override { return {20, 20}; }

signals:
    // +1 / -1 for a click on the upper / lower half (repeated while the button is held),
    // +-1 for the arrow keys and +-page step for the page keys.
    void Stepped(int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Repeat();

    QTimer repeat_;
    int held_ = 0; // direction of the held button, 0 when none
    int pageStep_ = 10;
};

// The step an arrow or page key asks for, or 0 for any other key.
int StepForKey(int key, int pageStep);

} // namespace quarix
