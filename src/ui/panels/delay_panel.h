// "Delay": per channel the delay fader and its text; the unit choice (ms, m, ft) applies to
// every channel and is a display choice only.
#pragma once

#include "ui/panels/channel_view.h"

class QButtonGroup;
class QLineEdit;

namespace quarix {

class LMyTrackBar;

class LDelayPanel : public QObject, public LChannelView {
    Q_OBJECT
public:
    enum class Unit { Ms, M, Ft };

    LDelayPanel(LUnitControl& unit, QWidget* parent);
    QGroupBox* Widget() const { return panel_; }
    void ShowChannel(int tag, const LUnitControl& unit) override;

    Unit SelectedUnit() const;
    // The text of a delay code in the selected unit ("99.98ms", "34.120m").
    QString DelayText(int code) const;

private:
    // The fader's change event, also when a refresh moves it: text, then the setter.
    void DelayChanged(LMyTrackBar* fader);
    // Rewrites the six texts in the newly chosen unit; nothing is sent.
    void UnitChanged();
    void ShowText(LMyTrackBar* fader, QLineEdit* text) const;

    LUnitControl& unit_;
    QGroupBox* panel_;
    QButtonGroup* units_ = nullptr;
};

} // namespace quarix
