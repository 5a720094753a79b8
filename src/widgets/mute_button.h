// LMuteButton: a panel with a bold caption that toggles like a push button: raised in the
// button-face colour when off, lowered (sunken bevel) on a red background when on. It does not
// change its own look on a click: the owner decides and calls SetLowered, so that two copies of
// one switch always change together. Space, Enter and Return click it when it has the focus.
#pragma once

#include <QFrame>

class QLabel;

namespace quarix {

class LMuteButton : public QFrame {
    Q_OBJECT

public:
    explicit LMuteButton(const QString& caption, QWidget* parent = nullptr);

    bool IsLowered() const { return lowered_; }
    void SetLowered(bool lowered);
    QString Caption() const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowFocus();

    QLabel* label_ = nullptr;
    bool lowered_ = false;
};

} // namespace quarix
