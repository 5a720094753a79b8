// The scan's side in the main window: probe answers, unanswered probes and the device ID list.
#include <QComboBox>

#include "link/comm_proc.h"
#include "ui/tfm_main.h"
#include "ui/tfm_network.h"

namespace quarix {

// An answer with address 0 only re-enables the window. Any other answer makes that address the
// current device and the keep-alive target. It is appended both to the combo box and to the unit's
// ID list at foundCount_, so a combo index equals a list index. Probing then continues at address
// + 1 until scanLimit_ is reached.
void TfmMain::OnProbeAnswer(std::uint8_t address) {
    if (address == 0) {
        setEnabled(true); // an answer from nobody; the scan waits for its silences
        return;
    }
    if (!link_) {
        return;
    }
    link_->SetReplyWait(options_.timings.scanReplyWait);
    link_->SetKeepAliveAddress(address);
    deviceId_ = address;
    network_->ShowProbeAnswer(address);
    cbIdNumber_->addItem(QString::number(address));
    cbIdNumber_->setCurrentIndex(foundCount_);
    auto& ids = unit_.DeviceIds();
    ids.resize(static_cast<std::size_t>(foundCount_) + 1);
    ids[static_cast<std::size_t>(foundCount_)] = address;
    ++foundCount_;
    if (address < scanLimit_) {
        SendCommand(CM_MCS_CMD(static_cast<std::uint8_t>(address + 1), kCodeProbe), true);
    } else {
        ScanComplete();
    }
}

// A silent ID moves the probe on to id + 1 and pumps the link. At scanLimit_ the link is torn down
// and 0 is reported to the dialog, which moves on to the next port.
void TfmMain::OnProbeUnanswered(int id) {
    network_->ShowProbe(id, scanLimit_);
    if (!link_) {
        return;
    }
    if (id < scanLimit_) {
        SendCommand(CM_MCS_CMD(static_cast<std::uint8_t>(id + 1), kCodeProbe), true);
        link_->Pump();
        return;
    }
    DestroyLink();
    scanning_ = false;
    network_->ReportPortResult(0);
}

// The reply wait is switched even when the index turns out invalid. Choosing the ID already in use
// sends nothing. A new ID starts over with the preset table request, which begins the preset read
// chain.
void TfmMain::OnDeviceIdChosen(int index) {
    if (link_) {
        link_->SetReplyWait(options_.timings.switchDeviceReplyWait);
    }
    const auto& ids = unit_.DeviceIds();
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) {
        return;
    }
    const std::uint8_t id = ids[static_cast<std::size_t>(index)];
    if (id == deviceId_) {
        return;
    }
    deviceId_ = id;
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetPresetTable), true);
}

} // namespace quarix
