#include "ui/panels/gain_panel.h"

namespace quarix {

LGainPanel::LGainPanel(LUnitControl& unit, QWidget* parent)
    : QObject(parent), unit_(unit),
      panel_(MakePanel(QStringLiteral("ipPanelGain"), QStringLiteral("Gain & Phase"), parent)) {
    MakeGroup(QStringLiteral(" Input "), 16, 26, 265, 369, panel_);
    MakeGroup(QStringLiteral(" Output "), 296, 26, 505, 369, panel_);
}

void LGainPanel::ShowChannel(int /*tag*/, const LUnitControl& /*unit*/) {}

} // namespace quarix
