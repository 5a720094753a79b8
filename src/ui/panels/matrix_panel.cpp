/*
 * Builds four output groups, each with an InA and an InB check box, and keeps the boxes in boxes_
 * by tag. A toggle sets or clears bit i of the output's matrix byte for input i. ShowChannel does
 * the reverse for one output, and because setChecked emits toggled when the state changes, a
 * refresh also runs OnBoxToggled and emits matrixChanged.
 */
#include "ui/panels/matrix_panel.h"

#include "model/unit_control.h"

namespace quarix {

LMatrixPanel::LMatrixPanel(LUnitControl& unit, QWidget* parent)
    : QObject(parent), unit_(unit),
      panel_(MakePanel(QStringLiteral("ipPanelMatrix"), QStringLiteral("Matrix"), parent)) {
    for (int o = 0; o < kOutputCount; ++o) {
        QGroupBox* group = MakeGroup(QStringLiteral(" Out %1 ").arg(o + 1), 24 + 200 * o, 50, 170,
                                     330, panel_, QStringLiteral("gbOut%1Matrix").arg(o + 1));
        for (int i = 0; i < kInputCount; ++i) {
            // Out3/InB gives 2 + 4 × 1 = 6. OnBoxToggled undoes this with % 4 and / 4.
            const int tag = o + 4 * i;
            auto* box =
                new QCheckBox(i == 0 ? QStringLiteral(" InA") : QStringLiteral("InB"), group);
            box->setObjectName(QStringLiteral("cbOut%1MatrixIn%2").arg(o + 1).arg(QChar('A' + i)));
            box->setProperty("tag", tag);
            box->move(56, 110 + 70 * i);
            box->adjustSize(); // clicks beside the caption do not count
            connect(box, &QCheckBox::toggled, this,
                    [this, tag](bool checked) { OnBoxToggled(tag, checked); });
            boxes_[static_cast<std::size_t>(tag)] = box;
        }
    }
}

void LMatrixPanel::OnBoxToggled(int boxTag, bool checked) {
    const int output = boxTag % 4;
    const int input = boxTag / 4;
    // Input B (1) is bit 0x02.
    const auto bit = static_cast<std::uint8_t>(1u << input);
    const std::uint8_t bits = unit_.GetMatrix(output);
    unit_.SetMatrix(output, checked ? static_cast<std::uint8_t>(bits | bit)
                                    : static_cast<std::uint8_t>(bits & ~bit));
    emit matrixChanged();
}

void LMatrixPanel::ShowChannel(int tag, const LUnitControl& unit) {
    // Input tags and tags past the last channel are ignored.
    if (tag < kInputCount || tag >= kChannelCount) {
        return; // routing belongs to outputs
    }
    const int output = tag - kInputCount;
    const std::uint8_t bits = unit.GetMatrix(output);
    for (int i = 0; i < kInputCount; ++i) {
        boxes_[static_cast<std::size_t>(output + 4 * i)]->setChecked((bits >> i) & 1u);
    }
}

} // namespace quarix
