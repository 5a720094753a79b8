// The curves of one channel: 22 section slots, the handle placements, the total, and
// the operations that fill them (equaliser bands, crossovers, the channel sum, a whole
// channel from the unit image). Pure computation: the graph reads the total and the
// handle placements and draws them (total as plot kTotalPlotNumber, handles as blocks
// numbered by slot).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "model/unit_image.h"
#include "response/section.h"

namespace quarix {

// Slot layout, with n equaliser bands (8 on inputs, 5 on outputs):
// 0..n-1 bands, n..n+4 high-pass sections, n+5 high-pass marker, n+6..n+10 low-pass
// sections, n+11 low-pass marker, n+12..19 unused (stay 0 dB), 20 never summed, 21 total.
inline constexpr int kSlotCount = 22;
inline constexpr int kSummedSlots = 20; // slots 0..19 make the total
inline constexpr int kTotalSlot = 21;
inline constexpr int kTotalPlotNumber = 21;
inline constexpr int kCrossoverSlots = 6; // five sections and the marker
inline constexpr int kMaxCrossoverSlope = 20;

inline constexpr int kHandleSquare = 0; // equaliser band
inline constexpr int kHandleCircle = 1; // crossover

// Colours as 0xRRGGBB.
// Handle colour of a slot: #FF0000, #FFFF00, #FF00FF, #00FFFF, #00FF00, #0000FF, #A6CAF0,
// #800080 for slots 0..7, #FFFBF0 for 8..13, #800000 for 14 and above.
std::uint32_t HandleColour(int slot);
// Total curve colour of a channel tag: InA #FF0000, InB #FFFF00, Out1 #0000FF,
// Out2 #A6CAF0, Out3 #00FFFF, Out4 #FF00FF.
std::uint32_t TotalColour(int channel);

// Equaliser band count of a channel tag: 8 for 0 and 1, 5 for 2..5.
constexpr int BandCountOf(int channel) {
    return channel < kInputCount ? kInputBands : kOutputBands;
}
// First slot of a crossover's six: n for the high-pass, n + 6 for the low-pass.
constexpr int CrossoverBase(int bandCount, bool highPass) {
    return highPass ? bandCount : bandCount + kCrossoverSlots;
}
// The marker slot whose handle is the crossover's: base + 5.
constexpr int CrossoverMarkerSlot(int bandCount, bool highPass) {
    return CrossoverBase(bandCount, highPass) + kCrossoverSlots - 1;
}

// Where a slot's handle goes on the graph (data units: x is the grid x, y is dB).
struct LHandlePlacement {
    bool placed = false;      // false until the slot's handle is first placed
    double x = 0.0;           // GridXFromFrequency(frequency of the slot)
    double y = 0.0;           // dB: the band's set gain, 0 for a crossover
    std::uint32_t colour = 0; // HandleColour(slot)
    int shape = kHandleSquare;
};

class LResponseSet {
public:
    // channel: tag 0 InA, 1 InB, 2..5 Out1..Out4 (a value outside is taken as the nearest).
    // Every slot starts as the flat reset section with a 0 dB curve; no handle is placed.
    explicit LResponseSet(int channel);

    int Channel() const { return channel_; }
    int BandCount() const { return bandCount_; }
    static constexpr int Count() { return kSlotCount; }

    // slot 0..21; out-of-range slots are a programming error (checked in debug builds).
    LSectionCurve& Slot(int slot);
    const LSectionCurve& Slot(int slot) const;
    const LHandlePlacement& Handle(int slot) const;

    // The last total made by PlotChannelSum (slot 21's values).
    std::span<const double, kGridPoints> Total() const;

    // Places the slot's handle at the slot's frequency and the given y (dB) in the slot's
    // colour. Returns false, placing nothing, for a slot outside 0..19 or a slot frequency
    // that is not above 0.
    bool PlaceHandle(int slot, double y, int shape);

private:
    int channel_;
    int bandCount_;
    std::unique_ptr<std::array<LSectionCurve, kSlotCount>> slots_; // 720 KB: on the heap
    std::array<LHandlePlacement, kSlotCount> handles_{};
};

// An equaliser band as the band editor reports it.
struct LBandValues {
    double frequency = 1000.0; // Hz
    double gain = 0.0;         // dB, -12..12
    double q = 4.0;
    int type = 0; // 0 Peak, 1 Low Shelf, 2 High Shelf
    bool bypass = false;
};

// Recomputes slot `band` from the band (kind = type + 1; gain 0 when bypassed) and places
// its square handle at the band's frequency and set gain, bypassed or not. Returns false
// for a band outside 0..n-1 (nothing changes) or for a band with no valid section (type
// outside 0..2, frequency outside (0, 24000) Hz, q not above 0): its curve is then 0 dB
// and its handle is placed when its frequency allows.
bool SetBandCurve(LResponseSet& set, int band, const LBandValues& values);

// Fills the crossover's six slots for a slope code 0..20 (BYPASS, Butterworth, Bessel and
// Link/Riley orders 1 to 8) at `frequency` Hz (0 < f < 24000) and places its
// circular handle on the 0 dB line at that frequency. A slope code outside 0..20 is
// ignored, and so is a frequency outside the range: the six slots become flat (the
// crossover adds nothing), no handle is placed (it stays where it was) and the call
// returns false. Does not rebuild the total; call PlotChannelSum after.
bool SetCrossoverCurve(LResponseSet& set, bool highPass, int slope, double frequency);

// Slot 21 = sum of slots 0..19 at every point (the responses multiply). Returns it.
std::span<const double, kGridPoints> PlotChannelSum(LResponseSet& set);

// Unit image codes to what the band editor and crossover controls would report:
// frequency 1000 * 2^((index-170)/30) Hz, gain (code-24)/2 dB, Q table entry, type,
// with each code first clamped to its scale (index 0..300, gain 0..48, Q 0..100) as the
// controls that show them clamp.
LBandValues BandValuesFromRecord(const PeqBandRecord& band, bool bypassed);
// FrequencyFromIndex of the index clamped to 0..300 (single precision, as the crossover
// controls hold it).
double CrossoverFrequencyFromIndex(int index);

// The whole channel of the set's tag from a unit image: every band with its handle, both
// crossovers with their handles, then the total. Returns false when a band or crossover
// could not be computed (an unknown PEQ type or a slope code above 20: that part adds
// 0 dB); the rest of the channel is computed all the same.
bool ComputeChannelResponse(LResponseSet& set, const UnitImage& image);

} // namespace quarix
