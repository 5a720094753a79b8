// Seeded random unit images covering the full width of every field (not only valid codes):
// blocks and files carry whatever the device sends.
#pragma once

#include <cstdint>
#include <random>

#include "model/unit_image.h"

namespace quarix::testing_support {

// Fills every field, including values no device setting uses, from the full range of its type.
// Reruns with the same seed repeat the same images on a given standard library.
inline UnitImage RandomImage(std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> word(0, 65535);
    auto b = [&] { return static_cast<std::uint8_t>(byte(rng)); };
    auto w = [&] { return static_cast<std::uint16_t>(word(rng)); };
    // Braced initializers are evaluated left to right, so the draws for each record happen in a
    // fixed order.
    auto filter = [&](FilterRecord& f) { f = {b(), w()}; };
    auto band = [&](PeqBandRecord& p) { p = {b(), w(), b(), b()}; };

    UnitImage img{};
    // The leading byte is random too, so tests can check that unpacking a block leaves it alone.
    img.lead = b();
    for (char& c : img.name) {
        c = static_cast<char>(b());
    }
    for (InputRecord& in : img.in) {
        in.gate = {b(), w(), b()};
        in.gain = b();
        in.polarity = b();
        filter(in.highPass);
        filter(in.lowPass);
        for (PeqBandRecord& p : in.peq) {
            band(p);
        }
        in.delay = w();
    }
    for (OutputRecord& out : img.out) {
        out.matrix = b();
        filter(out.highPass);
        filter(out.lowPass);
        for (PeqBandRecord& p : out.peq) {
            band(p);
        }
        out.gain = b();
        out.polarity = b();
        out.limit = {b(), b(), w(), b()};
        out.delay = w();
    }
    img.inMute = b();
    img.outMute = b();
    for (auto& x : img.inBypass) {
        x = b();
    }
    for (auto& x : img.outBypass) {
        x = b();
    }
    return img;
}

} // namespace quarix::testing_support
