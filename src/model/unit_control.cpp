/*
 * Holds one device's image and the preset data read from it. The read accessors check group,
 * channel and band, and return default values for anything out of range. The chunk receivers
 * assemble 40-byte chunks into 295-byte state blocks. The live-state buffer is unpacked into the
 * image when chunk 7 arrives. Each of the 32 preset buffers is instead copied behind its preset
 * number into a preset record. The buffers persist between transfers, so bytes a new transfer does
 * not overwrite keep their earlier contents.
 */
#include "model/unit_control.h"

#include <algorithm>

#include "model/preset_files.h"

namespace quarix {

namespace {

// Stores one chunk (payload: chunk number, data) into a state block. Chunks numbered above 7
// are dropped, data past 40 bytes is clipped and chunk 7 keeps only block bytes 280..294 (the
// rest is the device preset block's filler). Returns the chunk number stored, or -1.
int StoreChunk(StateBlock& block, std::span<const std::uint8_t> payload) {
    // An empty payload has no chunk number, so nothing is stored.
    if (payload.empty()) {
        return -1;
    }
    const int chunk = payload[0];
    if (chunk >= kChunkCount) {
        return -1;
    }
    // Chunk 2 starts at byte 80 with room 40, and a 10-byte payload copies 9 bytes to 80..88.
    // Chunk 7 starts at 280 with room 295-280 = 15, so a 41-byte payload copies only 15 bytes.
    const std::size_t start = static_cast<std::size_t>(chunk) * kChunkDataSize;
    const std::size_t room = std::min<std::size_t>(kChunkDataSize, block.size() - start);
    const std::size_t count = std::min(room, payload.size() - 1);
    std::copy_n(payload.begin() + 1, count, block.begin() + static_cast<std::ptrdiff_t>(start));
    return chunk;
}

} // namespace

// The image starts from the defaults, so it is valid before any device data arrives. The host may
// be null here and set later.
LUnitControl::LUnitControl(LSetterHost* host) : host_(host) {
    LoadDefaults();
}

void LUnitControl::LoadDefaults() {
    image_ = DefaultImage();
}

std::uint8_t LUnitControl::GetGain(int group, int channel) const {
    if (!IsValidChannel(group, channel)) {
        return 0;
    }
    return group == kGroupInput ? image_.in[channel].gain : image_.out[channel].gain;
}

bool LUnitControl::GetMute(int group, int channel) const {
    if (!IsValidChannel(group, channel)) {
        return false;
    }
    const std::uint8_t bits = group == kGroupInput ? image_.inMute : image_.outMute;
    // Each group shares one mute byte, and the channel selects its bit.
    return (bits >> channel) & 1U;
}

bool LUnitControl::GetPolarity(int group, int channel) const {
    if (!IsValidChannel(group, channel)) {
        return false;
    }
    // Any non-zero byte reads as inverted, whichever bit is set.
    return (group == kGroupInput ? image_.in[channel].polarity : image_.out[channel].polarity) != 0;
}

std::uint16_t LUnitControl::GetDelay(int group, int channel) const {
    if (!IsValidChannel(group, channel)) {
        return 0;
    }
    return group == kGroupInput ? image_.in[channel].delay : image_.out[channel].delay;
}

GateRecord LUnitControl::GetGate(int input) const {
    if (!IsValidChannel(kGroupInput, input)) {
        return {};
    }
    return image_.in[input].gate;
}

LimitRecord LUnitControl::GetLimit(int output) const {
    if (!IsValidChannel(kGroupOutput, output)) {
        return {};
    }
    return image_.out[output].limit;
}

LUnitControl::Crossover LUnitControl::GetCrossover(int group, int channel) const {
    if (!IsValidChannel(group, channel)) {
        return {};
    }
    if (group == kGroupInput) {
        return {image_.in[channel].highPass, image_.in[channel].lowPass};
    }
    return {image_.out[channel].highPass, image_.out[channel].lowPass};
}

PeqBandRecord LUnitControl::GetPeqBand(int group, int channel, int band) const {
    // Band limits follow the group: 0..7 on inputs, 0..4 on outputs.
    if (!IsValidChannel(group, channel) || band < 0 || band >= BandCount(group)) {
        return {};
    }
    return group == kGroupInput ? image_.in[channel].peq[band] : image_.out[channel].peq[band];
}

bool LUnitControl::GetPeqBypass(int group, int channel, int band) const {
    if (!IsValidChannel(group, channel) || band < 0 || band >= BandCount(group)) {
        return false;
    }
    const std::uint8_t bits =
        group == kGroupInput ? image_.inBypass[channel] : image_.outBypass[channel];
    return (bits >> band) & 1U;
}

std::uint8_t LUnitControl::GetMatrix(int output) const {
    if (!IsValidChannel(kGroupOutput, output)) {
        return 0;
    }
    return image_.out[output].matrix;
}

// The name is blank-filled first, then up to 14 characters are copied, so "Vocal" becomes "Vocal"
// followed by 9 blanks. No command is sent.
void LUnitControl::SetName(std::string_view name) {
    image_.name.fill(' ');
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kNameLength), image_.name.begin());
}

void LUnitControl::SetPresetFlags(std::span<const std::uint8_t> payload) {
    // A flag is set only when its byte is exactly 0xFF. Bytes past the 32nd are ignored.
    for (std::size_t i = 0; i < presetFlags_.size(); ++i) {
        presetFlags_[i] = i < payload.size() && payload[i] == kUsedFlag;
    }
}

// It takes a slot index 0..31, unlike ReceivePresetChunk, which takes preset numbers 1..32.
bool LUnitControl::IsPresetUsed(int i) const {
    return i >= 0 && i < kPresetCount && presetFlags_[static_cast<std::size_t>(i)];
}

void LUnitControl::SetPresetUsed(int i, bool used) {
    if (i >= 0 && i < kPresetCount) {
        presetFlags_[static_cast<std::size_t>(i)] = used;
    }
}

void LUnitControl::ReceiveStateChunk(std::span<const std::uint8_t> payload) {
    // Only the last chunk completes a block; it may come before the others, and then the
    // block is whatever the buffer held.
    if (StoreChunk(stateBuffer_, payload) == kChunkCount - 1) {
        // This rewrites the name and every parameter, and leaves lead unchanged.
        UnpackStateBlock(stateBuffer_, image_);
    }
}

void LUnitControl::ReceivePresetChunk(int preset, std::span<const std::uint8_t> payload) {
    if (preset < 1 || preset > kPresetCount) {
        return;
    }
    // Preset number 1 maps to slot 0, and preset 32 maps to slot 31.
    const auto slot = static_cast<std::size_t>(preset - 1);
    StateBlock& block = presetBuffers_[slot];
    // Only the record changes here; the image and the preset flags do not.
    if (StoreChunk(block, payload) == kChunkCount - 1) {
        PresetRecord& record = presetRecords_[slot];
        record[0] = static_cast<std::uint8_t>(preset);
        std::copy(block.begin(), block.end(), record.begin() + 1);
    }
}

} // namespace quarix
