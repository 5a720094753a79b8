// Gain, mute and polarity of a channel exist twice: on "Gain & Phase" and as twins ("Backup")
// on the channel's PEQ page. Both copies are built and handled here, so that they always look
// alike and change together.
#pragma once

#include <QString>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace quarix {

class LMuteButton;
class LMyTrackBar;
class LUnitControl;

// Gain fader positions: position = 120 - gain code, top (-24) is +12 dB, bottom (120) -60 dB.
inline constexpr int kGainFaderTop = -24;
inline constexpr int kGainFaderBottom = 120;

struct LStripControls {
    LMyTrackBar* fader = nullptr;
    QLineEdit* text = nullptr;
    LMuteButton* mute = nullptr;
    QCheckBox* polarity = nullptr;
};

class LStripHandlers {
public:
    explicit LStripHandlers(LUnitControl& unit) : unit_(unit) {}

    // Creates one copy's named controls of channel `tag` inside `parent` (unplaced) and
    // connects them to the handlers below. The twin's names end in "Backup".
    LStripControls Build(int tag, bool twin, QWidget* parent);

    // The fader's change event. A user move (the fader has the focus) that gives a gain the
    // image does not hold yet moves the other copy and calls the setter; every change
    // rewrites this copy's text and thumb colour.
    void GainChanged(LMyTrackBar* fader, bool twin);
    // Either mute panel: the main one's state decides, both change together.
    void MuteClicked(const LMuteButton* sender);
    // Either polarity box: the clicked box's state goes to the image and to both boxes.
    void PolarityClicked(const QCheckBox* sender);

    // Sets both copies of channel `tag` from the image, sending nothing (refreshing).
    void ShowChannel(const QWidget* anyInWindow, int tag);

    static void ShowGain(LMyTrackBar* fader, QLineEdit* text);

private:
    LUnitControl& unit_;
};

// The yellow read-only value text under a fader.
QLineEdit* MakeValueText(QWidget* parent);

} // namespace quarix
