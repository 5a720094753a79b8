// Frames as the virtual device sees them. Answers are framed with EncodeFrame (frames/cmd.h),
// the device's ID as source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frames/cmd.h"
#include "frames/frame_assembler.h"

namespace quarix::device {

// Checked reassembly is the editor's own (frames/frame_assembler.h).

// The command carried by a checked frame: address = the destination byte, code, payload.
LCmd RequestFromFrame(std::span<const std::uint8_t> frame);

// "10 02 00 01" for logs and messages.
std::string HexText(std::span<const std::uint8_t> bytes);

} // namespace quarix::device
