// Shared pieces of the session and window tests: connection timings a tenth of the device's,
// and a wait that leaves the GUI thread free.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include "ui/session/device_scan.h"
#include "ui/session/device_session.h"

namespace quarix {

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
    t.chainShortWait = 100;
    t.chainLongWait = 200;
    t.recallWait = 300;
    return t;
}

// Sets a session up as the window does at creation, scanning only `ports` for device 1.
inline void ScanOnly(LDeviceSession& session, const QStringList& ports) {
    session.Scan().SetExtraPorts(ports);
    session.Scan().SetIncludeSystemPorts(false);
    session.SetRefreshing(false);
    session.SetDeviceID(1);
    session.SetScanLimit(1);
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

// Waits until pred() has held without a break for holdMs: for a state that a late event could
// still leave (a frame written again after a silence is answered twice).
template <class Pred> bool HoldsFor(Pred pred, int holdMs, int timeoutMs) {
    QElapsedTimer held;
    bool holding = false;
    return WaitFor(
        [&] {
            if (!pred()) {
                holding = false;
                return false;
            }
            if (!holding) {
                holding = true;
                held.start();
            }
            return held.elapsed() >= holdMs;
        },
        timeoutMs);
}

} // namespace quarix
