// The "Gain" group of a PEQ page: the channel's gain fader, text, mute panel and polarity box
// as twins ("Backup") of the "Gain & Phase" controls, so they can be changed while the
// equaliser is in view. The gain panel shows both copies on a refresh.
#pragma once

#include <QGroupBox>

#include "ui/panels/channel_strip.h"

namespace quarix {

class LGainTwinGroup : public QGroupBox {
    Q_OBJECT
public:
    // Places itself at (8, 24), 67 x 377, in the page; named "gbBackup" and the channel.
    LGainTwinGroup(int tag, LUnitControl& unit, QWidget* page);

private:
    LStripHandlers handlers_;
};

} // namespace quarix
