// One channel's "PEQ & Xover" page: the channel's response graph with its curve set, and the
// places of its gain/mute/polarity twins, band editor, crossover groups and level bars.
#pragma once

#include "response/response_set.h"
#include "ui/panels/channel_view.h"

namespace quarix {

class LMyFFTDraw;

class LPeqPage : public QObject, public LChannelView {
    Q_OBJECT
public:
    LPeqPage(int tag, LUnitControl& unit, QWidget* parent);
    QGroupBox* Widget() const { return page_; }
    int Tag() const { return tag_; }
    LMyFFTDraw* Graph() const { return graph_; }
    const LResponseSet& ResponseSet() const { return response_; }

    void ShowChannel(int tag, const LUnitControl& unit) override;
    // Recomputes every curve of the channel and redraws its graph.
    void DrawChannelResponse();

private:
    int tag_;
    LUnitControl& unit_;
    LResponseSet response_;
    QGroupBox* page_;
    LMyFFTDraw* graph_ = nullptr;
};

} // namespace quarix
