/*
 * Lays out the Device Connecting window at fixed positions and gives the scan setters for the
 * status and counter labels, the progress bar, the port list and the buttons' enabled state. Scan
 * and Set ID are only forwarded as signals; Exit closes the window itself.
 */
#include "ui/dialogs/tfm_network.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace quarix {

TfmNetwork::TfmNetwork(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("fmNetwork"));
    setWindowTitle(QStringLiteral("Device Connecting"));
    setFixedSize(360, 150);

    cbCOM_ = new QComboBox(this);
    cbCOM_->setObjectName(QStringLiteral("cbCOM"));
    // The port list is filled through SetPorts and SelectPort but kept hidden.
    cbCOM_->hide();

    lblScan_ = new QLabel(QStringLiteral("No Device found."), this);
    lblScan_->setObjectName(QStringLiteral("lblScan"));
    lblScan_->setGeometry(16, 12, 330, 20);

    pbScan_ = new QProgressBar(this);
    pbScan_->setObjectName(QStringLiteral("pbScan"));
    // The range is 0 to 31 until SetProgressMaximum gives the scan's own maximum.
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

    connect(btnOK_, &QPushButton::clicked, this, &TfmNetwork::scanClicked);
    // Exit closes the window directly and sends no signal of its own.
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::close);
    connect(btnSetId_, &QPushButton::clicked, this, &TfmNetwork::setIdClicked);
}

void TfmNetwork::SetStatusText(const QString& text) {
    lblScan_->setText(text);
}

void TfmNetwork::SetCounterText(const QString& text) {
    lblDeviceID_->setText(text);
}

void TfmNetwork::SetPorts(const QStringList& ports) {
    // clear() drops the old entries and the current index before the new ports are added.
    cbCOM_->clear();
    cbCOM_->addItems(ports);
}

void TfmNetwork::SelectPort(int index) {
    // An index of -1 leaves no port selected.
    cbCOM_->setCurrentIndex(index);
}

void TfmNetwork::SetProgressMaximum(int maximum) {
    pbScan_->setMaximum(maximum);
}

void TfmNetwork::SetProgressValue(int value) {
    pbScan_->setValue(value);
}

// Each flag applies to one button, in the order Scan, Exit, Set ID; for example, (false, false,
// false) leaves no button to press.
void TfmNetwork::SetButtonsEnabled(bool scan, bool exit, bool setId) {
    btnOK_->setEnabled(scan);
    btnExit_->setEnabled(exit);
    btnSetId_->setEnabled(setId);
}

} // namespace quarix
