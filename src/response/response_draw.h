// Drawing a channel's response set onto a graph: the one place where the response math meets
// the plot widget, shared by the editor and quarix-response.
#pragma once

namespace quarix {

class LMyFFTDraw;
class LResponseSet;

// Shows a channel's curves as the editor does: every placed handle of slots 0..19 as block
// number = slot (square for bands, circle for crossovers, in the slot's colour), then the
// total as plot 21 in the channel's colour, drawn as a line.
void DrawResponseSet(LMyFFTDraw& graph, const LResponseSet& set);

} // namespace quarix
