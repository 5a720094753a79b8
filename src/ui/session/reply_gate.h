// LReplyGate: which replies the connection's own steps still wait for. Each request of the
// handshake and of the directory and state reads waits for exactly one reply: the same code
// (a state chunk for a state request) from the device it was sent to, carrying the chunk or
// slot it asked for. The first such reply is taken; a repeat (the answer to a rewrite), a
// reply nobody asked for, or one from another device is refused, so a late or chatty device
// can never move a step on twice or put data into the image that was not asked for.
//
// Pure C++; used on the GUI thread only.
#pragma once

#include <array>
#include <cstdint>

#include "frames/cmd.h"

namespace quarix {

class LReplyGate {
public:
    // A request on its way (the command as sent: its address is the destination).
    void Asked(const LCmd& request);
    // True when `reply` is the one awaited, which is then no longer awaited. Replies of codes
    // the gate does not track are always true: their handlers decide for themselves.
    bool Take(const LCmd& reply);
    // True while a reply of this code is awaited.
    bool Awaits(std::uint8_t replyCode) const;
    // Nothing awaited any more (a new link, a disconnect).
    void Clear() { awaited_ = {}; }

    static bool Tracks(std::uint8_t replyCode);

private:
    struct Awaited {
        bool active = false;
        std::uint8_t from = 0;
        int selector = -1; // chunk or slot number, -1 when the reply carries none
    };
    static int Slot(std::uint8_t replyCode);

    std::array<Awaited, 7> awaited_{};
};

} // namespace quarix
