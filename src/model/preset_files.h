// The preset (.prs) and unit (.unt) files.
// 16-bit values in files are high byte first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/state_block.h"
#include "model/unit_image.h"

namespace quarix {

inline constexpr int kPresetFileSize = 296;   // preset block + CR LF
inline constexpr int kUnitFileSize = 9552;    // magic + 32 * (record + CR LF)
inline constexpr int kUnitFileMinSize = 9488; // 16 + 32 * 296
inline constexpr int kUnitRecordStride = 298;
inline constexpr char kUnitFileMagic[] = "****ZORBFile****"; // 16 bytes, no terminator on disk

// Messages shown to the user, blanks included.
inline constexpr char kMsgPresetUnmatched[] = " The unit type is unmatched!! ";
inline constexpr char kMsgUnitTooShort[] = " The file can not be loaded all presets !! ";
inline constexpr char kMsgUnitWrongMagic[] = " The file not match the machine !! ";

// Outcome of a file operation. `message` is what the user sees: one of the messages above for
// a format problem, or the system's reason for an I/O failure ("No such file or directory").
struct FileResult {
    bool ok = true;
    std::string message;
    explicit operator bool() const { return ok; }
};

// Saves go through a temporary file in the same folder renamed over the target, so a failed
// save never leaves a half-written file behind. A symbolic link is followed: its target is
// replaced and the link stays. In a folder that takes no new files, an existing file the user
// may write is written in place (truncated, written, synced).
FileResult SavePresetFile(const std::string& path, const UnitImage& image);
FileResult LoadPresetFile(const std::string& path, PresetBlock& out);
FileResult SaveUnitFile(const std::string& path, const PresetRecords& records,
                        const std::array<bool, kPresetCount>& used);
FileResult LoadUnitFile(const std::string& path, PresetRecords& out);

// Parsers behind the loaders, for in-memory data (fuzzers, the device's memory file).
FileResult ParsePresetFile(std::span<const std::uint8_t> data, PresetBlock& out);
FileResult ParseUnitFile(std::span<const std::uint8_t> data, PresetRecords& out);

// "dir.old/mix" + ".prs" -> "dir.old/mix.prs"; "mix.old.prs" -> "mix.prs".
std::string MakeFileName(const std::string& chosen, const std::string& extension);

} // namespace quarix
