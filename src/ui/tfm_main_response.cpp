// DrawChannelResponse: recompute one channel's curves from the image and redraw its graph.
#include "graph/fft_draw.h"
#include "response/response_draw.h"
#include "ui/tfm_main.h"

namespace quarix {

void TfmMain::DrawChannelResponse(int tag) {
    if (tag < 0 || tag >= kChannelCount) {
        return;
    }
    LMyFFTDraw* graph = graphs_[static_cast<std::size_t>(tag)];
    if (graph == nullptr) {
        return;
    }
    // Until the band editor exists the bands come straight from the image, as it would show them.
    LResponseSet& set = responses_[static_cast<std::size_t>(tag)];
    ComputeChannelResponse(set, unit_.Image());
    DrawResponseSet(*graph, set);
}

} // namespace quarix
