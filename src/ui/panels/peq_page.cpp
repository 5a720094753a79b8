#include "ui/panels/peq_page.h"

#include "graph/fft_draw.h"
#include "model/unit_control.h"
#include "response/response_draw.h"
#include "ui/panels/block_diagram.h"
#include "ui/panels/gain_twin_group.h"

namespace quarix {

LPeqPage::LPeqPage(int tag, LUnitControl& unit, QWidget* parent)
    : QObject(parent), tag_(tag), unit_(unit), response_(tag),
      page_(MakePanel(QStringLiteral("ipPanelPeq") + ChannelName(tag),
                      ChannelName(tag) + QStringLiteral(" PEQ & Xover"), parent)) {
    const QString ch = ChannelName(tag);
    new LGainTwinGroup(tag, unit_, page_); // "Gain": gbBackup<ch> at (8, 24)
    graph_ = new LMyFFTDraw(page_);
    graph_->setObjectName(QStringLiteral("fft") + ch + QStringLiteral("Draw"));
    graph_->setProperty("tag", tag);
    graph_->SetTag(tag);
    graph_->ApplyEditorSettings();
    graph_->setGeometry(80, 29, 649, 193);
    MakeGroup(QStringLiteral(" PEQ "), 80, 224, 489, 177, page_, QStringLiteral("gbPeq") + ch);
    MakeGroup(QStringLiteral("LowPass Filter"), 576, 224, 153, 87, page_,
              QStringLiteral("gbLp") + ch);
    MakeGroup(QStringLiteral("HighPass Filter"), 576, 314, 153, 87, page_,
              QStringLiteral("gbHp") + ch);
    MakeGroup(QStringLiteral(" Level "), 736, 24, 76, 377, page_, QStringLiteral("gbLevel") + ch);
}

void LPeqPage::ShowChannel(int /*tag*/, const LUnitControl& /*unit*/) {}

void LPeqPage::DrawChannelResponse() {
    // Until the band editor exists the bands come straight from the image, as it would show them.
    ComputeChannelResponse(response_, unit_.Image());
    DrawResponseSet(*graph_, response_);
}

} // namespace quarix
