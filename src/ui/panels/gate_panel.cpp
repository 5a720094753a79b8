#include "ui/panels/gate_panel.h"

#include "ui/panels/level_meters.h"

namespace quarix {

LGatePanel::LGatePanel(LUnitControl& unit, QWidget* parent)
    : QObject(parent), unit_(unit),
      panel_(MakePanel(QStringLiteral("ipPanelGate"), QStringLiteral("Gate & Limit"), parent)) {
    QGroupBox* inGate = MakeGroup(QStringLiteral(" In Gate "), 8, 28, 265, 372, panel_);
    for (int i = 0; i < 2; ++i) {
        MakeGroup(QStringLiteral(" In%1 ").arg(QChar('A' + i)), 6 + i * 128, 20, 88, 348, inGate,
                  QStringLiteral("gbGateIn%1").arg(QChar('A' + i)));
    }
    QGroupBox* outComp = MakeGroup(QStringLiteral(" Out Comp "), 288, 28, 513, 372, panel_);
    for (int o = 0; o < 4; ++o) {
        MakeGroup(QStringLiteral(" Out%1 ").arg(o + 1), 6 + o * 126, 20, 88, 348, outComp,
                  QStringLiteral("gbCompOut%1").arg(o + 1));
    }
    // Level meters at the foot of each column.
    for (int tag = 0; tag < 6; ++tag) {
        const QString column = tag < 2 ? QStringLiteral("gbGateIn%1").arg(QChar('A' + tag))
                                       : QStringLiteral("gbCompOut%1").arg(tag - 1);
        AddLevelBars(panel_->findChild<QWidget*>(column), tag, false, QRect(4, 204, 80, 140));
    }
}

void LGatePanel::ShowChannel(int /*tag*/, const LUnitControl& /*unit*/) {}

} // namespace quarix
