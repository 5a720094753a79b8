// Received bytes decoded as a frame (mode 1) and as a bare payload (mode 0), then encoded again.
// Decoding must never read past the input, and a decoded command must survive a re-encode.
#include <cstddef>
#include <cstdint>
#include <span>

#include "frames/cmd.h"

using namespace quarix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> in(data, size);

    const LCmd framed(in, kModeFramed);
    if (framed.Payload().size() > kMaxPayload ||
        (size <= 6 ? !framed.Payload().empty() : framed.Payload().size() > size - 6)) {
        __builtin_trap(); // more payload than the input holds
    }
    const Bytes frame = framed.Encode(kModeFramed);
    // LEN = payload size + 1, frame = LEN + 8 bytes.
    if (frame.size() != framed.Payload().size() + 1 + kFrameOverhead) {
        __builtin_trap();
    }
    // Our own frame decodes to the same code and payload (the source byte is the editor's 0).
    const LCmd again(frame, kModeFramed);
    if (again.Code() != framed.Code() || again.Payload() != framed.Payload() ||
        again.Address() != kEditorAddress) {
        __builtin_trap();
    }
    (void)framed.Encode(kModeBare);
    (void)framed.Encode(7);

    const LCmd bare(in, kModeBare);
    if (bare.Payload().size() != size || bare.Code() != 0 || bare.Address() != 0) {
        __builtin_trap();
    }
    const Bytes bareFrame = bare.Encode(kModeFramed);
    if (size > kMaxPayload ? !bareFrame.empty() : bareFrame.size() != size + 1 + kFrameOverhead) {
        __builtin_trap(); // an over-long payload cannot be framed
    }
    return 0;
}
