// Response math speed. Targets: all six channels recomputed from the image (inputs with 8
// bands and two 48 dB/oct crossovers, outputs with 5 bands and two) under 1 ms; one band
// changed and its channel's total rebuilt under 50 us.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "model/unit_image.h"
#include "response/response_set.h"

namespace {

using namespace quarix;

// Every band active (types, gains and Qs mixed) and 48 dB/oct crossovers everywhere.
UnitImage BusyImage() {
    UnitImage image{};
    auto fillBands = [](auto& bands, int firstIndex) {
        for (std::size_t b = 0; b < bands.size(); ++b) {
            bands[b].frequency = static_cast<std::uint16_t>(firstIndex + 33 * b);
            bands[b].gain = static_cast<std::uint8_t>(b % 2 == 0 ? 36 - b : 10 + b);
            bands[b].q = static_cast<std::uint8_t>(10 + 11 * b);
            bands[b].type = static_cast<std::uint8_t>(b % 3);
        }
    };
    for (auto& in : image.in) {
        fillBands(in.peq, 30);
        in.highPass = {8, 40};  // Butterworth -48dB/oct
        in.lowPass = {20, 260}; // Link/Riley -48dB/oct
    }
    for (auto& out : image.out) {
        fillBands(out.peq, 60);
        out.highPass = {16, 120}; // Bessel -48dB/oct
        out.lowPass = {8, 280};
    }
    return image;
}

std::vector<std::unique_ptr<LResponseSet>> SixSets() {
    std::vector<std::unique_ptr<LResponseSet>> sets;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        sets.push_back(std::make_unique<LResponseSet>(channel));
    }
    return sets;
}

void BM_AllSixChannels(benchmark::State& state) {
    const UnitImage image = BusyImage();
    auto sets = SixSets();
    for (auto _ : state) {
        for (auto& set : sets) {
            ComputeChannelResponse(*set, image);
        }
        benchmark::DoNotOptimize(sets.back()->Total().data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AllSixChannels)->Unit(benchmark::kMicrosecond);

// One drag step of a band handle: the band's slot and the channel total.
void BM_OneBandAndTotal(benchmark::State& state) {
    const UnitImage image = BusyImage();
    LResponseSet set(0);
    ComputeChannelResponse(set, image);
    LBandValues band = BandValuesFromRecord(image.in[0].peq[3], false);
    int step = 0;
    for (auto _ : state) {
        band.gain = (step++ % 48 - 24) * 0.5;
        SetBandCurve(set, 3, band);
        benchmark::DoNotOptimize(PlotChannelSum(set).data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OneBandAndTotal)->Unit(benchmark::kMicrosecond);

// One drag step of a crossover handle: its six slots and the channel total.
void BM_CrossoverAndTotal(benchmark::State& state) {
    const UnitImage image = BusyImage();
    LResponseSet set(0);
    ComputeChannelResponse(set, image);
    int step = 0;
    for (auto _ : state) {
        const double hz = CrossoverFrequencyFromIndex(step++ % 301);
        SetCrossoverCurve(set, false, 20, hz);
        benchmark::DoNotOptimize(PlotChannelSum(set).data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CrossoverAndTotal)->Unit(benchmark::kMicrosecond);

// One second-order section over the 4096 points.
void BM_Section(benchmark::State& state) {
    LSectionCurve section;
    section.kind = skPeak;
    section.frequency = 1000.0;
    section.gain = 6.0;
    section.q = 4.0;
    for (auto _ : state) {
        ComputeSection(section);
        benchmark::DoNotOptimize(section.values.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Section)->Unit(benchmark::kMicrosecond);

} // namespace
