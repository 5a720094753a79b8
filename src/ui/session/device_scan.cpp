/*
 * Drives the search for a device, one serial port at a time. Start lists the ports and tries the
 * first, and TryPort asks the session to open a link on it. The session ends each port's attempt
 * through ReportPortResult or PortFailed. Each result arms the single-shot timer, whose tick
 * either announces the device, reports that nothing was found, or moves to the next port.
 */
#include "ui/session/device_scan.h"

#include "ui/session/device_session.h"
#include "ui/session/port_list.h"

namespace quarix {

namespace {
QString ScanText(const QString& port) {
    return QStringLiteral("Scaning Port ") + port + QStringLiteral(" ......");
}
} // namespace

QString LDeviceScan::NoDeviceText() {
    return QStringLiteral("No Device found.");
}

LDeviceScan::LDeviceScan(LDeviceSession& session) : session_(session) {
    tmConnect_.setObjectName(QStringLiteral("tmConnect"));
    tmConnect_.setSingleShot(true);
    tmConnect_.setInterval(100);
    connect(&tmConnect_, &QTimer::timeout, this, &LDeviceScan::OnConnectTick);
}

void LDeviceScan::Start() {
    tmConnect_.stop();
    emit buttonsEnabled(false, false, false);
    ports_ = ListSerialPorts(extraPorts_, includeSystemPorts_);
    unopened_.clear();
    emit portsListed(ports_);
    if (ports_.isEmpty()) {
        running_ = false;
        emit statusText(NoDeviceText());
        emit counterText(QString());
        emit buttonsEnabled(false, true, false);
        return;
    }
    running_ = true;
    // The position is 1-based, so the counter and progress bar show it as it stands, and TryPort
    // reads the port at position minus one.
    portPosition_ = 1;
    emit portSelected(0);
    emit counterText(QStringLiteral("1/%1").arg(ports_.size()));
    emit progressRange(static_cast<int>(ports_.size()));
    emit progressValue(1);
    TryPort();
}

void LDeviceScan::TryPort() {
    const QString port = ports_.at(portPosition_ - 1);
    emit statusText(ScanText(port));
    session_.SetPortName(port);
    // A link that opens starts probing IDs at once, and its result comes back later through the
    // session.
    if (!session_.OpenLink()) {
        // The message box has been closed: say why here and go on with the next port.
        unopened_.append(port);
        // This failure still goes through the timer, like a port that opened but held no device,
        // so the scan moves on after the step interval.
        PortFailed(QStringLiteral("Cannot open %1: %2").arg(port, session_.OpenErrorText()));
    }
}

void LDeviceScan::PortFailed(const QString& why) {
    emit statusText(why);
    ReportPortResult(false);
}

void LDeviceScan::ReportPortResult(bool found) {
    found_ = found;
    // The result waits for the next tick, so each status text stays on screen for one interval.
    tmConnect_.start();
}

void LDeviceScan::ShowProbe(int id, int scanLimit) {
    emit counterText(QStringLiteral("%1/%2").arg(id).arg(scanLimit));
    emit progressValue(id);
}

void LDeviceScan::ShowProbeAnswer(int id) {
    emit progressValue(id);
}

void LDeviceScan::OnConnectTick() {
    tmConnect_.stop();
    if (found_) {
        running_ = false;
        emit found();
        return;
    }
    // With 3 ports, ticks move the position from 1 to 2 to 3, and the tick after the third port
    // ends the scan.
    if (portPosition_ >= ports_.size()) {
        running_ = false;
        emit buttonsEnabled(true, true, true);
        // Ports that could not be opened are named: a busy or forbidden port is the usual
        // reason why nothing was found.
        emit statusText(unopened_.isEmpty() ? NoDeviceText()
                                            : NoDeviceText() + QStringLiteral("\nCannot open: ") +
                                                  unopened_.join(QStringLiteral(", ")));
        emit counterText(QString());
        return;
    }
    ++portPosition_;
    emit portSelected(portPosition_ - 1);
    emit progressValue(portPosition_);
    emit counterText(QStringLiteral("%1/%2").arg(portPosition_).arg(ports_.size()));
    TryPort();
}

} // namespace quarix
