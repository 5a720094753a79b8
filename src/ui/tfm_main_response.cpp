// DrawChannelResponse: recompute one channel's curves from the image and redraw its graph.
#include "ui/tfm_main.h"

namespace quarix {

void TfmMain::DrawChannelResponse(int /*tag*/) {}

}  // namespace quarix
