// Shared pieces of the main-window tests: a messenger that records instead of blocking, and a
// window made with test timings.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "ui/messenger.h"
#include "ui/tfm_main.h"

namespace quarix {

class RecordingMessenger : public LMessenger {
public:
    void Information(QWidget*, const QString& text) override { texts.append(text); }
    QStringList texts;
};

// Timings a tenth of the device's, so silences and disconnects happen in a few hundred ms.
inline LConnectionTimings FastTimings() {
    LConnectionTimings t;
    t.startConnect = 30;
    t.disconnect = 30;
    t.lockPrompt = 10;
    t.networkStep = 10;
    t.linkReplyWait = 80;
    t.scanReplyWait = 40;
    t.scanCompleteReplyWait = 100;
    t.switchDeviceReplyWait = 500;
    t.keepAliveInterval = 200;
    return t;
}

// Waits in a real event loop until pred() holds. Unlike QTRY_*, which sleeps between event
// passes, this leaves the GUI thread free to answer the link at once (timing measurements).
template <class Pred> bool WaitFor(Pred pred, int timeoutMs) {
    if (pred()) {
        return true;
    }
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (pred() || clock.elapsed() > timeoutMs) {
            loop.quit();
        }
    });
    tick.start();
    loop.exec();
    return pred();
}

struct UiFixture {
    explicit UiFixture(QStringList ports = {}, bool autoConnect = false,
                       LConnectionTimings timings = FastTimings()) {
        LEditorOptions o;
        o.extraPorts = ports;
        o.includeSystemPorts = false;
        o.timings = timings;
        o.messenger = &messenger;
        o.autoConnect = autoConnect;
        window = std::make_unique<TfmMain>(o);
        window->show();
    }
    RecordingMessenger messenger;
    std::unique_ptr<TfmMain> window;
};

} // namespace quarix
