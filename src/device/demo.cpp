#include "device/demo.h"

#include "frames/cmd.h"
#include "model/scales.h"

namespace quarix {

namespace {
PeqBandRecord Band(int gainCode, int frequencyIndex, int qCode, int type) {
    PeqBandRecord b;
    b.gain = static_cast<std::uint8_t>(gainCode);
    b.frequency = static_cast<std::uint16_t>(frequencyIndex);
    b.q = static_cast<std::uint8_t>(qCode);
    b.type = static_cast<std::uint8_t>(type);
    return b;
}
} // namespace

UnitImage DemoImage() {
    LUnitControl unit; // the defaults
    unit.SetName("Demo Main PA");
    UnitImage img = unit.Image();
    for (auto& in : img.in) {
        in.gain = 120; // 0 dB, so the meters move
        in.highPass = {2, static_cast<std::uint16_t>(IndexFromFrequency(30.0F))};
    }
    img.in[0].peq[1] = Band(30, 71, 30, 0);  // +3 dB bump at 100 Hz
    img.in[0].peq[5] = Band(18, 200, 40, 0); // -3 dB at 2 kHz
    img.in[1].peq[7] = Band(28, 270, 16, 2); // +2 dB high shelf
    // Out1/Out3 low (InA), Out2/Out4 high (InB): a two-way system on each side.
    for (int o = 0; o < kOutputCount; ++o) {
        OutputRecord& out = img.out[static_cast<std::size_t>(o)];
        const bool low = o % 2 == 0;
        out.gain = 116; // -2 dB
        if (low) {
            out.lowPass = {18, static_cast<std::uint16_t>(IndexFromFrequency(1200.0F))};
            out.highPass = {2, static_cast<std::uint16_t>(IndexFromFrequency(40.0F))};
            out.peq[0] = Band(30, 49, 20, 1); // low shelf +3 dB
        } else {
            out.highPass = {18, static_cast<std::uint16_t>(IndexFromFrequency(1200.0F))};
            out.peq[3] = Band(20, 200, 28, 0); // -2 dB at 2 kHz
        }
        out.limit.threshold = 196; // +8 dB
        out.limit.ratio = 15;
    }
    return img;
}

std::unique_ptr<DemoDevice> StartDemoDevice(std::string* error) {
    device::LineOptions options;
    auto line = device::VirtualLine::Start(options, error);
    if (!line) {
        return nullptr;
    }
    device::VirtualDevice* dev = line->Device(1);
    const UnitImage main = DemoImage();
    UnitImage monitors = main;
    for (auto& out : monitors.out) {
        out.highPass = {2, static_cast<std::uint16_t>(IndexFromFrequency(80.0F))};
        out.lowPass = {0, 300};
    }
    UnitImage flat = DefaultImage();
    for (auto& in : flat.in) {
        in.gain = 120;
    }
    dev->StorePreset(0, "Main PA", main);
    dev->StorePreset(1, "Monitors", monitors);
    dev->StorePreset(4, "Flat", flat);
    // Start on "Main PA" as if it had been recalled at the front panel.
    dev->Answer(CM_MCS_CMD(1, kCodeRecall, 1));
    return line;
}

} // namespace quarix
