// Channel copy within the image, the same copy the device makes for CM_MCS_COPY.
#include "model/unit_control.h"

namespace quarix {

namespace {

std::uint8_t WithBit(std::uint8_t bits, int bit, bool on) {
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    return on ? static_cast<std::uint8_t>(bits | mask) : static_cast<std::uint8_t>(bits & ~mask);
}

} // namespace

void LUnitControl::CopyChannel(int number) {
    if (number < 0 || number >= static_cast<int>(kCopyTable.size())) {
        return;
    }
    const CopyRoute route = kCopyTable[static_cast<std::size_t>(number)];
    const int s = ChannelOfTag(route.source);
    const int d = ChannelOfTag(route.destination);
    UnitImage& img = image_;
    if (GroupOfTag(route.source) == kGroupInput) {
        img.in[d] = img.in[s];
        img.inBypass[d] = img.inBypass[s];
        img.inMute = WithBit(img.inMute, d, (img.inMute >> s) & 1u);
    } else {
        // Routing belongs to the destination: the copy keeps which inputs feed it.
        const std::uint8_t matrix = img.out[d].matrix;
        img.out[d] = img.out[s];
        img.out[d].matrix = matrix;
        img.outBypass[d] = img.outBypass[s];
        img.outMute = WithBit(img.outMute, d, (img.outMute >> s) & 1u);
    }
}

} // namespace quarix
