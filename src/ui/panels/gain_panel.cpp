/*
 * Builds the Gain & Phase panel: one strip per channel under Input or Output.
 * LStripHandlers::Build creates each strip's controls and PlaceStrip lays them out. The handlers
 * own the strips' behaviour, and the panel hands ShowChannel on to them with its own group as the
 * place to look.
 */
#include "ui/panels/gain_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "model/unit_image.h"
#include "ui/panels/block_diagram.h"
#include "widgets/mute_button.h"
#include "widgets/track_bar.h"

namespace quarix {

namespace {

// A strip is 67 x 340: name, fader, gain text, mute panel, polarity box.
constexpr int kStripW = 67;
constexpr int kStripH = 340;

// Only positions the controls Build created; the bold name label is the one widget added here.
void PlaceStrip(QWidget* strip, const LStripControls& c, int tag) {
    auto* name = new QLabel(ChannelName(tag), strip);
    name->setAlignment(Qt::AlignCenter);
    QFont f = name->font();
    f.setBold(true);
    name->setFont(f);
    name->setGeometry(0, 0, kStripW, 18);
    c.fader->setGeometry(13, 22, 41, 230);
    c.text->setGeometry(2, 258, 63, 22);
    c.mute->setGeometry(6, 286, 55, 26);
    c.polarity->setGeometry(8, 318, 57, 20);
}

} // namespace

LGainPanel::LGainPanel(LUnitControl& unit, QWidget* parent)
    : QObject(parent), unit_(unit),
      panel_(MakePanel(QStringLiteral("ipPanelGain"), QStringLiteral("Gain & Phase"), parent)),
      handlers_(unit) {
    QGroupBox* in = MakeGroup(QStringLiteral(" Input "), 16, 26, 265, 369, panel_);
    QGroupBox* out = MakeGroup(QStringLiteral(" Output "), 296, 26, 505, 369, panel_);
    // Created strip by strip, top to bottom: that is also the Tab order.
    for (int tag = 0; tag < kChannelCount; ++tag) {
        const bool input = tag < kInputCount;
        const int slot = input ? tag : tag - kInputCount;
        // Input: (265 - 134) / 3 = 43, giving x 43 and 153. Output: 237 / 5 = 47, giving x 47,
        // 161, 275 and 389.
        const int gap = input ? (265 - 2 * kStripW) / 3 : (505 - 4 * kStripW) / 5;
        auto* strip = new QWidget(input ? in : out);
        strip->setGeometry(gap + slot * (kStripW + gap), 22, kStripW, kStripH);
        PlaceStrip(strip, handlers_.Build(tag, /*twin=*/false, strip), tag);
    }
}

void LGainPanel::ShowChannel(int tag, const LUnitControl& /*unit*/) {
    // The unit argument is not used here; handlers_ was built with the panel's unit.
    handlers_.ShowChannel(panel_, tag);
}

} // namespace quarix
