// VirtualDevice: the memory and the protocol brain of one processor with one device ID.
// It turns each command addressed to it into at most one answer frame and keeps its
// settings the way a real unit would. It knows nothing of serial lines (VirtualLine does).
// Every public member is thread-safe: the line thread answers while tests or the editor's
// demo mode read snapshots.
//
// Where the editor does not look, the device behaves like this:
// - keep-alive (18) and probe (16) are echoed with their own code, never ACKed, so that a
//   late keep-alive answer cannot continue a pending store or recall chain; unknown codes
//   and commands with unusable arguments (channel 5, slot 40) are ACKed and change nothing;
// - the status answer is 6 bytes: preset number, test signal, sine number, 0, 0, lock flag;
// - CM_MCS_PRESETNAME names the current settings at once and is remembered for the next
//   store, even across a recall; recalling an empty slot keeps the settings;
// - a password check on an unlocked device passes; factory default also resets the current
//   settings and the preset number, but not the lock.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "device/levels.h"
#include "frames/cmd.h"
#include "model/preset_files.h"
#include "model/unit_control.h"
#include "model/unit_image.h"

namespace quarix::device {

// The type and version text the editor accepts.
inline constexpr char kDefaultVersion[] = "2x4 V014";
inline constexpr std::size_t kPasswordLength = 4;
// Preset number of the read-only factory preset; user presets are 1..32.
inline constexpr int kFactoryPreset = 0;

struct DeviceConfig {
    std::uint8_t id = 1;                   // 1..254
    std::string version = kDefaultVersion; // answer to CM_MCS_GET_TYPE, at most 254 bytes
    // Start with the front panel locked under this password (at most 4 characters).
    std::optional<std::string> lockedPassword;
    // Seed of the level flicker; devices with different seeds move differently.
    std::uint64_t seed = 1;
};

class VirtualDevice {
public:
    explicit VirtualDevice(const DeviceConfig& config);

    VirtualDevice(const VirtualDevice&) = delete;
    VirtualDevice& operator=(const VirtualDevice&) = delete;

    std::uint8_t Id() const { return id_; }

    // Handles one command; its Address() is the destination. Returns the encoded answer
    // frame, or nothing: for a command to another ID, to 255 (which every device obeys but
    // none answers), and for CM_MCS_RELEASE.
    Bytes Answer(const LCmd& command);

    // The user presets live in a unit file: loaded now (a missing file means empty slots)
    // and written again after every change of a slot. A file that exists but cannot be read
    // as a unit file is refused, so it is never overwritten. Returns false with `error`.
    bool AttachMemoryFile(const std::string& path, std::string* error);
    // The last failure to write the memory file, empty when the last write worked.
    std::string MemoryError() const;

    // --- Snapshots and set-up (tests, demo mode) ---
    UnitImage Current() const;
    void SetCurrent(const UnitImage& image);
    // Current settings as the 300-byte block that CM_MCS_GET_STATE reads.
    DevicePresetBlock CurrentBlock() const;
    int PresetNumber() const;             // 0 factory, 1..32
    int SelectedPreset() const;           // the preset that CM_MCS_GET_PRESET reads
    std::string PendingName() const;      // last CM_MCS_PRESETNAME, 14 bytes, empty if none
    bool IsSlotUsed(int slot) const;      // slot index 0..31
    std::string SlotName(int slot) const; // 14 bytes as stored
    std::optional<UnitImage> StoredPreset(int slot) const; // nothing for an empty slot
    DevicePresetBlock SlotBlock(int slot) const;
    // Stores `image` under `name` (padded with blanks to 14) into slot index 0..31, as a
    // store from the front panel would. False for a slot outside 0..31.
    bool StorePreset(int slot, std::string_view name, const UnitImage& image);
    bool Locked() const;
    std::string Password() const; // 4 bytes, zero-padded
    // Sets the password (padded with zero bytes to 4) and locks, like CM_MCS_SET_LOCK.
    void Lock(std::string_view password);
    WorkMode Mode() const;
    LevelWords Levels() const; // what CM_MCS_GET_LEVELS would answer now
    std::uint64_t CommandsHandled() const;

private:
    using Clock = std::chrono::steady_clock;

    Bytes HandleLocked(const LCmd& command, bool answer);
    void ApplyParameter(std::uint8_t code, std::span<const std::uint8_t> p);
    void Copy(int number);
    void StoreSlotLocked(int slot, const DevicePresetBlock& block);
    void ClearSlotsLocked();
    void SaveMemoryLocked();
    DevicePresetBlock SelectedBlockLocked() const;
    LevelWords LevelsLocked() const;

    const std::uint8_t id_;
    const std::string version_;
    const std::uint64_t seed_;
    const Clock::time_point start_;

    mutable std::mutex mu_;
    LUnitControl settings_; // the current settings (its image)
    int presetNumber_ = kFactoryPreset;
    int selected_ = 1;
    std::optional<std::array<char, kNameLength>> pendingName_;
    std::array<DevicePresetBlock, kPresetCount> slots_{};
    // Download chunks collect here per slot until chunk 7 stores them.
    std::array<DevicePresetBlock, kPresetCount> staging_{};
    bool locked_ = false;
    std::array<char, kPasswordLength> password_{};
    WorkMode mode_;
    std::string memoryPath_;
    std::string memoryError_;
    std::uint64_t handled_ = 0;
};

} // namespace quarix::device
