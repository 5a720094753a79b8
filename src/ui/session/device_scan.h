// LDeviceScan: the search for a device, port after port. It lists the serial ports, opens a
// link on each through the session, and moves on 100 ms after each port's result; the session
// probes the IDs of the open port and reports the result here. The scan window only shows what
// this reports and forwards its buttons.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace quarix {

class LDeviceSession;

class LDeviceScan : public QObject {
    Q_OBJECT
public:
    explicit LDeviceScan(LDeviceSession& session);

    // Ports to list besides (or instead of) the system's: set by the program's options.
    void SetExtraPorts(const QStringList& ports) { extraPorts_ = ports; }
    void SetIncludeSystemPorts(bool on) { includeSystemPorts_ = on; }
    void SetStepInterval(int ms) { tmConnect_.setInterval(ms); }

    // Lists the ports and tries the first one.
    void Start();
    // The session reports the end of one port's attempt: true = a device answered.
    void ReportPortResult(bool found);
    // The attempt on the current port ended without a device; `why` is shown meanwhile.
    void PortFailed(const QString& why);
    // While a port is probed the counter and progress show the probed ID.
    void ShowProbe(int id, int scanLimit);
    void ShowProbeAnswer(int id);

    const QStringList& Ports() const { return ports_; }
    int PortPosition() const { return portPosition_; }
    bool IsRunning() const { return running_; }

    static QString NoDeviceText();
    // Ports of the last scan that could not be opened.

signals:
    // What the scan window shows.
    void statusText(const QString& text);  // lblScan
    void counterText(const QString& text); // lblDeviceID
    void portsListed(const QStringList& ports);
    void portSelected(int index);
    void progressRange(int maximum);
    void progressValue(int value);
    void buttonsEnabled(bool scan, bool exit, bool setId);
    // A device was found on the current port: the scan window closes.
    void found();

private:
    void TryPort();
    void OnConnectTick();

    LDeviceSession& session_;
    QStringList extraPorts_;
    bool includeSystemPorts_ = true;
    QStringList ports_;
    QStringList unopened_;
    int portPosition_ = 0; // 1-based position of the port being tried, 0 before a scan
    bool found_ = false;
    bool running_ = false;
    QTimer tmConnect_;
};

} // namespace quarix
