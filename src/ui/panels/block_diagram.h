// The block diagram: 40 clickable block labels (one per processing stage of the six channels)
// and the routing sketch between the inputs and the MATRIX column.
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>

namespace quarix {

inline constexpr int kBlockCount = 40;

// "InA", "InB", "Out1".."Out4" for channel tags 0..5: the middle part of every channel
// control's name ("tbInAGain", "fftOut4Draw").
QString ChannelName(int tag);

// Label objectName and the objectName of the panel it brings to the front, by tag.
QString BlockLabelName(int tag);
QString BlockPanelName(int tag);
QString BlockCaption(int tag);

// A block label: caption, tag, click, raised or lowered bevel, background colour. It takes the
// keyboard focus (Tab, click) and acts as clicked on Space or Enter; the focus is drawn as a
// dotted frame inside the bevel.
class LBlockLabel : public QLabel {
    Q_OBJECT
public:
    LBlockLabel(int tag, QWidget* parent);
    int Tag() const { return tag_; }
    void SetPressed(bool pressed);
    bool IsPressed() const { return pressed_; }
    // What a click, Space or Enter, or a screen reader's "press" does: selects the block.
    void Activate() { emit clicked(tag_); }

signals:
    void clicked(int tag);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int tag_;
    bool pressed_ = false;
};

// 90 x 102 paint box: a line from each input to every output it feeds.
// InA at y = 0, InB at y = 99 on the left; Out1..Out4 at y = 0, 33, 66, 99 on the right.
class LRoutingSketch : public QWidget {
    Q_OBJECT
public:
    explicit LRoutingSketch(QWidget* parent);
    // Matrix bits of Out1..Out4 (bit 0 InA, bit 1 InB).
    void SetMatrix(const std::array<std::uint8_t, 4>& bits);
    const std::array<std::uint8_t, 4>& Matrix() const { return bits_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<std::uint8_t, 4> bits_{};
};

// The sky-blue diagram panel (819 x 153) with captions, labels and the sketch.
// The font of the block labels: the system's small font, made smaller only as far as every
// caption needs to fit a label's inside.
QFont BlockCaptionFont(const QFont& systemSmall, int insideWidth);

class LBlockDiagram : public QWidget {
    Q_OBJECT
public:
    explicit LBlockDiagram(QWidget* parent);
    LBlockLabel* Label(int tag) const { return labels_.at(static_cast<std::size_t>(tag)); }
    LRoutingSketch* Sketch() const { return sketch_; }
    int SelectedBlock() const { return selected_; }
    // Presses `tag`'s label and releases the previous one; false when it was already selected.
    bool Select(int tag);
    // The first label (lowest tag) of the panel `direction` steps (+1 next, -1 previous) away
    // from the selected block's panel, the panels taken in the order their first labels have;
    // the ends wrap around.
    int PanelStepTarget(int direction) const;

signals:
    // A label was clicked that was not the selected one; the window shows its panel.
    void blockSelected(int tag);

private:
    std::array<LBlockLabel*, kBlockCount> labels_{};
    LRoutingSketch* sketch_ = nullptr;
    int selected_ = 0;
};

} // namespace quarix
