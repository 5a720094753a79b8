/*
 * Builds the editor's default image. Each band gets its own default frequency index, the outputs
 * take their inputs alternately, and every mute, bypass, polarity and delay is cleared.
 */
#include "model/unit_image.h"

#include <algorithm>
#include <string_view>

namespace quarix {

namespace {
// The assert holds the name at exactly 14 characters, so copying it fills the name with no
// padding.
constexpr std::string_view kDefaultName = "Default Preset"; // exactly kNameLength characters
static_assert(kDefaultName.size() == kNameLength);

// These are frequency indices at 30 per octave: 140 is 500 Hz, 170 is 1 kHz, and 200 is 2 kHz.
constexpr std::array<std::uint16_t, kInputBands> kInputBandFrequencies = {41,  71,  101, 140,
                                                                          170, 200, 240, 270};
constexpr std::array<std::uint16_t, kOutputBands> kOutputBandFrequencies = {49, 101, 148, 200, 248};
// Matrix 1 is InA and 2 is InB, so Out1 and Out3 follow InA while Out2 and Out4 follow InB.
constexpr std::array<std::uint8_t, kOutputCount> kDefaultMatrix = {1, 2, 1, 2}; // InA, InB, ...

// Gain code 24 gives (24-24)/2 = 0 dB. The frequency is replaced for each band.
constexpr PeqBandRecord kDefaultBand{.gain = 24, .frequency = 0, .q = 40, .type = 0}; // 0 dB, Q 4.0
constexpr FilterRecord kDefaultHighPass{.slope = 0, .frequency = 0};
// Slope 0 is BYPASS, and the low-pass rests at the top index, 300.
constexpr FilterRecord kDefaultLowPass{.slope = 0, .frequency = 300};
} // namespace

UnitImage DefaultImage() {
    UnitImage img{};
    img.lead = 0;
    std::copy(kDefaultName.begin(), kDefaultName.end(), img.name.begin());

    for (InputRecord& in : img.in) {
        in.gate = GateRecord{.attack = 29, .release = 99, .threshold = 60}; // 30 ms, 100 ms, -60 dB
        in.gain = 0;                                                        // -60 dB
        in.polarity = 0;
        in.highPass = kDefaultHighPass;
        in.lowPass = kDefaultLowPass;
        for (std::size_t b = 0; b < in.peq.size(); ++b) {
            in.peq[b] = kDefaultBand;
            in.peq[b].frequency = kInputBandFrequencies[b];
        }
        in.delay = 0;
    }
    for (std::size_t o = 0; o < img.out.size(); ++o) {
        OutputRecord& out = img.out[o];
        out.matrix = kDefaultMatrix[o];
        out.highPass = kDefaultHighPass;
        out.lowPass = kDefaultLowPass;
        for (std::size_t b = 0; b < out.peq.size(); ++b) {
            out.peq[b] = kDefaultBand;
            out.peq[b].frequency = kOutputBandFrequencies[b];
        }
        out.gain = 120; // 0 dB
        out.polarity = 0;
        // "1:1.0", 50 ms, 500 ms, +12 dB
        out.limit = LimitRecord{.ratio = 0, .attack = 49, .release = 499, .threshold = 204};
        out.delay = 0;
    }
    img.inMute = 0;
    img.outMute = 0;
    img.inBypass.fill(0);
    img.outBypass.fill(0);
    return img;
}

} // namespace quarix
