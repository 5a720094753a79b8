// The device connection: the send entry, opening a link for the scan, the handshake (type and
// version, status), the complete state read, the frame dispatch, link errors and Disconnect.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QStatusBar>

#include "link/comm_proc.h"
#include "ui/tfm_main.h"
#include "ui/tfm_network.h"

namespace quarix {

namespace {
const QString kReference = QStringLiteral("2x4 V014");
const QString kTypeReference = QStringLiteral("2x4 ");

// The program file's folder becomes the working directory again after a read, as after a
// file dialog, so relative paths always mean the same place.
void RestoreWorkingDirectory() {
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}
} // namespace

void TfmMain::SendCommand(const LCmd& cmd, bool appendOnly) {
    if (!link_) {
        return;
    }
    link_->Send(cmd.Encode(kModeFramed), appendOnly);
}

void TfmMain::OnConnectButton() {
    if (!online_) {
        network_->show();
        network_->raise();
        network_->StartScan();
    } else {
        Disconnect();
    }
}

void TfmMain::DestroyLink() {
    if (link_) {
        link_->Close();
        link_.reset();
    }
}

void TfmMain::OpenLink() {
    DestroyLink();
    link_ = std::make_unique<LCommProc>(this);
    const LConnectionTimings& t = options_.timings;
    link_->SetReplyWait(t.linkReplyWait);
    link_->SetKeepAliveInterval(t.keepAliveInterval);
    if (!link_->Open(portName_, 9600, QSerialPort::Data8, QSerialPort::NoParity,
                     QSerialPort::OneStop)) {
        // The fixed message alone leaves a Linux user guessing: the first panel says why.
        QString reason = link_->OpenErrorString();
        if (reason.contains(QStringLiteral("ermission"))) {
            reason += QStringLiteral(" (is your user in the dialout group?)");
        }
        stInfo_->setText(QStringLiteral("Cannot open %1: %2").arg(portName_, reason));
        messenger_->Information(this, QStringLiteral("COM Port Error!!"));
        return;
    }
    stInfo_->setText(InfoText());
    cbIdNumber_->clear();
    unit_.DeviceIds().clear();
    tmLevel_.stop();
    foundCount_ = 0;
    link_->SetReplyWait(t.scanReplyWait);
    link_->SetResendLimit(0);
    scanning_ = true;
    network_->ShowProbe(deviceId_, scanLimit_);
    SendCommand(CM_MCS_CMD(deviceId_, kCodeProbe), true);
}

void TfmMain::ScanComplete() {
    scanning_ = false;
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetType), true);
    link_->SetKeepAliveOff(false);
    link_->SetResendLimit(2);
    link_->SetReplyWait(options_.timings.scanCompleteReplyWait);
}

void TfmMain::LinkFrame(LCommProc* link, const Bytes& frame, std::uint32_t /*elapsedMs*/) {
    if (link != link_.get()) {
        return; // a late frame of a link already replaced
    }
    DispatchFrame(LCmd(frame, kModeFramed));
}

void TfmMain::DispatchFrame(const LCmd& frame) {
    switch (frame.Code()) {
    case kCodeAck:
        // Multi-step operations (store, recall, copy, download), which an acknowledgement
        // continues, arrive with their dialogs; until then it is ignored like the others.
        break;
    case kCodeProbe:
        OnProbeAnswer(frame.Address());
        break;
    case kCodeGetType:
        OnTypeAnswer(frame);
        break;
    case kCodeGetPresetNo:
        OnPresetNumber(frame);
        break;
    case kCodeGetPresetTable:
        OnPresetTable(frame);
        break;
    case kCodeStateChunk:
        OnStateChunk(frame);
        break;
    case kCodeGetPresetName:
        OnPresetName(frame);
        break;
    case kCodeGetStatus:
        OnStatusAnswer(frame);
        break;
    default:
        break; // keep-alive answers, acknowledgements of parameter commands, ...
    }
}

void TfmMain::OnTypeAnswer(const LCmd& frame) {
    network_->ReportPortResult(1);
    QString text;
    for (std::uint8_t b : frame.Payload()) {
        text.append(QChar(static_cast<char16_t>(b))); // one character per byte, zeros included
    }
    // A text shorter than the reference never equals it.
    const bool typeOk = text.left(4) == kTypeReference;
    const bool versionOk = text.left(9) == kReference;
    if (typeOk && versionOk) {
        SetOnLine(true);
        SendCommand(CM_MCS_CMD(deviceId_, kCodeGetStatus), true);
        return;
    }
    SendCommand(CM_MCS_CMD(kBroadcastAddress, kCodeRelease), true);
    if (link_) {
        link_->SetKeepAliveOff(true);
    }
    messenger_->Information(this, typeOk
                                      ? QStringLiteral("The Control Unit's Version is UnMatched!!")
                                      : QStringLiteral("The Control Unit's Type is UnMatched!!"));
    tmDisconnect_.start();
}

void TfmMain::OnStatusAnswer(const LCmd& frame) {
    const Bytes& p = frame.Payload();
    // A short status reply is read only as far as it goes; a missing lock byte means unlocked.
    const bool locked = p.size() > 5 && p[5] != 0;
    if (locked) {
        lockPromptDue_ = true;
        tmLockPrompt_.start();
        return;
    }
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetPresetTable), false);
}

void TfmMain::OnStateChunk(const LCmd& frame) {
    const Bytes& p = frame.Payload();
    if (p.empty()) {
        return; // no chunk number: nothing to store, nothing to ask for
    }
    RestoreWorkingDirectory();
    unit_.ReceiveStateChunk(p);
    const int n = p[0];
    if (n <= 6) {
        SendCommand(CM_MCS_CMD(frame.Address(), kCodeGetState, static_cast<std::uint8_t>(n + 1)),
                    true);
        return;
    }
    RefreshFromImage();
    // Level polling starts here once the meters exist.
    emit stateRead();
}

void TfmMain::LinkError(LCommProc* link, int code, int value) {
    if (code == 0 && scanning_) {
        OnProbeUnanswered(value);
    }
    if (link_ && link == link_.get() && online_) {
        Disconnect();
    }
}

void TfmMain::Disconnect() {
    if (!link_) {
        return;
    }
    SendCommand(CM_MCS_CMD(kBroadcastAddress, kCodeRelease), true);
    RestoreWorkingDirectory();
    DestroyLink();
    scanning_ = false;
    SetOnLine(false);
    stInfo_->setText(InfoText());
    setEnabled(true);
    ResetLevelBars();
}

void TfmMain::ResetLevelBars() {
    // The 20 level bars arrive with the meters.
}

void TfmMain::OnDisconnectTick() {
    tmDisconnect_.stop();
    if (link_) {
        Disconnect();
    }
}

void TfmMain::OnLockPromptTick() {
    tmLockPrompt_.stop();
    // The unlock dialog arrives with the front-panel lock; until then the read stops here.
}

} // namespace quarix
