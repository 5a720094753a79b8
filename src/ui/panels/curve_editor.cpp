/*
 * Turns the graph's mouse signals into handle drags. The constructor builds one handle per band,
 * then a high-pass and a low-pass crossover handle, and wires OnMouseDown, OnMouseMove and
 * OnMouseUp to Press, Move and Release. Press stores the slot of the first handle the left button
 * hits in dragSlot_. Move either switches the cursor while hovering or passes the pointer to the
 * grabbed handle's DragTo. Release clears the slot. Each handle tests its own hit from its pixel
 * column and a dB distance, and its drag writes straight into the band editor or its crossover
 * group.
 */
#include "ui/panels/curve_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graph/fft_draw.h"
#include "model/scales.h"
#include "response/curve_drag.h"
#include "response/response_set.h"
#include "ui/panels/crossover_group.h"
#include "widgets/peq_editor.h"

namespace quarix {

namespace {

// A band's square is hit within kHitColumns pixels of its column and within kHitDb of the band's
// current gain in the band editor.
class LBandHandle : public LGraphHandle {
public:
    LBandHandle(int band, TMyPEQ& peq, LCurveTarget& target)
        : LGraphHandle(band), peq_(peq), target_(target) {}

    bool Hit(const LGraphPointer& p, bool /*press*/) const override {
        return std::abs(p.column - Column(p.graph)) < LCurveEditor::kHitColumns &&
               HandleDistanceDb(p.db, peq_.GetGainValue(Slot())) < LCurveEditor::kHitDb;
    }

    // Frequency and gain are both written before CommitBand, so the commit sees the new pair
    // together.
    void DragTo(const LGraphPointer& p) override {
        const int band = Slot();
        const int gain = DragGain(p.db);
        peq_.SetFreqValue(band, DragFrequency(p.gridX));
        peq_.SetGainValue(band, gain);
        // Sent on every move, also when the steps did not change: the link keeps only the
        // latest of a burst.
        target_.CommitBand(band);
    }

private:
    TMyPEQ& peq_;
    LCurveTarget& target_;
};

// A crossover circle. other_ is the opposite filter and is used only to stop the drag at its
// corner.
class LCrossoverHandle : public LGraphHandle {
public:
    LCrossoverHandle(int slot, LCrossoverGroup& group, const LCrossoverGroup& other)
        : LGraphHandle(slot), group_(group), other_(other) {}

    bool Hit(const LGraphPointer& p, bool press) const override {
        // Outside the column nothing hits, press or not.
        if (std::abs(p.column - Column(p.graph)) >= LCurveEditor::kHitColumns) {
            return false;
        }
        // Hovering: near the 0 dB line where the circle sits.
        return press || HandleDistanceDb(p.db, 0.0) < LCurveEditor::kHitDb;
    }

    void DragTo(const LGraphPointer& p) override {
        // Clamped to the index range before the corner limit. For example, a high-pass dragged to
        // index 250 while the low-pass sits at 200 ends at 200.
        int index = std::clamp(IndexFromFrequency(DragFrequency(p.gridX)), 0, kMaxFrequencyIndex);
        // A corner stops at the other corner: the high-pass never passes the low-pass.
        index = group_.IsHighPass() ? std::min(index, other_.FreqIndex())
                                    : std::max(index, other_.FreqIndex());
        // DragToIndex stores and sends even when the index is unchanged, so a drag held against
        // the corner keeps resending.
        group_.DragToIndex(index);
    }

private:
    LCrossoverGroup& group_;
    const LCrossoverGroup& other_;
};

} // namespace

LGraphPointer::LGraphPointer(const LMyFFTDraw& g, int x, int y)
    : graph(g), column(x - g.GetPlotRect().left()), gridX(g.PlotX(x)), db(g.PlotY(y)) {}

int LGraphHandle::Column(const LMyFFTDraw& graph) const {
    // From the handle's data position: right even if the plot area was laid out again since.
    const double x = graph.ScreenX(graph.GetBlock(slot_).x);
    // The clamp keeps the double-to-int cast in range when the block lies far off the plot.
    return static_cast<int>(std::clamp(x, -1.0e6, 1.0e6));
}

LCurveEditor::LCurveEditor(LMyFFTDraw& graph, TMyPEQ& peq, LCrossoverGroup& highPass,
                           LCrossoverGroup& lowPass, LCurveTarget& target, QObject* parent)
    : QObject(parent), graph_(graph) {
    const int bands = peq.GetChannelNumber();
    // handles_ order is the hit order, so a lower band wins where hit boxes overlap.
    for (int band = 0; band < bands; ++band) {
        handles_.push_back(std::make_unique<LBandHandle>(band, peq, target));
    }
    // Each crossover handle gets its own group plus the opposite group as its limit.
    handles_.push_back(
        std::make_unique<LCrossoverHandle>(CrossoverMarkerSlot(bands, true), highPass, lowPass));
    handles_.push_back(
        std::make_unique<LCrossoverHandle>(CrossoverMarkerSlot(bands, false), lowPass, highPass));
    connect(&graph, &LMyFFTDraw::OnMouseDown, this,
            [this](LMyFFTDraw*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                Press(button, x, y);
            });
    connect(&graph, &LMyFFTDraw::OnMouseMove, this,
            [this](LMyFFTDraw*, Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
                // A release the graph never saw (another window took the mouse) ends the drag.
                if (dragSlot_ >= 0 && !(buttons & Qt::LeftButton)) {
                    // Releasing first makes this same move a hover, not a drag step.
                    Release();
                }
                Move(x, y);
            });
    connect(&graph, &LMyFFTDraw::OnMouseUp, this,
            [this](LMyFFTDraw*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Release(); });
}

LCurveEditor::~LCurveEditor() = default;

// A press may hit a crossover handle that hovering at the same point would not.
LGraphHandle* LCurveEditor::HandleAt(const LGraphPointer& p, bool press) const {
    for (const auto& h : handles_) {
        if (h->Hit(p, press)) {
            return h.get();
        }
    }
    return nullptr;
}

// Looks the dragged handle up by slot on each move. When none matches, the move is dropped and the
// drag stays set.
LGraphHandle* LCurveEditor::HandleOfSlot(int slot) const {
    for (const auto& h : handles_) {
        if (h->Slot() == slot) {
            return h.get();
        }
    }
    return nullptr;
}

void LCurveEditor::Press(Qt::MouseButton button, int x, int y) {
    // Any press, of any button, first drops a drag in progress.
    dragSlot_ = -1;
    if (button != Qt::LeftButton) {
        return;
    }
    const LGraphHandle* h = HandleAt(LGraphPointer(graph_, x, y), true);
    if (h != nullptr) {
        dragSlot_ = h->Slot();
    }
}

void LCurveEditor::Move(int x, int y) {
    const LGraphPointer p(graph_, x, y);
    if (dragSlot_ < 0) {
        const bool over = HandleAt(p, false) != nullptr;
        // The cursor is changed only when the hover state flips, not on every move.
        if (over != crossHair_) {
            crossHair_ = over;
            graph_.setCursor(over ? Qt::CrossCursor : Qt::ArrowCursor);
        }
        return;
    }
    // A drag needs no new hit test, so the handle keeps following the pointer after it leaves the
    // hit box.
    LGraphHandle* h = HandleOfSlot(dragSlot_);
    if (h != nullptr) {
        h->DragTo(p);
    }
}

void LCurveEditor::Release() {
    dragSlot_ = -1;
}

} // namespace quarix
