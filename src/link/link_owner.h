// LLinkOwner: what an LCommProc reports to, on the thread the LCommProc lives on (the GUI
// thread). The main window implements it.
#pragma once

#include <cstdint>

#include "frames/cmd.h"

namespace quarix {

class LCommProc;

class LLinkOwner {
public:
    virtual ~LLinkOwner() = default;

    // A complete frame from the device, from the first 0x10 to the checksum (checksum and end
    // markers not checked); valid only during the call. elapsedMs: milliseconds since the frame
    // in flight was written. The link thread waits until this returns; the owner may call
    // link->Send, link->Close, or destroy the link from here.
    virtual void LinkFrame(LCommProc* link, const Bytes& frame, std::uint32_t elapsedMs) = 0;

    // A link error (kLinkErr* in link/comm.h); value is the held frame's destination for codes
    // 0 and 6, else 0. Posted: the link thread does not wait. Never called after link->Close()
    // has returned. The owner may close or destroy the link from here.
    virtual void LinkError(LCommProc* link, int code, int value) = 0;
};

} // namespace quarix
