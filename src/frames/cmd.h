// Command frames between the editor and a device.
//
// Frame on the wire (all single bytes):
//   0x10 0x02 SRC DST LEN CODE payload[LEN-1] 0x10 0x03 XOR
// LEN = payload size + 1, so a frame is LEN + 8 bytes (9 to 263). The XOR covers every byte
// before it. There is no byte stuffing: a receiver finds the end by counting, never by markers.
// 16-bit values in parameter commands go low byte first; inside preset blocks high byte first.
//
// Pure C++: the device simulator, the fuzzers and the model use this without Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quarix {

using Bytes = std::vector<std::uint8_t>;

// Frame layout constants.
inline constexpr std::uint8_t kFrameStart1 = 0x10;
inline constexpr std::uint8_t kFrameStart2 = 0x02;
inline constexpr std::uint8_t kFrameEnd1 = 0x10;
inline constexpr std::uint8_t kFrameEnd2 = 0x03;
inline constexpr std::size_t kFrameOverhead = 8;  // frame length = LEN + 8
inline constexpr std::size_t kMinFrameSize = 9;   // LEN = 1, no payload
inline constexpr std::size_t kMaxPayload = 254;   // LEN is one byte
inline constexpr std::size_t kMaxFrameSize = 263; // LEN = 255

// Addresses.
inline constexpr std::uint8_t kEditorAddress = 0;
inline constexpr std::uint8_t kBroadcastAddress = 255;
inline constexpr int kMinDeviceId = 1;
inline constexpr int kMaxDeviceId = 254;

// Encoding modes of LCmd::Encode.
inline constexpr int kModeBare = 0;   // payload bytes alone
inline constexpr int kModeFramed = 1; // complete frame

// Command codes sent by the editor; answers reuse the same number unless noted.
enum : std::uint8_t {
    kCodeAck = 1, // answer only
    kCodeProbe = 16,
    kCodeRelease = 17, // to 255, never answered
    kCodeKeepAlive = 18,
    kCodeGetType = 19,
    kCodeGetPresetNo = 20,
    kCodeRecall = 32,
    kCodeStore = 33,
    kCodeGetPresetTable = 34,
    kCodeFactoryDefault = 35,
    kCodeSelectPreset = 36, // from the editor
    kCodeStateChunk = 36,   // from a device: answer to kCodeGetState
    kCodeDownload = 37,
    kCodePresetName = 38,
    kCodeGetState = 39,
    kCodeGetPreset = 40,
    kCodeGetPresetName = 41,
    kCodeCopy = 42,
    kCodeGetStatus = 44,
    kCodePassSubmit = 45,
    kCodeSetLock = 47,
    kCodeGate = 48,
    kCodeLowPass = 49,
    kCodeHighPass = 50,
    kCodePeq = 51,
    kCodeGain = 52,
    kCodeMute = 53,
    kCodePolarity = 54,
    kCodeLimit = 55,
    kCodeDelay = 56,
    kCodeWorkMode = 57,
    kCodeMatrix = 58,
    kCodeGetLevels = 64,
};

// Work modes of CM_MCS_WORK_MODE.
enum : std::uint8_t { kSignalOff = 0, kSignalPink = 1, kSignalWhite = 2, kSignalSine = 3 };

// Sine frequencies of the test signal; the index is the sine frequency number (0..30).
inline constexpr std::array<std::string_view, 31> kSineFrequencyNames = {
    "20Hz",  "25Hz",   "31.5Hz",  "40Hz",   "50Hz",    "63Hz",   "80Hz",    "100Hz",
    "125Hz", "160Hz",  "200Hz",   "250Hz",  "315Hz",   "400Hz",  "500Hz",   "630Hz",
    "800Hz", "1KHz",   "1.25KHz", "1.6KHz", "2KHz",    "2.5KHz", "3.15KHz", "4KHz",
    "5KHz",  "6.3KHz", "8KHz",    "10KHz",  "12.5KHz", "16KHz",  "20KHz"};

// Copy numbers of CM_MCS_COPY (0..13): source and destination channel tags
// (0 InA, 1 InB, 2..5 Out1..Out4).
struct CopyRoute {
    std::uint8_t source;
    std::uint8_t destination;
};
inline constexpr std::array<CopyRoute, 14> kCopyTable = {{
    {0, 1},
    {1, 0}, // InA=>InB, InB=>InA
    {2, 3},
    {2, 4},
    {2, 5}, // Out1=>Out2, Out3, Out4
    {3, 2},
    {3, 4},
    {3, 5}, // Out2=>Out1, Out3, Out4
    {4, 2},
    {4, 3},
    {4, 5}, // Out3=>Out1, Out2, Out4
    {5, 2},
    {5, 3},
    {5, 4}, // Out4=>Out1, Out2, Out3
}};
// Copy number for a source/destination pair of channel tags, or -1 when there is none
// (different groups, or the same channel).
int CopyNumber(int sourceTag, int destinationTag);

// XOR of every byte given: over a frame without its last byte, the frame's checksum.
std::uint8_t FrameChecksum(std::span<const std::uint8_t> bytes);

// A complete frame from its parts: the editor's commands have source kEditorAddress, a
// device's answers have the device's ID as source and kEditorAddress as destination.
// Empty when the payload is longer than kMaxPayload.
Bytes EncodeFrame(std::uint8_t source, std::uint8_t destination, std::uint8_t code,
                  std::span<const std::uint8_t> payload);

// One command or answer. In a command the address is the destination, in an answer the source.
class LCmd {
public:
    LCmd() = default;
    LCmd(std::uint8_t address, std::uint8_t code) : address_(address), code_(code) {}
    LCmd(std::uint8_t address, std::uint8_t code, std::span<const std::uint8_t> payload)
        : LCmd(address, code) {
        AppendBytes(payload);
    }
    // Decodes received bytes. Mode kModeFramed reads a frame; any other mode takes the whole
    // input as payload. Never fails and never reads past the input.
    LCmd(std::span<const std::uint8_t> bytes, int mode);
    virtual ~LCmd() = default;
    LCmd(const LCmd&) = default;
    LCmd& operator=(const LCmd&) = default;
    LCmd(LCmd&&) = default;
    LCmd& operator=(LCmd&&) = default;

    std::uint8_t Address() const { return address_; }
    std::uint8_t Code() const { return code_; }
    const Bytes& Payload() const { return payload_; }

    // Mode kModeFramed: the whole frame. kModeBare: the payload alone. Other modes: empty.
    // A payload longer than kMaxPayload cannot be framed and yields an empty sequence.
    Bytes Encode(int mode = kModeFramed) const;

protected:
    void Append(std::uint8_t b) { payload_.push_back(b); }
    void AppendU16LowFirst(std::uint16_t v) {
        payload_.push_back(static_cast<std::uint8_t>(v & 0xFF));
        payload_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // A loop rather than vector::insert: GCC 12 reports a false stringop-overflow there.
    void AppendBytes(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) {
            payload_.push_back(b);
        }
    }

private:
    std::uint8_t address_ = 0;
    std::uint8_t code_ = 0;
    Bytes payload_;
};

// Any code, with no payload or with one byte.
class CM_MCS_CMD : public LCmd {
public:
    CM_MCS_CMD(std::uint8_t address, std::uint8_t code) : LCmd(address, code) {}
    CM_MCS_CMD(std::uint8_t address, std::uint8_t code, std::uint8_t byte) : LCmd(address, code) {
        Append(byte);
    }
};

// 37: chunk number, slot index (0..31), then the chunk's data (40 bytes, 20 in chunk 7).
class CM_MCS_DOWNLOAD : public LCmd {
public:
    CM_MCS_DOWNLOAD(std::uint8_t address, std::uint8_t slotIndex, std::uint8_t chunk,
                    std::size_t length, const std::uint8_t* data);
};

// 38: 14 name characters, a shorter name padded with blanks.
class CM_MCS_PRESETNAME : public LCmd {
public:
    CM_MCS_PRESETNAME(std::uint8_t address, std::string_view name);
};

// 45: 0, then 4 password characters, a shorter password padded with zero bytes.
class CM_MCS_PASS_SUBMIT : public LCmd {
public:
    CM_MCS_PASS_SUBMIT(std::uint8_t address, std::string_view password);
};

// 47: 4 password characters, padded with zero bytes.
class CM_MCS_SET_LOCK : public LCmd {
public:
    CM_MCS_SET_LOCK(std::uint8_t address, std::string_view password);
};

// 48: input channel, attack, release low, release high, threshold (no group byte).
class CM_MCS_GATE : public LCmd {
public:
    CM_MCS_GATE(std::uint8_t address, std::uint8_t channel, std::uint8_t attack,
                std::uint16_t release, std::uint8_t threshold);
};

// 49: group, channel, frequency index low, high, slope code.
class CM_MCS_LOW_PASS : public LCmd {
public:
    CM_MCS_LOW_PASS(std::uint8_t address, std::uint8_t group, std::uint8_t channel,
                    std::uint16_t frequency, std::uint8_t slope);
};

// 50: group, channel, frequency index low, high, slope code.
class CM_MCS_HIGH_PASS : public LCmd {
public:
    CM_MCS_HIGH_PASS(std::uint8_t address, std::uint8_t group, std::uint8_t channel,
                     std::uint16_t frequency, std::uint8_t slope);
};

// 51: group, channel, band, PEQ gain code, frequency low, high, Q code, type, bypass (1/0).
class CM_MCS_PEQ : public LCmd {
public:
    CM_MCS_PEQ(std::uint8_t address, std::uint8_t group, std::uint8_t channel, std::uint8_t band,
               std::uint8_t gain, std::uint16_t frequency, std::uint8_t q, std::uint8_t type,
               bool bypassed);
};

// 52: group, channel, gain code.
class CM_MCS_GAIN : public LCmd {
public:
    CM_MCS_GAIN(std::uint8_t address, std::uint8_t group, std::uint8_t channel, std::uint8_t gain);
};

// 53: group, channel, mute byte (0 = sounding, non-zero = muted).
class CM_MCS_MUTE : public LCmd {
public:
    CM_MCS_MUTE(std::uint8_t address, std::uint8_t group, std::uint8_t channel,
                std::uint8_t muteByte);
};

// 54: group, channel, 0xFF inverted / 0x00 normal.
class CM_MCS_POLARITY : public LCmd {
public:
    CM_MCS_POLARITY(std::uint8_t address, std::uint8_t group, std::uint8_t channel, bool inverted);
};

// 55: output channel, ratio, attack, release low, high, threshold (no group byte).
class CM_MCS_LIMIT : public LCmd {
public:
    CM_MCS_LIMIT(std::uint8_t address, std::uint8_t channel, std::uint8_t ratio,
                 std::uint8_t attack, std::uint16_t release, std::uint8_t threshold);
};

// 56: group, channel, delay code low, high.
class CM_MCS_DELAY : public LCmd {
public:
    CM_MCS_DELAY(std::uint8_t address, std::uint8_t group, std::uint8_t channel,
                 std::uint16_t delay);
};

// 57: signal (kSignalOff..kSignalSine), sine frequency number 0..30.
class CM_MCS_WORK_MODE : public LCmd {
public:
    CM_MCS_WORK_MODE(std::uint8_t address, std::uint8_t signal, std::uint8_t sineNumber);
};

// 58: output channel, matrix bits (bit 0 InA, bit 1 InB).
class CM_MCS_MATRIX : public LCmd {
public:
    CM_MCS_MATRIX(std::uint8_t address, std::uint8_t channel, std::uint8_t bits);
};

} // namespace quarix
