// The editor's demo mode: a virtual device on a pseudo-terminal, in the editor's own process,
// with lively settings and a few stored presets, so the editor has something to find.
#pragma once

#include <memory>
#include <string>

#include "device/virtual_line.h"

namespace quarix {

using DemoDevice = device::VirtualLine;

// Starts the demo line (device ID 1). Returns nothing and fills `error` on failure.
std::unique_ptr<DemoDevice> StartDemoDevice(std::string* error);

// The settings the demo device starts with: inputs at 0 dB, crossovers and bands set so every
// graph shows a curve.
UnitImage DemoImage();

} // namespace quarix
