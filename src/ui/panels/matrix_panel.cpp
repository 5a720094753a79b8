#include "ui/panels/matrix_panel.h"

namespace quarix {

LMatrixPanel::LMatrixPanel(LUnitControl& unit, QWidget* parent)
    : QObject(parent), unit_(unit),
      panel_(MakePanel(QStringLiteral("ipPanelMatrix"), QStringLiteral("Matrix"), parent)) {
    for (int o = 0; o < 4; ++o) {
        MakeGroup(QStringLiteral(" Out %1 ").arg(o + 1), 24 + 200 * o, 50, 170, 330, panel_);
    }
}

void LMatrixPanel::ShowChannel(int /*tag*/, const LUnitControl& /*unit*/) {}

} // namespace quarix
