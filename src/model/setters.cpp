// The nine parameter setters: each writes the image first, then sends one command unless the
// window is copying the image into its controls. Channel, band and output numbers outside the
// device's range are ignored (nothing written, nothing sent); codes are written as passed.
#include "model/unit_control.h"

namespace quarix {

namespace {

// This truncates to the low 8 bits. The group, channel and band numbers passed through it are
// range-checked first, so nothing is lost.
std::uint8_t U8(int v) {
    return static_cast<std::uint8_t>(v);
}

} // namespace

// With no host, or while the host refreshes, it returns false. The setters still write the image
// in both cases, so the image stays in step with the controls.
bool LUnitControl::ShouldSend() const {
    return host_ != nullptr && !host_->IsRefreshing();
}

// This needs a non-null host. Every caller reaches it only after ShouldSend has returned true.
void LUnitControl::Send(const LCmd& cmd) {
    // Not append-only: a newer command of the same code replaces the queued one, so a dragged
    // fader sends its latest value rather than every step.
    host_->SendCommand(cmd, false);
}

void LUnitControl::SetGain(int group, int channel, std::uint8_t gain) {
    if (!IsValidChannel(group, channel)) {
        return;
    }
    (group == kGroupInput ? image_.in[channel].gain : image_.out[channel].gain) = gain;
    // The image is written before this check, so a refresh pass updates the image without echoing
    // commands back to the device.
    if (ShouldSend()) {
        Send(CM_MCS_GAIN(host_->GetDeviceID(), U8(group), U8(channel), gain));
    }
}

void LUnitControl::SetMute(int group, int channel, bool muted) {
    if (!IsValidChannel(group, channel)) {
        return;
    }
    // One byte holds the whole group, with bit n for channel n. For output 2 the mask is 0x04:
    // muting turns 0x01 into 0x05, and unmuting turns it back into 0x01.
    std::uint8_t& bits = group == kGroupInput ? image_.inMute : image_.outMute;
    const auto mask = U8(1 << channel);
    bits = muted ? U8(bits | mask) : U8(bits & ~mask);
    if (ShouldSend()) {
        Send(CM_MCS_MUTE(host_->GetDeviceID(), U8(group), U8(channel), muted ? 1 : 0));
    }
}

void LUnitControl::SetPolarity(int group, int channel, bool inverted) {
    if (!IsValidChannel(group, channel)) {
        return;
    }
    // Setting ORs in the channel bit, so output 3 inverted from zero gives 0x08. Clearing zeroes
    // the whole byte. The command carries only the bool.
    std::uint8_t& polarity =
        group == kGroupInput ? image_.in[channel].polarity : image_.out[channel].polarity;
    // The device stores any non-zero byte as inverted; the editor marks it with the channel bit.
    polarity = inverted ? U8(polarity | (1 << channel)) : 0;
    if (ShouldSend()) {
        Send(CM_MCS_POLARITY(host_->GetDeviceID(), U8(group), U8(channel), inverted));
    }
}

void LUnitControl::SetDelay(int group, int channel, std::uint16_t delay) {
    if (!IsValidChannel(group, channel)) {
        return;
    }
    (group == kGroupInput ? image_.in[channel].delay : image_.out[channel].delay) = delay;
    if (ShouldSend()) {
        Send(CM_MCS_DELAY(host_->GetDeviceID(), U8(group), U8(channel), delay));
    }
}

// Gates exist only on inputs, so the command carries the input number and no group.
void LUnitControl::SetGate(int input, const GateRecord& gate) {
    if (!IsValidChannel(kGroupInput, input)) {
        return;
    }
    image_.in[input].gate = gate;
    if (ShouldSend()) {
        Send(CM_MCS_GATE(host_->GetDeviceID(), U8(input), gate.attack, gate.release,
                         gate.threshold));
    }
}

// Limiters exist only on outputs, and the command carries ratio, attack, release and threshold in
// that order.
void LUnitControl::SetLimit(int output, const LimitRecord& limit) {
    if (!IsValidChannel(kGroupOutput, output)) {
        return;
    }
    image_.out[output].limit = limit;
    if (ShouldSend()) {
        Send(CM_MCS_LIMIT(host_->GetDeviceID(), U8(output), limit.ratio, limit.attack,
                          limit.release, limit.threshold));
    }
}

// Both filters are written to the image, but only the one chosen by which is sent. A change to the
// other filter reaches the image and not the device.
void LUnitControl::SetCrossover(int group, int channel, const FilterRecord& highPass,
                                const FilterRecord& lowPass, Which which) {
    if (!IsValidChannel(group, channel)) {
        return;
    }
    if (group == kGroupInput) {
        image_.in[channel].highPass = highPass;
        image_.in[channel].lowPass = lowPass;
    } else {
        image_.out[channel].highPass = highPass;
        image_.out[channel].lowPass = lowPass;
    }
    if (!ShouldSend()) {
        return;
    }
    const std::uint8_t id = host_->GetDeviceID();
    if (which == Which::HighPass) {
        Send(CM_MCS_HIGH_PASS(id, U8(group), U8(channel), highPass.frequency, highPass.slope));
    } else {
        Send(CM_MCS_LOW_PASS(id, U8(group), U8(channel), lowPass.frequency, lowPass.slope));
    }
}

void LUnitControl::SetPeqBand(int group, int channel, int band, const PeqBandRecord& rec,
                              bool bypassed) {
    if (!IsValidChannel(group, channel)) {
        return;
    }
    // The band range depends on the group: bands 5..7 are accepted on inputs and rejected on
    // outputs.
    if (band < 0 || band >= BandCount(group)) {
        return;
    }
    // For band 4 the mask is 0x10. The record and the bypass bit change together, and one command
    // carries both.
    const auto mask = U8(1 << band);
    if (group == kGroupInput) {
        image_.in[channel].peq[band] = rec;
        std::uint8_t& bits = image_.inBypass[channel];
        bits = bypassed ? U8(bits | mask) : U8(bits & ~mask);
    } else {
        image_.out[channel].peq[band] = rec;
        std::uint8_t& bits = image_.outBypass[channel];
        bits = bypassed ? U8(bits | mask) : U8(bits & ~mask);
    }
    if (ShouldSend()) {
        Send(CM_MCS_PEQ(host_->GetDeviceID(), U8(group), U8(channel), U8(band), rec.gain,
                        rec.frequency, rec.q, rec.type, bypassed));
    }
}

// Bit 0 routes InA and bit 1 routes InB. The value is stored and sent unchecked.
void LUnitControl::SetMatrix(int output, std::uint8_t bits) {
    if (!IsValidChannel(kGroupOutput, output)) {
        return;
    }
    image_.out[output].matrix = bits;
    if (ShouldSend()) {
        Send(CM_MCS_MATRIX(host_->GetDeviceID(), U8(output), bits));
    }
}

} // namespace quarix
