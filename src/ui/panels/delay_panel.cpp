#include "ui/panels/delay_panel.h"

namespace quarix {

LDelayPanel::LDelayPanel(LUnitControl& unit, QWidget* parent)
    : QObject(parent), unit_(unit),
      panel_(MakePanel(QStringLiteral("ipPanelDelay"), QStringLiteral("Delay"), parent)) {
    MakeGroup(QStringLiteral(" Input "), 16, 26, 233, 369, panel_);
    MakeGroup(QStringLiteral(" Output "), 264, 26, 457, 369, panel_);
    MakeGroup(QStringLiteral(" Units "), 736, 29, 65, 365, panel_);
}

void LDelayPanel::ShowChannel(int /*tag*/, const LUnitControl& /*unit*/) {}

} // namespace quarix
