// A whole channel from the unit image: which records feed which channel, the handles, the
// defaults, codes outside their scales, and independence from what the set held before.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "model/scales.h"
#include "response/response_set.h"

namespace quarix {
namespace {

// Compares with exact 0.0 and no tolerance, because a bypassed band or an absent filter is
// expected to leave its slot at exact zeros, not merely near them.
bool Flat(std::span<const double, kGridPoints> values) {
    for (double v : values) {
        if (v != 0.0) {
            return false;
        }
    }
    return true;
}

// Distinct bands and crossovers on every channel, so that a mix-up shows.
UnitImage BusyImage() {
    UnitImage image = DefaultImage();
    for (int c = 0; c < kInputCount; ++c) {
        auto& in = image.in[static_cast<std::size_t>(c)];
        for (std::size_t b = 0; b < in.peq.size(); ++b) {
            // The gain and frequency codes depend on both the band and the channel, so a record
            // read from the wrong channel or band gives a different curve. With the (code - 24) /
            // 2 dB mapping, input 0 band 0 gets code 27 (+1.5 dB) and input 1 band 0 gets code 13
            // (-5.5 dB).
            in.peq[b] = {static_cast<std::uint8_t>(24 + 3 * (b + 1) - 14 * c),
                         static_cast<std::uint16_t>(40 + 30 * b + 5 * c),
                         static_cast<std::uint8_t>(20 + 7 * b), static_cast<std::uint8_t>(b % 3)};
        }
        // Each channel gets its own slope code and frequency index on both filters, e.g. inputs 0
        // and 1 get high-pass slopes 4 and 5 at indices 30 and 40.
        in.highPass = {static_cast<std::uint8_t>(4 + c), static_cast<std::uint16_t>(30 + 10 * c)};
        in.lowPass = {static_cast<std::uint8_t>(18 + c), static_cast<std::uint16_t>(270 - 9 * c)};
    }
    for (int c = 0; c < kOutputCount; ++c) {
        auto& out = image.out[static_cast<std::size_t>(c)];
        for (std::size_t b = 0; b < out.peq.size(); ++b) {
            out.peq[b] = {static_cast<std::uint8_t>(11 + 4 * b + 2 * c),
                          static_cast<std::uint16_t>(60 + 45 * b + 3 * c),
                          static_cast<std::uint8_t>(60 - 9 * b),
                          static_cast<std::uint8_t>((b + c) % 3)};
        }
        out.highPass = {static_cast<std::uint8_t>(9 + 2 * c),
                        static_cast<std::uint16_t>(50 + 20 * c)};
        out.lowPass = {static_cast<std::uint8_t>(2 + 5 * c),
                       static_cast<std::uint16_t>(240 + 15 * c)};
    }
    // Bit b of a channel's mask bypasses band b. Here that is band 2 on input 0, band 7 on input
    // 1, bands 0, 1 and 4 on outputs 0, 1 and 3, and none on output 2.
    image.inBypass = {0b00000100, 0b10000000};
    image.outBypass = {0b00001, 0b00010, 0b00000, 0b10000};
    return image;
}

TEST(ComputeChannelResponse, DefaultImageIsFlatWithHandlesInPlace) {
    const UnitImage image = DefaultImage();
    // These are the default band frequency indices. They become Hz by 1000 * 2^((index - 170) /
    // 30), so index 170 is 1000 Hz and index 200 is 2000 Hz.
    const int inputIndex[] = {41, 71, 101, 140, 170, 200, 240, 270};
    const int outputIndex[] = {49, 101, 148, 200, 248};
    for (int channel = 0; channel < kChannelCount; ++channel) {
        LResponseSet set(channel);
        ASSERT_TRUE(ComputeChannelResponse(set, image)) << channel;
        EXPECT_TRUE(Flat(set.Total())) << channel;
        const int n = set.BandCount();
        // Channels 0 and 1 are inputs with eight bands; the rest are outputs with five.
        EXPECT_EQ(n, channel < 2 ? 8 : 5);
        for (int b = 0; b < n; ++b) {
            const int index = channel < 2 ? inputIndex[b] : outputIndex[b];
            const LHandlePlacement& handle = set.Handle(b);
            EXPECT_NEAR(handle.x, GridXFromFrequency(1000.0 * std::pow(2.0, (index - 170) / 30.0)),
                        1e-9)
                << channel << " band " << b;
            EXPECT_EQ(handle.y, 0.0);
            EXPECT_EQ(handle.shape, kHandleSquare);
            EXPECT_EQ(handle.colour, HandleColour(b));
        }
        // High-pass at index 0 (19.69 Hz), low-pass at index 300 (20159 Hz).
        const LHandlePlacement& highPass = set.Handle(n + 5);
        const LHandlePlacement& lowPass = set.Handle(n + 11);
        EXPECT_NEAR(highPass.x, 1210, 1.0) << channel;
        EXPECT_NEAR(lowPass.x, 4025, 1.0) << channel;
        EXPECT_EQ(highPass.colour, 0xFFFBF0u);
        EXPECT_EQ(lowPass.colour, 0x800000u);
        EXPECT_EQ(highPass.shape, kHandleCircle);
        // Only the two crossover markers may carry a handle; the other crossover section slots
        // must stay unplaced.
        for (int s = n; s < kSummedSlots; ++s) {
            if (s != n + 5 && s != n + 11) {
                EXPECT_FALSE(set.Handle(s).placed) << channel << " slot " << s;
            }
        }
    }
}

TEST(ComputeChannelResponse, EachChannelReadsItsOwnRecords) {
    const UnitImage image = BusyImage();
    for (int channel = 0; channel < kChannelCount; ++channel) {
        LResponseSet set(channel);
        ASSERT_TRUE(ComputeChannelResponse(set, image)) << channel;

        // The same channel built band by band from the records it should have used.
        const bool input = channel < 2;
        // Inputs use their channel number as the record index. Outputs subtract 2, so channel 2
        // reads out[0] and channel 5 reads out[3].
        const auto c = static_cast<std::size_t>(input ? channel : channel - 2);
        LResponseSet expected(channel);
        const int n = expected.BandCount();
        for (int b = 0; b < n; ++b) {
            const auto& record = input ? image.in[c].peq[static_cast<std::size_t>(b)]
                                       : image.out[c].peq[static_cast<std::size_t>(b)];
            const int bits = input ? image.inBypass[c] : image.outBypass[c];
            const bool bypassed = ((bits >> b) & 1) != 0;
            // This rebuilds the band exactly as the channel should read it. For example, frequency
            // code 200 gives 2000 Hz, gain code 27 gives +1.5 dB, and Q, type and the bypass bit
            // are taken as stored.
            const LBandValues band = {1000.0 * std::pow(2.0, (record.frequency - 170) / 30.0),
                                      (record.gain - 24) / 2.0, QFromCode(record.q), record.type,
                                      bypassed};
            ASSERT_TRUE(SetBandCurve(expected, b, band));
            // A bypassed band must give an all-zero slot and an active one a non-flat slot, which
            // also shows that the busy codes really move the curve.
            EXPECT_EQ(Flat(expected.Slot(b).values), bypassed) << channel << " band " << b;
        }
        const FilterRecord& hp = input ? image.in[c].highPass : image.out[c].highPass;
        const FilterRecord& lp = input ? image.in[c].lowPass : image.out[c].lowPass;
        ASSERT_TRUE(SetCrossoverCurve(expected, true, hp.slope, FrequencyFromIndex(hp.frequency)));
        ASSERT_TRUE(SetCrossoverCurve(expected, false, lp.slope, FrequencyFromIndex(lp.frequency)));
        // Total() only holds the sum after PlotChannelSum, so it is called before the comparison.
        PlotChannelSum(expected);
        // Exact equality is expected, so the channel computation must reach the total through the
        // same steps as this manual build.
        EXPECT_TRUE(std::equal(set.Total().begin(), set.Total().end(), expected.Total().begin()))
            << channel;
        for (int s = 0; s < kSummedSlots; ++s) {
            EXPECT_EQ(set.Handle(s).placed, expected.Handle(s).placed) << channel << " " << s;
            EXPECT_EQ(set.Handle(s).x, expected.Handle(s).x) << channel << " " << s;
            EXPECT_EQ(set.Handle(s).y, expected.Handle(s).y) << channel << " " << s;
        }
    }
}

TEST(ComputeChannelResponse, DoesNotDependOnWhatTheSetHeldBefore) {
    const UnitImage busy = BusyImage();
    // Only the input records change: both slopes and band 3's type. Output channel 3 therefore
    // sees identical records in both passes, and channel 0 sees different ones.
    UnitImage other = busy;
    for (auto& in : other.in) {
        in.lowPass.slope = 16;
        in.highPass.slope = 20;
        in.peq[3].type = 2;
    }
    for (int channel : {0, 3}) {
        LResponseSet fresh(channel);
        LResponseSet reused(channel);
        // Filling the set from `other` first means that any slot the second call fails to rewrite
        // would still hold `other`'s curve and differ from `fresh`.
        ComputeChannelResponse(reused, other);
        ComputeChannelResponse(reused, busy);
        ComputeChannelResponse(fresh, busy);
        for (int s = 0; s < kSlotCount; ++s) {
            // Slot 20 lies outside the summed slots and is left out of the comparison.
            if (s == 20) {
                continue;
            }
            EXPECT_EQ(fresh.Slot(s).values, reused.Slot(s).values) << channel << " slot " << s;
        }
    }
}

TEST(ComputeChannelResponse, CodesOutsideTheirScalesStaySafe) {
    // A stored state is taken as it comes; the curves must still be finite and follow the
    // clamping the controls apply, and parts that cannot be computed add nothing.
    UnitImage image = DefaultImage();
    // Raw gain 200 would be (200 - 24) / 2 = 88 dB. It is expected to act as +12 dB, with the
    // index taken as 300 and the Q as 128.
    image.out[1].peq[0] = {200, 65535, 250, 0}; // gain, index and Q far above their scales
    image.out[1].peq[1] = {30, 170, 40, 7};     // unknown type
    image.out[1].highPass = {99, 1000};         // unknown slope code
    image.out[1].lowPass = {8, 65535};          // index far above 300
    LResponseSet set(3);
    // False reports that some parts could not be computed, yet the set is still filled, so the
    // total must stay finite.
    EXPECT_FALSE(ComputeChannelResponse(set, image));
    for (double v : set.Total()) {
        ASSERT_TRUE(std::isfinite(v));
    }
    // Band 0 acts as +12 dB at index 300 with the highest Q; band 1 adds nothing.
    LResponseSet clamped(3);
    ASSERT_TRUE(
        SetBandCurve(clamped, 0, {1000.0 * std::pow(2.0, 130 / 30.0), 12.0, 128.0, 0, false}));
    EXPECT_EQ(set.Slot(0).values, clamped.Slot(0).values);
    EXPECT_NEAR(set.Handle(0).x, GridXFromFrequency(20158.7), 0.01);
    EXPECT_EQ(set.Handle(0).y, 12.0);
    EXPECT_TRUE(Flat(set.Slot(1).values));
    // The band with an unknown type adds nothing to the curve but still places its handle.
    EXPECT_TRUE(set.Handle(1).placed);
    // Slots 5 to 10 hold the output's high-pass sections and marker; the unknown slope code must
    // leave them all flat and the marker unplaced.
    for (int s = 5; s <= 10; ++s) {
        EXPECT_TRUE(Flat(set.Slot(s).values)) << s;
    }
    EXPECT_FALSE(set.Handle(10).placed);
    // The low-pass marker (slot 16) sits at index 300 after index 65535 is clamped.
    EXPECT_NEAR(set.Handle(16).x, GridXFromFrequency(20158.7), 0.01);
}

} // namespace
} // namespace quarix
