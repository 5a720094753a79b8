#include "ui/session/channel_copy.h"

namespace quarix {

LChannelCopy::LChannelCopy(LDeviceSession& session, QObject* parent)
    : QObject(parent), session_(session) {}

void LChannelCopy::Copy(int number) {
    if (number < 0 || number >= static_cast<int>(kCopyTable.size())) {
        return;
    }
    if (session_.IsOnLine()) {
        // The device copies; nothing changes here until its state has been read again.
        session_.SetOpState(LOpState::Copy);
        session_.SendCommand(
            CM_MCS_CMD(session_.GetDeviceID(), kCodeCopy, static_cast<std::uint8_t>(number)), true);
        return;
    }
    session_.Unit().CopyChannel(number);
    emit refreshRequested();
}

} // namespace quarix
