// quarix-response PRESET.prs [--csv FILE] [--png FILE]
// Writes the frequency response of all six channels of a preset file, computed and drawn as the
// editor does. Without --csv and --png the CSV goes to standard output.
#include <QApplication>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "model/preset_files.h"
#include "response_export.h"

namespace {

// Printed, with status 2, for an unknown "--" option, a second preset path, a trailing --csv or
// --png with no value, or no preset at all.
constexpr char kUsage[] = "usage: quarix-response PRESET.prs [--csv FILE] [--png FILE]\n";

// Reports on standard error under the program's name and returns 1, so callers can write `return
// Fail(...)`.
int Fail(const std::string& message) {
    std::fprintf(stderr, "quarix-response: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string preset;
    std::string csv;
    std::string png;
    // --csv and --png take the next argument only when one follows. Otherwise they fall through to
    // the "--" test and end the run with usage. For example, `a.prs --csv` exits with 2. A
    // repeated option keeps its last value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--csv" || arg == "--png") && i + 1 < argc) {
            (arg == "--csv" ? csv : png) = argv[++i];
        } else if (arg.starts_with("--") || !preset.empty()) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            preset = arg;
        }
    }
    if (preset.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // The result converts to false on failure and carries a message, which is prefixed with the
    // preset path.
    quarix::PresetBlock block{};
    if (const quarix::FileResult r = quarix::LoadPresetFile(preset, block); !r) {
        return Fail(preset + ": " + r.message);
    }
    // The block is unpacked over DefaultImage rather than over a zeroed image.
    quarix::UnitImage image = quarix::DefaultImage();
    quarix::UnpackPresetBlock(block, image);
    const quarix::ChannelSets sets = quarix::ComputeAllChannels(image);

    // With neither file named, the CSV goes to standard output, and a failed flush turns into
    // status 1.
    if (csv.empty() && png.empty()) {
        const std::string text = quarix::ResponseCsv(sets);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!csv.empty()) {
        const std::string text = quarix::ResponseCsv(sets);
        // The stream is closed before it is tested, so a write error that surfaces only when the
        // last buffer is flushed still sets the fail state that `!out` checks.
        std::ofstream out(csv, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            return Fail(csv + ": cannot write the file");
        }
    }
    if (!png.empty()) {
        // The graphs are drawn off screen; no display is needed.
        if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
            std::getenv("WAYLAND_DISPLAY") == nullptr) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        // The QApplication is created only for PNG output, after the CSV work is done.
        QApplication app(argc, argv);
        const std::string name(image.name.begin(), image.name.end());
        // Example title: "live.prs  —  Name". `c_str()` ends the name at its first NUL byte, and
        // trimmed() drops the surrounding blanks.
        const QString title = QFileInfo(QString::fromLocal8Bit(preset.c_str())).fileName() +
                              QStringLiteral("  \u2014  ") +
                              QString::fromLatin1(name.c_str()).trimmed();
        const QImage picture = quarix::RenderResponseGraphs(sets, title);
        if (!picture.save(QString::fromLocal8Bit(png.c_str()), "PNG")) {
            return Fail(png + ": cannot write the file");
        }
    }
    return 0;
}
