/*
 * Builds one channel's PEQ & Xover page: the gain twin group, the response graph, the band editor,
 * the two crossover groups and the level-bar twins. Band edits go from the editor's OnChange to
 * PeqChange, which compares the band's codes with the unit image, and on a difference to
 * CommitBand, which redraws the band, plots the channel sum and stores the band. The crossover
 * groups and curve editor call back through RefillCrossover, PlotChannel and CommitBand. response_
 * holds one curve per band plus the two crossover curves.
 */
#include "ui/panels/peq_page.h"

#include "graph/fft_draw.h"
#include "model/unit_control.h"
#include "response/response_draw.h"
#include "ui/panels/block_diagram.h"
#include "ui/panels/gain_twin_group.h"
#include "ui/panels/level_meters.h"
#include "widgets/peq_editor.h"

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
    // Must come after graph_ is created, since BuildEditors gives the curve editor *graph_.
    BuildEditors(ch);
    // The group is created first so that the findChild on the next line finds it by this name.
    MakeGroup(QStringLiteral(" Level "), 736, 24, 76, 377, page_, QStringLiteral("gbLevel") + ch);
    AddLevelBars(page_->findChild<QWidget*>(QStringLiteral("gbLevel") + ch), tag, true,
                 QRect(2, 24, 72, 340));
}

void LPeqPage::BuildEditors(const QString& ch) {
    // The band editor under the graph.
    peq_ = new TMyPEQ(page_);
    peq_->setObjectName(QStringLiteral("peq") + ch + QStringLiteral("Peq"));
    peq_->setProperty("tag", tag_);
    peq_->SetTag(tag_);
    // The editor gets as many bands as the response set, so band indexes line up between them.
    peq_->SetChannelNumber(response_.BandCount());
    peq_->setGeometry(80, 224, 489, 177);
    connect(peq_, &TMyPEQ::OnChange, this, &LPeqPage::PeqChange);

    // The crossover groups beside it: low-pass above, high-pass below.
    lowPass_ = new LCrossoverGroup(tag_, false, unit_, *this, page_);
    highPass_ = new LCrossoverGroup(tag_, true, unit_, *this, page_);
    // Each crossover group is given a pointer to the other.
    lowPass_->SetOther(highPass_);
    highPass_->SetOther(lowPass_);

    // Dragging the graph's handles.
    curveEditor_ = new LCurveEditor(*graph_, *peq_, *highPass_, *lowPass_, *this, this);
}

// The tag argument is ignored; the page uses its own tag_.
void LPeqPage::ShowChannel(int /*tag*/, const LUnitControl& unit) {
    lowPass_->ShowChannel(unit);
    highPass_->ShowChannel(unit);
    const int group = GroupOfTag(tag_);
    const int channel = ChannelOfTag(tag_);
    for (int band = 0; band < response_.BandCount(); ++band) {
        // The editor's setters are silent: nothing reaches PeqChange.
        const PeqBandRecord rec = unit.GetPeqBand(group, channel, band);
        peq_->SetFreqIndex(band, rec.frequency);
        peq_->SetQCode(band, rec.q);
        peq_->SetGainCode(band, rec.gain);
        peq_->SetTypeValue(band, rec.type);
        peq_->SetBypassValue(band, unit.GetPeqBypass(group, channel, band));
    }
}

// Bypass is not part of the record; PeqChange and CommitBand handle it separately.
PeqBandRecord LPeqPage::BandRecord(int band) const {
    PeqBandRecord rec;
    rec.frequency = static_cast<std::uint16_t>(peq_->GetFreqIndex(band));
    rec.gain = static_cast<std::uint8_t>(peq_->GetGainCode(band));
    rec.q = static_cast<std::uint8_t>(peq_->GetQCode(band));
    rec.type = static_cast<std::uint8_t>(peq_->GetTypeValue(band));
    return rec;
}

// Uses the editor's values (frequency, gain, Q), not its codes, to build the band's curve.
void LPeqPage::RedrawBand(int band) {
    LBandValues v;
    v.frequency = peq_->GetFreqValue(band);
    v.gain = peq_->GetGainValue(band);
    v.q = peq_->GetQValue(band);
    v.type = peq_->GetTypeValue(band);
    v.bypass = peq_->GetBypassValue(band);
    SetBandCurve(response_, band, v);
}

void LPeqPage::DrawChannelResponse() {
    for (int band = 0; band < response_.BandCount(); ++band) {
        RedrawBand(band);
    }
    // The crossover curves come from the unit image, not from the crossover groups' controls.
    const LUnitControl::Crossover x = unit_.GetCrossover(GroupOfTag(tag_), ChannelOfTag(tag_));
    SetCrossoverCurve(response_, true, x.highPass.slope,
                      CrossoverFrequencyFromIndex(x.highPass.frequency));
    SetCrossoverCurve(response_, false, x.lowPass.slope,
                      CrossoverFrequencyFromIndex(x.lowPass.frequency));
    PlotChannel();
}

void LPeqPage::PeqChange(int band) {
    // Band indexes outside the response set are ignored.
    if (band < 0 || band >= response_.BandCount()) {
        return;
    }
    const int group = GroupOfTag(tag_);
    const int channel = ChannelOfTag(tag_);
    // The editor keeps the codes the user chose (Q code 21 stays 21), so they are compared and
    // sent as they are, never turned into values and back.
    if (BandRecord(band) == unit_.GetPeqBand(group, channel, band) &&
        peq_->GetBypassValue(band) == unit_.GetPeqBypass(group, channel, band)) {
        return;
    }
    CommitBand(band);
}

void LPeqPage::CommitBand(int band) {
    // The band is redrawn and plotted before it is stored, so the graph shows the edit as it is
    // sent.
    RedrawBand(band);
    PlotChannel();
    unit_.SetPeqBand(GroupOfTag(tag_), ChannelOfTag(tag_), band, BandRecord(band),
                     peq_->GetBypassValue(band));
}

// Replaces only the crossover curve; drawing happens through PlotChannel.
void LPeqPage::RefillCrossover(bool highPass, int slope, double hz) {
    SetCrossoverCurve(response_, highPass, slope, hz);
}

void LPeqPage::PlotChannel() {
    PlotChannelSum(response_);
    DrawResponseSet(*graph_, response_);
}

} // namespace quarix
