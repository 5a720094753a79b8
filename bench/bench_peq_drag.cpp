// Dragging on a PEQ page, one mouse move at a time, offscreen. Targets: a band drag step
// (move event -> band editor -> band section and total -> graph repainted into a pixmap of the
// graph's size) median under 2 ms; a crossover drag step (the spinner, up to twelve sections,
// the total, the repaint) under 3 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <memory>

#include "graph/fft_draw.h"
#include "model/unit_control.h"
#include "response/response_set.h"
#include "ui/panels/peq_page.h"

namespace {

using namespace quarix;

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_peq_drag";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static QApplication app(argc, argv);
    return app;
}

// Builds every command as the editor does, and drops it.
class NullHost : public LSetterHost {
public:
    bool IsRefreshing() const override { return false; }
    std::uint8_t GetDeviceID() const override { return 1; }
    void SendCommand(const LCmd& cmd, bool) override { benchmark::DoNotOptimize(cmd); }
};

// An input page with every band in use and 48 dB/oct crossovers, shown.
struct Rig {
    explicit Rig(int tag) : unit(&host) {
        UnitImage& image = unit.Image();
        for (auto& in : image.in) {
            for (std::size_t b = 0; b < in.peq.size(); ++b) {
                in.peq[b] = {std::uint8_t(b % 2 == 0 ? 36 : 14), std::uint16_t(30 + 33 * b),
                             std::uint8_t(10 + 11 * b), std::uint8_t(b % 3)};
            }
            in.highPass = {8, 20};
            in.lowPass = {20, 290};
        }
        for (auto& out : image.out) {
            for (std::size_t b = 0; b < out.peq.size(); ++b) {
                out.peq[b] = {std::uint8_t(b % 2 == 0 ? 36 : 14), std::uint16_t(40 + 50 * b),
                              std::uint8_t(20 + 9 * b), 0};
            }
            out.highPass = {16, 20};
            out.lowPass = {8, 290};
        }
        window.resize(817, 409);
        page = std::make_unique<LPeqPage>(tag, unit, &window);
        window.show();
        page->ShowChannel(tag, unit);
        page->DrawChannelResponse();
        QApplication::processEvents();
        graph = page->Graph();
        pixmap = QPixmap(graph->size());
    }

    QPoint HandlePoint(int slot) const {
        const LBlock& b = graph->GetBlock(slot);
        return graph->GetPlotRect().topLeft() +
               QPoint(static_cast<int>(graph->ScreenX(b.x)), static_cast<int>(graph->ScreenY(b.y)));
    }

    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button) {
        QMouseEvent e(type, QPointF(at), QPointF(graph->mapToGlobal(at)), button,
                      type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton)
                                                : Qt::MouseButtons(button),
                      Qt::NoModifier);
        QCoreApplication::sendEvent(graph, &e);
    }

    // Grabs the handle, then moves between two points a few steps apart, so every step
    // changes the values; each step ends with the graph painted into a pixmap.
    void Drag(benchmark::State& state, int slot, QPoint a, QPoint b) {
        Send(QEvent::MouseButtonPress, HandlePoint(slot), Qt::LeftButton);
        if (page->CurveEditor()->DragSlot() != slot) {
            state.SkipWithError("the handle was not grabbed");
            return;
        }
        bool flip = false;
        for (auto _ : state) {
            Send(QEvent::MouseMove, flip ? a : b, Qt::NoButton);
            graph->render(&pixmap);
            flip = !flip;
        }
        Send(QEvent::MouseButtonRelease, flip ? a : b, Qt::LeftButton);
    }

    QApplication& app = App(); // before any widget
    NullHost host;
    LUnitControl unit;
    QWidget window;
    std::unique_ptr<LPeqPage> page;
    LMyFFTDraw* graph = nullptr;
    QPixmap pixmap;
};

void BM_BandDragStep(benchmark::State& state) {
    Rig rig(0);
    const QPoint at = rig.HandlePoint(3);
    rig.Drag(state, 3, at + QPoint(-8, -12), at + QPoint(8, 12));
}
BENCHMARK(BM_BandDragStep)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

void BM_CrossoverDragStep(benchmark::State& state) {
    Rig rig(0);
    const int slot = CrossoverMarkerSlot(kInputBands, true);
    const QPoint at = rig.HandlePoint(slot);
    rig.Drag(state, slot, at + QPoint(20, 0), at + QPoint(60, 0));
}
BENCHMARK(BM_CrossoverDragStep)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

} // namespace
