// The state block in its byte forms, and the preset (.prs) and unit (.unt) files.
// 16-bit values in blocks and files are high byte first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/unit_control.h"
#include "model/unit_image.h"

namespace quarix {

inline constexpr int kPresetBlockSize = 294;       // name + parameters (state block bytes 1..294)
inline constexpr int kDevicePresetBlockSize = 300; // flag + preset block + 5 filler bytes
inline constexpr int kPresetFileSize = 296;        // preset block + CR LF
inline constexpr int kUnitFileSize = 9552;         // magic + 32 * (record + CR LF)
inline constexpr int kUnitFileMinSize = 9488;      // 16 + 32 * 296
inline constexpr int kUnitRecordStride = 298;
inline constexpr std::uint8_t kUsedFlag = 0xFF;
inline constexpr std::uint8_t kEmptyRecordByte = 100;        // 'd'
inline constexpr char kUnitFileMagic[] = "****ZORBFile****"; // 16 bytes, no terminator on disk

// Messages shown to the user, blanks included.
inline constexpr char kMsgPresetUnmatched[] = " The unit type is unmatched!! ";
inline constexpr char kMsgUnitTooShort[] = " The file can not be loaded all presets !! ";
inline constexpr char kMsgUnitWrongMagic[] = " The file not match the machine !! ";

using PresetBlock = std::array<std::uint8_t, kPresetBlockSize>;
using DevicePresetBlock = std::array<std::uint8_t, kDevicePresetBlockSize>;
using PresetRecords = std::array<PresetRecord, kPresetCount>;

PresetBlock PackPresetBlock(const UnitImage& image);
// Writes name and every parameter; the leading byte stays.
void UnpackPresetBlock(std::span<const std::uint8_t, kPresetBlockSize> block, UnitImage& image);

// State block (295 bytes): flag byte followed by the preset block.
StateBlock PackStateBlock(const UnitImage& image, std::uint8_t flag = kUsedFlag);
void UnpackStateBlock(const StateBlock& block, UnitImage& image);
// Device preset block (300 bytes): state block + 5 filler bytes (zero).
DevicePresetBlock PackDevicePresetBlock(const UnitImage& image, std::uint8_t flag = kUsedFlag);

// An empty preset record: 296 bytes of 'd'.
PresetRecord EmptyPresetRecord();

// Outcome of a file operation. `message` is what the user sees: one of the messages above for
// a format problem, or the system's reason for an I/O failure ("No such file or directory").
struct FileResult {
    bool ok = true;
    std::string message;
    explicit operator bool() const { return ok; }
};

// Saves go through a temporary file in the same folder renamed over the target, so a failed
// save never leaves a half-written file behind.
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
