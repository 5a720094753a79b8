// A preset file read from disk, and the same bytes as state and preset chunks from a device.
// Nothing may be read or written outside a buffer; a parsed block survives unpack and repack.
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/preset_files.h"
#include "model/unit_control.h"

using namespace quarix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> in(data, size);

    PresetBlock block{};
    if (ParsePresetFile(in, block)) {
        UnitImage image = DefaultImage();
        UnpackPresetBlock(block, image);
        if (PackPresetBlock(image) != block) {
            __builtin_trap();
        }
    }

    // Chunk stream: byte 0 is the preset number, then chunks as [length][payload...].
    if (size == 0) {
        return 0;
    }
    LUnitControl unit;
    const int preset = data[0];
    std::size_t pos = 1;
    while (pos < size) {
        const std::size_t length = data[pos++];
        const std::size_t take = length < size - pos ? length : size - pos;
        const auto payload = in.subspan(pos, take);
        unit.ReceiveStateChunk(payload);
        unit.ReceivePresetChunk(preset, payload);
        pos += take;
    }
    return 0;
}
