// One channel's "PEQ & Xover" page: the channel's response graph with its curve set, the band
// editor, the low-pass and high-pass groups and the mouse editing of the graph, with the places
// of the gain/mute/polarity twins and of the level bars.
#pragma once

#include "response/response_set.h"
#include "ui/panels/channel_view.h"
#include "ui/panels/crossover_group.h"
#include "ui/panels/curve_editor.h"

namespace quarix {

class LMyFFTDraw;
class TMyPEQ;

class LPeqPage : public QObject, public LChannelView, private LCrossoverHost, private LCurveTarget {
    Q_OBJECT
public:
    LPeqPage(int tag, LUnitControl& unit, QWidget* parent);
    QGroupBox* Widget() const { return page_; }
    int Tag() const { return tag_; }
    LMyFFTDraw* Graph() const { return graph_; }
    const LResponseSet& ResponseSet() const { return response_; }
    TMyPEQ* Peq() const { return peq_; }
    LCrossoverGroup* LowPass() const { return lowPass_; }
    LCrossoverGroup* HighPass() const { return highPass_; }
    LCurveEditor* CurveEditor() const { return curveEditor_; }

    // Low-pass then high-pass controls, then every band of the editor, from the image.
    // Sends nothing and draws nothing (the window redraws every channel afterwards).
    void ShowChannel(int tag, const LUnitControl& unit) override;
    // Recomputes every curve of the channel (bands from the band editor, crossovers from the
    // image) and redraws its graph.
    void DrawChannelResponse();

    // The band editor reported a change of `band` (peqInAPeqChange): when the band's codes
    // differ from the image, its curve is redrawn and the band stored and sent.
    void PeqChange(int band);

private:
    // LCrossoverHost
    void RefillCrossover(bool highPass, int slope, double hz) override;
    void PlotChannel() override;
    // LCurveTarget
    void CommitBand(int band) override;

    // The band editor, the crossover groups and the mouse editing of the graph.
    void BuildEditors(const QString& ch);
    // The band as the editor holds it: the codes the user chose.
    PeqBandRecord BandRecord(int band) const;
    void RedrawBand(int band);

    int tag_;
    LUnitControl& unit_;
    LResponseSet response_;
    QGroupBox* page_;
    LMyFFTDraw* graph_ = nullptr;
    TMyPEQ* peq_ = nullptr;
    LCrossoverGroup* lowPass_ = nullptr;
    LCrossoverGroup* highPass_ = nullptr;
    LCurveEditor* curveEditor_ = nullptr;
};

} // namespace quarix
