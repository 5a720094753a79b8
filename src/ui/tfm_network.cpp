/*
 * A port-by-port connection scan driven by the main window. StartScan lists the serial ports and
 * TryPort hands the current one to TfmMain, which sets its name and opens the link. The scan
 * running in the main window reports back through ShowProbe and ShowProbeAnswer while IDs are
 * probed, and through ReportPortResult when the port is finished. That report only records the
 * result and starts the single-shot timer. OnConnectTick then either closes the dialog on a find,
 * moves on to the next port, or gives the buttons back after the last one. portPosition_ is
 * 1-based and is the only cursor into ports_.
 */
#include "ui/tfm_network.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "ui/port_list.h"
#include "ui/tfm_main.h"

namespace quarix {

namespace {
const QString kNoDevice = QStringLiteral("No Device found.");
QString ScanText(const QString& port) {
    return QStringLiteral("Scaning Port ") + port + QStringLiteral(" ......");
}
} // namespace

TfmNetwork::TfmNetwork(TfmMain* main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      main_(main) {
    setObjectName(QStringLiteral("fmNetwork"));
    setWindowTitle(QStringLiteral("Device Connecting"));
    setFixedSize(360, 150);

    cbCOM_ = new QComboBox(this);
    cbCOM_->setObjectName(QStringLiteral("cbCOM"));
    // Never shown: it mirrors ports_ and the current position for anything that reads the combo.
    cbCOM_->hide();

    lblScan_ = new QLabel(kNoDevice, this);
    lblScan_->setObjectName(QStringLiteral("lblScan"));
    lblScan_->setGeometry(16, 12, 330, 20);

    pbScan_ = new QProgressBar(this);
    pbScan_->setObjectName(QStringLiteral("pbScan"));
    // StartScan replaces this maximum with the number of ports.
    pbScan_->setRange(0, 31);
    pbScan_->setValue(0);
    pbScan_->setTextVisible(false);
    pbScan_->setGeometry(16, 40, 260, 18);

    lblDeviceID_ = new QLabel(QStringLiteral("0/10"), this);
    lblDeviceID_->setObjectName(QStringLiteral("lblDeviceID"));
    lblDeviceID_->setGeometry(284, 40, 60, 18);

    btnOK_ = new QPushButton(QStringLiteral("Scan"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setGeometry(16, 100, 100, 28);
    btnSetId_ = new QPushButton(QStringLiteral("Set ID"), this);
    btnSetId_->setObjectName(QStringLiteral("btnSetId"));
    btnSetId_->setGeometry(128, 100, 100, 28);
    btnExit_ = new QPushButton(QStringLiteral("Exit"), this);
    btnExit_->setObjectName(QStringLiteral("btnExit"));
    btnExit_->setGeometry(240, 100, 100, 28);

    tmConnect_.setObjectName(QStringLiteral("tmConnect"));
    // Single-shot, so each reported result gives exactly one step. The 100 ms interval can be
    // changed through SetStepInterval.
    tmConnect_.setSingleShot(true);
    tmConnect_.setInterval(100);
    connect(&tmConnect_, &QTimer::timeout, this, &TfmNetwork::OnConnectTick);
    connect(btnOK_, &QPushButton::clicked, this, &TfmNetwork::StartScan);
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::close);
    connect(btnSetId_, &QPushButton::clicked, this, [this] { main_->ShowIdSelect(); });
}

void TfmNetwork::SetButtonsEnabled(bool scan, bool exit, bool setId) {
    btnOK_->setEnabled(scan);
    btnExit_->setEnabled(exit);
    btnSetId_->setEnabled(setId);
}

// All buttons stay off while ports are tried. An empty port list leaves only Exit enabled.
void TfmNetwork::StartScan() {
    SetButtonsEnabled(false, false, false);
    ports_ = ListSerialPorts(extraPorts_, includeSystemPorts_);
    cbCOM_->clear();
    cbCOM_->addItems(ports_);
    if (ports_.isEmpty()) {
        lblScan_->setText(kNoDevice);
        lblDeviceID_->clear();
        SetButtonsEnabled(false, true, false);
        return;
    }
    cbCOM_->setCurrentIndex(0);
    // With ports A, B and C, the label reads "1/3" and the bar stands at 1 of 3 while A is tried.
    portPosition_ = 1;
    lblDeviceID_->setText(QStringLiteral("1/%1").arg(ports_.size()));
    pbScan_->setMaximum(static_cast<int>(ports_.size()));
    pbScan_->setValue(1);
    TryPort();
}

void TfmNetwork::TryPort() {
    // at() needs portPosition_ between 1 and ports_.size(), which StartScan and OnConnectTick both
    // keep.
    const QString port = ports_.at(portPosition_ - 1);
    lblScan_->setText(ScanText(port));
    main_->SetPortName(port);
    main_->OpenLink();
}

// Only records the result; the decision waits for the timer, so it runs from the event loop after
// the main window's call has returned.
void TfmNetwork::ReportPortResult(int found) {
    found_ = found;
    tmConnect_.start();
}

void TfmNetwork::ShowProbe(int id, int scanLimit) {
    lblDeviceID_->setText(QStringLiteral("%1/%2").arg(id).arg(scanLimit));
    pbScan_->setValue(id);
}

void TfmNetwork::ShowProbeAnswer(int id) {
    pbScan_->setValue(id);
}

// Only a result of 1 ends the scan. Any other value moves on to the next port.
void TfmNetwork::OnConnectTick() {
    tmConnect_.stop();
    if (found_ == 1) {
        close();
        return;
    }
    // After the last port, every button is enabled again for a new scan or an ID choice.
    if (portPosition_ >= ports_.size()) {
        SetButtonsEnabled(true, true, true);
        lblScan_->setText(kNoDevice);
        lblDeviceID_->clear();
        return;
    }
    // For example, from position 2 of 3 the scan moves to 3, showing "3/3" with the bar full, and
    // tries C.
    ++portPosition_;
    cbCOM_->setCurrentIndex(portPosition_ - 1);
    pbScan_->setValue(portPosition_);
    lblDeviceID_->setText(QStringLiteral("%1/%2").arg(portPosition_).arg(ports_.size()));
    TryPort();
}

} // namespace quarix
