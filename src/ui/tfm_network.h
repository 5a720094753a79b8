// "Device Connecting": tries the serial ports one after another and probes the device ID on each.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QTimer>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quarix {

class TfmMain;

class TfmNetwork : public QDialog {
    Q_OBJECT
public:
    TfmNetwork(TfmMain* main, QWidget* parent);

    // Scan button / connect button: lists the ports and tries the first one.
    void StartScan();
    // The main window reports the end of one port's attempt: 1 = found, 0 = nothing there.
    void ReportPortResult(int found);
    // While a port is probed the counter and progress show the probed ID.
    void ShowProbe(int id, int scanLimit);
    void ShowProbeAnswer(int id);

    // Ports to list besides (or instead of) the system's: set by the program's options.
    void SetExtraPorts(const QStringList& ports) { extraPorts_ = ports; }
    void SetIncludeSystemPorts(bool on) { includeSystemPorts_ = on; }
    void SetStepInterval(int ms) { tmConnect_.setInterval(ms); }
    const QStringList& Ports() const { return ports_; }
    int PortPosition() const { return portPosition_; }

private:
    void TryPort();
    void OnConnectTick();
    void SetButtonsEnabled(bool scan, bool exit, bool setId);

    TfmMain* main_;
    QStringList extraPorts_;
    bool includeSystemPorts_ = true;
    QStringList ports_;
    int portPosition_ = 0; // 1-based position of the port being tried, 0 before a scan
    int found_ = 0;
    QComboBox* cbCOM_;
    QProgressBar* pbScan_;
    QLabel* lblScan_;
    QLabel* lblDeviceID_;
    QPushButton* btnOK_;
    QPushButton* btnSetId_;
    QPushButton* btnExit_;
    QTimer tmConnect_;
};

} // namespace quarix
