/*
 * Builds a PEQ page's Gain group from its own LStripHandlers in twin mode, with a red heading over
 * controls in the normal text colour, laid out taller than a Gain & Phase strip.
 */
#include "ui/panels/gain_twin_group.h"

#include <QCheckBox>
#include <QLineEdit>

#include "ui/panels/block_diagram.h"
#include "widgets/mute_button.h"
#include "widgets/track_bar.h"

namespace quarix {

LGainTwinGroup::LGainTwinGroup(int tag, LUnitControl& unit, QWidget* page)
    : QGroupBox(QStringLiteral("Gain"), page), handlers_(unit) {
    setObjectName(QStringLiteral("gbBackup") + ChannelName(tag));
    setGeometry(8, 24, 67, 377);
    const LStripControls c = handlers_.Build(tag, /*twin=*/true, this);
    // The heading is red; the controls keep the normal text colour.
    const QColor normalText = palette().color(QPalette::WindowText);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, Qt::red);
    setPalette(red);
    // Child widgets inherit the group's palette, so each control gets the normal colour back.
    for (QWidget* w : std::initializer_list<QWidget*>{c.fader, c.text, c.mute, c.polarity}) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, normalText);
        w->setPalette(p);
    }
    c.fader->setGeometry(13, 22, 41, 262);
    c.text->setGeometry(2, 290, 63, 22);
    c.mute->setGeometry(6, 318, 55, 26);
    c.polarity->setGeometry(8, 350, 57, 20);
}

} // namespace quarix
