/*
 * Draws one channel's response set on the graph: each placed handle of the summed slots as a block
 * numbered by slot, then the total curve as a line.
 */
#include "response/response_draw.h"

#include <QColor>

#include "graph/fft_draw.h"
#include "response/response_set.h"

namespace quarix {

void DrawResponseSet(LMyFFTDraw& graph, const LResponseSet& set) {
    for (int slot = 0; slot < kSummedSlots; ++slot) {
        const LHandlePlacement& h = set.Handle(slot);
        // Slots whose handle was never placed, such as those never set or whose frequency was not
        // above 0, draw no block.
        if (h.placed) {
            graph.DrawBlock(h.y, h.x, QColor::fromRgb(h.colour), slot, false, h.shape);
        }
    }
    // Draws the total as PlotChannelSum last built it; nothing here recomputes it.
    graph.FFTDraw(set.Total(), kTotalPlotNumber, QColor::fromRgb(TotalColour(set.Channel())),
                  kPlotLine);
}

} // namespace quarix
