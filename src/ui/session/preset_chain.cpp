/*
 * Starts the store and recall chains. Each one sets the session's op state, reply wait and current
 * preset before sending the first command. The session's acknowledgement table then continues from
 * that first command.
 */
#include "ui/session/preset_chain.h"

#include "frames/cmd.h"
#include "ui/session/device_session.h"

namespace quarix {

LPresetChain::LPresetChain(LDeviceSession& session, QObject* parent)
    : QObject(parent), session_(session) {}

QString LPresetChain::PaddedName(const QString& typed) {
    // Example: "Live" becomes "Live" followed by ten blanks; a longer name is cut to its first 14
    // characters.
    return typed.left(kNameLength).leftJustified(kNameLength, QLatin1Char(' '));
}

bool LPresetChain::Store(int slot, const QString& typed) {
    if (slot < 0 || slot >= kPresetCount) {
        return false;
    }
    const QString name = PaddedName(typed);
    // The name reaches the session before the on-line check, so off line the list changes but
    // false is returned.
    session_.SetPresetName(slot, name);
    if (!session_.IsOnLine()) {
        return false;
    }
    session_.SetOpState(LOpState::Store);
    // The slot is 0-based and preset numbers are 1-based: slot 0 is preset 1, shown as "U00".
    session_.SetCurrentPreset(slot + 1);
    session_.Unit().SetPresetUsed(slot, true);
    const QByteArray bytes = name.toLatin1();
    session_.Unit().SetName(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    emit presetStripChanged(PresetNumberText(slot + 1), typed.left(kNameLength));
    session_.SetReplyWait(session_.Timings().chainLongWait);
    session_.SendCommand(
        CM_MCS_PRESETNAME(
            session_.GetDeviceID(),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
        true);
    return true;
}

bool LPresetChain::Recall(int preset) {
    // 0 is accepted here as the factory preset.
    if (preset < 0 || preset > kPresetCount || !session_.IsOnLine()) {
        return false;
    }
    session_.SetOpState(LOpState::Recall);
    session_.SetReplyWait(session_.Timings().recallWait);
    session_.SetCurrentPreset(preset);
    session_.SendCommand(
        CM_MCS_CMD(session_.GetDeviceID(), kCodeRecall, static_cast<std::uint8_t>(preset)), true);
    return true;
}

} // namespace quarix
