/*
 * Tracks which replies are awaited. Asked records, per tracked reply code, the address asked and,
 * for numbered replies, the number asked for. Take accepts a reply only when it matches, then
 * clears the slot. Codes outside the table always pass.
 */
#include "ui/session/reply_gate.h"

namespace quarix {

namespace {
// Reply codes tracked, by slot.
constexpr std::array<std::uint8_t, 7> kTracked = {
    kCodeProbe,       kCodeGetType,       kCodeGetStatus, kCodeGetPresetTable,
    kCodeGetPresetNo, kCodeGetPresetName, kCodeStateChunk};

// The reply code a request waits for, or 0 when the gate does not track it.
std::uint8_t ReplyCodeOf(std::uint8_t requestCode) {
    // A state request is answered by a state chunk, so it waits in that slot.
    if (requestCode == kCodeGetState) {
        return kCodeStateChunk;
    }
    if (requestCode == kCodeSelectPreset) {
        return 0; // same number as a state chunk, but answered by an acknowledgement
    }
    return LReplyGate::Tracks(requestCode) ? requestCode : 0;
}
} // namespace

int LReplyGate::Slot(std::uint8_t replyCode) {
    for (std::size_t i = 0; i < kTracked.size(); ++i) {
        if (kTracked[i] == replyCode) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool LReplyGate::Tracks(std::uint8_t replyCode) {
    return Slot(replyCode) >= 0;
}

void LReplyGate::Asked(const LCmd& request) {
    const std::uint8_t reply = ReplyCodeOf(request.Code());
    const int slot = reply == 0 ? -1 : Slot(reply);
    if (slot < 0) {
        return;
    }
    Awaited& a = awaited_[static_cast<std::size_t>(slot)];
    a.active = true;
    a.from = request.Address();
    const bool numbered = reply == kCodeStateChunk || reply == kCodeGetPresetName;
    // Example: asking for state chunk 3 sets the selector to 3, and a chunk 4 reply is then
    // refused.
    a.selector = numbered && !request.Payload().empty() ? request.Payload()[0] : -1;
}

bool LReplyGate::Take(const LCmd& reply) {
    const int slot = Slot(reply.Code());
    if (slot < 0) {
        // Untracked codes are never filtered.
        return true;
    }
    Awaited& a = awaited_[static_cast<std::size_t>(slot)];
    if (!a.active || reply.Address() != a.from) {
        return false;
    }
    if (a.selector >= 0 && (reply.Payload().empty() || reply.Payload()[0] != a.selector)) {
        return false;
    }
    // Clearing the slot means a duplicate of the same reply is refused.
    a.active = false;
    return true;
}

bool LReplyGate::Awaits(std::uint8_t replyCode) const {
    const int slot = Slot(replyCode);
    return slot >= 0 && awaited_[static_cast<std::size_t>(slot)].active;
}

} // namespace quarix
