// "Gate & Limit": the input gates and the output compressor/limiters, one column per
// channel (threshold, attack, release, and ratio on outputs), with room for the level bars.
// Columns: gbGateInA, gbGateInB, gbCompOut1..gbCompOut4. Each column starts with an empty
// slot (wgLevelSlotInA .. wgLevelSlotOut4, a vertical box layout) for the channel's level bars.
#pragma once

#include "ui/panels/channel_view.h"

class QLineEdit;

namespace quarix {

class LRangeUpDown;

class LGatePanel : public QObject, public LChannelView {
    Q_OBJECT
public:
    enum class Row { Threshold, Attack, Release, Ratio };

    LGatePanel(LUnitControl& unit, QWidget* parent);
    QGroupBox* Widget() const { return panel_; }
    void ShowChannel(int tag, const LUnitControl& unit) override;
    // The top of the channel's column, kept free for its level bars.
    QWidget* LevelSlot(int tag) const;

    // The text a row shows for a spinner position: " 0.0dB", "50ms", "1:4.0", "Limit".
    static QString RowText(Row row, int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildColumn(int tag, QGroupBox* column);
    // The spinner's position is about to change (a step, a typed entry, a refresh): clamp,
    // show the text, store the row's field in the channel's gate or limiter record.
    void SpinnerChanging(LRangeUpDown* spinner, Row row, int position);
    // Enter in a row's text, or leaving it after typing.
    void EntryDone(QLineEdit* text, Row row);

    LUnitControl& unit_;
    QGroupBox* panel_;
};

} // namespace quarix
