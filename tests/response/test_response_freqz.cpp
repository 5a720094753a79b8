// Independent check of the curves: every section kind (boost and cut), the sections of every
// slope code on both filters and corners across the frequency scale are written out with
// their coefficients and compared with scipy.signal.freqz by freqz_check.py.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/scales.h"
#include "response/response_set.h"

namespace quarix {
namespace {

namespace fs = std::filesystem;

// Frequency indices: both ends of the scale, their neighbours, 1 kHz and its neighbours,
// and points between.
constexpr int kIndices[] = {0, 1, 2, 60, 120, 169, 170, 171, 230, 290, 298, 299, 300};
constexpr double kGains[] = {12.0, 0.5, -0.5, -12.0};
constexpr int kPeakQCodes[] = {0, 40, 100}; // Q 0.4, 4.0, 128

// Writes each distinct section twice over: one text line (label and five coefficients) to
// sections.txt, and its kGridPoints curve values as raw doubles to values.f64. Both are appended
// in the same order, so the n-th line belongs to the n-th block of values.
class LSectionWriter {
public:
    explicit LSectionWriter(const fs::path& folder)
        : sections_(folder / "sections.txt"), values_(folder / "values.f64", std::ios::binary) {}

    // Adds a section once; equal coefficient sets (Link/Riley repeats Butterworth) count once.
    void Add(const std::string& label, const LSectionCurve& section) {
        const std::optional<LBiquad> c = SectionCoefficients(section);
        ASSERT_TRUE(c.has_value()) << label;
        // The key is built from the coefficients only. Two labels with equal coefficients
        // therefore collapse to the first label seen.
        const std::array<double, 5> key = {c->b0, c->b1, c->b2, c->a1, c->a2};
        // A repeat returns before either file is written, which keeps sections.txt and values.f64
        // in step.
        if (!seen_.insert(key).second) {
            return;
        }
        char line[256];
        // %.17g prints enough digits for each double to be read back exactly.
        std::snprintf(line, sizeof line, "%s %.17g %.17g %.17g %.17g %.17g\n", label.c_str(), c->b0,
                      c->b1, c->b2, c->a1, c->a2);
        sections_ << line;
        // Values are written as the raw bytes of the doubles, in the machine's own byte order.
        values_.write(reinterpret_cast<const char*>(section.values.data()),
                      sizeof(double) * kGridPoints);
        // Counts only the sections actually written, per kind, for the coverage check after the
        // loops.
        ++kinds_[section.kind];
    }

    bool Good() const { return sections_.good() && values_.good(); }
    const std::map<int, int>& Kinds() const { return kinds_; }
    void Close() {
        sections_.close();
        values_.close();
    }

private:
    std::ofstream sections_;
    std::ofstream values_;
    std::set<std::array<double, 5>> seen_;
    std::map<int, int> kinds_;
};

// The text is cut at 63 characters by snprintf. An example label is "type1_gain+12.0_q0@170".
template <typename... Args> std::string Label(const char* format, Args... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Runs a command and returns its exit status, its output in `output`.
int RunCommand(const std::string& command, std::string& output) {
    // Error output is folded into the same pipe, so the script's messages reach `output` as well.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        output = "cannot start: " + command;
        return -1;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = pclose(pipe);
    // A command ended by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResponseFreqz, EveryCurveAgreesWithScipyFreqz) {
    const char* buildDir = std::getenv("QUARIX_BUILD_DIR");
    std::string pattern =
        ((buildDir != nullptr ? fs::path(buildDir) : fs::temp_directory_path()) / "freqz-XXXXXX")
            .string();
    // mkdtemp replaces the six X characters in place, which is why the string's own buffer is
    // passed.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    const fs::path folder = pattern;
    // About 40 MB of curves: removed however the test ends.
    struct LRemoveFolder {
        fs::path path;
        // Runs even when an ASSERT returns early from the test body.
        ~LRemoveFolder() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } removeFolder{folder};

    {
        // The inner scope closes grid.f64 before the script reads it.
        std::ofstream grid(folder / "grid.f64", std::ios::binary);
        for (int i = 0; i < kGridPoints; ++i) {
            const double f = GridFrequency(i);
            grid.write(reinterpret_cast<const char*>(&f), sizeof f);
        }
        ASSERT_TRUE(grid.good());
    }

    LSectionWriter writer(folder);
    for (int index : kIndices) {
        const double hz = FrequencyFromIndex(index);
        for (int type = 0; type <= 2; ++type) {
            for (double gain : kGains) {
                for (int qCode : kPeakQCodes) {
                    // Shelves are written with the first q code only, so each shelf gain at each
                    // index is written once.
                    if (type != 0 && qCode != kPeakQCodes[0]) {
                        continue; // shelves do not use q
                    }
                    LResponseSet set(0);
                    ASSERT_TRUE(SetBandCurve(set, 0, {hz, gain, QFromCode(qCode), type, false}));
                    writer.Add(Label("type%d_gain%+.1f_q%d@%d", type, gain, qCode, index),
                               set.Slot(0));
                }
            }
        }
        // Slope codes run from 0 up to and including kMaxCrossoverSlope.
        for (int slope = 0; slope <= kMaxCrossoverSlope; ++slope) {
            for (bool highPass : {true, false}) {
                LResponseSet set(2);
                ASSERT_TRUE(SetCrossoverCurve(set, highPass, slope, hz));
                const int base = CrossoverBase(set.BandCount(), highPass);
                for (int s = base; s < base + kCrossoverSlots; ++s) {
                    const LSectionCurve& slot = set.Slot(s);
                    // Flat slots are skipped, except the last slot of each filter, which is always
                    // written. This is the only place a flat section can reach the files.
                    if (slot.kind != skFlat || s == base + kCrossoverSlots - 1) {
                        writer.Add(
                            Label("%s%d_slot%d@%d", highPass ? "hp" : "lp", slope, s - base, index),
                            slot);
                    }
                }
            }
        }
    }
    ASSERT_TRUE(writer.Good());
    writer.Close();
    // Every section kind must have been written at least once, or the comparison would miss it.
    for (int kind : {skPeak, skLowShelf, skHighShelf, skFlat, skLowPass1, skLowPass2, skLowPass2AB,
                     skHighPass1, skHighPass2, skHighPass2AB}) {
        EXPECT_GT(writer.Kinds().count(kind), 0u) << "kind " << kind << " not covered";
    }

    std::string output;
    // The script gets the folder as its only argument and reads grid.f64, sections.txt and
    // values.f64 from it.
    const int status = RunCommand(
        std::string(QUARIX_PYTHON) + " " + QUARIX_FREQZ_SCRIPT + " " + folder.string(), output);
    EXPECT_EQ(status, 0) << output;
    // The script's output is printed even when it passes.
    std::printf("%s", output.c_str());
}

} // namespace
} // namespace quarix
