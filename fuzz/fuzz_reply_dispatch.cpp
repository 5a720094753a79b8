// Received bytes through the editor's reassembly and into the session's frame dispatch, as the
// link thread hands them over. The first byte chooses which of the session's reads is under
// way (preset directory, state), so that the awaited replies -- directory, names, state chunks
// unpacked into the image -- are reached; the rest is the byte stream, given up at its end as
// after a quiet line. Nothing may crash, read out of bounds or leave the image unsound.
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "frames/frame_assembler.h"
#include "ui/session/device_session.h"

using namespace quarix;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    LDeviceSession session;
    session.SetRefreshing(false);
    session.SetDeviceID(1 + data[0] % 3);
    if (data[0] & 0x10) {
        session.ReadPresetDirectory();
    }
    if (data[0] & 0x20) {
        session.ReadState();
    }
    FrameAssembler assembler;
    std::vector<FrameAssembler::Event> events;
    auto deliver = [&] {
        for (const auto& e : events) {
            if (e.kind == FrameAssembler::Event::Kind::kFrame) {
                if (CheckFrame(e.bytes) != FrameFault::kNone) {
                    __builtin_trap(); // the assembler let a bad frame through
                }
                session.LinkFrame(nullptr, e.bytes, 0); // no link: the dispatch alone
            }
        }
        events.clear();
    };
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    // Fed in small reads, as the port delivers them.
    for (std::size_t i = 0; i < stream.size(); i += 7) {
        assembler.Feed(stream.subspan(i, std::min<std::size_t>(7, stream.size() - i)), events);
        deliver();
    }
    assembler.Flush(events);
    deliver();
    if (assembler.HasPartial()) {
        __builtin_trap();
    }
    return 0;
}
