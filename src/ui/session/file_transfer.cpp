/*
 * Moves presets between files on disk, the unit model and the device. PresetFileCommands turns the
 * unit's settings into one command per setting, and OpenPresetFile sends those commands while on
 * line. Upload and Download are chunked exchanges driven by session signals: OnReply routes chunk
 * replies by code, and OnAcknowledged starts a Download's first record once the factory reset is
 * acknowledged. kind_ and expectedChunk_ decide which frames count, so only one transfer runs at a
 * time. OnLinkLost ends whichever transfer is running and reports what the device holds.
 */
#include "ui/session/file_transfer.h"

#include <QStringList>
#include <algorithm>

#include "model/preset_files.h"
#include "ui/session/preset_directory.h"

namespace quarix {

namespace {

// Chunks are numbered 0..7, so each preset travels in eight chunks; reaching this number ends a
// preset in both directions.
constexpr std::uint8_t kLastChunk = 7;
// Seven full chunks of 40 bytes plus a last chunk of 20 make 300 bytes per preset on the way down.
constexpr std::size_t kChunkBytes = 40;

// Keeps only the low 8 bits: U8(257) is 1.
std::uint8_t U8(int v) {
    return static_cast<std::uint8_t>(v);
}

// Converts to the local 8-bit encoding, since the file functions take std::string paths.
std::string Path(const QString& path) {
    return path.toLocal8Bit().toStdString();
}

} // namespace

std::vector<LCmd> PresetFileCommands(const LUnitControl& unit, std::uint8_t id) {
    std::vector<LCmd> cmds;
    // A capacity hint only: with two inputs and four outputs in the order the header lists, 1 +
    // 2×14 + 4×12 + 6 gives 83; other counts still fit.
    cmds.reserve(83);
    cmds.push_back(CM_MCS_PRESETNAME(id, unit.Name()));
    // Emits one PEQ command per band of the group, with the band's bypass read separately from its
    // record.
    const auto peqs = [&](int group, int channel) {
        for (int band = 0; band < BandCount(group); ++band) {
            const PeqBandRecord b = unit.GetPeqBand(group, channel, band);
            cmds.push_back(CM_MCS_PEQ(id, U8(group), U8(channel), U8(band), b.gain, b.frequency,
                                      b.q, b.type, unit.GetPeqBypass(group, channel, band)));
        }
    };
    // Each crossover becomes two commands, high pass before low pass.
    const auto crossover = [&](int group, int channel) {
        const LUnitControl::Crossover x = unit.GetCrossover(group, channel);
        cmds.push_back(
            CM_MCS_HIGH_PASS(id, U8(group), U8(channel), x.highPass.frequency, x.highPass.slope));
        cmds.push_back(
            CM_MCS_LOW_PASS(id, U8(group), U8(channel), x.lowPass.frequency, x.lowPass.slope));
    };
    // Inputs are sent before outputs and mutes last; within a channel the push order here is the
    // order the device receives.
    for (int in = 0; in < kInputCount; ++in) {
        const GateRecord g = unit.GetGate(in);
        cmds.push_back(CM_MCS_GATE(id, U8(in), g.attack, g.release, g.threshold));
        cmds.push_back(CM_MCS_GAIN(id, kGroupInput, U8(in), unit.GetGain(kGroupInput, in)));
        cmds.push_back(CM_MCS_POLARITY(id, kGroupInput, U8(in), unit.GetPolarity(kGroupInput, in)));
        crossover(kGroupInput, in);
        peqs(kGroupInput, in);
        cmds.push_back(CM_MCS_DELAY(id, kGroupInput, U8(in), unit.GetDelay(kGroupInput, in)));
    }
    for (int out = 0; out < kOutputCount; ++out) {
        cmds.push_back(CM_MCS_MATRIX(id, U8(out), unit.GetMatrix(out)));
        crossover(kGroupOutput, out);
        peqs(kGroupOutput, out);
        cmds.push_back(CM_MCS_GAIN(id, kGroupOutput, U8(out), unit.GetGain(kGroupOutput, out)));
        cmds.push_back(
            CM_MCS_POLARITY(id, kGroupOutput, U8(out), unit.GetPolarity(kGroupOutput, out)));
        const LimitRecord l = unit.GetLimit(out);
        cmds.push_back(CM_MCS_LIMIT(id, U8(out), l.ratio, l.attack, l.release, l.threshold));
        cmds.push_back(CM_MCS_DELAY(id, kGroupOutput, U8(out), unit.GetDelay(kGroupOutput, out)));
    }
    // The mute byte is the channel's bit of the image's mute byte, as the file holds it.
    const UnitImage& image = unit.Image();
    for (int in = 0; in < kInputCount; ++in) {
        // Example: with inMute 0b11, input 0 sends 1 and input 1 sends 2, not 1.
        cmds.push_back(CM_MCS_MUTE(id, kGroupInput, U8(in), U8(image.inMute & (1 << in))));
    }
    for (int out = 0; out < kOutputCount; ++out) {
        cmds.push_back(CM_MCS_MUTE(id, kGroupOutput, U8(out), U8(image.outMute & (1 << out))));
    }
    return cmds;
}

// The upload timer is single shot: each finished Upload starts it once, and its timeout only emits
// unitFileDue.
LFileTransfer::LFileTransfer(LDeviceSession& session, int uploadSaveDelayMs, QObject* parent)
    : QObject(parent), session_(session) {
    tmUpload_.setObjectName(QStringLiteral("tmUpload"));
    tmUpload_.setSingleShot(true);
    tmUpload_.setInterval(uploadSaveDelayMs);
    connect(&tmUpload_, &QTimer::timeout, this, &LFileTransfer::unitFileDue);
    // These handlers see every reply and acknowledgement; each ignores what belongs to no running
    // transfer.
    connect(&session_, &LDeviceSession::replyReceived, this, &LFileTransfer::OnReply);
    connect(&session_, &LDeviceSession::acknowledged, this, &LFileTransfer::OnAcknowledged);
    connect(&session_, &LDeviceSession::disconnected, this, &LFileTransfer::OnLinkLost);
}

bool LFileTransfer::OpenPresetFile(const QString& path) {
    PresetBlock block{};
    // When loading fails, nothing reaches the image and no command is sent.
    const FileResult r = LoadPresetFile(Path(path), block);
    if (!r) {
        emit information(QString::fromStdString(r.message));
        return false;
    }
    // The image is overwritten before any command goes out, so the controls and the device agree
    // once imageChanged fires.
    UnpackPresetBlock(block, session_.Unit().Image());
    // Off line the file changes only the image; imageChanged still fires.
    if (session_.IsOnLine()) {
        for (const LCmd& cmd : PresetFileCommands(session_.Unit(), session_.GetDeviceID())) {
            session_.SendCommand(cmd, true);
        }
    }
    emit imageChanged();
    return true;
}

bool LFileTransfer::SavePresetFile(const QString& chosen, const UnitImage& image) {
    // The name comes from MakeFileName with ".prs"; a write error is reported through information
    // and the result's ok flag is returned.
    const std::string path = MakeFileName(Path(chosen), ".prs");
    const FileResult r = quarix::SavePresetFile(path, image);
    if (!r) {
        emit information(QString::fromStdString(r.message));
    }
    return r.ok;
}

bool LFileTransfer::CheckConnected() {
    if (!session_.IsOnLine()) {
        emit information(QStringLiteral("You Must Connect First !!"));
        return false;
    }
    return true;
}

// Preset numbers are 1-based while the used flags are 0-based. Example: with flags 2 and 5 set,
// NextUsedPreset(0) is 3 and NextUsedPreset(3) is 6; after 6 it returns 0, meaning none is left.
int LFileTransfer::NextUsedPreset(int after) const {
    for (int preset = after + 1; preset <= kPresetCount; ++preset) {
        if (session_.Unit().IsPresetUsed(preset - 1)) {
            return preset;
        }
    }
    return 0;
}

bool LFileTransfer::Upload() {
    // A running transfer refuses a new one silently; an off-line session is reported by
    // CheckConnected.
    if (kind_ != Kind::None || !CheckConnected()) {
        return false;
    }
    const auto& flags = session_.Unit().PresetFlags();
    // used is the progress maximum; the position advances once for each preset finished before the
    // last one.
    const int used = static_cast<int>(std::count(flags.begin(), flags.end(), true));
    if (used == 0) {
        emit information(QStringLiteral("No Saving Preset Exist!!"));
        return false;
    }
    // Stops a pending save-dialog tick from an earlier Upload, so unitFileDue cannot fire during
    // this one.
    tmUpload_.stop();
    kind_ = Kind::Upload;
    // used is at least 1 here, so this is never 0.
    uploadCounter_ = NextUsedPreset(0);
    uploadPosition_ = 0;
    emit progressStarted(QStringLiteral("Upload preset now , please wait..."), used);
    emit progressPosition(0);
    SelectUploadPreset(session_.GetDeviceID());
    return true;
}

void LFileTransfer::SelectUploadPreset(std::uint8_t address) {
    // The acknowledgement table asks for chunk 0 once the device has taken the selection.
    expectedChunk_ = 0;
    // The op state and expectedChunk_ are both set before the command goes out, so whatever
    // answers it is matched against this upload.
    session_.SetOpState(LOpState::Upload);
    session_.SendCommand(CM_MCS_CMD(address, kCodeSelectPreset, U8(uploadCounter_)), true);
}

// Replies with other codes are left to the other handlers connected to replyReceived.
void LFileTransfer::OnReply(const LCmd& frame) {
    if (frame.Code() == kCodeGetPreset) {
        OnUploadChunk(frame);
    } else if (frame.Code() == kCodeDownload) {
        OnDownloadChunk(frame);
    }
}

void LFileTransfer::OnUploadChunk(const LCmd& frame) {
    const Bytes& p = frame.Payload();
    // Only the chunk asked for counts; a reply without a chunk number is nobody's.
    if (kind_ != Kind::Upload || p.empty() || p[0] != expectedChunk_) {
        return;
    }
    // Stored before deciding what comes next, so the last chunk of a preset is saved too.
    session_.Unit().ReceivePresetChunk(uploadCounter_, p);
    const int n = p[0];
    // Example: when chunk 3 arrives, expectedChunk_ becomes 4 and chunk 4 is requested from the
    // address that answered.
    if (n < kLastChunk) {
        expectedChunk_ = n + 1;
        session_.SendCommand(CM_MCS_CMD(frame.Address(), kCodeGetPreset, U8(n + 1)), true);
        return;
    }
    // After chunk 7 the next used preset is selected; with none left the upload ends.
    const int next = NextUsedPreset(uploadCounter_);
    if (next == 0) {
        kind_ = Kind::None;
        expectedChunk_ = -1;
        emit progressFinished();
        emit windowEnabled(true);
        // The save dialog is due uploadSaveDelayMs after the last chunk, through unitFileDue.
        tmUpload_.start();
        return;
    }
    uploadCounter_ = next;
    // The position counts finished presets: with three used presets it reaches 2 before
    // progressFinished.
    emit progressPosition(++uploadPosition_);
    SelectUploadPreset(frame.Address());
}

bool LFileTransfer::SaveUnitFile(const QString& chosen) {
    // An empty name writes nothing and emits no message.
    if (chosen.isEmpty()) {
        return false;
    }
    const std::string path = MakeFileName(Path(chosen), ".unt");
    // Writes the records and flags as they stand in the unit model, which an Upload fills.
    const FileResult r =
        quarix::SaveUnitFile(path, session_.Unit().PresetRecords(), session_.Unit().PresetFlags());
    if (!r) {
        emit information(QString::fromStdString(r.message));
    }
    return r.ok;
}

bool LFileTransfer::Download(const QString& path) {
    if (kind_ != Kind::None || !CheckConnected()) {
        return false;
    }
    // Loaded into a local first, so a refused file leaves downloadBuffer_ as it was.
    PresetRecords records{};
    const FileResult r = LoadUnitFile(Path(path), records);
    if (!r) {
        emit information(QString::fromStdString(r.message));
        return false;
    }
    downloadBuffer_ = records;
    downloadCounter_ = 1;
    written_.clear();
    // -1 marks the wait for the factory-reset acknowledgement; OnAcknowledged sends the first
    // record only while it holds.
    expectedChunk_ = -1;
    kind_ = Kind::Download;
    // Level polling stays held for the whole Download and is released by FinishDownload or
    // OnLinkLost.
    session_.HoldLevelPolling(true);
    session_.SetOpState(LOpState::Download);
    session_.SetReplyWait(session_.Timings().chainLongWait);
    session_.SendCommand(CM_MCS_CMD(session_.GetDeviceID(), kCodeFactoryDefault), true);
    emit windowEnabled(false);
    // The maximum is the full preset count because downloadCounter_ passes every slot, used or
    // not.
    emit progressStarted(QStringLiteral("Download preset now , please wait..."), kPresetCount);
    emit progressPosition(0);
    return true;
}

void LFileTransfer::OnAcknowledged(LOpState state) {
    // Once a chunk has gone out, expectedChunk_ is at least 0, so later acknowledgements do not
    // restart the records; chunk replies drive the Download from there.
    if (state == LOpState::Download && kind_ == Kind::Download && expectedChunk_ < 0) {
        SendNextRecord();
    }
}

void LFileTransfer::SendNextRecord() {
    // Skips records whose byte 1 is not kUsedFlag and moves the bar for each skipped slot; with no
    // used record it finishes at once.
    while (downloadCounter_ <= kPresetCount) {
        if (downloadBuffer_[static_cast<std::size_t>(downloadCounter_ - 1)][1] == kUsedFlag) {
            SendDownloadChunk(0);
            return;
        }
        ++downloadCounter_;
        emit progressPosition(downloadCounter_);
    }
    FinishDownload();
}

void LFileTransfer::SendDownloadChunk(int chunk) {
    // downloadCounter_ is 1-based, so both the record index and the device slot are
    // downloadCounter_ - 1.
    const PresetRecord& record = downloadBuffer_[static_cast<std::size_t>(downloadCounter_ - 1)];
    // Device preset block offset x is record byte x + 1; the five filler bytes are zero.
    std::array<std::uint8_t, kChunkBytes> data{};
    const std::size_t start = static_cast<std::size_t>(chunk) * kChunkBytes;
    // Example: chunk 2 covers offsets 80..119 and reads record bytes 81..120; chunk 7 covers
    // offsets 280..299.
    const std::size_t length = chunk == kLastChunk ? 20 : kChunkBytes;
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t x = start + i;
        data[i] = x + 1 < record.size() ? record[x + 1] : 0;
    }
    // Set before sending, so the reply for this chunk is the only one OnDownloadChunk takes.
    expectedChunk_ = chunk;
    session_.SendCommand(CM_MCS_DOWNLOAD(session_.GetDeviceID(), U8(downloadCounter_ - 1),
                                         U8(chunk), length, data.data()),
                         true);
}

void LFileTransfer::OnDownloadChunk(const LCmd& frame) {
    const Bytes& p = frame.Payload();
    // Another state, an empty payload or another chunk number leaves the Download where it is.
    if (kind_ != Kind::Download || p.empty() || p[0] != expectedChunk_) {
        return;
    }
    const int n = p[0];
    if (n < kLastChunk) {
        SendDownloadChunk(n + 1);
        return;
    }
    // A slot counts as written only after its last chunk is answered; OnLinkLost reports these
    // slots.
    written_.push_back(downloadCounter_ - 1);
    ++downloadCounter_;
    emit progressPosition(downloadCounter_);
    // After the last slot it finishes here; otherwise SendNextRecord skips unused slots and may
    // finish by itself.
    if (downloadCounter_ > kPresetCount) {
        FinishDownload();
    } else {
        SendNextRecord();
    }
}

void LFileTransfer::FinishDownload() {
    kind_ = Kind::None;
    expectedChunk_ = -1;
    emit progressFinished();
    emit windowEnabled(true);
    // Re-reads the preset directory with the long reply wait, so the lists show what the device
    // now holds.
    session_.SetReplyWait(session_.Timings().chainLongWait);
    session_.ReadPresetDirectory();
    session_.HoldLevelPolling(false);
}

void LFileTransfer::OnLinkLost() {
    // The kind is saved before clearing, so the message matches the transfer that was running; a
    // link loss while idle only resets state.
    const Kind kind = kind_;
    kind_ = Kind::None;
    expectedChunk_ = -1;
    if (kind == Kind::None) {
        return;
    }
    emit progressFinished();
    emit windowEnabled(true);
    if (kind == Kind::Upload) {
        emit information(QStringLiteral("The link to the device was lost during Upload!! "
                                        "No file was written; connect and upload again."));
        return;
    }
    // Only a Download holds level polling, so only this path releases it.
    session_.HoldLevelPolling(false);
    QStringList names;
    for (int slot : written_) {
        // written_ holds 0-based slots: slot 2 is shown as "U02" through PresetNumberText(3).
        names.append(PresetNumberText(slot + 1));
    }
    const QString holds =
        names.isEmpty() ? QStringLiteral("no user preset")
                        : QStringLiteral("only the presets ") + names.join(QStringLiteral(", "));
    emit information(QStringLiteral("The link to the device was lost during Download!! The device "
                                    "was reset to its factory state and holds %1. Connect and "
                                    "download the file again.")
                         .arg(holds));
}

} // namespace quarix
