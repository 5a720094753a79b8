#include "response/response_set.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "model/scales.h"
#include "response/kernels.h"

namespace quarix {

namespace {

constexpr std::array<std::uint32_t, 8> kBandHandleColours = {
    0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x00FF00, 0x0000FF, 0xA6CAF0, 0x800080};
constexpr std::uint32_t kHighPassHandleColour = 0xFFFBF0; // slots 8..13
constexpr std::uint32_t kLowPassHandleColour = 0x800000;  // slots 14..19
constexpr std::array<std::uint32_t, kChannelCount> kTotalColours = {0xFF0000, 0xFFFF00, 0x0000FF,
                                                                    0xA6CAF0, 0x00FFFF, 0xFF00FF};

// Every section a crossover places carries the crossover frequency, gain 0 and q 0.05.
constexpr double kCrossoverQ = 0.05;

// One factor of a crossover: the prototype 1/(1 + a s) (first order), 1/(1 + a s + s^2)
// (Butterworth form) or 1/(1 + a s + b s^2) (general), in slot base + column.
enum class LOrder { First, Butterworth, General };
struct LFactor {
    int column;
    LOrder order;
    float a;
    float b;
};
struct LSlopeRow {
    int count;
    std::array<LFactor, 4> factors; // in placing order; the last one ends in the marker slot
};

constexpr LFactor First(int column, float a) {
    return {column, LOrder::First, a, 0.0f};
}
constexpr LFactor Bw(int column, float a) {
    return {column, LOrder::Butterworth, a, 0.0f};
}
constexpr LFactor Gen(int column, float a, float b) {
    return {column, LOrder::General, a, b};
}

// Rows by slope code 1..20 (index 0 is BYPASS, which places no factor). Butterworth rows
// are orders 1..8, Bessel rows orders 1..8, Link/Riley rows a Butterworth filter of half
// the order applied twice.
constexpr std::array<LSlopeRow, kMaxCrossoverSlope + 1> kSlopeRows = {{
    {0, {}},
    {1, {First(0, 1.0f)}},
    {1, {Bw(1, 1.4142f)}},
    {2, {First(0, 1.0f), Bw(1, 1.0f)}},
    {2, {Bw(1, 0.7654f), Bw(2, 1.8478f)}},
    {3, {First(0, 1.0f), Bw(1, 0.6180f), Bw(2, 1.6180f)}},
    {3, {Bw(1, 0.5176f), Bw(2, 1.4142f), Bw(3, 1.9319f)}},
    {4, {First(0, 1.0f), Bw(1, 0.4450f), Bw(2, 1.2470f), Bw(3, 1.8019f)}},
    {4, {Bw(1, 0.3902f), Bw(2, 1.1111f), Bw(3, 1.6629f), Bw(4, 1.9616f)}},
    {1, {First(0, 1.0f)}},
    {1, {Gen(1, 1.3617f, 0.6180f)}},
    {2, {First(0, 0.7560f), Gen(1, 0.9996f, 0.4772f)}},
    {2, {Gen(1, 1.3397f, 0.4889f), Gen(2, 0.7743f, 0.3890f)}},
    {3, {First(0, 0.6656f), Gen(1, 1.1402f, 0.4128f), Gen(2, 0.6216f, 0.3245f)}},
    {3, {Gen(1, 1.2217f, 0.3887f), Gen(2, 0.9686f, 0.3505f), Gen(3, 0.5131f, 0.2756f)}},
    {4,
     {First(0, 0.5937f), Gen(1, 1.0944f, 0.3395f), Gen(2, 0.8304f, 0.3011f),
      Gen(3, 0.4332f, 0.2381f)}},
    {4,
     {Gen(1, 1.1112f, 0.3126f), Gen(2, 0.9754f, 0.2979f), Gen(3, 0.7202f, 0.2621f),
      Gen(4, 0.3728f, 0.2087f)}},
    {2, {First(0, 1.0f), First(1, 1.0f)}},
    {2, {Bw(0, 1.4142f), Bw(1, 1.4142f)}},
    {4, {First(0, 1.0f), Bw(2, 1.0f), First(1, 1.0f), Bw(3, 1.0f)}},
    {4, {Bw(0, 1.8478f), Bw(2, 0.7654f), Bw(1, 1.8478f), Bw(3, 0.7654f)}},
}};

TSectionKind KindOf(LOrder order, bool highPass) {
    switch (order) {
    case LOrder::First:
        return highPass ? skHighPass1 : skLowPass1;
    case LOrder::Butterworth:
        return highPass ? skHighPass2 : skLowPass2;
    case LOrder::General:
        break;
    }
    return highPass ? skHighPass2AB : skLowPass2AB;
}

void SetCrossoverSection(LSectionCurve& slot, TSectionKind kind, float a, float b,
                         double frequency) {
    slot.gain = 0.0;
    slot.q = kCrossoverQ;
    slot.a = a;
    slot.b = b;
    slot.kind = kind;
    slot.frequency = frequency;
}

} // namespace

std::uint32_t HandleColour(int slot) {
    if (slot >= 0 && slot < static_cast<int>(kBandHandleColours.size())) {
        return kBandHandleColours[static_cast<std::size_t>(slot)];
    }
    return slot >= 8 && slot <= 13 ? kHighPassHandleColour : kLowPassHandleColour;
}

std::uint32_t TotalColour(int channel) {
    return kTotalColours[static_cast<std::size_t>(std::clamp(channel, 0, kChannelCount - 1))];
}

LResponseSet::LResponseSet(int channel)
    : channel_(std::clamp(channel, 0, kChannelCount - 1)), bandCount_(BandCountOf(channel_)),
      slots_(std::make_unique<std::array<LSectionCurve, kSlotCount>>()) {}

LSectionCurve& LResponseSet::Slot(int slot) {
    assert(slot >= 0 && slot < kSlotCount);
    return (*slots_)[static_cast<std::size_t>(slot)];
}

const LSectionCurve& LResponseSet::Slot(int slot) const {
    assert(slot >= 0 && slot < kSlotCount);
    return (*slots_)[static_cast<std::size_t>(slot)];
}

const LHandlePlacement& LResponseSet::Handle(int slot) const {
    assert(slot >= 0 && slot < kSlotCount);
    return handles_[static_cast<std::size_t>(slot)];
}

std::span<const double, kGridPoints> LResponseSet::Total() const {
    return Slot(kTotalSlot).values;
}

bool LResponseSet::PlaceHandle(int slot, double y, int shape) {
    if (slot < 0 || slot >= kSummedSlots) {
        return false;
    }
    const double frequency = Slot(slot).frequency;
    if (!(frequency > 0.0) || !std::isfinite(frequency)) {
        return false; // no x for it on a log axis
    }
    LHandlePlacement& handle = handles_[static_cast<std::size_t>(slot)];
    handle.placed = true;
    handle.x = GridXFromFrequency(frequency);
    handle.y = y;
    handle.colour = HandleColour(slot);
    handle.shape = shape;
    return true;
}

bool SetBandCurve(LResponseSet& set, int band, const LBandValues& values) {
    if (band < 0 || band >= set.BandCount()) {
        return false;
    }
    LSectionCurve& slot = set.Slot(band);
    const bool knownType = values.type >= 0 && values.type <= 2;
    // An unknown type would name some other kind (type 9 + 1 is skFlat, 10 + 1 a
    // crossover kind): such a band adds nothing but keeps its handle.
    slot.kind = knownType ? static_cast<TSectionKind>(values.type + 1) : skFlat;
    slot.frequency = values.frequency;
    slot.q = values.q;
    slot.gain = values.bypass || !knownType ? 0.0 : values.gain;
    slot.a = 0.0f;
    slot.b = 0.0f;
    const bool computed = ComputeSection(slot) && knownType;
    const bool placed = set.PlaceHandle(band, values.gain, kHandleSquare);
    return computed && placed;
}

bool SetCrossoverCurve(LResponseSet& set, bool highPass, int slope, double frequency) {
    const int base = CrossoverBase(set.BandCount(), highPass);
    const int marker = base + kCrossoverSlots - 1;
    LSectionCurve& markerSlot = set.Slot(marker);
    if (slope < 0 || slope > kMaxCrossoverSlope || !(frequency > 0.0 && frequency < kGridTopHz)) {
        // The marker goes flat too: its leftover curve alone would be neither the old
        // crossover nor the new one.
        for (int s = base; s <= marker; ++s) {
            ResetToFlat(set.Slot(s));
        }
        return false;
    }
    const LSlopeRow& row = kSlopeRows[static_cast<std::size_t>(slope)];
    // The last factor goes straight to the marker slot (its own slot stays flat), so the
    // marker carries the crossover's frequency for the handle. Section slots that no factor
    // fills are reset; the others are about to be overwritten anyway.
    std::array<bool, kCrossoverSlots - 1> filled{};
    for (int i = 0; i + 1 < row.count; ++i) {
        filled[static_cast<std::size_t>(row.factors[static_cast<std::size_t>(i)].column)] = true;
    }
    for (int column = 0; column + 1 < kCrossoverSlots; ++column) {
        if (!filled[static_cast<std::size_t>(column)]) {
            ResetToFlat(set.Slot(base + column));
        }
    }
    bool computed = true;
    if (row.count == 0) {
        SetCrossoverSection(markerSlot, skFlat, 0.0f, 0.0f, frequency);
        computed = ComputeSection(markerSlot);
    }
    for (int i = 0; i < row.count; ++i) {
        const LFactor& factor = row.factors[static_cast<std::size_t>(i)];
        LSectionCurve& slot = i + 1 == row.count ? markerSlot : set.Slot(base + factor.column);
        SetCrossoverSection(slot, KindOf(factor.order, highPass), factor.a, factor.b, frequency);
        computed = ComputeSection(slot) && computed;
    }
    return set.PlaceHandle(marker, 0.0, kHandleCircle) && computed;
}

std::span<const double, kGridPoints> PlotChannelSum(LResponseSet& set) {
    std::array<const double*, kSummedSlots> curves{};
    for (int s = 0; s < kSummedSlots; ++s) {
        curves[static_cast<std::size_t>(s)] = set.Slot(s).values.data();
    }
    LSectionCurve& total = set.Slot(kTotalSlot);
    detail::SumCurvesKernel(curves.data(), kSummedSlots, total.values.data());
    return total.values;
}

LBandValues BandValuesFromRecord(const PeqBandRecord& band, bool bypassed) {
    LBandValues values;
    const int index = std::clamp(static_cast<int>(band.frequency), 0, kMaxFrequencyIndex);
    // The band editor holds the position index - 170 and reports 1000 * 2^(p/30) in double.
    values.frequency = 1000.0 * std::pow(2.0, (index - 170) / 30.0);
    values.gain = PeqGainDbFromCode(std::clamp(static_cast<int>(band.gain), 0, kMaxPeqGainCode));
    values.q = QFromCode(band.q);
    values.type = band.type;
    values.bypass = bypassed;
    return values;
}

double CrossoverFrequencyFromIndex(int index) {
    return FrequencyFromIndex(std::clamp(index, 0, kMaxFrequencyIndex));
}

bool ComputeChannelResponse(LResponseSet& set, const UnitImage& image) {
    const int channel = set.Channel();
    const int n = set.BandCount();
    const bool input = GroupOfTag(channel) == kGroupInput;
    const auto c = static_cast<std::size_t>(ChannelOfTag(channel));
    const PeqBandRecord* bands = input ? image.in[c].peq.data() : image.out[c].peq.data();
    const std::uint8_t bypassBits = input ? image.inBypass[c] : image.outBypass[c];
    const FilterRecord& highPass = input ? image.in[c].highPass : image.out[c].highPass;
    const FilterRecord& lowPass = input ? image.in[c].lowPass : image.out[c].lowPass;

    bool ok = true;
    for (int b = 0; b < n; ++b) {
        const bool bypassed = ((bypassBits >> b) & 1U) != 0;
        ok = SetBandCurve(set, b, BandValuesFromRecord(bands[b], bypassed)) && ok;
    }
    ok = SetCrossoverCurve(set, true, highPass.slope,
                           CrossoverFrequencyFromIndex(highPass.frequency)) &&
         ok;
    ok = SetCrossoverCurve(set, false, lowPass.slope,
                           CrossoverFrequencyFromIndex(lowPass.frequency)) &&
         ok;
    PlotChannelSum(set);
    return ok;
}

} // namespace quarix
