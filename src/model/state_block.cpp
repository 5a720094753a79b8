/*
 * Converts the unit image to and from the device's byte blocks. One template walk lists every
 * field in block order and runs with three visitors: a counter that checks the layout against the
 * 294-byte preset block size at compile time, a writer that packs, and a reader that unpacks.
 * Words go high byte first. The state block puts a flag byte in front of the preset block, and the
 * device preset block adds zeroed filler after the state block. The image's lead byte is never
 * walked.
 */
#include "model/state_block.h"

namespace quarix {

namespace {

// Walks every field of the preset block in block order: name, InA, InB, Out1..Out4, mute bits,
// bypass bits. Packing and unpacking share this walk so they can never disagree on the layout.
template <typename Image, typename Visitor> constexpr void WalkBlock(Image& img, Visitor& v) {
    // The 14 name characters are stored raw, one byte each, with no terminator or length.
    for (auto& c : img.name) {
        v.Byte(c);
    }
    // A filter takes 3 bytes and a band takes 5. An input takes 4+1+1+6+8*5+2 = 54 bytes and an
    // output takes 1+6+5*5+1+1+5+2 = 41 bytes, so the block is 14+2*54+4*41+2+2+4 = 294 bytes.
    auto filter = [&v](auto& f) {
        v.Byte(f.slope);
        v.Word(f.frequency);
    };
    auto band = [&v](auto& b) {
        v.Byte(b.gain);
        v.Word(b.frequency);
        v.Byte(b.q);
        v.Byte(b.type);
    };
    for (auto& in : img.in) {
        v.Byte(in.gate.attack);
        v.Word(in.gate.release);
        v.Byte(in.gate.threshold);
        v.Byte(in.gain);
        v.Byte(in.polarity);
        filter(in.highPass);
        filter(in.lowPass);
        for (auto& b : in.peq) {
            band(b);
        }
        v.Word(in.delay);
    }
    for (auto& out : img.out) {
        v.Byte(out.matrix);
        filter(out.highPass);
        filter(out.lowPass);
        for (auto& b : out.peq) {
            band(b);
        }
        v.Byte(out.gain);
        v.Byte(out.polarity);
        v.Byte(out.limit.ratio);
        v.Byte(out.limit.attack);
        v.Word(out.limit.release);
        v.Byte(out.limit.threshold);
        v.Word(out.delay);
    }
    v.Byte(img.inMute);
    v.Byte(img.outMute);
    for (auto& b : img.inBypass) {
        v.Byte(b);
    }
    for (auto& b : img.outBypass) {
        v.Byte(b);
    }
}

// It accepts any field type, so the same walk can size the block at compile time.
struct Counter {
    int bytes = 0;
    constexpr void Byte(const auto&) { bytes += 1; }
    constexpr void Word(const auto&) { bytes += 2; }
};

// A default image is enough here because only the shape of the walk counts, not the values.
constexpr int WalkedSize() {
    UnitImage img{};
    Counter c;
    WalkBlock(img, c);
    return c.bytes;
}
static_assert(WalkedSize() == kPresetBlockSize, "preset block layout and size disagree");

// 16-bit values are high byte first in blocks and files.
struct Writer {
    PresetBlock& out;
    std::size_t pos = 0;
    // The char overload is for the name. Word splits 300 into 0x01, 0x2C.
    void Byte(char c) { out[pos++] = static_cast<std::uint8_t>(c); }
    void Byte(std::uint8_t b) { out[pos++] = b; }
    void Word(std::uint16_t w) {
        out[pos++] = static_cast<std::uint8_t>(w >> 8);
        out[pos++] = static_cast<std::uint8_t>(w & 0xFF);
    }
};

// The fixed-extent span makes callers hand over exactly 294 bytes.
struct Reader {
    std::span<const std::uint8_t, kPresetBlockSize> in;
    std::size_t pos = 0;
    void Byte(char& c) { c = static_cast<char>(in[pos++]); }
    void Byte(std::uint8_t& b) { b = in[pos++]; }
    void Word(std::uint16_t& w) {
        // Bytes 0x01, 0x2C give 1*256 + 44 = 300.
        w = static_cast<std::uint16_t>(in[pos] * 256 + in[pos + 1]);
        pos += 2;
    }
};

} // namespace

PresetBlock PackPresetBlock(const UnitImage& image) {
    PresetBlock block{};
    Writer w{block};
    WalkBlock(image, w);
    return block;
}

void UnpackPresetBlock(std::span<const std::uint8_t, kPresetBlockSize> block, UnitImage& image) {
    Reader r{block};
    WalkBlock(image, r);
}

// The flag goes in byte 0, and the preset block fills bytes 1..294.
StateBlock PackStateBlock(const UnitImage& image, std::uint8_t flag) {
    StateBlock block{};
    block[0] = flag;
    const PresetBlock preset = PackPresetBlock(image);
    std::copy(preset.begin(), preset.end(), block.begin() + 1);
    return block;
}

// The flag is not kept anywhere in the image, so a packed and unpacked block comes back with
// whatever flag the packer supplies.
void UnpackStateBlock(const StateBlock& block, UnitImage& image) {
    // Byte 0 is the slot's flag, not a parameter.
    UnpackPresetBlock(
        std::span<const std::uint8_t, kPresetBlockSize>(block.data() + 1, kPresetBlockSize), image);
}

DevicePresetBlock PackDevicePresetBlock(const UnitImage& image, std::uint8_t flag) {
    DevicePresetBlock block{}; // the filler stays zero
    const StateBlock state = PackStateBlock(image, flag);
    std::copy(state.begin(), state.end(), block.begin());
    return block;
}

// Every byte is the empty marker, including the first one, which in a used record holds the preset
// number.
PresetRecord EmptyPresetRecord() {
    PresetRecord r{};
    r.fill(kEmptyRecordByte);
    return r;
}

} // namespace quarix
