// Shared pieces of the main-window tests: a messenger that records instead of blocking, and a
// window made with test timings.
#pragma once

#include <QStringList>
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

struct UiFixture {
    explicit UiFixture(QStringList ports = {}, bool autoConnect = false) {
        LEditorOptions o;
        o.extraPorts = ports;
        o.includeSystemPorts = false;
        o.timings = FastTimings();
        o.messenger = &messenger;
        o.autoConnect = autoConnect;
        window = std::make_unique<TfmMain>(o);
        window->show();
    }
    RecordingMessenger messenger;
    std::unique_ptr<TfmMain> window;
};

}  // namespace quarix
