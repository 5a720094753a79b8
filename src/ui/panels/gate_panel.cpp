/*
 * Builds the "Gate & Limit" panel with two input gate columns and four output limiter columns,
 * each holding a level-bar slot above caption, text box and spinner rows taken from kRows. Spinner
 * steps, typed entries (EntryDone turns the text into a position) and refreshes (ShowChannel reads
 * the gate or limiter record) all go through SpinnerChanging. SpinnerChanging sets the spinner,
 * rewrites the row text and writes the field back into the channel's record in the unit image. A
 * row's text box and spinner find each other by object name, since the two names differ only in
 * their "ed" or "ud" prefix. The event filter caps typed length and turns arrow and page keys in a
 * text box into spinner steps.
 */
#include "ui/panels/gate_panel.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

#include "model/scales.h"
#include "model/unit_control.h"
#include "ui/panels/control_lookup.h"
#include "ui/panels/dynamics_entry.h"
#include "ui/panels/level_meters.h"
#include "widgets/range_up_down.h"

namespace quarix {

namespace {

// Name of the dynamic property that holds a text box's typing limit: BuildColumn sets it from
// RowDef::maxLength and TooLong reads it.
constexpr char kTypingLimit[] = "typingLimit";
constexpr int kThresholdOffset = 180; // threshold code = position + 180
// Typed threshold bounds in dB: doubled, -90 becomes position -180 (code 0) and 12 becomes
// position 24 (code 204), the lowest and the output-highest spinner positions.
constexpr double kThresholdLowDb = -90.0;
constexpr double kThresholdHighDb = 12.0;

// One row as it appears in every column: the param part of both control names, the spinner range
// with separate maxima for input and output columns, the typing limit and the page step. Input
// columns skip rows marked outputsOnly.
struct RowDef {
    LGatePanel::Row row;
    const char* caption;
    const char* param;
    int min;
    int inputMax;
    int outputMax;
    int maxLength;
    int pageStep;
    bool outputsOnly;
};

// The order must match the Row enum, because Def indexes this array by the enum value and
// ShowChannel indexes its values[] the same way. The order is also the top-to-bottom order in each
// column.
const RowDef kRows[] = {
    {LGatePanel::Row::Threshold, "Threshold", "Threshold", -180, 0, 24, 7, 10, false},
    {LGatePanel::Row::Attack, "Attack", "Attach", 0, kMaxAttackCode, kMaxAttackCode, 5, 10, false},
    {LGatePanel::Row::Release, "Release", "Release", 0, kMaxReleaseCode, kMaxReleaseCode, 5, 100,
     false},
    {LGatePanel::Row::Ratio, "Ratio", "Ratio", 0, kMaxRatioIndex, kMaxRatioIndex, 5, 5, true},
};

// Looks a row up by enum value, which relies on kRows being in enum order.
const RowDef& Def(LGatePanel::Row row) {
    return kRows[static_cast<int>(row)];
}

// True when the key would type a character beyond the box's typing limit.
bool TooLong(const QLineEdit* text, const QKeyEvent* key) {
    // Keys with no printable text, such as Backspace or the arrows, are never blocked.
    const QString typed = key->text();
    if (typed.isEmpty() || !typed.at(0).isPrint()) {
        return false;
    }
    const int limit = text->property(kTypingLimit).toInt();
    // Counts the length the box would have after the keystroke replaces the selection. With limit
    // 5 and "1000ms" fully selected, typing "2" gives 6 - 6 + 1 = 1, so it is allowed. With
    // nothing selected, any printable key is refused. A limit of 0 or a missing property turns the
    // check off.
    return limit > 0 && text->text().size() - text->selectedText().size() + typed.size() > limit;
}

// Input tags get a gbGate prefix and output tags a gbComp prefix, giving for example gbGateInA and
// gbCompOut1.
QString ColumnName(int tag) {
    return (tag < kInputCount ? QStringLiteral("gbGate") : QStringLiteral("gbComp")) +
           ChannelName(tag);
}

} // namespace

// The level bars are added only after every column exists, because LevelSlot finds each slot by
// the name BuildColumn gives it.
LGatePanel::LGatePanel(LUnitControl& unit, QWidget* parent)
    : QObject(parent), unit_(unit),
      panel_(MakePanel(QStringLiteral("ipPanelGate"), QStringLiteral("Gate & Limit"), parent)) {
    QGroupBox* inGate = MakeGroup(QStringLiteral(" In Gate "), 8, 28, 265, 372, panel_);
    // Two input columns, lettered A and B, 128 pixels apart.
    for (int i = 0; i < 2; ++i) {
        BuildColumn(i, MakeGroup(QStringLiteral(" In%1 ").arg(QChar('A' + i)), 6 + i * 128, 20, 88,
                                 348, inGate, ColumnName(i)));
    }
    QGroupBox* outComp = MakeGroup(QStringLiteral(" Out Comp "), 288, 28, 513, 372, panel_);
    // Four output columns, with tags following the input tags.
    for (int o = 0; o < 4; ++o) {
        BuildColumn(kInputCount + o, MakeGroup(QStringLiteral(" Out%1 ").arg(o + 1), 6 + o * 126,
                                               20, 88, 348, outComp, ColumnName(kInputCount + o)));
    }
    // Level meters in the slot at the top of each column.
    for (int tag = 0; tag < kChannelCount; ++tag) {
        QWidget* slot = LevelSlot(tag);
        slot->setMinimumSize(80, 150);
        // backup false builds the dynamics-panel set of bars, not the PEQ-page twins. The 80-pixel
        // width covers the 76 pixels AddLevelBars needs.
        AddLevelBars(slot, tag, false, QRect(0, 6, 80, 140));
    }
}

// Stacks the level slot and then the rows into the column, and connects each row's spinner and
// text box.
void LGatePanel::BuildColumn(int tag, QGroupBox* column) {
    const bool input = tag < kInputCount;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(1);
    auto* slot = new QWidget(column);
    slot->setObjectName(QStringLiteral("wgLevelSlot") + ChannelName(tag));
    auto* slotLayout = new QVBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    // A stretch of 1 gives the slot the column's spare height, so the rows keep their fixed
    // heights.
    layout->addWidget(slot, 1);

    // Row by row, text before spinner: that is also the Tab order.
    for (const RowDef& def : kRows) {
        // Ratio is the only row marked outputsOnly, so input columns get three rows and output
        // columns four.
        if (def.outputsOnly && input) {
            continue;
        }
        layout->addWidget(new QLabel(QLatin1String(def.caption), column));
        auto* line = new QHBoxLayout;
        line->setSpacing(1);
        auto* text = new QLineEdit(column);
        // The names are prefix + channel name + param. SpinnerChanging, EntryDone and eventFilter
        // rely on this to find a row's partner control.
        NameControl(text, "ed", tag, def.param);
        // The limit holds for typing only: shown values such as "1000ms" may be longer.
        text->setProperty(kTypingLimit, def.maxLength);
        text->setFixedHeight(22);
        // Routes this box's key presses through eventFilter for the length cap and arrow stepping.
        text->installEventFilter(this);
        auto* spinner = new LRangeUpDown(column);
        NameControl(spinner, "ud", tag, def.param);
        // For example, the threshold row runs from -180 to 0 on inputs and from -180 to 24 on
        // outputs.
        spinner->SetRange(def.min, input ? def.inputMax : def.outputMax);
        spinner->SetPageStep(def.pageStep);
        spinner->setFixedSize(18, 22);
        line->addWidget(text, 1);
        line->addWidget(spinner);
        layout->addLayout(line);

        // Copied so each lambda keeps its own row after the loop variable moves on.
        const Row row = def.row;
        connect(spinner, &LRangeUpDown::PositionChanging, this,
                [this, spinner, row](int p) { SpinnerChanging(spinner, row, p); });
        // Enter, or leaving the box after typing in it; passing through sends nothing.
        connect(text, &QLineEdit::returnPressed, this, [this, text, row] { EntryDone(text, row); });
        // editingFinished also fires after returnPressed. EntryDone clears the modified flag, so
        // the isModified test stops the same entry from being handled twice.
        connect(text, &QLineEdit::editingFinished, this, [this, text, row] {
            if (text->isModified()) {
                EntryDone(text, row);
            }
        });
        // Gives the box text for the spinner's starting position before any ShowChannel runs.
        text->setText(RowText(row, spinner->GetPosition()));
    }
}

// Searches the whole panel by name and returns null when no slot has that name.
QWidget* LGatePanel::LevelSlot(int tag) const {
    return panel_->findChild<QWidget*>(QStringLiteral("wgLevelSlot") + ChannelName(tag));
}

// A threshold position is turned back into its code before formatting. Attack and release
// positions are formatted as time codes directly. Ratio falls through to the final return.
QString LGatePanel::RowText(Row row, int position) {
    switch (row) {
    case Row::Threshold:
        return QString::fromStdString(ThresholdText(position + kThresholdOffset));
    case Row::Attack:
    case Row::Release:
        return QString::fromStdString(TimeText(position));
    case Row::Ratio:
        break;
    }
    return QString::fromStdString(RatioText(position));
}

void LGatePanel::SpinnerChanging(LRangeUpDown* spinner, Row row, int position) {
    const int tag = ChannelTag(spinner);
    // Finds the partner box through the spinner's channel tag and the row's param. Without the
    // box, nothing is stored.
    auto* text = FindControl<QLineEdit>(spinner, ControlName("ed", tag, Def(row).param));
    if (text == nullptr) {
        return;
    }
    spinner->SetPosition(position);
    // The text and the record use the position read back from the spinner, not the requested one.
    const int p = spinner->GetPosition();
    text->setText(RowText(row, p));
    const int channel = ChannelOfTag(tag);
    // Input tags read, change and write back their whole GateRecord, so the other fields keep
    // their values.
    if (tag < kInputCount) {
        GateRecord gate = unit_.GetGate(channel);
        switch (row) {
        case Row::Threshold:
            // Position -20 (-10 dB) is stored as code 160.
            gate.threshold = static_cast<std::uint8_t>(p + kThresholdOffset);
            break;
        case Row::Attack:
            gate.attack = static_cast<std::uint8_t>(p);
            break;
        case Row::Release:
            gate.release = static_cast<std::uint16_t>(p);
            break;
        case Row::Ratio:
            // Leaves without calling SetGate, so no input record is written for this row.
            return; // inputs have none
        }
        unit_.SetGate(channel, gate);
        return;
    }
    // Output tags do the same with the channel's LimitRecord, which also carries the ratio.
    LimitRecord limit = unit_.GetLimit(channel);
    switch (row) {
    case Row::Threshold:
        limit.threshold = static_cast<std::uint8_t>(p + kThresholdOffset);
        break;
    case Row::Attack:
        limit.attack = static_cast<std::uint8_t>(p);
        break;
    case Row::Release:
        limit.release = static_cast<std::uint16_t>(p);
        break;
    case Row::Ratio:
        limit.ratio = static_cast<std::uint8_t>(p);
        break;
    }
    unit_.SetLimit(channel, limit);
}

// Parses the row's text into a spinner position. A parsed value goes through SpinnerChanging like
// a spinner step. Text that cannot be parsed is replaced by the current position's text.
void LGatePanel::EntryDone(QLineEdit* text, Row row) {
    const int tag = ChannelTag(text);
    auto* spinner = FindControl<LRangeUpDown>(text, ControlName("ud", tag, Def(row).param));
    if (spinner == nullptr) {
        return;
    }
    std::optional<int> position;
    switch (row) {
    case Row::Attack:
    case Row::Release:
        if (const auto ms = ParseTimeEntry(text->text())) {
            // A typed time is shifted down by one before clamping, so "50" gives position 49.
            position = static_cast<int>(spinner->Clamp(static_cast<int>(*ms - 1)));
        }
        break;
    case Row::Threshold:
        if (const auto db = ParseThresholdEntry(text->text())) {
            // Towards zero onto the 0.5 dB grid: -12.7 gives -12.5, 3.4 gives 3.0.
            const double x = std::clamp(*db, kThresholdLowDb, kThresholdHighDb);
            // -12.7 dB gives trunc(-25.4) = -25, which is stored as code 155.
            position = static_cast<int>(std::trunc(2.0 * x));
        }
        break;
    case Row::Ratio:
        if (const auto ratio = ParseRatioEntry(text->text())) {
            // The index is passed on unclamped; SpinnerChanging hands it to the spinner.
            position = RatioIndexFromValue(*ratio);
        }
        break;
    }
    text->setModified(false); // handled: leaving the box now is no further entry
    if (position) {
        SpinnerChanging(spinner, row, *position);
    } else {
        // Rejected input is not kept: the box goes back to the text of the spinner's current
        // position.
        text->setText(RowText(row, spinner->GetPosition()));
    }
    // Puts the cursor after the last character of the new text.
    text->setCursorPosition(static_cast<int>(text->text().size()));
}

bool LGatePanel::eventFilter(QObject* watched, QEvent* event) {
    auto* text = qobject_cast<QLineEdit*>(watched);
    // Only key presses in text boxes are handled; everything else goes to the default filter.
    if (text == nullptr || event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (TooLong(text, key)) {
        // Returning true drops the keystroke, so the text stays within the limit.
        return true;
    }
    // Arrow and page keys in a row's text step its spinner, as on the spinner itself.
    const int tag = ChannelTag(text);
    // Recovers the param by cutting off the 2-character "ed" prefix and the channel name, which
    // mirrors the naming in BuildColumn.
    const QString param = text->objectName().mid(2 + ChannelName(tag).size());
    auto* spinner =
        FindControl<LRangeUpDown>(text, QStringLiteral("ud") + ChannelName(tag) + param);
    // StepForKey returns 0 for keys it does not map. Such keys, and keys in a box with no spinner,
    // pass on unchanged.
    const int delta = spinner != nullptr ? StepForKey(key->key(), spinner->GetPageStep()) : 0;
    if (delta == 0) {
        return QObject::eventFilter(watched, event);
    }
    spinner->Step(delta);
    // The key is consumed, so the text box does not also act on it.
    return true;
}

// Turns the channel's record in `unit` into spinner positions and feeds each row through
// SpinnerChanging. That sets the text and also writes each value into unit_ through SetGate or
// SetLimit.
void LGatePanel::ShowChannel(int tag, const LUnitControl& unit) {
    const int channel = ChannelOfTag(tag);
    // Indexed by Row enum value. The Ratio entry stays 0 for inputs, which have no Ratio row.
    int values[4] = {};
    if (tag < kInputCount) {
        const GateRecord g = unit.GetGate(channel);
        // Code 180 becomes position 0, which is 0 dB.
        values[0] = g.threshold - kThresholdOffset;
        values[1] = g.attack;
        values[2] = g.release;
    } else {
        const LimitRecord l = unit.GetLimit(channel);
        values[0] = l.threshold - kThresholdOffset;
        values[1] = l.attack;
        values[2] = l.release;
        values[3] = l.ratio;
    }
    for (const RowDef& def : kRows) {
        if (auto* spinner = FindControl<LRangeUpDown>(panel_, ControlName("ud", tag, def.param))) {
            SpinnerChanging(spinner, def.row, values[static_cast<int>(def.row)]);
        }
    }
}

} // namespace quarix
