// Shared pieces of the main-window tests: a messenger that records instead of blocking, and a
// window made with test timings.
#pragma once

#include <QDir>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "session_test_support.h"
#include "ui/messenger.h"
#include "ui/tfm_main.h"

namespace quarix {

class RecordingMessenger : public LMessenger {
public:
    void Information(QWidget* parent, const QString& text) override {
        texts.append(text);
        parents.append(parent);
    }
    QStringList texts;
    QList<QPointer<QWidget>> parents; // the window each message was shown in front of
};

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

// Where tests leave their pictures: the build folder, or the temporary folder outside ctest.
inline QString BuildDir() {
    const QByteArray dir = qgetenv("QUARIX_BUILD_DIR");
    return dir.isEmpty() ? QDir::tempPath() : QString(dir);
}

} // namespace quarix
