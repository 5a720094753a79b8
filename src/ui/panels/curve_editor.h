// Mouse editing of a channel's response graph: the band handles (squares) and the two crossover
// handles (circles) are grabbed with the left button and dragged. A band drag moves the band's
// frequency and gain in the band editor; a crossover drag moves its group's frequency spinner
// and stops at the other filter's corner. Every move of a drag stores and sends the new values.
//
// Each grabbable handle is a small object that knows its hit box and what a drag does to it.
// Hit tests run in a fixed order, first hit wins: the bands from the lowest number up, then the
// high-pass handle, then the low-pass handle.
#pragma once

#include <QObject>
#include <memory>
#include <vector>

namespace quarix {

class LCrossoverGroup;
class LMyFFTDraw;
class TMyPEQ;

// What a band drag needs from its page.
class LCurveTarget {
public:
    virtual ~LCurveTarget() = default;
    // The band's values in the band editor changed: redraw its curve, store and send the band.
    virtual void CommitBand(int band) = 0;
};

// A pointer position on a graph, in control pixels, with the plot area's measures.
struct LGraphPointer {
    LGraphPointer(const LMyFFTDraw& graph, int x, int y);
    const LMyFFTDraw& graph;
    int column;   // pixels right of the plot area's left edge
    double gridX; // data x under the pointer
    double db;    // level under the pointer
};

class LGraphHandle {
public:
    explicit LGraphHandle(int slot) : slot_(slot) {}
    virtual ~LGraphHandle() = default;
    LGraphHandle(const LGraphHandle&) = delete;
    LGraphHandle& operator=(const LGraphHandle&) = delete;

    // The response slot whose handle this is (also its block number on the graph).
    int Slot() const { return slot_; }
    // Whether the pointer is on the handle. A press grabs a crossover handle anywhere in its
    // column; hovering asks for its row too.
    virtual bool Hit(const LGraphPointer& p, bool press) const = 0;
    virtual void DragTo(const LGraphPointer& p) = 0;

protected:
    // The handle's pixel column inside the plot area, where it was last drawn.
    int Column(const LMyFFTDraw& graph) const;

private:
    int slot_;
};

class LCurveEditor : public QObject {
    Q_OBJECT
public:
    // Half-width of a handle's hit box in pixels, and its height in dB.
    static constexpr int kHitColumns = 5;
    static constexpr int kHitDb = 2;

    LCurveEditor(LMyFFTDraw& graph, TMyPEQ& peq, LCrossoverGroup& highPass,
                 LCrossoverGroup& lowPass, LCurveTarget& target, QObject* parent);
    ~LCurveEditor() override;

    // The slot being dragged, -1 when none.
    int DragSlot() const { return dragSlot_; }

    // The graph's mouse events (control pixels).
    void Press(Qt::MouseButton button, int x, int y);
    void Move(int x, int y);
    void Release();

private:
    // The first handle hit, in hit test order, or nullptr.
    LGraphHandle* HandleAt(const LGraphPointer& p, bool press) const;
    LGraphHandle* HandleOfSlot(int slot) const;

    LMyFFTDraw& graph_;
    std::vector<std::unique_ptr<LGraphHandle>> handles_; // in hit test order
    int dragSlot_ = -1;
    bool crossHair_ = false;
};

} // namespace quarix
