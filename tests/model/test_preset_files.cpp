// Preset block packing, the preset (.prs) and unit (.unt) files, and saves that fail.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "model/preset_files.h"
#include "random_image.h"

using namespace quarix;
using quarix::testing_support::RandomImage;
namespace fs = std::filesystem;

namespace {

using ByteVec = std::vector<std::uint8_t>;

// A fresh folder per test, removed afterwards.
class FileTest : public ::testing::Test {
protected:
    // mkdtemp replaces the six X characters in the buffer itself and creates the folder with mode
    // 0700. A failed ASSERT here ends SetUp, and the test body is then not run.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "quarix-model-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown. A test
        // that makes a folder read-only must make it writable again before this runs.
        fs::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // A file that cannot be opened reads as an empty vector.
    static ByteVec Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return ByteVec(std::istreambuf_iterator<char>(f), {});
    }
    // Opening truncates, so afterwards the file holds exactly `bytes`.
    static void Write(const std::string& path, const ByteVec& bytes) {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    // Everything in the folder except `keep`: a failed save must leave no temporary behind.
    std::vector<std::string> Strays(const std::string& keep = "") const {
        std::vector<std::string> names;
        // Only the folder's top level is listed, and the iterator never yields "." or "..".
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().filename() != keep) {
                names.push_back(e.path().filename().string());
            }
        }
        return names;
    }

    fs::path dir;
};

// An image whose every field is zero, so a single changed field shows up alone in the block.
UnitImage ZeroImage() {
    UnitImage img{};
    // Unpacking an all-zero block zeroes every field the block carries. The leading byte is not
    // among them, so it is cleared by hand.
    const PresetBlock zeros{};
    UnpackPresetBlock(zeros, img);
    img.lead = 0;
    return img;
}

// Builds the expected .unt bytes: the 16-byte magic, then for each slot its record (or the empty
// record if the slot is unused), each followed by CR LF. Thirty-two slots of 296 + 2 bytes give 16
// + 32 × 298 = 9552.
ByteVec UnitFileBytes(const PresetRecords& records, const std::array<bool, kPresetCount>& used) {
    ByteVec out(kUnitFileMagic, kUnitFileMagic + 16);
    for (int k = 0; k < kPresetCount; ++k) {
        const PresetRecord rec = used[k] ? records[k] : EmptyPresetRecord();
        out.insert(out.end(), rec.begin(), rec.end());
        out.push_back(13);
        out.push_back(10);
    }
    return out;
}

PresetRecords RandomRecords(std::mt19937& rng) {
    PresetRecords records{};
    std::uniform_int_distribution<int> byte(0, 255);
    for (int k = 0; k < kPresetCount; ++k) {
        // The first byte carries the slot number, so a record read into the wrong slot shows a
        // different value.
        records[k][0] = static_cast<std::uint8_t>(k + 1);
        for (std::size_t i = 1; i < records[k].size(); ++i) {
            records[k][i] = static_cast<std::uint8_t>(byte(rng));
        }
        // Line ends inside a record must not confuse the reader.
        records[k][50] = 13;
        records[k][51] = 10;
    }
    return records;
}

} // namespace

TEST(PresetBlock, RandomImagesRoundTripAndLeadingByteStays) {
    // The fixed seed makes a failure reproduce on rerun.
    std::mt19937 rng(20240611);
    std::vector<UnitImage> images{DefaultImage()};
    for (int i = 0; i < 200; ++i) {
        images.push_back(RandomImage(rng));
    }
    for (const UnitImage& img : images) {
        // The target starts random, so any field the unpack failed to overwrite would keep a
        // random value and fail the comparison. Only the leading byte is expected to survive.
        UnitImage target = RandomImage(rng);
        const std::uint8_t lead = target.lead;
        UnpackPresetBlock(PackPresetBlock(img), target);
        UnitImage expected = img;
        expected.lead = lead;
        ASSERT_EQ(target, expected);
    }
}

TEST(PresetBlock, EveryBlockByteMapsToExactlyOneField) {
    // Unpack then pack gives back any 294 bytes: no byte is skipped or read twice.
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 50; ++i) {
        PresetBlock block{};
        for (auto& b : block) {
            b = static_cast<std::uint8_t>(byte(rng));
        }
        UnitImage img{};
        // Random bytes need not form a valid setting. Packing must still rebuild them exactly,
        // which also shows that unpacking lost nothing.
        UnpackPresetBlock(block, img);
        ASSERT_EQ(PackPresetBlock(img), block);
    }
}

// Field positions in the state block, 16-bit values high byte first.
TEST(PresetBlock, FieldOffsetsInTheStateBlock) {
    // Each case sets one field in a zero image and names the bytes it must produce. For example,
    // low-pass 300 is 0x012C, giving 1 then 44 at offset 25, and InB delay 4761 is 0x1299.
    const struct {
        const char* what;
        std::function<void(UnitImage&)> set;
        std::size_t offset;
        ByteVec bytes;
    } cases[] = {
        {"name first", [](UnitImage& m) { m.name[0] = 'Q'; }, 1, {'Q'}},
        {"name last", [](UnitImage& m) { m.name[13] = 'z'; }, 14, {'z'}},
        {"InA gate attack", [](UnitImage& m) { m.in[0].gate.attack = 7; }, 15, {7}},
        {"InA gate release", [](UnitImage& m) { m.in[0].gate.release = 0x1234; }, 16, {0x12, 0x34}},
        {"InA gain", [](UnitImage& m) { m.in[0].gain = 9; }, 19, {9}},
        {"InA low-pass 300", [](UnitImage& m) { m.in[0].lowPass.frequency = 300; }, 25, {1, 44}},
        {"InA band 0 Q", [](UnitImage& m) { m.in[0].peq[0].q = 40; }, 30, {40}},
        {"InA delay", [](UnitImage& m) { m.in[0].delay = 0x0102; }, 67, {1, 2}},
        {"InB gate threshold", [](UnitImage& m) { m.in[1].gate.threshold = 60; }, 72, {60}},
        {"InB band 7 type", [](UnitImage& m) { m.in[1].peq[7].type = 2; }, 120, {2}},
        {"InB delay", [](UnitImage& m) { m.in[1].delay = 4761; }, 121, {0x12, 0x99}},
        {"Out1 matrix", [](UnitImage& m) { m.out[0].matrix = 3; }, 123, {3}},
        {"Out1 high-pass slope", [](UnitImage& m) { m.out[0].highPass.slope = 18; }, 124, {18}},
        {"Out1 band 0 frequency",
         [](UnitImage& m) { m.out[0].peq[0].frequency = 0xABCD; },
         131,
         {0xAB, 0xCD}},
        {"Out1 gain", [](UnitImage& m) { m.out[0].gain = 120; }, 155, {120}},
        {"Out2 polarity", [](UnitImage& m) { m.out[1].polarity = 0xFF; }, 197, {0xFF}},
        {"Out2 limiter threshold",
         [](UnitImage& m) { m.out[1].limit.threshold = 204; },
         202,
         {204}},
        {"Out3 limiter ratio", [](UnitImage& m) { m.out[2].limit.ratio = 15; }, 239, {15}},
        {"Out3 limiter release",
         [](UnitImage& m) { m.out[2].limit.release = 499; },
         241,
         {0x01, 0xF3}},
        {"Out4 delay", [](UnitImage& m) { m.out[3].delay = 32767; }, 285, {0x7F, 0xFF}},
        {"input mute", [](UnitImage& m) { m.inMute = 2; }, 287, {2}},
        {"output mute", [](UnitImage& m) { m.outMute = 5; }, 288, {5}},
        {"InB bypass", [](UnitImage& m) { m.inBypass[1] = 0x80; }, 290, {0x80}},
        {"Out4 bypass", [](UnitImage& m) { m.outBypass[3] = 0x10; }, 294, {0x10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UnitImage img = ZeroImage();
        c.set(img);
        // Passing 0 makes byte 0 zero as well, where the default is 0xFF. The expected block is
        // then all zero apart from the field's own bytes.
        const StateBlock block = PackStateBlock(img, 0);
        StateBlock expected{};
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + c.offset);
        EXPECT_EQ(block, expected);
    }
}

namespace {

// One field of the state block: its offset, its width (two bytes: high byte first) and how to
// set it in an image.
struct BlockField {
    std::string what;
    std::size_t offset;
    // Either 1 or 2. Two-byte fields are stored high byte first.
    int width;
    std::function<void(UnitImage&, std::uint16_t)> set;
};

// Keeps the low byte, so one-byte fields can share the 16-bit setter signature of two-byte ones.
std::uint8_t U8(std::uint16_t v) {
    return static_cast<std::uint8_t>(v);
}

// Every field of the state block, at the offsets of the device's layout tables.
std::vector<BlockField> StateBlockFields() {
    // Offsets are built from each channel's base plus an offset inside the channel and inside a
    // 5-byte band, so a wrong base shows up in every field of that channel.
    std::vector<BlockField> fields;
    // Name characters take bytes 1 to kNameLength, right after the leading byte 0.
    for (int i = 0; i < kNameLength; ++i) {
        fields.push_back({"name " + std::to_string(i), 1u + static_cast<std::size_t>(i), 1,
                          [i](UnitImage& m, std::uint16_t v) {
                              m.name[static_cast<std::size_t>(i)] = static_cast<char>(v);
                          }});
    }

    using InSet = std::function<void(InputRecord&, std::uint16_t)>;
    using OutSet = std::function<void(OutputRecord&, std::uint16_t)>;
    using BandSet = std::function<void(PeqBandRecord&, std::uint16_t)>;
    // Layout of one EQ band within its 5 bytes: gain, a two-byte frequency, Q, then type.
    const struct {
        const char* what;
        std::size_t offset;
        int width;
        BandSet set;
    } band[] = {
        {"gain", 0, 1, [](PeqBandRecord& b, std::uint16_t v) { b.gain = U8(v); }},
        {"frequency", 1, 2, [](PeqBandRecord& b, std::uint16_t v) { b.frequency = v; }},
        {"Q", 3, 1, [](PeqBandRecord& b, std::uint16_t v) { b.q = U8(v); }},
        {"type", 4, 1, [](PeqBandRecord& b, std::uint16_t v) { b.type = U8(v); }},
    };

    // Inside an input channel, the single fields and filters fill bytes 0 to 11, the bands start
    // at 12, and the delay sits at 52 to 53. With 8 bands, 12 + 5 × 8 = 52, so a channel spans 54
    // bytes.
    const struct {
        const char* what;
        std::size_t offset;
        int width;
        InSet set;
    } input[] = {
        {"gate attack", 0, 1, [](InputRecord& r, std::uint16_t v) { r.gate.attack = U8(v); }},
        {"gate release", 1, 2, [](InputRecord& r, std::uint16_t v) { r.gate.release = v; }},
        {"gate threshold", 3, 1, [](InputRecord& r, std::uint16_t v) { r.gate.threshold = U8(v); }},
        {"gain", 4, 1, [](InputRecord& r, std::uint16_t v) { r.gain = U8(v); }},
        {"polarity", 5, 1, [](InputRecord& r, std::uint16_t v) { r.polarity = U8(v); }},
        {"high-pass slope", 6, 1,
         [](InputRecord& r, std::uint16_t v) { r.highPass.slope = U8(v); }},
        {"high-pass frequency", 7, 2,
         [](InputRecord& r, std::uint16_t v) { r.highPass.frequency = v; }},
        {"low-pass slope", 9, 1, [](InputRecord& r, std::uint16_t v) { r.lowPass.slope = U8(v); }},
        {"low-pass frequency", 10, 2,
         [](InputRecord& r, std::uint16_t v) { r.lowPass.frequency = v; }},
        {"delay", 52, 2, [](InputRecord& r, std::uint16_t v) { r.delay = v; }},
    };
    // The two input channels start 54 bytes apart: 15 + 54 = 69.
    const std::size_t inputBase[kInputCount] = {15, 69};
    const std::size_t inputBands = 12;
    for (std::size_t ch = 0; ch < kInputCount; ++ch) {
        const std::string name = ch == 0 ? "InA " : "InB ";
        for (const auto& f : input) {
            fields.push_back(
                {name + f.what, inputBase[ch] + f.offset, f.width,
                 [ch, set = f.set](UnitImage& m, std::uint16_t v) { set(m.in[ch], v); }});
        }
        for (std::size_t b = 0; b < kInputBands; ++b) {
            for (const auto& f : band) {
                // Band b of an input starts at base + 12 + 5b. For example, InB band 7 type is at
                // 69 + 12 + 35 + 4 = 120.
                fields.push_back({name + "band " + std::to_string(b) + " " + f.what,
                                  inputBase[ch] + inputBands + 5 * b + f.offset, f.width,
                                  [ch, b, set = f.set](UnitImage& m, std::uint16_t v) {
                                      set(m.in[ch].peq[b], v);
                                  }});
            }
        }
    }

    // Inside an output channel, the matrix byte and filters fill bytes 0 to 6 and the bands start
    // at 7. Gain follows at 32, which leaves room for 5 bands. The channel ends with the two-byte
    // delay at 39 to 40, 41 bytes in all.
    const struct {
        const char* what;
        std::size_t offset;
        int width;
        OutSet set;
    } output[] = {
        {"matrix", 0, 1, [](OutputRecord& r, std::uint16_t v) { r.matrix = U8(v); }},
        {"high-pass slope", 1, 1,
         [](OutputRecord& r, std::uint16_t v) { r.highPass.slope = U8(v); }},
        {"high-pass frequency", 2, 2,
         [](OutputRecord& r, std::uint16_t v) { r.highPass.frequency = v; }},
        {"low-pass slope", 4, 1, [](OutputRecord& r, std::uint16_t v) { r.lowPass.slope = U8(v); }},
        {"low-pass frequency", 5, 2,
         [](OutputRecord& r, std::uint16_t v) { r.lowPass.frequency = v; }},
        {"gain", 32, 1, [](OutputRecord& r, std::uint16_t v) { r.gain = U8(v); }},
        {"polarity", 33, 1, [](OutputRecord& r, std::uint16_t v) { r.polarity = U8(v); }},
        {"limiter ratio", 34, 1, [](OutputRecord& r, std::uint16_t v) { r.limit.ratio = U8(v); }},
        {"limiter attack", 35, 1, [](OutputRecord& r, std::uint16_t v) { r.limit.attack = U8(v); }},
        {"limiter release", 36, 2, [](OutputRecord& r, std::uint16_t v) { r.limit.release = v; }},
        {"limiter threshold", 38, 1,
         [](OutputRecord& r, std::uint16_t v) { r.limit.threshold = U8(v); }},
        {"delay", 39, 2, [](OutputRecord& r, std::uint16_t v) { r.delay = v; }},
    };
    // Output channels are 41 bytes apart. The last one ends at 246 + 40 = 286.
    const std::size_t outputBase[kOutputCount] = {123, 164, 205, 246};
    const std::size_t outputBands = 7;
    for (std::size_t ch = 0; ch < kOutputCount; ++ch) {
        const std::string name = "Out" + std::to_string(ch + 1) + " ";
        for (const auto& f : output) {
            fields.push_back(
                {name + f.what, outputBase[ch] + f.offset, f.width,
                 [ch, set = f.set](UnitImage& m, std::uint16_t v) { set(m.out[ch], v); }});
        }
        for (std::size_t b = 0; b < kOutputBands; ++b) {
            for (const auto& f : band) {
                fields.push_back({name + "band " + std::to_string(b) + " " + f.what,
                                  outputBase[ch] + outputBands + 5 * b + f.offset, f.width,
                                  [ch, b, set = f.set](UnitImage& m, std::uint16_t v) {
                                      set(m.out[ch].peq[b], v);
                                  }});
            }
        }
    }

    // After the outputs come the two mute bytes at 287 and 288, input bypass at 289 to 290, and
    // output bypass at 291 to 294, the last byte of the block.
    fields.push_back(
        {"input mute", 287, 1, [](UnitImage& m, std::uint16_t v) { m.inMute = U8(v); }});
    fields.push_back(
        {"output mute", 288, 1, [](UnitImage& m, std::uint16_t v) { m.outMute = U8(v); }});
    for (std::size_t ch = 0; ch < kInputCount; ++ch) {
        fields.push_back({"input bypass " + std::to_string(ch), 289 + ch, 1,
                          [ch](UnitImage& m, std::uint16_t v) { m.inBypass[ch] = U8(v); }});
    }
    for (std::size_t ch = 0; ch < kOutputCount; ++ch) {
        fields.push_back({"output bypass " + std::to_string(ch), 291 + ch, 1,
                          [ch](UnitImage& m, std::uint16_t v) { m.outBypass[ch] = U8(v); }});
    }
    return fields;
}

} // namespace

// Each field, set alone to a value no default holds, packs to its own offset (two bytes high
// byte first) and nowhere else; the same bytes at that offset unpack into that field alone.
TEST(PresetBlock, EveryFieldAtItsStateBlockOffset) {
    const std::vector<BlockField> fields = StateBlockFields();
    // The table itself must cover bytes 1 to 294 once each, or a field would go unchecked.
    std::vector<int> covered(kStateBlockSize, 0);
    for (const BlockField& f : fields) {
        for (int k = 0; k < f.width; ++k) {
            ++covered[f.offset + static_cast<std::size_t>(k)];
        }
    }
    // Byte 0 is the leading marker, not a field, so counting starts at 1.
    for (int i = 1; i < kStateBlockSize; ++i) {
        ASSERT_EQ(covered[static_cast<std::size_t>(i)], 1) << "block byte " << i;
    }

    const UnitImage defaults = DefaultImage();
    const StateBlock defaultBlock = PackStateBlock(defaults);
    for (const BlockField& f : fields) {
        SCOPED_TRACE(f.what);
        // The high and low bytes differ, so a field stored low byte first would show 0xC3 0xB4 and
        // fail.
        const std::uint16_t value = f.width == 2 ? 0xB4C3 : 0xA5;
        const ByteVec bytes = f.width == 2 ? ByteVec{0xB4, 0xC3} : ByteVec{0xA5};

        UnitImage img = defaults;
        f.set(img, value);
        const StateBlock block = PackStateBlock(img);
        const ByteVec at(block.begin() + static_cast<std::ptrdiff_t>(f.offset),
                         block.begin() + static_cast<std::ptrdiff_t>(f.offset) + f.width);
        EXPECT_EQ(at, bytes) << "at offset " << f.offset;
        // Comparing the whole block against the default block, with only these bytes replaced,
        // catches a write that spills into a neighbouring field.
        StateBlock expected = defaultBlock;
        std::copy(bytes.begin(), bytes.end(),
                  expected.begin() + static_cast<std::ptrdiff_t>(f.offset));
        EXPECT_EQ(block, expected) << "only the field's own bytes change";

        UnitImage unpacked = defaults;
        // This is the reverse direction: unpacking those bytes into the defaults must set this
        // field and nothing else, which the comparison with `img` checks.
        UnpackStateBlock(expected, unpacked);
        EXPECT_EQ(unpacked, img);
    }
}

TEST(PresetBlock, StateAndDevicePresetBlocks) {
    std::mt19937 rng(1);
    const UnitImage img = RandomImage(rng);
    const PresetBlock preset = PackPresetBlock(img);

    const StateBlock state = PackStateBlock(img);
    // The state block is the preset block shifted by one, behind a leading byte. That byte is 0xFF
    // by default and follows the second argument when one is given.
    EXPECT_EQ(state[0], 0xFF);
    EXPECT_TRUE(std::equal(preset.begin(), preset.end(), state.begin() + 1));
    EXPECT_EQ(PackStateBlock(img, 0)[0], 0);

    const DevicePresetBlock device = PackDevicePresetBlock(img);
    // The device block starts with the whole state block, and bytes 295 to 299 must be zero
    // filler.
    EXPECT_TRUE(std::equal(state.begin(), state.end(), device.begin()));
    for (int i = 295; i < 300; ++i) {
        EXPECT_EQ(device[static_cast<std::size_t>(i)], 0) << "filler byte " << i;
    }

    UnitImage back = DefaultImage();
    // A distinctive leading byte in the target shows that byte 0 of the state block is not copied
    // into lead.
    back.lead = 0x77;
    UnpackStateBlock(state, back);
    UnitImage expected = img;
    expected.lead = 0x77;
    EXPECT_EQ(back, expected);
}

TEST_F(FileTest, PresetFileRoundTrip) {
    std::mt19937 rng(42);
    UnitImage img = RandomImage(rng);
    img.name = {'m', 'i', 'x', 0, 0, 'b', 0, 0, 0, 0, 0, 0, 0, 0}; // zero bytes are data too
    const std::string path = Path("mix.prs");
    // The FileResult converts to bool for the check.
    ASSERT_TRUE(SavePresetFile(path, img));

    const ByteVec file = Read(path);
    // A preset file is the 294-byte block followed by CR LF, 296 bytes in all.
    ASSERT_EQ(file.size(), 296u);
    const PresetBlock packed = PackPresetBlock(img);
    EXPECT_TRUE(std::equal(packed.begin(), packed.end(), file.begin()));
    EXPECT_EQ(file[294], 13);
    EXPECT_EQ(file[295], 10);

    PresetBlock loaded{};
    const FileResult r = LoadPresetFile(path, loaded);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(loaded, packed);
    // After a successful save, the folder holds only the target and no temporary.
    EXPECT_EQ(Strays("mix.prs"), std::vector<std::string>{});
}

TEST_F(FileTest, SaveUnderTheLongestFileName) {
    // 251 characters plus ".prs" makes 255. The save must still succeed and leave nothing beside
    // the file.
    const std::string name = std::string(251, 'n') + ".prs"; // 255: the longest a name may be
    ASSERT_TRUE(SavePresetFile(Path(name), DefaultImage()));
    EXPECT_EQ(Read(Path(name)).size(), 296u);
    EXPECT_EQ(Strays(name), std::vector<std::string>{});
}

TEST_F(FileTest, PresetFileOfWrongLengthIsRefused) {
    // Every size except 296 is refused. This includes 9552, the size of a unit file, so a unit
    // file opened as a preset is caught by its length alone.
    for (std::size_t size : {0u, 1u, 294u, 295u, 297u, 9552u}) {
        SCOPED_TRACE(size);
        const std::string path = Path("odd.prs");
        Write(path, ByteVec(size, 0x41));
        PresetBlock out{};
        // Filling with a marker makes any partial copy before the refusal show.
        out.fill(0x5A);
        const PresetBlock untouched = out;
        const FileResult r = LoadPresetFile(path, out);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, " The unit type is unmatched!! ");
        EXPECT_EQ(out, untouched) << "nothing is read from a refused file";
    }
}

TEST_F(FileTest, UnitFileLayoutAndRoundTrip) {
    std::mt19937 rng(8);
    const PresetRecords records = RandomRecords(rng);
    std::array<bool, kPresetCount> used{};
    for (int k = 0; k < kPresetCount; ++k) {
        // Slots 1, 4, 7 and so on, every third slot starting at 1, are left unused.
        used[k] = (k % 3) != 1;
    }
    const std::string path = Path("all.unt");
    ASSERT_TRUE(SaveUnitFile(path, records, used));

    const ByteVec file = Read(path);
    ASSERT_EQ(file.size(), 9552u);
    EXPECT_EQ(file, UnitFileBytes(records, used));
    EXPECT_EQ(std::string(file.begin(), file.begin() + 16), "****ZORBFile****");
    // Slot k starts at 16 + 298k, and an empty record consists of 'd' bytes.
    EXPECT_EQ(file[16 + 298 * 1], 'd'); // slot 1 is not used: an empty record

    PresetRecords loaded{};
    ASSERT_TRUE(LoadUnitFile(path, loaded));
    for (int k = 0; k < kPresetCount; ++k) {
        // Unused slots read back as the empty record, not as the records that were passed to the
        // save.
        EXPECT_EQ(loaded[k], used[k] ? records[k] : EmptyPresetRecord()) << "slot " << k;
    }
}

TEST_F(FileTest, UnitFileWithNoUsedSlotIsAllD) {
    std::mt19937 rng(9);
    const std::string path = Path("none.unt");
    // `{}` marks every slot unused, so none of the random records reach the file.
    ASSERT_TRUE(SaveUnitFile(path, RandomRecords(rng), {}));
    const ByteVec file = Read(path);
    ASSERT_EQ(file.size(), 9552u);
    for (int k = 0; k < kPresetCount; ++k) {
        const auto line = file.begin() + 16 + 298 * k;
        // Each of the 32 lines is 296 'd' bytes followed by CR LF.
        EXPECT_EQ(std::count(line, line + 296, 'd'), 296) << "line " << k;
        EXPECT_EQ(line[296], 13);
        EXPECT_EQ(line[297], 10);
    }
    PresetRecords loaded{};
    ASSERT_TRUE(LoadUnitFile(path, loaded));
    for (const PresetRecord& rec : loaded) {
        EXPECT_NE(rec[1], kUsedFlag); // Download skips every one of them
    }
}

TEST(UnitFileReader, LengthAndMagicChecks) {
    std::mt19937 rng(10);
    std::array<bool, kPresetCount> all{};
    all.fill(true);
    const PresetRecords records = RandomRecords(rng);
    const ByteVec good = UnitFileBytes(records, all);

    // cut(n) keeps the first n bytes of a good file.
    auto cut = [&](std::size_t n) { return ByteVec(good.begin(), good.begin() + n); };
    ByteVec badMagic = good;
    // Only the last of the 16 magic bytes changes, so the whole magic must be compared.
    badMagic[15] = '#';
    ByteVec longer = good;
    longer.resize(12000, 0xAB);

    // The short file with a wrong magic gets the length message, so length is checked before
    // magic. 9488 is the shortest accepted length, and bytes past 9552 are ignored.
    const struct {
        const char* what;
        ByteVec data;
        const char* message; // nullptr: accepted
    } cases[] = {
        {"empty", {}, " The file can not be loaded all presets !! "},
        {"one short of the minimum", cut(9487), " The file can not be loaded all presets !! "},
        {"short with wrong magic", ByteVec(100, '*'),
         " The file can not be loaded all presets !! "},
        {"16th magic byte differs", badMagic, " The file not match the machine !! "},
        {"minimum length", cut(9488), nullptr},
        {"full length", good, nullptr},
        {"trailing data", longer, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PresetRecords out{};
        // A marker in slot 0 shows whether a refused file wrote anything.
        out[0].fill(0x66);
        const FileResult r = ParseUnitFile(c.data, out);
        if (c.message != nullptr) {
            EXPECT_FALSE(r);
            EXPECT_EQ(r.message, c.message);
            EXPECT_EQ(out[0][5], 0x66) << "nothing is read from a refused file";
        } else {
            ASSERT_TRUE(r) << r.message;
            // Only slots 0 to 30 are compared, because at minimum length slot 31 is cut short.
            for (int k = 0; k < 31; ++k) {
                EXPECT_EQ(out[k], records[k]) << "slot " << k;
            }
        }
    }
}

TEST(UnitFileReader, MinimumLengthFileReadsMissingTailAsZero) {
    std::mt19937 rng(12);
    std::array<bool, kPresetCount> all{};
    all.fill(true);
    const PresetRecords records = RandomRecords(rng);
    const ByteVec good = UnitFileBytes(records, all);
    PresetRecords out{};
    for (auto& r : out) {
        r.fill(0xEE);
    }
    // Every record is prefilled with 0xEE, so the zeros in the tail must come from the parser, not
    // from what `out` held.
    ASSERT_TRUE(ParseUnitFile(std::span(good.data(), 9488), out));
    // Record 31 starts at 9254: its first 234 bytes exist, the other 62 do not.
    const PresetRecord& last = out[31];
    EXPECT_TRUE(std::equal(last.begin(), last.begin() + 234, records[31].begin()));
    EXPECT_TRUE(std::all_of(last.begin() + 234, last.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(FileTest, MinimumLengthFileLoadsFromDisk) {
    // 9488 bytes of 'd' behind the magic is the shortest file accepted, this time read through the
    // file API rather than from memory.
    ByteVec data(9488, 'd');
    std::copy_n(kUnitFileMagic, 16, data.begin());
    Write(Path("short.unt"), data);
    PresetRecords out{};
    const FileResult r = LoadUnitFile(Path("short.unt"), out);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(out[0][0], 'd');
    // Record 31 starts at 9254, so its byte 295 lies at 9549. That is beyond byte 9487, so it
    // reads as zero.
    EXPECT_EQ(out[31][295], 0);
}

// The cases show the rule: everything from the first dot of the last path component onward is
// replaced by the extension. Dots in folder names stay, and "mix." becomes "mix.prs".
TEST(FileNames, ExtensionIsForced) {
    const struct {
        const char* chosen;
        const char* extension;
        const char* result;
    } cases[] = {
        {"mix", ".prs", "mix.prs"},
        {"data.old/mix", ".prs", "data.old/mix.prs"},
        {"mix.old.prs", ".prs", "mix.prs"},
        {"/home/u/data.old/mix.old.prs", ".unt", "/home/u/data.old/mix.unt"},
        {"live.unt", ".unt", "live.unt"},
        {"mix.", ".prs", "mix.prs"},
        {"./a.b/c", ".unt", "./a.b/c.unt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeFileName(c.chosen, c.extension), c.result) << c.chosen;
    }
}

// The message is the system's error text: a missing file gives the text for ENOENT, and opening
// the test folder as a unit file gives the text for EISDIR.
TEST_F(FileTest, LoadFailuresGiveTheSystemReason) {
    PresetBlock block{};
    PresetRecords records{};
    FileResult r = LoadPresetFile(Path("missing.prs"), block);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message, "No such file or directory");
    r = LoadUnitFile(Path("missing.unt"), records);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message, "No such file or directory");
    r = LoadUnitFile(dir.string(), records);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message, "Is a directory");
}

// Saves that cannot complete report the system's reason and leave an existing file alone.
class FailedSaveTest : public FileTest {
protected:
    using Saver = std::function<FileResult(const std::string&)>;
    // There are two savers, one for a preset file and one for a unit file with no slot used, so
    // each failure case runs against both kinds of save.
    static std::vector<std::pair<const char*, Saver>> Savers() {
        return {
            {"preset", [](const std::string& p) { return SavePresetFile(p, DefaultImage()); }},
            {"unit",
             [](const std::string& p) {
                 std::array<bool, kPresetCount> used{};
                 return SaveUnitFile(p, PresetRecords{}, used);
             }},
        };
    }
};

TEST_F(FailedSaveTest, UnreachableFolders) {
    Write(Path("plain"), {1, 2, 3});
    // /proc refuses new files with a reason that may vary between systems, so only a non-empty
    // message is required there. An empty path fails like a missing file.
    const struct {
        std::string path;
        const char* message; // nullptr: any reason, as long as it is one
    } cases[] = {
        {Path("no-such-folder/x.prs"), "No such file or directory"},
        {Path("plain/x.prs"), "Not a directory"}, // a file used as a folder
        {"/proc/quarix-cannot-write-here.prs", nullptr},
        {"", "No such file or directory"},
    };
    for (const auto& [name, save] : Savers()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " -> " + c.path);
            const FileResult r = save(c.path);
            EXPECT_FALSE(r);
            EXPECT_FALSE(r.message.empty());
            if (c.message != nullptr) {
                EXPECT_EQ(r.message, c.message);
            }
        }
    }
    // The file that stood in for a folder keeps its bytes, and no temporary is left in the test
    // folder.
    EXPECT_EQ(Read(Path("plain")), (ByteVec{1, 2, 3}));
    EXPECT_EQ(Strays("plain"), std::vector<std::string>{});
}

TEST_F(FailedSaveTest, TargetThatIsAFolderLeavesNoTemporary) {
    // A folder sits at the target path. The save must fail without removing it and must not leave
    // a temporary behind.
    fs::create_directory(Path("taken.prs"));
    for (const auto& [name, save] : Savers()) {
        SCOPED_TRACE(name);
        const FileResult r = save(Path("taken.prs"));
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, "Is a directory");
        EXPECT_TRUE(fs::is_directory(Path("taken.prs")));
        EXPECT_EQ(Strays("taken.prs"), std::vector<std::string>{});
    }
}

// A disk that fills up mid-write, simulated by a file size limit smaller than the file.
TEST_F(FailedSaveTest, DiskFullKeepsTheOldFile) {
    // The old file is 500 bytes, more than the 100-byte limit, yet it must come through the failed
    // save unchanged.
    const ByteVec old(500, 0x4F);
    for (const auto& [name, save] : Savers()) {
        SCOPED_TRACE(name);
        const std::string path = Path("keep.bin");
        Write(path, old);

        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which would end the process. With the signal
        // ignored, the write fails with EFBIG instead, whose text is "File too large".
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 100;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The limit is restored right after the save, so the next round's 500-byte Write is not
        // cut off.
        const FileResult r = save(path);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, "File too large");
        EXPECT_EQ(Read(path), old);
        EXPECT_EQ(Strays("keep.bin"), std::vector<std::string>{});
    }
}

TEST_F(FileTest, SaveReplacesExistingFileAndKeepsItsPermissions) {
    const std::string path = Path("over.prs");
    Write(path, ByteVec(1000, 0x11));
    // The replaced file must end up with these bits, not with the mode of a newly created file.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(SavePresetFile(path, DefaultImage()));
    // The file is 296 bytes, not the old 1000, so the old content was replaced tail and all.
    EXPECT_EQ(Read(path).size(), 296u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The 07777 mask also brings the set-id and sticky bits into the comparison.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Strays("over.prs"), std::vector<std::string>{});
}

// Saving through a symbolic link changes the file it points to and keeps the link: absolute
// and relative targets, a chain of links, and a link to a file not made yet.
TEST_F(FailedSaveTest, SaveThroughSymlinkReplacesItsTarget) {
    fs::create_directory(Path("real"));
    // The cases run in order: the chain link points to rel.prs, made by the relative case just
    // before, which points on to real/b.prs. A relative target resolves against the link's folder.
    const struct {
        const char* what;
        std::string link;
        std::string target; // what the link names
        std::string file;   // the file that must receive the save
    } cases[] = {
        {"absolute", Path("abs.prs"), Path("real/a.prs"), Path("real/a.prs")},
        {"relative", Path("rel.prs"), "real/b.prs", Path("real/b.prs")},
        {"chain", Path("chain.prs"), "rel.prs", Path("real/b.prs")},
        {"dangling", Path("new.prs"), "real/c.prs", Path("real/c.prs")},
    };
    for (const auto& [name, save] : Savers()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.what);
            // Existing targets get 7 bytes, so a changed size proves the save reached them. For
            // the dangling case the target is removed, because the first saver created it.
            if (std::string(c.what) != "dangling") {
                Write(c.file, ByteVec(7, 0x33));
            } else {
                fs::remove(c.file);
            }
            std::error_code ec;
            // No link exists on the first pass, so a failed remove is ignored through the
            // error_code.
            fs::remove(c.link, ec);
            fs::create_symlink(c.target, c.link);

            ASSERT_TRUE(save(c.link));
            EXPECT_TRUE(fs::is_symlink(c.link));
            // The link still names the same target text, so it was not replaced by a plain file.
            EXPECT_EQ(fs::read_symlink(c.link).string(), c.target);
            const std::size_t size = std::string(name) == "preset" ? 296u : 9552u;
            EXPECT_EQ(Read(c.file).size(), size);
        }
    }
    // No temporary is left beside the links or their targets.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // rfind at position 0 is a prefix test for temporaries named ".quarix-save-".
        EXPECT_EQ(e.path().filename().string().rfind(".quarix-save-", 0), std::string::npos)
            << e.path();
    }
}

namespace {

// Runs `check` where permission bits apply. Root writes anywhere, so as root the check runs in
// a child process that has become the unprivileged user "nobody"; it returns what went wrong.
// A result starting with "SKIP:" means no way to drop root was available.
std::string AsUnprivilegedUser(const std::function<std::string()>& check) {
    // When not running as root, permission bits already apply, so the check runs in this process.
    if (::geteuid() != 0) {
        return check();
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        return "SKIP: no pipe";
    }
    const pid_t pid = ::fork();
    // In the child, groups are dropped before the user id, because once the user id is no longer
    // root the process may not change its groups.
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        // 65534 is the usual numeric id of "nobody" on Linux.
        const uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0) {
            result = "SKIP: cannot give up root in this environment";
        } else {
            result = check();
        }
        // The result goes back through the pipe, and a short write gives exit status 1. _exit ends
        // the child without running the inherited exit handlers or flushing the copied stdio
        // buffers.
        const ssize_t written = ::write(fds[1], result.data(), result.size());
        ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    // With its own write end closed, the parent sees read return 0 once the child exits. Reading
    // before waitpid also keeps a long result from blocking the child on a full pipe.
    std::string result;
    char buf[512];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) {
        result.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that crashed or could not send its whole result gets a note added, so the caller
    // sees a non-empty, failing result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result += " (checking process failed)";
    }
    return result;
}

} // namespace

// A folder the user may not write to, holding a file the user may: the save writes the file in
// place. A file the user may not write, or a new file there, fails with the system's reason.
TEST_F(FailedSaveTest, ReadOnlyFolderWithWritableFile) {
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0); // the unprivileged user must reach the folder
    const std::string folder = Path("ro");
    fs::create_directory(folder);
    const std::string writable = folder + "/mix.bin";
    const std::string locked = folder + "/locked.bin";
    Write(writable, ByteVec(40, 0x55));
    Write(locked, ByteVec(40, 0x66));
    ASSERT_EQ(::chmod(writable.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    // The folder is made read-only last, after its files exist. No new entry can then be created
    // there, so the writable file can only be rewritten in place.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

    // What each saver writes, made in a writable place first.
    std::vector<ByteVec> expected;
    for (const auto& [name, save] : Savers()) {
        // Both savers write the same path in turn. Each result is read before the next save
        // overwrites it, so expected[k] lines up with the k-th saver below.
        ASSERT_TRUE(save(Path("expected.bin")));
        expected.push_back(Read(Path("expected.bin")));
    }

    // The check collects failures as text rather than gtest assertions, because assertions made in
    // a forked child would not reach the parent's results.
    const std::string problems = AsUnprivilegedUser([&]() -> std::string {
        std::string out;
        auto expect = [&out](bool ok, const std::string& what) {
            if (!ok) {
                out += what + "; ";
            }
        };
        std::size_t k = 0;
        for (const auto& [name, save] : Savers()) {
            const std::string who = name;
            FileResult r = save(writable);
            expect(r.ok, who + " in place failed: " + r.message);
            expect(Read(writable) == expected[k], who + " in place wrote other bytes");
            r = save(locked);
            // A 0444 file and a new name in the 0555 folder must both fail with "Permission
            // denied".
            expect(!r.ok && r.message == "Permission denied",
                   who + " read-only file: '" + r.message + "'");
            expect(Read(locked) == ByteVec(40, 0x66), who + " read-only file changed");
            r = save(folder + "/new.bin");
            expect(!r.ok && r.message == "Permission denied",
                   who + " new file: '" + r.message + "'");
            ++k;
        }
        return out;
    });
    ::chmod(folder.c_str(), 0755); // so the folder can be removed
    // A skip comes back with its "SKIP:" prefix, which is cut off before it is reported.
    if (problems.rfind("SKIP:", 0) == 0) {
        GTEST_SKIP() << problems.substr(5);
    }
    EXPECT_EQ(problems, "");
    // Only the read-only folder and expected.bin remain in the test folder, so no failed save left
    // a temporary.
    EXPECT_EQ(Strays("expected.bin"), std::vector<std::string>{"ro"});
    std::vector<std::string> inFolder;
    for (const auto& e : fs::directory_iterator(folder)) {
        inFolder.push_back(e.path().filename().string());
    }
    std::sort(inFolder.begin(), inFolder.end());
    // Inside the folder, new.bin was not created and no temporary is left.
    EXPECT_EQ(inFolder, (std::vector<std::string>{"locked.bin", "mix.bin"}));
}
