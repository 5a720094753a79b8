/*
 * Simulates one addressed processor unit behind the serial protocol. Answer filters by destination
 * address and takes the mutex. HandleLocked then decodes the command code, changes the current
 * settings, the preset slots, the lock or the work mode, and encodes at most one reply frame.
 * Parameter commands go through ApplyParameter to the editor's own LUnitControl setters, so device
 * and editor images change the same way. Stored presets live in slots_ as packed blocks whose
 * first byte is the used flag and whose next kNameLength bytes are the name, with staging_
 * shadowing them for chunked downloads. Every slot change is written through to the attached
 * memory file.
 */
#include "device/virtual_device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "device/wire.h"

namespace quarix::device {

namespace {

using Payload = std::span<const std::uint8_t>;

// Narrows to one byte; a value above 255 wraps modulo 256.
std::uint8_t U8(int v) {
    return static_cast<std::uint8_t>(v);
}

// Payload byte i, or 0 when the payload is too short: a short command is applied with zeros
// rather than read past its end.
std::uint8_t At(Payload p, std::size_t i) {
    return i < p.size() ? p[i] : 0;
}

std::uint16_t WordLowFirst(Payload p, std::size_t i) {
    // Reads a 16-bit value stored low byte first: 0x34 at i and 0x12 at i+1 give 0x1234. Missing
    // bytes count as zero, so a payload ending at i yields just the low byte.
    return static_cast<std::uint16_t>(At(p, i) | (At(p, i + 1) << 8));
}

DevicePresetBlock EmptySlotBlock() {
    // An empty slot reads back as the factory settings without the used flag.
    return PackDevicePresetBlock(DefaultImage(), 0x00);
}

// Unpacks only the first state-block-sized part of a preset block over a default image, so fields
// the state block does not carry keep their factory values.
UnitImage ImageFromBlock(const DevicePresetBlock& block) {
    StateBlock state{};
    std::copy_n(block.begin(), state.size(), state.begin());
    UnitImage image = DefaultImage();
    UnpackStateBlock(state, image);
    return image;
}

// Copies up to N bytes and fills the rest with the pad: "ab" with N 4 and pad '\0' gives a, b, 0,
// 0, and longer input is cut to N. Padding both sides of a comparison the same way lets a short
// password match the stored padded one.
template <std::size_t N> std::array<char, N> PaddedText(Payload bytes, char pad) {
    std::array<char, N> out;
    out.fill(pad);
    for (std::size_t i = 0; i < N && i < bytes.size(); ++i) {
        out[i] = static_cast<char>(bytes[i]);
    }
    return out;
}

template <std::size_t N> std::array<char, N> PaddedText(std::string_view text, char pad) {
    return PaddedText<N>(Payload(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                         pad);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // A path counts as present unless stat fails with ENOENT, so a file that exists but cannot be
    // inspected is still handed to the loader, which refuses it, instead of being treated as
    // missing and later overwritten.
    return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

} // namespace

VirtualDevice::VirtualDevice(const DeviceConfig& config)
    : id_(config.id), version_(config.version.substr(0, kMaxPayload)),
      seed_(config.seed * 1000003ULL + config.id), start_(Clock::now()) {
    slots_.fill(EmptySlotBlock());
    // Staging starts equal to the slots, so a download that sends only some chunks keeps the rest
    // of the block as stored.
    staging_ = slots_;
    if (config.lockedPassword) {
        locked_ = true;
        password_ = PaddedText<kPasswordLength>(*config.lockedPassword, '\0');
    }
}

Bytes VirtualDevice::Answer(const LCmd& command) {
    // The address check needs no lock because id_ is const, and frames for other IDs are not
    // counted in handled_. A broadcast is applied with answer false, so it is never answered.
    const std::uint8_t to = command.Address();
    if (to != id_ && to != kBroadcastAddress) {
        return {};
    }
    std::lock_guard lock(mu_);
    ++handled_;
    return HandleLocked(command, to == id_);
}

// Must be called with mu_ held. The reply code defaults to an ACK with an empty payload; cases
// that answer with data switch replyCode to their own code.
Bytes VirtualDevice::HandleLocked(const LCmd& command, bool answer) {
    const Payload p = command.Payload();
    const std::uint8_t code = command.Code();
    std::uint8_t replyCode = kCodeAck;
    Bytes reply;

    switch (code) {
    case kCodeRelease:
        // The editor lets go of the line; nobody answers.
        return {};
    case kCodeProbe:
    case kCodeKeepAlive:
        // An echo, not an ACK: an ACK would continue whatever chain the editor has pending.
        replyCode = code;
        break;
    case kCodeGetType:
        replyCode = code;
        reply.assign(version_.begin(), version_.end());
        break;
    case kCodeGetPresetNo:
        replyCode = code;
        reply.push_back(U8(presetNumber_));
        break;
    case kCodeRecall: {
        const int preset = At(p, 0);
        // Preset 0 recalls the factory defaults. Since At yields 0..255 and 0 is caught here,
        // preset - 1 in the next branch is always a valid slot index.
        if (preset == kFactoryPreset) {
            settings_.Image() = DefaultImage();
            presetNumber_ = preset;
        } else if (preset <= kPresetCount && slots_[preset - 1][0] == kUsedFlag) {
            settings_.Image() = ImageFromBlock(slots_[preset - 1]);
            presetNumber_ = preset;
        }
        // An empty or unknown slot leaves the settings as they are.
        break;
    }
    case kCodeStore: {
        const int preset = At(p, 0);
        if (preset >= 1 && preset <= kPresetCount) {
            // The pending name is not cleared after a store, so later stores without a new name
            // reuse it.
            if (pendingName_) {
                settings_.Image().name = *pendingName_;
            }
            // StoreSlotLocked also updates the staging copy and rewrites the memory file.
            StoreSlotLocked(preset - 1, PackDevicePresetBlock(settings_.Image(), kUsedFlag));
            presetNumber_ = preset;
        }
        break;
    }
    case kCodeGetPresetTable:
        replyCode = code;
        for (const DevicePresetBlock& slot : slots_) {
            // One byte per slot, in slot order: kUsedFlag for a stored preset, 0 for anything else
            // in the flag byte.
            reply.push_back(slot[0] == kUsedFlag ? kUsedFlag : 0x00);
        }
        break;
    case kCodeFactoryDefault:
        // Back to the factory state, stored presets included.
        ClearSlotsLocked();
        settings_.Image() = DefaultImage();
        presetNumber_ = kFactoryPreset;
        pendingName_.reset();
        SaveMemoryLocked();
        break;
    case kCodeSelectPreset: {
        const int preset = At(p, 0);
        // The empty check matters because At would read a missing byte as 0 and select the factory
        // preset. Values above kPresetCount are ignored.
        if (!p.empty() && preset <= kPresetCount) {
            selected_ = preset;
        }
        break;
    }
    case kCodeDownload: {
        // chunk, slot index, data; answered with the chunk number.
        replyCode = code;
        const int chunk = At(p, 0);
        const int slot = At(p, 1);
        // The chunk number is echoed even when the chunk or slot is out of range and nothing is
        // written.
        reply.push_back(U8(chunk));
        if (p.size() >= 2 && chunk < kChunkCount && slot < kPresetCount) {
            DevicePresetBlock& stage = staging_[static_cast<std::size_t>(slot)];
            // Chunk c lands at offset c × kChunkDataSize of the slot's staging block. The copy is
            // bounded by the data bytes sent, one chunk's size and what is left of the block.
            const std::size_t start = static_cast<std::size_t>(chunk) * kChunkDataSize;
            const std::size_t n =
                std::min({p.size() - 2, std::size_t{kChunkDataSize}, stage.size() - start});
            std::copy_n(p.begin() + 2, n, stage.begin() + static_cast<std::ptrdiff_t>(start));
            // Only the last chunk commits the staging block to the slot. Earlier chunks can arrive
            // in any order, and a download that stops short leaves the stored slot unchanged.
            if (chunk == kChunkCount - 1) {
                StoreSlotLocked(slot, stage);
            }
        }
        break;
    }
    case kCodePresetName: {
        // The name of the next store, and of the current settings from now on (opening a
        // preset file sends it without a store).
        const auto name = PaddedText<kNameLength>(p, ' ');
        pendingName_ = name;
        settings_.Image().name = name;
        break;
    }
    case kCodeGetState:
    case kCodeGetPreset: {
        // State reads answer with kCodeStateChunk rather than their own code. GetState packs the
        // live settings with the used flag; GetPreset reads the preset chosen by
        // kCodeSelectPreset.
        replyCode = code == kCodeGetState ? kCodeStateChunk : kCodeGetPreset;
        const int chunk = At(p, 0);
        reply.push_back(U8(chunk));
        if (chunk < kChunkCount) {
            const DevicePresetBlock block =
                code == kCodeGetState ? PackDevicePresetBlock(settings_.Image(), kUsedFlag)
                                      : SelectedBlockLocked();
            // Uses the same chunk layout as the download: chunk c starts at c × kChunkDataSize,
            // and the final chunk carries only what is left of the block.
            const std::size_t start = static_cast<std::size_t>(chunk) * kChunkDataSize;
            const std::size_t n = std::min<std::size_t>(kChunkDataSize, block.size() - start);
            reply.insert(reply.end(), block.begin() + static_cast<std::ptrdiff_t>(start),
                         block.begin() + static_cast<std::ptrdiff_t>(start + n));
        }
        break;
    }
    case kCodeGetPresetName: {
        replyCode = code;
        const int slot = At(p, 0);
        reply.push_back(U8(slot));
        if (slot < kPresetCount) {
            const DevicePresetBlock& block = slots_[static_cast<std::size_t>(slot)];
            // The name bytes follow the flag byte in a block. An empty slot answers with the name
            // packed from the default image.
            reply.insert(reply.end(), block.begin() + 1, block.begin() + 1 + kNameLength);
        } else {
            // An index past the last slot answers with kNameLength zero bytes after the echoed
            // index.
            reply.insert(reply.end(), kNameLength, 0);
        }
        break;
    }
    case kCodeCopy:
        Copy(At(p, 0));
        break;
    case kCodeGetStatus:
        // preset number, test signal, sine number, two reserved bytes, lock flag.
        replyCode = code;
        reply = {U8(presetNumber_), mode_.signal, mode_.sine, 0, 0, U8(locked_ ? 1 : 0)};
        break;
    case kCodePassSubmit: {
        replyCode = code;
        const std::uint8_t kind = At(p, 0);
        std::uint8_t verdict = 0;
        // Only kind 0 is checked; any other kind answers with verdict 0 and changes nothing. The
        // tried password is zero-padded like the stored one, so "12" matches a password set as
        // "12".
        if (kind == 0) {
            const auto tried =
                PaddedText<kPasswordLength>(p.size() > 1 ? p.subspan(1) : Payload{}, '\0');
            if (!locked_ || tried == password_) {
                locked_ = false;
                verdict = 1;
            }
        }
        reply = {kind, verdict};
        break;
    }
    case kCodeSetLock:
        // Sets a new password whatever the current lock state; no earlier password is asked for.
        password_ = PaddedText<kPasswordLength>(p, '\0');
        locked_ = true;
        break;
    case kCodeWorkMode:
        mode_.signal = At(p, 0);
        mode_.sine = At(p, 1);
        break;
    case kCodeGetLevels:
        replyCode = code;
        // Levels depend on the time since construction, so two reads can answer differently.
        reply = PackLevelWords(LevelsLocked());
        break;
    case kCodeGate:
    case kCodeLowPass:
    case kCodeHighPass:
    case kCodePeq:
    case kCodeGain:
    case kCodeMute:
    case kCodePolarity:
    case kCodeLimit:
    case kCodeDelay:
    case kCodeMatrix:
        ApplyParameter(code, p);
        break;
    default:
        // Unknown commands are acknowledged so that the editor's link moves on.
        break;
    }
    // A broadcast still changes the state above; only the answer is suppressed.
    if (!answer) {
        return {};
    }
    // Every answer is addressed to the editor, whatever the command's source.
    return EncodeFrame(id_, kEditorAddress, replyCode, reply);
}

// Applied through the editor's own setters (with no window behind them they only write the
// settings), so a parameter command changes the device exactly as the edit changed the editor's
// image. A channel, band or output the device does not have leaves the settings alone.
void VirtualDevice::ApplyParameter(std::uint8_t code, Payload p) {
    LUnitControl& unit = settings_;
    switch (code) {
    case kCodeGate:
        // Gate, limit and matrix use their own layouts starting at byte 0. The other parameter
        // codes share group at byte 0 and channel at byte 1 and are handled by the second switch.
        unit.SetGate(At(p, 0), {At(p, 1), WordLowFirst(p, 2), At(p, 4)});
        return;
    case kCodeLimit:
        unit.SetLimit(At(p, 0), {At(p, 1), At(p, 2), WordLowFirst(p, 3), At(p, 5)});
        return;
    case kCodeMatrix:
        unit.SetMatrix(At(p, 0), At(p, 1));
        return;
    default:
        break;
    }
    const int group = At(p, 0);
    const int ch = At(p, 1);
    switch (code) {
    case kCodeLowPass:
    case kCodeHighPass: {
        // The crossover is read and written back whole, so an invalid channel is stopped before
        // GetCrossover is called.
        if (!IsValidChannel(group, ch)) {
            return;
        }
        LUnitControl::Crossover x = unit.GetCrossover(group, ch);
        const bool high = code == kCodeHighPass;
        (high ? x.highPass : x.lowPass) = FilterRecord{At(p, 4), WordLowFirst(p, 2)};
        unit.SetCrossover(group, ch, x.highPass, x.lowPass,
                          high ? LUnitControl::Which::HighPass : LUnitControl::Which::LowPass);
        break;
    }
    case kCodePeq:
        // The band is at byte 2, the band fields are at bytes 3..7 with a low-first word at 4..5,
        // and byte 8 is a flag where any nonzero value means true.
        unit.SetPeqBand(group, ch, At(p, 2), {At(p, 3), WordLowFirst(p, 4), At(p, 6), At(p, 7)},
                        At(p, 8) != 0);
        break;
    case kCodeGain:
        unit.SetGain(group, ch, At(p, 2));
        break;
    case kCodeMute:
        unit.SetMute(group, ch, At(p, 2) != 0);
        break;
    case kCodePolarity:
        unit.SetPolarity(group, ch, At(p, 2) != 0);
        break;
    case kCodeDelay:
        unit.SetDelay(group, ch, WordLowFirst(p, 2));
        break;
    default:
        break;
    }
}

void VirtualDevice::Copy(int number) {
    settings_.CopyChannel(number); // the editor's own copy: routing stays with the destination
}

void VirtualDevice::StoreSlotLocked(int slot, const DevicePresetBlock& block) {
    // Keeping staging in step means a later download to this slot starts from the stored block.
    slots_[static_cast<std::size_t>(slot)] = block;
    staging_[static_cast<std::size_t>(slot)] = block;
    // Each slot change rewrites the whole memory file.
    SaveMemoryLocked();
}

void VirtualDevice::ClearSlotsLocked() {
    slots_.fill(EmptySlotBlock());
    // Does not save; callers write the file themselves.
    staging_ = slots_;
}

DevicePresetBlock VirtualDevice::SelectedBlockLocked() const {
    // The factory preset is built from defaults rather than stored. selected_ stays within
    // 0..kPresetCount because kCodeSelectPreset filters it, so selected_ - 1 indexes a slot.
    if (selected_ == kFactoryPreset) {
        return PackDevicePresetBlock(DefaultImage(), kUsedFlag);
    }
    return slots_[static_cast<std::size_t>(selected_ - 1)];
}

LevelWords VirtualDevice::LevelsLocked() const {
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    // Elapsed seconds and the per-device seed drive the level model, so levels move with time and
    // differ between devices.
    return ComputeLevels(settings_.Image(), mode_, seconds, seed_);
}

bool VirtualDevice::AttachMemoryFile(const std::string& path, std::string* error) {
    std::lock_guard lock(mu_);
    // A missing file leaves the slots as they are. The path is still attached, so the first slot
    // change creates the file.
    if (FileExists(path)) {
        PresetRecords records{};
        if (FileResult r = LoadUnitFile(path, records); !r) {
            // After a load failure memoryPath_ stays unset, so nothing is ever written over the
            // unreadable file.
            if (error != nullptr) {
                *error = path + ":" + r.message;
            }
            return false;
        }
        for (std::size_t k = 0; k < records.size(); ++k) {
            // A record is a stored preset when its flag byte is set; the rest are empty.
            if (records[k][1] == kUsedFlag) {
                DevicePresetBlock block{};
                std::copy(records[k].begin() + 1, records[k].end(), block.begin());
                slots_[k] = block;
            } else {
                slots_[k] = EmptySlotBlock();
            }
        }
        staging_ = slots_;
    }
    memoryPath_ = path;
    return true;
}

void VirtualDevice::SaveMemoryLocked() {
    if (memoryPath_.empty()) {
        return;
    }
    // Every slot is written, empty ones included. Record byte 0 gets the slot number
    // 1..kPresetCount and the first kStateBlockSize bytes of the block follow it; used tells the
    // writer which records hold presets.
    PresetRecords records{};
    std::array<bool, kPresetCount> used{};
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        used[k] = slots_[k][0] == kUsedFlag;
        records[k][0] = U8(static_cast<int>(k) + 1);
        std::copy_n(slots_[k].begin(), kStateBlockSize, records[k].begin() + 1);
    }
    const FileResult r = SaveUnitFile(memoryPath_, records, used);
    // A success clears any earlier error, so MemoryError reflects only the last write.
    memoryError_ = r ? std::string() : memoryPath_ + ": " + r.message;
}

std::string VirtualDevice::MemoryError() const {
    std::lock_guard lock(mu_);
    return memoryError_;
}

UnitImage VirtualDevice::Current() const {
    std::lock_guard lock(mu_);
    return settings_.Image();
}

void VirtualDevice::SetCurrent(const UnitImage& image) {
    std::lock_guard lock(mu_);
    settings_.Image() = image;
}

DevicePresetBlock VirtualDevice::CurrentBlock() const {
    std::lock_guard lock(mu_);
    return PackDevicePresetBlock(settings_.Image(), kUsedFlag);
}

int VirtualDevice::PresetNumber() const {
    std::lock_guard lock(mu_);
    return presetNumber_;
}

int VirtualDevice::SelectedPreset() const {
    std::lock_guard lock(mu_);
    return selected_;
}

std::string VirtualDevice::PendingName() const {
    std::lock_guard lock(mu_);
    // Returns the raw bytes, blank padding included.
    return pendingName_ ? std::string(pendingName_->data(), pendingName_->size()) : std::string();
}

bool VirtualDevice::IsSlotUsed(int slot) const {
    std::lock_guard lock(mu_);
    return slot >= 0 && slot < kPresetCount &&
           slots_[static_cast<std::size_t>(slot)][0] == kUsedFlag;
}

std::string VirtualDevice::SlotName(int slot) const {
    std::lock_guard lock(mu_);
    if (slot < 0 || slot >= kPresetCount) {
        return {};
    }
    const DevicePresetBlock& b = slots_[static_cast<std::size_t>(slot)];
    return std::string(b.begin() + 1, b.begin() + 1 + kNameLength);
}

std::optional<UnitImage> VirtualDevice::StoredPreset(int slot) const {
    std::lock_guard lock(mu_);
    if (slot < 0 || slot >= kPresetCount ||
        slots_[static_cast<std::size_t>(slot)][0] != kUsedFlag) {
        return std::nullopt;
    }
    return ImageFromBlock(slots_[static_cast<std::size_t>(slot)]);
}

DevicePresetBlock VirtualDevice::SlotBlock(int slot) const {
    std::lock_guard lock(mu_);
    if (slot < 0 || slot >= kPresetCount) {
        return {};
    }
    return slots_[static_cast<std::size_t>(slot)];
}

bool VirtualDevice::StorePreset(int slot, std::string_view name, const UnitImage& image) {
    // The range check touches no shared state, so it runs before the lock.
    if (slot < 0 || slot >= kPresetCount) {
        return false;
    }
    std::lock_guard lock(mu_);
    UnitImage named = image;
    named.name = PaddedText<kNameLength>(name, ' ');
    StoreSlotLocked(slot, PackDevicePresetBlock(named, kUsedFlag));
    return true;
}

bool VirtualDevice::Locked() const {
    std::lock_guard lock(mu_);
    return locked_;
}

std::string VirtualDevice::Password() const {
    std::lock_guard lock(mu_);
    // Always kPasswordLength bytes, zero padding included.
    return std::string(password_.data(), password_.size());
}

void VirtualDevice::Lock(std::string_view password) {
    std::lock_guard lock(mu_);
    password_ = PaddedText<kPasswordLength>(password, '\0');
    locked_ = true;
}

WorkMode VirtualDevice::Mode() const {
    std::lock_guard lock(mu_);
    return mode_;
}

LevelWords VirtualDevice::Levels() const {
    std::lock_guard lock(mu_);
    return LevelsLocked();
}

std::uint64_t VirtualDevice::CommandsHandled() const {
    std::lock_guard lock(mu_);
    return handled_;
}

} // namespace quarix::device
