// Runs quarix-response on a preset with bands and crossovers on every channel and checks what
// it writes: the CSV against the response math, the PNG for the six graphs and their handles.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/preset_files.h"
#include "model/unit_image.h"
#include "response/response_grid.h"
#include "response/response_set.h"

namespace quarix {
namespace {

// Files are written under QUARIX_BUILD_DIR when it is set, and in the current directory otherwise.
std::string BuildDir() {
    const char* dir = std::getenv("QUARIX_BUILD_DIR");
    return dir != nullptr ? dir : ".";
}

struct ToolRun {
    // This stays -1 when the tool crashed or did not exit normally, so a crash never counts as
    // exit code 0.
    int exitCode = -1;
    QString err;
};

ToolRun RunTool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUARIX_RESPONSE_EXE), args);
    // EXPECT rather than ASSERT, since gtest ASSERTs only work in functions returning void. A run
    // that exceeds 60 s is still reported, but with exit code -1.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Every channel carries boosts, cuts, shelves and two crossovers of different families.
UnitImage BusyImage() {
    UnitImage img = DefaultImage();
    const char name[] = "Busy Test Mix ";
    std::copy(name, name + kNameLength, img.name.begin());
    // Every tag from 0 to kChannelCount - 1 is one channel. GroupOfTag picks the input or output
    // records, and ChannelOfTag gives the index within that group.
    for (int tag = 0; tag < kChannelCount; ++tag) {
        const bool input = GroupOfTag(tag) == kGroupInput;
        const auto c = static_cast<std::size_t>(ChannelOfTag(tag));
        PeqBandRecord* bands = input ? img.in[c].peq.data() : img.out[c].peq.data();
        const int n = BandCountOf(tag);
        for (int b = 0; b < n; ++b) {
            PeqBandRecord& band = bands[b];
            // Integer division spreads the bands across the range, e.g. on tag 0 with n = 8 the
            // indices are 45, 70, ..., 220. The + 4 * tag term moves every channel apart.
            band.frequency = static_cast<std::uint16_t>(45 + b * 200 / n + tag * 4);
            // Even bands boost and odd bands cut: band 0 gets code 34 (+5 dB) and band 1 gets code
            // 13 (-5.5 dB).
            band.gain = static_cast<std::uint8_t>(b % 2 == 0 ? 24 + 10 + b : 24 - 12 + b);
            band.q = static_cast<std::uint8_t>(15 + 7 * b);
            band.type = static_cast<std::uint8_t>(b == 0 ? 1 : (b == n - 1 ? 2 : 0));
        }
        FilterRecord& hp = input ? img.in[c].highPass : img.out[c].highPass;
        FilterRecord& lp = input ? img.in[c].lowPass : img.out[c].lowPass;
        // High-pass slopes run 2, 5, ..., 17 and low-pass slopes 20, 18, ..., 10 across the tags,
        // so every channel's two filters use different codes.
        hp = {static_cast<std::uint8_t>(2 + 3 * tag), static_cast<std::uint16_t>(20 + 6 * tag)};
        lp = {static_cast<std::uint8_t>(20 - 2 * tag), static_cast<std::uint16_t>(270 - 5 * tag)};
    }
    // 0x08 bypasses band 3 of input 1.
    img.inBypass[1] = 0x08; // a bypassed band keeps its handle
    return img;
}

std::vector<std::string> Split(const std::string& line, char sep) {
    // Starting with one empty field keeps empty cells, so "a,,b" gives three fields and an empty
    // line gives one.
    std::vector<std::string> out(1);
    for (char ch : line) {
        if (ch == sep) {
            out.emplace_back();
        } else {
            out.back() += ch;
        }
    }
    return out;
}

TEST(QuarixResponse, WritesTheSixResponsesAsCsvAndPng) {
    const std::string preset = BuildDir() + "/quarix-response-busy.prs";
    const std::string csv = BuildDir() + "/quarix-response-busy.csv";
    const std::string png = BuildDir() + "/quarix-response-busy.png";
    const UnitImage image = BusyImage();
    ASSERT_TRUE(SavePresetFile(preset, image));
    // Old outputs are deleted so that files left by an earlier run cannot pass the checks below.
    std::remove(csv.c_str());
    std::remove(png.c_str());

    const ToolRun run =
        RunTool({QString::fromStdString(preset), "--csv", QString::fromStdString(csv), "--png",
                 QString::fromStdString(png)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // The math on the same image, through the file as the tool reads it.
    PresetBlock block{};
    ASSERT_TRUE(LoadPresetFile(preset, block));
    UnitImage loaded = DefaultImage();
    UnpackPresetBlock(block, loaded);
    // Rebuilding from the saved file and requiring it to equal the source image means the
    // reference curves come from exactly what the tool read.
    ASSERT_EQ(loaded, image);
    std::vector<std::unique_ptr<LResponseSet>> sets;
    for (int tag = 0; tag < kChannelCount; ++tag) {
        sets.push_back(std::make_unique<LResponseSet>(tag));
        ASSERT_TRUE(ComputeChannelResponse(*sets.back(), loaded));
        const auto total = sets.back()->Total();
        // Requiring more than a 10 dB swing past grid point 1100 ensures each graph has a visible
        // curve for the pixel counts below.
        const auto [lo, hi] = std::minmax_element(total.begin() + 1100, total.end());
        EXPECT_GT(*hi - *lo, 10.0) << "channel " << tag << " is too plain to show anything";
    }

    std::ifstream in(csv);
    ASSERT_TRUE(in);
    std::string line;
    int row = 0;
    double worst = 0.0;
    while (std::getline(in, line)) {
        // This stops at once if the CSV has more rows than the grid, before reading past the
        // reference totals.
        ASSERT_LT(row, kGridPoints);
        const std::vector<std::string> cells = Split(line, ',');
        // Each row has the frequency followed by one column per channel in tag order.
        ASSERT_EQ(cells.size(), 7u) << "row " << row;
        EXPECT_NEAR(std::stod(cells[0]), GridFrequency(row), 1e-6 * GridFrequency(row));
        for (int tag = 0; tag < kChannelCount; ++tag) {
            const double want =
                sets[static_cast<std::size_t>(tag)]->Total()[static_cast<std::size_t>(row)];
            worst = std::max(worst,
                             std::fabs(std::stod(cells[static_cast<std::size_t>(tag) + 1]) - want));
        }
        ++row;
    }
    EXPECT_EQ(row, kGridPoints);
    // The largest absolute dB difference over all cells must stay below 1e-6.
    EXPECT_LT(worst, 1e-6);

    // Six graphs, two per row: each shows its channel's curve and both crossover handles.
    QImage picture(QString::fromStdString(png));
    ASSERT_FALSE(picture.isNull());
    // The image is a 2 x 3 grid of cells: tag % 2 picks the column and tag / 2 the row, so tag 3
    // is column 1, row 1.
    const int cellW = picture.width() / 2;
    const int cellH = picture.height() / 3;
    for (int tag = 0; tag < kChannelCount; ++tag) {
        const QColor curve = QColor::fromRgb(TotalColour(tag));
        const QColor highPass =
            QColor::fromRgb(HandleColour(CrossoverMarkerSlot(BandCountOf(tag), true)));
        const QColor lowPass =
            QColor::fromRgb(HandleColour(CrossoverMarkerSlot(BandCountOf(tag), false)));
        int curvePixels = 0;
        int hpPixels = 0;
        int lpPixels = 0;
        const int x0 = (tag % 2) * cellW;
        const int y0 = (tag / 2) * cellH;
        for (int y = y0; y < y0 + cellH; ++y) {
            for (int x = x0; x < x0 + cellW; ++x) {
                const QColor c = picture.pixelColor(x, y);
                // Only exact colour matches count, so blended edge pixels add nothing, and the
                // thresholds below only require a modest count.
                curvePixels += c == curve;
                hpPixels += c == highPass;
                lpPixels += c == lowPass;
            }
        }
        EXPECT_GT(curvePixels, 400) << "channel " << tag;
        EXPECT_GT(hpPixels, 20) << "channel " << tag;
        EXPECT_GT(lpPixels, 20) << "channel " << tag;
    }
}

TEST(QuarixResponse, RefusesWhatItCannotRead) {
    const std::string dir = BuildDir();
    // Each file holds n zero bytes, so only its size differs from case to case.
    auto writeBytes = [&](const std::string& name, std::size_t n) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << std::string(n, '\0');
        return QString::fromStdString(path);
    };
    // A file of exactly kPresetFileSize zero bytes, used where a case tests the options rather
    // than the file.
    const QString good = writeBytes("quarix-response-zero.prs", kPresetFileSize);
    const struct {
        const char* what;
        QStringList args;
        int exitCode;
        QString message;
    } cases[] = {
        {"missing file",
         {QString::fromStdString(dir + "/no-such-preset.prs")},
         1,
         "No such file or directory"},
        {"one byte short",
         {writeBytes("quarix-response-295.prs", 295)},
         1,
         " The unit type is unmatched!! "},
        {"one byte long",
         {writeBytes("quarix-response-297.prs", 297)},
         1,
         " The unit type is unmatched!! "},
        {"csv into a missing folder",
         {good, "--csv", QString::fromStdString(dir + "/no/such/x.csv")},
         1,
         "cannot write"},
        {"no preset", {}, 2, "usage"},
        {"unknown option", {good, "--svg", "x.svg"}, 2, "usage"},
        {"option without its file", {good, "--csv"}, 2, "usage"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        // A substring match is enough, because the expected text only needs to appear somewhere in
        // stderr.
        EXPECT_TRUE(run.err.contains(c.message)) << c.what << ": " << run.err.toStdString();
    }
}

} // namespace
} // namespace quarix
