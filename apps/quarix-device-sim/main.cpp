// quarix-device-sim: virtual 2x4 processors on a pseudo-terminal, for trying the editor
// without hardware. Prints the serial end's path as its first line and runs until SIGINT or
// SIGTERM (or until --hangup-after pulls the cable).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "device/sim_options.h"
#include "device/virtual_line.h"

namespace {

using quarix::device::SimOptions;
using quarix::device::VirtualLine;

// Makes `link` point at `target`. A stale symbolic link from an earlier run is replaced;
// anything else already at that path is left alone and reported.
bool MakeLink(const std::string& link, const std::string& target, std::string* error) {
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            *error = link + " exists and is not a symbolic link";
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        *error = link + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Removes the link only while it still points at our terminal.
void RemoveLink(const std::string& link, const std::string& target) {
    char buf[PATH_MAX] = {};
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n > 0 && std::string_view(buf, static_cast<std::size_t>(n)) == target) {
        ::unlink(link.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    SimOptions options;
    std::string error;
    if (!quarix::device::ParseSimArgs(args, &options, &error)) {
        std::fprintf(stderr, "quarix-device-sim: %s\n%s", error.c_str(),
                     quarix::device::SimUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(quarix::device::SimUsage().c_str(), stdout);
        return 0;
    }

    // Blocked before the line thread starts, so only the wait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto line = VirtualLine::Start(options.line, &error);
    if (!line) {
        std::fprintf(stderr, "quarix-device-sim: %s\n", error.c_str());
        return 1;
    }
    const std::string slave = line->SlavePath();
    if (!options.linkPath.empty() && !MakeLink(options.linkPath, slave, &error)) {
        std::fprintf(stderr, "quarix-device-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", slave.c_str());
    std::fflush(stdout);

    while (line->Running()) {
        const timespec tick{0, 100 * 1000 * 1000};
        if (::sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
            break;
        }
    }
    line->Stop();
    if (!options.linkPath.empty()) {
        RemoveLink(options.linkPath, slave);
    }
    int status = 0;
    for (std::uint8_t id : line->Ids()) {
        const std::string memoryError = line->Device(id)->MemoryError();
        if (!memoryError.empty()) {
            std::fprintf(stderr, "quarix-device-sim: presets not saved: %s\n", memoryError.c_str());
            status = 1;
        }
    }
    return status;
}
