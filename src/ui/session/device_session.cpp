#include "ui/session/device_session.h"

#include <QCoreApplication>
#include <QDir>

#include "frames/frame_assembler.h"
#include "link/comm_proc.h"
#include "ui/session/device_scan.h"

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

LDeviceSession::LDeviceSession(const LConnectionTimings& timings, QObject* parent)
    : QObject(parent), timings_(timings), scan_(std::make_unique<LDeviceScan>(*this)) {
    unit_.SetHost(this);
    scan_->SetStepInterval(timings_.networkStep);

    tmStartConnect_.setSingleShot(true);
    tmStartConnect_.setInterval(timings_.startConnect);
    connect(&tmStartConnect_, &QTimer::timeout, this, &LDeviceSession::ConnectButton);
    tmDisconnect_.setSingleShot(true);
    tmDisconnect_.setInterval(timings_.disconnect);
    connect(&tmDisconnect_, &QTimer::timeout, this, &LDeviceSession::OnDisconnectTick);
    tmLockPrompt_.setSingleShot(true);
    tmLockPrompt_.setInterval(timings_.lockPrompt);
    connect(&tmLockPrompt_, &QTimer::timeout, this, &LDeviceSession::OnLockPromptTick);
    tmLevel_.setObjectName(QStringLiteral("tmLevel"));
    tmLevel_.setInterval(300);
    connect(&tmLevel_, &QTimer::timeout, this, &LDeviceSession::OnLevelTick);
}

LDeviceSession::~LDeviceSession() {
    DestroyLink();
}

QString LDeviceSession::InfoText() {
    return QStringLiteral("Quarix Editor: serial line 9600 8N1");
}

void LDeviceSession::SendCommand(const LCmd& cmd, bool appendOnly) {
    // Noted even without a link: harmless (a new link starts with nothing awaited), and the
    // dispatch can then be driven without a port.
    gate_.Asked(cmd);
    if (!link_) {
        return;
    }
    if (cmd.Code() == kCodeWorkMode && !cmd.Payload().empty()) {
        testSignalAddress_ =
            cmd.Payload()[0] != kSignalOff ? std::optional(cmd.Address()) : std::nullopt;
    }
    link_->Send(cmd.Encode(kModeFramed), appendOnly);
}

void LDeviceSession::StartUpConnect() {
    tmStartConnect_.start();
}

void LDeviceSession::ConnectButton() {
    if (!online_) {
        emit scanStarted();
        scan_->Start();
    } else {
        Disconnect();
    }
}

void LDeviceSession::SetOnLine(bool online) {
    online_ = online;
    emit onlineChanged(online);
}

void LDeviceSession::DestroyLink() {
    levelPending_ = false;
    gate_.Clear();
    testSignalAddress_.reset();
    if (link_) {
        link_->Close();
        link_.reset();
    }
}

bool LDeviceSession::OpenLink() {
    DestroyLink();
    openError_.clear();
    link_ = std::make_unique<LCommProc>(this);
    link_->SetReplyWait(timings_.linkReplyWait);
    link_->SetKeepAliveInterval(timings_.keepAliveInterval);
    if (!link_->Open(portName_, 9600, QSerialPort::Data8, QSerialPort::NoParity,
                     QSerialPort::OneStop)) {
        // The fixed message alone leaves a Linux user guessing: the first panel says why.
        QString reason = link_->OpenErrorString();
        if (reason.contains(QStringLiteral("ermission"))) {
            reason += QStringLiteral(" (is your user in the dialout group?)");
        }
        openError_ = reason;
        emit infoTextChanged(QStringLiteral("Cannot open %1: %2").arg(portName_, reason));
        emit information(QStringLiteral("COM Port Error!!"));
        return false;
    }
    emit infoTextChanged(InfoText());
    deviceIds_.clear();
    emit deviceListCleared();
    tmLevel_.stop();
    link_->SetReplyWait(timings_.scanReplyWait);
    link_->SetResendLimit(0);
    scanning_ = true;
    scan_->ShowProbe(deviceId_, scanLimit_);
    SendProbe(deviceId_);
    return true;
}

void LDeviceSession::SendProbe(int id) {
    probedId_ = id;
    SendCommand(CM_MCS_CMD(static_cast<std::uint8_t>(id), kCodeProbe), true);
}

void LDeviceSession::EndPortAttempt(const QString& why) {
    DestroyLink();
    scanning_ = false;
    scan_->PortFailed(why);
}

void LDeviceSession::ScanComplete() {
    scanning_ = false;
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetType), true);
    link_->SetKeepAliveOff(false);
    link_->SetResendLimit(2);
    link_->SetReplyWait(timings_.scanCompleteReplyWait);
}

void LDeviceSession::OnProbeAnswer(const LCmd& frame) {
    // Probe answers count only while this port's IDs are probed: outside a scan a peer
    // repeating them would fill the ID list and send type requests without end.
    if (!scanning_ || !link_) {
        return;
    }
    const std::uint8_t address = frame.Address();
    if (address == 0) {
        emit enableWindowRequested(); // an answer from nobody; the scan waits for its silences
        return;
    }
    if (!gate_.Take(frame)) {
        return; // not the ID being probed, or its answer came already
    }
    link_->SetReplyWait(timings_.scanReplyWait);
    link_->SetKeepAliveAddress(address);
    deviceId_ = address;
    scan_->ShowProbeAnswer(address);
    const int position = static_cast<int>(deviceIds_.size());
    deviceIds_.push_back(address);
    emit deviceFound(address, position);
    if (address < scanLimit_) {
        SendProbe(address + 1);
    } else {
        ScanComplete();
    }
}

void LDeviceSession::OnProbeUnanswered(int id) {
    if (id != probedId_) {
        return; // a repeated report of a probe already given up
    }
    scan_->ShowProbe(id, scanLimit_);
    if (!link_) {
        return;
    }
    if (id < scanLimit_) {
        SendProbe(id + 1);
        link_->Pump();
        return;
    }
    DestroyLink();
    scanning_ = false;
    scan_->ReportPortResult(false);
}

void LDeviceSession::ChooseDevice(int index) {
    if (link_) {
        link_->SetReplyWait(timings_.switchDeviceReplyWait);
    }
    if (index < 0 || static_cast<std::size_t>(index) >= deviceIds_.size()) {
        return;
    }
    const std::uint8_t id = deviceIds_[static_cast<std::size_t>(index)];
    if (id == deviceId_) {
        return;
    }
    deviceId_ = id;
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetPresetTable), true);
}

void LDeviceSession::LinkFrame(LCommProc* link, const Bytes& frame, std::uint32_t /*elapsedMs*/) {
    if (link != link_.get()) {
        return; // a late frame of a link already replaced
    }
    // The link hands over checked frames only; anything else is not the device's word.
    if (CheckFrame(frame) != FrameFault::kNone) {
        return;
    }
    DispatchFrame(LCmd(frame, kModeFramed));
}

void LDeviceSession::DispatchFrame(const LCmd& frame) {
    if (frame.Code() == kCodeProbe) {
        OnProbeAnswer(frame);
        return;
    }
    // Each step of the handshake and of the reads takes only the reply it waits for.
    if (!gate_.Take(frame)) {
        return;
    }
    switch (frame.Code()) {
    case kCodeAck:
        if (opState_ != LOpState::Idle) {
            const LOpState state = opState_;
            opState_ = LOpState::Idle;
            RunAcknowledgement(state);
            emit acknowledged(state);
        } else {
            emit replyReceived(frame);
        }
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
        if (frame.Code() == kCodeGetLevels) {
            levelPending_ = false;
        }
        // Acknowledgements, transfer chunks, the unlock verdict, levels, keep-alive answers.
        emit replyReceived(frame);
        break;
    }
}

// What the device's plain acknowledgement continues, per op state. A download's next step
// needs the chain's buffer: its chain takes it from acknowledged().
void LDeviceSession::RunAcknowledgement(LOpState state) {
    switch (state) {
    case LOpState::Recall:
        SetReplyWait(timings_.chainShortWait);
        SendCommand(CM_MCS_CMD(deviceId_, kCodeGetState, 0), true);
        break;
    case LOpState::Store:
        SetReplyWait(timings_.chainLongWait);
        SendCommand(
            CM_MCS_CMD(deviceId_, kCodeStore, static_cast<std::uint8_t>(presets_.currentPreset)),
            true);
        break;
    case LOpState::Upload:
        SetReplyWait(timings_.chainShortWait);
        SendCommand(CM_MCS_CMD(deviceId_, kCodeGetPreset, 0), true);
        break;
    case LOpState::Copy:
        SetReplyWait(timings_.chainShortWait);
        SendCommand(CM_MCS_CMD(deviceId_, kCodeGetPresetTable), true);
        break;
    case LOpState::Download:
    case LOpState::Idle:
        break;
    }
}

void LDeviceSession::SetPresetName(int slot, const QString& name) {
    if (slot >= 0 && slot < kPresetCount) {
        presets_.names[static_cast<std::size_t>(slot)] = name;
    }
}

void LDeviceSession::OnTypeAnswer(const LCmd& frame) {
    scan_->ReportPortResult(true);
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
    emit information(typeOk ? QStringLiteral("The Control Unit's Version is UnMatched!!")
                            : QStringLiteral("The Control Unit's Type is UnMatched!!"));
    tmDisconnect_.start();
}

void LDeviceSession::OnStatusAnswer(const LCmd& frame) {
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

void LDeviceSession::OnStateChunk(const LCmd& frame) {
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
    emit stateRead();
    if (levelDisplay_ && !levelHeld_) {
        tmLevel_.start();
    }
}

void LDeviceSession::OnPresetTable(const LCmd& frame) {
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetPresetNo), true);
    // A short table marks the missing slots as empty.
    unit_.SetPresetFlags(frame.Payload());
    presets_.ResetNames();
}

void LDeviceSession::OnPresetNumber(const LCmd& frame) {
    // A reply without its byte keeps the number the editor had.
    if (!frame.Payload().empty()) {
        presets_.currentPreset = frame.Payload()[0];
    }
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetPresetName, 0), true);
}

void LDeviceSession::OnPresetName(const LCmd& frame) {
    const Bytes& p = frame.Payload();
    if (p.empty() || p[0] >= kPresetCount) {
        return; // ends the name chain
    }
    const int slot = p[0];
    presets_.names[static_cast<std::size_t>(slot)] =
        PresetNameText(std::span<const std::uint8_t>(p).subspan(1));
    for (int j = slot + 1; j < kPresetCount; ++j) {
        if (unit_.IsPresetUsed(j)) {
            SendCommand(CM_MCS_CMD(deviceId_, kCodeGetPresetName, static_cast<std::uint8_t>(j)),
                        true);
            return;
        }
    }
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetState, 0), true);
}

void LDeviceSession::LinkError(LCommProc* link, int code, int value) {
    const bool current = link_ && link == link_.get();
    if (code == kLinkErrNoAnswer && scanning_ && (current || !link_)) {
        OnProbeUnanswered(value);
        return;
    }
    if (!current) {
        return;
    }
    // A port attempt always ends: a port that fails while its IDs are probed, or a device that
    // answered the probe but not the type request, moves the scan on to the next port.
    const bool threadEnded = code == kLinkErrPortFailed || code == kLinkErrWaitFailed;
    // The handshake runs while the type request is unanswered.
    const bool handshake = gate_.Awaits(kCodeGetType);
    if (!online_ && (scanning_ || handshake) && (threadEnded || code == kLinkErrNoAnswer)) {
        EndPortAttempt(threadEnded
                           ? QStringLiteral("%1: the port failed").arg(portName_)
                           : QStringLiteral("%1: no answer to the type request").arg(portName_));
        return;
    }
    if (online_) {
        Disconnect();
    }
}

void LDeviceSession::Disconnect() {
    if (!link_) {
        return;
    }
    SendCommand(CM_MCS_CMD(kBroadcastAddress, kCodeRelease), true);
    RestoreWorkingDirectory();
    DestroyLink();
    scanning_ = false;
    opState_ = LOpState::Idle;
    SetOnLine(false);
    emit infoTextChanged(InfoText());
    emit enableWindowRequested();
    emit disconnected();
}

void LDeviceSession::Close() {
    if (link_) {
        // At once, even with a frame in flight: queued behind it the release would be
        // discarded when the port closes, and the device would never hear the editor leave.
        Bytes last;
        if (testSignalAddress_) {
            // A test signal left on would go on playing through the system after the editor
            // is gone: it is switched off in the same write, ahead of the release.
            last = CM_MCS_WORK_MODE(*testSignalAddress_, kSignalOff, 0).Encode(kModeFramed);
        }
        const Bytes release = CM_MCS_CMD(kBroadcastAddress, kCodeRelease).Encode(kModeFramed);
        last.insert(last.end(), release.begin(), release.end());
        link_->SendNow(last);
        DestroyLink();
    }
}

void LDeviceSession::ReadPresetDirectory() {
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetPresetTable), true);
}

void LDeviceSession::ReadState() {
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetState, 0), true);
}

void LDeviceSession::SetReplyWait(int ms) {
    if (link_) {
        link_->SetReplyWait(ms);
    }
}

void LDeviceSession::SetLevelDisplay(bool on) {
    levelDisplay_ = on;
    if (on && !levelHeld_) {
        tmLevel_.start();
    } else {
        tmLevel_.stop();
    }
}

void LDeviceSession::HoldLevelPolling(bool hold) {
    levelHeld_ = hold;
    SetLevelDisplay(levelDisplay_);
}

void LDeviceSession::OnLevelTick() {
    if (!link_ || !online_) {
        return;
    }
    constexpr int kMaxSkippedTicks = 3;
    if (levelPending_ && ++levelSkippedTicks_ <= kMaxSkippedTicks) {
        return;
    }
    levelPending_ = true;
    levelSkippedTicks_ = 0;
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetLevels), true);
}

void LDeviceSession::OnDisconnectTick() {
    tmDisconnect_.stop();
    if (link_) {
        Disconnect();
    }
}

void LDeviceSession::OnLockPromptTick() {
    tmLockPrompt_.stop();
    if (lockPromptDue_) {
        emit unlockPromptDue();
    }
}

} // namespace quarix
