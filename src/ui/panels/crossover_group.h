// One crossover filter of a channel's PEQ page: the "LowPass Filter" or "HighPass Filter" group
// with the frequency text and spinner (ed…LpFreq / ud…LpFreq) above the slope list (cb…LpSlop),
// and the slope text and spinner (ed…LpSlop / ud…LpSlop) lying under the list.
//
// Frequencies are held as the spinner position p = index - 170 (-170..130); slopes as the
// slope code 0..20 (the slope spinner's position is its negative). Every change ends with the
// same three steps: the filter's curve slots are refilled, the model's SetCrossover stores both
// filter records and sends this one, and the channel's total is redrawn.
#pragma once

#include <QObject>
#include <optional>

#include "model/unit_control.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace quarix {

class LUpDown;

// What a crossover group needs from its page: the curve refill and the redraw.
class LCrossoverHost {
public:
    virtual ~LCrossoverHost() = default;
    // Refills the filter's curve slots for a slope code at a frequency in Hz and places its handle.
    virtual void RefillCrossover(bool highPass, int slope, double hz) = 0;
    // Rebuilds the channel's total and redraws its graph.
    virtual void PlotChannel() = 0;
};

class LCrossoverGroup : public QObject {
    Q_OBJECT
public:
    static constexpr int kIndexOf1kHz = 170;
    static constexpr int kMinPosition = -170;
    static constexpr int kMaxPosition = 130;
    // Page Up / Page Down on the frequency: a third of an octave.
    static constexpr int kFreqPageStep = 10;

    // Creates the group at its place on the page (low-pass above the high-pass group).
    LCrossoverGroup(int tag, bool highPass, LUnitControl& unit, LCrossoverHost& host,
                    QWidget* page);

    QGroupBox* Widget() const { return group_; }
    bool IsHighPass() const { return highPass_; }
    // The channel's other filter, which limits typed frequencies.
    void SetOther(const LCrossoverGroup* other) { other_ = other; }

    int FreqPosition() const { return position_; }
    int FreqIndex() const { return position_ + kIndexOf1kHz; }
    int SlopeCode() const { return slope_; }

    // A drag of the filter's handle: the spinner moves to the index (clamped to 0..300) and
    // the change is stored, sent and drawn, also when the index did not change.
    void DragToIndex(int index);

    // Shows the channel's filter from the image. Sends nothing and draws nothing.
    void ShowChannel(const LUnitControl& unit);

    // The index a typed frequency selects, limited by the other filter's index, or nothing
    // for an entry that is not a frequency. Exposed for tests of the entry rules.
    static std::optional<int> TypedIndex(const QString& text, bool highPass, int otherIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FreqStepped(int delta);
    void SlopeStepped(int delta);
    void SlopeChosen(int code);
    void CommitTyped();
    void ShowFreq();
    void ShowSlope();
    enum class Field { Freq, Slope };
    // Stores the changed field of the filter (the other field stays as the image holds it),
    // then refills the curve, sends and draws.
    void Apply(Field changed);

    int tag_;
    bool highPass_;
    LUnitControl& unit_;
    LCrossoverHost& host_;
    const LCrossoverGroup* other_ = nullptr;
    int position_;  // frequency index - 170
    int slope_ = 0; // slope code

    QGroupBox* group_ = nullptr;
    QLineEdit* edFreq_ = nullptr;
    LUpDown* udFreq_ = nullptr;
    QComboBox* cbSlop_ = nullptr;
    QLineEdit* edSlop_ = nullptr;
    LUpDown* udSlop_ = nullptr;
};

} // namespace quarix
