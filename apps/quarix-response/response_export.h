// The six channel responses of a unit image, as numbers (CSV) and as the editor's graphs (PNG).
#pragma once

#include <QImage>

#include <array>
#include <memory>
#include <string>

#include "model/unit_image.h"
#include "response/response_set.h"

namespace quarix {

// One LResponseSet per channel tag (0 InA .. 5 Out4), computed from the image exactly as the
// editor's window refresh computes them.
using ChannelSets = std::array<std::unique_ptr<LResponseSet>, kChannelCount>;
ChannelSets ComputeAllChannels(const UnitImage& image);

// One line per grid point: frequency in Hz, then the total in dB of InA, InB, Out1 .. Out4,
// comma-separated, '.' as decimal point whatever the locale.
std::string ResponseCsv(const ChannelSets& sets);

// The six channel graphs as the editor draws them, two per row (InA InB / Out1 Out2 /
// Out3 Out4), each under a caption with the channel name; `title` goes above them all.
// Needs a QApplication.
QImage RenderResponseGraphs(const ChannelSets& sets, const QString& title);

} // namespace quarix
