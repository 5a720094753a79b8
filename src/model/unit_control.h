// LUnitControl: the editor's copy of one device (the unit image), the preset flags and
// records read from the device, and the nine parameter setters.
// Not thread-safe: each instance belongs to one thread (the editor's to the GUI thread, the
// virtual device's to its device thread).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "frames/cmd.h"
#include "model/state_block.h"
#include "model/unit_image.h"

namespace quarix {

// What the setters need from the main window: its refreshing flag, the current device ID
// and the send entry. Tests implement it with a recording fake.
class LSetterHost {
public:
    virtual ~LSetterHost() = default;
    // True while the window copies the image into its controls: setters then send nothing.
    virtual bool IsRefreshing() const = 0;
    virtual std::uint8_t GetDeviceID() const = 0;
    // Frames the command (mode 1) and queues it; dropped when no device is connected.
    virtual void SendCommand(const LCmd& cmd, bool appendOnly) = 0;
};

class LUnitControl {
public:
    explicit LUnitControl(LSetterHost* host = nullptr);

    void SetHost(LSetterHost* host) { host_ = host; }

    // Overwrites the whole image with the defaults; flags, chunks and records untouched.
    void LoadDefaults();

    UnitImage& Image() { return image_; }
    const UnitImage& Image() const { return image_; }

    // Read accessors (group 0 inputs, 1 outputs; channel within the group). A channel or band
    // the device does not have reads as a default-constructed value.
    std::uint8_t GetGain(int group, int channel) const;
    bool GetMute(int group, int channel) const;
    bool GetPolarity(int group, int channel) const;
    std::uint16_t GetDelay(int group, int channel) const;
    GateRecord GetGate(int input) const;
    LimitRecord GetLimit(int output) const;
    struct Crossover {
        FilterRecord highPass;
        FilterRecord lowPass;
    };
    Crossover GetCrossover(int group, int channel) const;
    PeqBandRecord GetPeqBand(int group, int channel, int band) const;
    bool GetPeqBypass(int group, int channel, int band) const;
    std::uint8_t GetMatrix(int output) const;
    std::string_view Name() const { return {image_.name.data(), image_.name.size()}; }
    // Copies exactly 14 characters; a shorter name is padded with blanks.
    void SetName(std::string_view name);

    // Preset-used flags from a preset-table payload (0xFF = used). Short payloads clear the rest.
    void SetPresetFlags(std::span<const std::uint8_t> payload);
    bool IsPresetUsed(int i) const;
    void SetPresetUsed(int i, bool used);

    // Stores a state chunk (payload: chunk number, data). After chunk 7 the block is unpacked
    // into the image. Chunks numbered above 7 are dropped, data past 40 bytes is clipped, and
    // chunk 7 keeps block bytes 280..294 only (the rest is the device preset block's filler).
    void ReceiveStateChunk(std::span<const std::uint8_t> payload);
    // Same for the given preset number (1..32); after chunk 7 the preset record becomes the
    // preset number followed by the 295 block bytes. The image is not changed.
    void ReceivePresetChunk(int preset, std::span<const std::uint8_t> payload);
    const StateBlock& StateBuffer() const { return stateBuffer_; }
    std::array<PresetRecord, kPresetCount>& PresetRecords() { return presetRecords_; }
    const std::array<PresetRecord, kPresetCount>& PresetRecords() const { return presetRecords_; }
    const std::array<bool, kPresetCount>& PresetFlags() const { return presetFlags_; }

    // Setters: write the image, then (unless refreshing) send one command. Codes are written
    // as passed; a channel or band the device does not have is ignored (nothing written or sent).
    void SetGain(int group, int channel, std::uint8_t gain);
    void SetMute(int group, int channel, bool muted);
    void SetPolarity(int group, int channel, bool inverted);
    void SetDelay(int group, int channel, std::uint16_t delay);
    void SetGate(int input, const GateRecord& gate);
    void SetLimit(int output, const LimitRecord& limit);
    enum class Which { HighPass, LowPass };
    void SetCrossover(int group, int channel, const FilterRecord& highPass,
                      const FilterRecord& lowPass, Which which);
    void SetPeqBand(int group, int channel, int band, const PeqBandRecord& rec, bool bypassed);
    void SetMatrix(int output, std::uint8_t bits);

private:
    bool ShouldSend() const;
    void Send(const LCmd& cmd);

    LSetterHost* host_ = nullptr; // not owned; the main window outlives its image
    UnitImage image_{};
    std::array<bool, kPresetCount> presetFlags_{};
    StateBlock stateBuffer_{};
    std::array<StateBlock, kPresetCount> presetBuffers_{};
    std::array<PresetRecord, kPresetCount> presetRecords_{};
};

} // namespace quarix
