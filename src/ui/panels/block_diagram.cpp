/*
 * Builds the block diagram: forty focusable block labels laid out by tag in two input rows and
 * four output rows, the channel captions, and the routing sketch that draws the matrix lines. Tags
 * 0..11 are the two inputs' six stages and tags 12..39 the four outputs' seven stages. Decode
 * turns a tag into its channel and stage, and the label name, panel name and caption are derived
 * from those. A click, Space, Enter or an accessible press emits clicked, and the diagram's Select
 * then moves the single pressed label before blockSelected is emitted.
 */
#include "ui/panels/block_diagram.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <vector>

namespace quarix {

namespace {

// Sky blue is the diagram background and also the colour the sketch erases its lines with. Lime
// marks the pressed label, and fuchsia and blue draw the routes from InA and InB.
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kFuchsia(0xFF, 0x00, 0xFF);
const QColor kBlue(0x00, 0x00, 0xFF);

// Input labels start at kInputX and output labels at kOutputX, with each next stage kStep further
// right. For example, tag 14 (Out1 Peq) sits at 406 + 2 * 44 = 494.
constexpr int kLabelW = 42;
constexpr int kLabelH = 28;
constexpr int kStep = 44;   // label pitch
constexpr int kInputX = 40; // first input label
constexpr int kSketchX = 310;
constexpr int kSketchY = 30;
constexpr int kOutputX = 406;                  // MATRIX column
// Output row k centres its labels at kSketchY + kRowCentre[k], the height where its sketch line
// ends. Out3's labels therefore get y = 30 + 66 - 14 = 82.
constexpr int kRowCentre[4] = {0, 33, 66, 99}; // sketch y of Out1..Out4 / InA (0), InB (99)

// Each list is in the left-to-right order of its row; Decode indexes it with the remainder of the
// tag.
const char* const kInputStages[6] = {"Gain", "Phase", "Gate", "Xover", "Peq", "Delay"};
const char* const kOutputStages[7] = {"Matrix", "Xover", "Peq", "Gain", "Comp", "Phase", "Delay"};

// Block tag -> channel tag (0..5) and stage name.
void Decode(int tag, int& channel, QString& stage) {
    // For example, tag 25 gives channel 2 + 13 / 7 = 3 (Out2) and stage 13 % 7 = 6, which is
    // Delay.
    if (tag < 12) {
        channel = tag / 6;
        stage = kInputStages[tag % 6];
    } else {
        channel = 2 + (tag - 12) / 7;
        stage = kOutputStages[(tag - 12) % 7];
    }
}

// To assistive technology a block label is a button that can be pressed, showing as checked
// while its block is the selected one.
class LBlockLabelAccessible final : public QAccessibleWidget {
public:
    explicit LBlockLabelAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        // An explicit accessible name wins; otherwise the caption is spoken without its leading
        // blanks.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return Label()->text().trimmed();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Checked follows IsPressed, so a screen reader can tell which block is selected;
        // SetPressed sends the matching change event.
        s.checkable = true;
        s.checked = Label()->IsPressed();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // The only action is press, and it takes the same path through Activate as a click.
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            Label()->Activate();
        }
    }

private:
    // The cast holds because the factory creates this interface only for LBlockLabel widgets.
    LBlockLabel* Label() const { return static_cast<LBlockLabel*>(widget()); }
};

// The match is by class name; for any other object this returns null, so other factories can
// supply the interface.
QAccessibleInterface* BlockLabelAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("quarix::LBlockLabel") && object != nullptr &&
        object->isWidgetType()) {
        return new LBlockLabelAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

// Tags 0 and 1 give InA and InB, and tags 2..5 give Out1..Out4. For example, tag 4 gives "Out" +
// ('1' + 2), which is Out3.
QString ChannelName(int tag) {
    return tag < 2 ? QStringLiteral("In") + QChar('A' + tag)
                   : QStringLiteral("Out") + QChar('1' + (tag - 2));
}

// For example, tag 7 decodes to InB and Phase, giving "ilbInBPhase".
QString BlockLabelName(int tag) {
    int ch = 0;
    QString stage;
    Decode(tag, ch, stage);
    return QStringLiteral("ilb") + ChannelName(ch) + stage;
}

// Stages share panels: Gain with Phase, Gate with Comp, and Xover with Peq on one page per
// channel. As a result the forty tags map to ten panel names.
QString BlockPanelName(int tag) {
    int ch = 0;
    QString stage;
    Decode(tag, ch, stage);
    if (stage == "Gain" || stage == "Phase") {
        return QStringLiteral("ipPanelGain");
    }
    if (stage == "Gate" || stage == "Comp") {
        return QStringLiteral("ipPanelGate");
    }
    if (stage == "Delay") {
        return QStringLiteral("ipPanelDelay");
    }
    if (stage == "Matrix") {
        return QStringLiteral("ipPanelMatrix");
    }
    return QStringLiteral("ipPanelPeq") + ChannelName(ch); // Xover and Peq share the page
}

// The captions keep their leading blanks: paintEvent trims them when drawing, and BlockCaptionFont
// measures them trimmed.
QString BlockCaption(int tag) {
    if (tag == 38) {
        return QStringLiteral("   PHASE"); // Out4's PHASE label has one blank more
    }
    int ch = 0;
    QString stage;
    Decode(tag, ch, stage);
    if (stage == "Gain")
        return QStringLiteral("  GAIN");
    if (stage == "Phase")
        return QStringLiteral("  PHASE");
    if (stage == "Gate")
        return QStringLiteral("  GATE");
    if (stage == "Xover")
        return QStringLiteral("   HP/LP");
    if (stage == "Peq")
        return QStringLiteral("    PEQ");
    if (stage == "Delay")
        return QStringLiteral("  DELAY");
    if (stage == "Matrix")
        return QStringLiteral("MATRIX");
    return QStringLiteral("  COMP");
}

// SetPressed(false) sets the raised bevel and button-coloured background from the start. Because
// pressed_ is already false, it sends no accessibility event.
LBlockLabel::LBlockLabel(int tag, QWidget* parent) : QLabel(parent), tag_(tag) {
    setObjectName(BlockLabelName(tag));
    setProperty("tag", tag);
    setText(BlockCaption(tag));
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setLineWidth(2);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    SetPressed(false);
    // The static local installs the accessibility factory once, when the first label is made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(BlockLabelAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
}

void LBlockLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only the bare key, or the same key from the keypad, activates the label; with other
        // modifiers the key goes on to QLabel.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            Activate();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

void LBlockLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    // The repaint shows or removes the dotted focus frame drawn in paintEvent.
    update();
}

void LBlockLabel::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    update();
}

void LBlockLabel::paintEvent(QPaintEvent* event) {
    // Calling QFrame's paint instead of QLabel's draws only the frame, so the caption is not drawn
    // twice.
    QFrame::paintEvent(event); // the bevel
    QPainter p(this);
    // The leading blanks of a caption centred it in the original fixed-width face; centring
    // the caption itself keeps every one whole and in the middle, whatever the font.
    const QRect inside = contentsRect();
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(inside, Qt::AlignCenter, text().trimmed());
    if (hasFocus()) {
        // A clear dotted frame in the highlight colour: the style's own focus mark is too faint
        // to find on forty labels at arm's length from the screen.
        p.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(inside.adjusted(1, 1, -2, -2));
    }
}

void LBlockLabel::SetPressed(bool pressed) {
    // The accessibility event is sent only on a real change, and it is sent before pressed_ takes
    // the new value. The bevel and colour are reset on every call.
    if (pressed_ != pressed) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    pressed_ = pressed;
    setFrameStyle(QFrame::Panel | (pressed ? QFrame::Sunken : QFrame::Raised));
    QPalette pal = palette();
    // The released colour comes from a fresh default palette, because the label's own Window
    // colour may still be lime.
    pal.setColor(QPalette::Window, pressed ? kLime : QPalette().color(QPalette::Button));
    setPalette(pal);
}

void LBlockLabel::mousePressEvent(QMouseEvent* event) {
    // A left press activates at press time, not at release; presses of any other button only reach
    // QLabel.
    if (event->button() == Qt::LeftButton) {
        Activate();
    }
    QLabel::mousePressEvent(event);
}

// The font shrinks one pixel at a time until the widest trimmed caption of all forty fits. For
// example, with an inside width of 36, a font whose widest caption is 40 wide at 11 px is tried at
// 10, 9 and so on, until the caption fits or the size reaches 6 px.
QFont BlockCaptionFont(const QFont& systemSmall, int insideWidth) {
    QFont font = systemSmall;
    auto widest = [&font] {
        const QFontMetrics metrics(font);
        int w = 0;
        for (int tag = 0; tag < kBlockCount; ++tag) {
            w = std::max(w, metrics.horizontalAdvance(BlockCaption(tag).trimmed()));
        }
        return w;
    };
    // Below 6 pixels nothing is readable any more; stop there rather than vanish.
    while (widest() > insideWidth && QFontInfo(font).pixelSize() > 6) {
        font.setPixelSize(QFontInfo(font).pixelSize() - 1);
    }
    return font;
}

LRoutingSketch::LRoutingSketch(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pbRouting"));
    setFixedSize(90, 102);
}

void LRoutingSketch::SetMatrix(const std::array<std::uint8_t, 4>& bits) {
    bits_ = bits;
    update();
}

void LRoutingSketch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Lines end on the last pixel column, so their right ends meet the output rows.
    const int right = width() - 1;
    // Erase all eight lines with the diagram's background, then draw the routed ones.
    p.setPen(QPen(kSkyBlue, 1));
    for (int in = 0; in < 2; ++in) {
        for (int out = 0; out < 4; ++out) {
            p.drawLine(0, in == 0 ? 0 : 99, right, kRowCentre[out]);
        }
    }
    for (int in = 0; in < 2; ++in) {
        p.setPen(QPen(in == 0 ? kFuchsia : kBlue, 1));
        for (int out = 0; out < 4; ++out) {
            // Bit `in` of output `out`'s byte selects the line. For example, 0b11 on Out2 draws
            // both the fuchsia and the blue line to y = 33.
            if (bits_[static_cast<std::size_t>(out)] & (1u << in)) {
                p.drawLine(0, in == 0 ? 0 : 99, right, kRowCentre[out]);
            }
        }
    }
}

LBlockDiagram::LBlockDiagram(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ipDiagram"));
    setFixedSize(819, 153);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kSkyBlue);
    setPalette(pal);

    auto caption = [this](const QString& text, int x, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(x, y, 34, kLabelH);
        l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    };
    // The InA and InB captions centre on the top and bottom sketch rows. The Out captions sit
    // right of the seventh output column, at 406 + 7 * 44 + 2 = 716.
    caption(QStringLiteral("InA"), 4, kSketchY - kLabelH / 2);
    caption(QStringLiteral("InB"), 4, kSketchY + 99 - kLabelH / 2);
    for (int k = 0; k < 4; ++k) {
        caption(QStringLiteral("Out%1").arg(k + 1), kOutputX + 7 * kStep + 2,
                kSketchY + kRowCentre[k] - kLabelH / 2);
    }

    // The inside width is 42 - 4 - 2 = 36 pixels.
    const QFont captionFont =
        BlockCaptionFont(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont),
                         kLabelW - 2 * 2 - 2); // bevel of 2 on each side, a pixel of air
    for (int tag = 0; tag < kBlockCount; ++tag) {
        auto* l = new LBlockLabel(tag, this);
        l->setFont(captionFont);
        int x = 0;
        int y = 0;
        if (tag < 12) {
            x = kInputX + (tag % 6) * kStep;
            y = kSketchY + (tag < 6 ? 0 : 99) - kLabelH / 2;
        } else {
            const int k = (tag - 12) / 7;
            x = kOutputX + ((tag - 12) % 7) * kStep;
            y = kSketchY + kRowCentre[k] - kLabelH / 2;
        }
        l->setGeometry(x, y, kLabelW, kLabelH);
        // Only a change of selection is passed on; clicking the already selected label emits
        // nothing.
        connect(l, &LBlockLabel::clicked, this, [this](int t) {
            if (Select(t)) {
                emit blockSelected(t);
            }
        });
        labels_[static_cast<std::size_t>(tag)] = l;
    }
    sketch_ = new LRoutingSketch(this);
    sketch_->move(kSketchX, kSketchY - 1);
    // Tag 0 starts pressed, to match the initial value of selected_, which is 0.
    labels_[0]->SetPressed(true);
}

// The list is rebuilt on every call, in tag order: Gain (tag 0), Gate (2), PeqInA (3), Delay (5),
// PeqInB (9), Matrix (12), then PeqOut1..PeqOut4 (13, 20, 27, 34).
int LBlockDiagram::PanelStepTarget(int direction) const {
    // Panels in the order of their first labels, each with that label's tag.
    QStringList panels;
    std::vector<int> firstTags;
    for (int tag = 0; tag < kBlockCount; ++tag) {
        const QString panel = BlockPanelName(tag);
        if (!panels.contains(panel)) {
            panels.append(panel);
            firstTags.push_back(tag);
        }
    }
    const int count = static_cast<int>(panels.size());
    const int current = static_cast<int>(panels.indexOf(BlockPanelName(selected_)));
    // Adding count before the second modulo keeps a backward step non-negative. From Gain (index
    // 0) with direction -1, (-1 % 10 + 10) % 10 = 9, which is PeqOut4 and gives tag 34.
    const int next = ((current + direction) % count + count) % count;
    return firstTags[static_cast<std::size_t>(next)];
}

bool LBlockDiagram::Select(int tag) {
    // Rejecting the current tag and any tag outside 0..39 keeps labels_ indexed in range and
    // leaves exactly one label pressed.
    if (tag == selected_ || tag < 0 || tag >= kBlockCount) {
        return false;
    }
    labels_[static_cast<std::size_t>(selected_)]->SetPressed(false);
    labels_[static_cast<std::size_t>(tag)]->SetPressed(true);
    selected_ = tag;
    return true;
}

} // namespace quarix
