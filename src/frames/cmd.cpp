/*
 * Builds and decodes command frames in the wire layout given in cmd.h. EncodeFrame lays out the
 * markers, addresses, LEN, code and payload, then appends FrameChecksum over everything already
 * written. LCmd::Encode in framed mode calls it with the editor as source and the command's
 * address as destination. The decoding constructor pulls address, code and payload out of received
 * bytes without reading past them. Each CM_MCS_ constructor appends its parameters to the base
 * payload in a fixed order, with 16-bit values low byte first.
 */
#include "frames/cmd.h"

#include <algorithm>

namespace quarix {

// A linear search where the table index is the copy number; for example, Out2 (tag 3) to Out4 (tag
// 5) matches entry 7.
int CopyNumber(int sourceTag, int destinationTag) {
    for (std::size_t i = 0; i < kCopyTable.size(); ++i) {
        if (kCopyTable[i].source == sourceTag && kCopyTable[i].destination == destinationTag) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

LCmd::LCmd(std::span<const std::uint8_t> bytes, int mode) {
    // Non-framed modes keep every input byte as payload and leave address and code at 0.
    if (mode != kModeFramed) {
        payload_.assign(bytes.begin(), bytes.end());
        return;
    }
    const std::size_t n = bytes.size();
    // With both marker pairs in place, address is byte 2 (SRC) and code is byte 5; LEN and the
    // checksum are not compared here.
    if (n >= 4 && bytes[0] == kFrameStart1 && bytes[1] == kFrameStart2 &&
        bytes[n - 3] == kFrameEnd1 && bytes[n - 2] == kFrameEnd2) {
        address_ = n > 2 ? bytes[2] : 0;
        code_ = n > 5 ? bytes[5] : 0;
    } else {
        // Without the markers, the first byte is taken as the code.
        address_ = 0;
        code_ = n > 0 ? bytes[0] : 0;
    }
    // Payload: LEN-1 bytes from offset 6, never more than are present.
    if (n > 6 && bytes[4] > 0) {
        const std::size_t want = static_cast<std::size_t>(bytes[4]) - 1;
        const std::size_t have = n - 6;
        const std::size_t take = std::min(want, have);
        payload_.assign(bytes.begin() + 6, bytes.begin() + 6 + static_cast<std::ptrdiff_t>(take));
    }
}

Bytes LCmd::Encode(int mode) const {
    // Returns a copy of the payload, with no address, code or checksum.
    if (mode == kModeBare) {
        return payload_;
    }
    if (mode != kModeFramed) {
        return {};
    }
    // EncodeFrame yields an empty sequence when the payload exceeds kMaxPayload.
    return EncodeFrame(kEditorAddress, address_, code_, payload_);
}

// Over a whole frame, including its checksum byte, the result is always 0.
std::uint8_t FrameChecksum(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) {
        sum ^= b;
    }
    return sum;
}

Bytes EncodeFrame(std::uint8_t source, std::uint8_t destination, std::uint8_t code,
                  std::span<const std::uint8_t> payload) {
    // LEN is payload size + 1 in one byte, so a 255-byte payload would wrap LEN to 0.
    if (payload.size() > kMaxPayload) {
        return {};
    }
    Bytes out;
    out.reserve(payload.size() + kFrameOverhead);
    out.push_back(kFrameStart1);
    out.push_back(kFrameStart2);
    out.push_back(source);
    out.push_back(destination);
    out.push_back(static_cast<std::uint8_t>(payload.size() + 1));
    out.push_back(code);
    for (std::uint8_t b : payload) { // not insert(): GCC 12 warns falsely on it
        out.push_back(b);
    }
    out.push_back(kFrameEnd1);
    out.push_back(kFrameEnd2);
    // Covers everything pushed so far, through the 0x10 0x03 end markers.
    out.push_back(FrameChecksum(out));
    return out;
}

CM_MCS_DOWNLOAD::CM_MCS_DOWNLOAD(std::uint8_t address, std::uint8_t slotIndex, std::uint8_t chunk,
                                 std::size_t length, const std::uint8_t* data)
    : LCmd(address, kCodeDownload) {
    // The chunk number goes before the slot index, the reverse of the constructor's argument
    // order.
    Append(chunk);
    Append(slotIndex);
    if (data != nullptr) {
        // Data is clipped to 252 bytes so the payload, with its two leading bytes, stays within
        // kMaxPayload. Null data sends only those two bytes.
        AppendBytes({data, std::min(length, kMaxPayload - 2)});
    }
}

namespace {
// Longer text is cut at N and shorter text is filled with pad; "Rock" in 14 gives 4 letters and 10
// blanks.
template <std::size_t N>
std::array<std::uint8_t, N> Padded(std::string_view text, std::uint8_t pad) {
    std::array<std::uint8_t, N> out{};
    out.fill(pad);
    for (std::size_t i = 0; i < N && i < text.size(); ++i) {
        out[i] = static_cast<std::uint8_t>(text[i]);
    }
    return out;
}
} // namespace

CM_MCS_PRESETNAME::CM_MCS_PRESETNAME(std::uint8_t address, std::string_view name)
    : LCmd(address, kCodePresetName) {
    AppendBytes(Padded<14>(name, ' '));
}

CM_MCS_PASS_SUBMIT::CM_MCS_PASS_SUBMIT(std::uint8_t address, std::string_view password)
    : LCmd(address, kCodePassSubmit) {
    Append(0);
    AppendBytes(Padded<4>(password, 0));
}

CM_MCS_SET_LOCK::CM_MCS_SET_LOCK(std::uint8_t address, std::string_view password)
    : LCmd(address, kCodeSetLock) {
    AppendBytes(Padded<4>(password, 0));
}

CM_MCS_GATE::CM_MCS_GATE(std::uint8_t address, std::uint8_t channel, std::uint8_t attack,
                         std::uint16_t release, std::uint8_t threshold)
    : LCmd(address, kCodeGate) {
    Append(channel);
    Append(attack);
    // Low byte first, as in every parameter command; preset blocks use the other order.
    AppendU16LowFirst(release);
    Append(threshold);
}

CM_MCS_LOW_PASS::CM_MCS_LOW_PASS(std::uint8_t address, std::uint8_t group, std::uint8_t channel,
                                 std::uint16_t frequency, std::uint8_t slope)
    : LCmd(address, kCodeLowPass) {
    Append(group);
    Append(channel);
    AppendU16LowFirst(frequency);
    Append(slope);
}

CM_MCS_HIGH_PASS::CM_MCS_HIGH_PASS(std::uint8_t address, std::uint8_t group, std::uint8_t channel,
                                   std::uint16_t frequency, std::uint8_t slope)
    : LCmd(address, kCodeHighPass) {
    Append(group);
    Append(channel);
    AppendU16LowFirst(frequency);
    Append(slope);
}

CM_MCS_PEQ::CM_MCS_PEQ(std::uint8_t address, std::uint8_t group, std::uint8_t channel,
                       std::uint8_t band, std::uint8_t gain, std::uint16_t frequency,
                       std::uint8_t q, std::uint8_t type, bool bypassed)
    : LCmd(address, kCodePeq) {
    Append(group);
    Append(channel);
    Append(band);
    Append(gain);
    AppendU16LowFirst(frequency);
    Append(q);
    Append(type);
    Append(bypassed ? 1 : 0);
}

CM_MCS_GAIN::CM_MCS_GAIN(std::uint8_t address, std::uint8_t group, std::uint8_t channel,
                         std::uint8_t gain)
    : LCmd(address, kCodeGain) {
    Append(group);
    Append(channel);
    Append(gain);
}

CM_MCS_MUTE::CM_MCS_MUTE(std::uint8_t address, std::uint8_t group, std::uint8_t channel,
                         std::uint8_t muteByte)
    : LCmd(address, kCodeMute) {
    Append(group);
    Append(channel);
    Append(muteByte);
}

CM_MCS_POLARITY::CM_MCS_POLARITY(std::uint8_t address, std::uint8_t group, std::uint8_t channel,
                                 bool inverted)
    : LCmd(address, kCodePolarity) {
    Append(group);
    Append(channel);
    // Polarity is sent as 0xFF/0x00, unlike the PEQ bypass flag, which is 1/0.
    Append(inverted ? 0xFF : 0x00);
}

CM_MCS_LIMIT::CM_MCS_LIMIT(std::uint8_t address, std::uint8_t channel, std::uint8_t ratio,
                           std::uint8_t attack, std::uint16_t release, std::uint8_t threshold)
    : LCmd(address, kCodeLimit) {
    Append(channel);
    Append(ratio);
    Append(attack);
    AppendU16LowFirst(release);
    Append(threshold);
}

CM_MCS_DELAY::CM_MCS_DELAY(std::uint8_t address, std::uint8_t group, std::uint8_t channel,
                           std::uint16_t delay)
    : LCmd(address, kCodeDelay) {
    Append(group);
    Append(channel);
    AppendU16LowFirst(delay);
}

CM_MCS_WORK_MODE::CM_MCS_WORK_MODE(std::uint8_t address, std::uint8_t signal,
                                   std::uint8_t sineNumber)
    : LCmd(address, kCodeWorkMode) {
    Append(signal);
    Append(sineNumber);
}

CM_MCS_MATRIX::CM_MCS_MATRIX(std::uint8_t address, std::uint8_t channel, std::uint8_t bits)
    : LCmd(address, kCodeMatrix) {
    Append(channel);
    Append(bits);
}

} // namespace quarix
