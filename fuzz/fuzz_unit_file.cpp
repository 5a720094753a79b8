// A unit file read from disk: any length, any bytes. Records come from stride 298 and read as
// zero past the end of a short file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/preset_files.h"

using namespace quarix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PresetRecords records{};
    if (!ParseUnitFile(std::span<const std::uint8_t>(data, size), records)) {
        return 0;
    }
    for (std::size_t k = 0; k < records.size(); ++k) {
        for (std::size_t i = 0; i < records[k].size(); ++i) {
            const std::size_t at = 16 + k * kUnitRecordStride + i;
            if (records[k][i] != (at < size ? data[at] : 0)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
