// Command line of quarix-device-sim, parsed into line options.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "device/virtual_line.h"

namespace quarix::device {

struct SimOptions {
    LineOptions line;
    std::string linkPath; // --link: symbolic link to the slave path, removed on exit
    bool help = false;
};

// Parses the arguments after the program name ("--id 2", "--id=2" alike). On failure
// returns false and says why in `error`; `out` is then unspecified.
bool ParseSimArgs(std::span<const std::string_view> args, SimOptions* out, std::string* error);

// The --help text.
std::string SimUsage();

} // namespace quarix::device
