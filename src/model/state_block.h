// The state block: the device's serialisation of one unit's settings, 16-bit values high byte
// first, carried in 8 chunks of 40 bytes; and the blocks and records built on it.
//   state block (295)         flag byte + preset block
//   preset block (294)        name (14) + InA, InB, Out1..Out4 + mute bits + bypass bits
//   device preset block (300) state block + 5 filler bytes
//   preset record (296)       preset number + state block
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "model/unit_image.h"

namespace quarix {

inline constexpr int kStateBlockSize = 295; // flag byte + name + parameters
inline constexpr int kChunkCount = 8;
inline constexpr int kChunkDataSize = 40;
inline constexpr int kPresetRecordSize = 296;      // preset number + state block
inline constexpr int kPresetBlockSize = 294;       // name + parameters (state block bytes 1..294)
inline constexpr int kDevicePresetBlockSize = 300; // flag + preset block + 5 filler bytes
inline constexpr std::uint8_t kUsedFlag = 0xFF;
inline constexpr std::uint8_t kEmptyRecordByte = 100; // 'd'

using StateBlock = std::array<std::uint8_t, kStateBlockSize>;
using PresetRecord = std::array<std::uint8_t, kPresetRecordSize>;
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

} // namespace quarix
