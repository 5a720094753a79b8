// The preset directory read (used flags, current preset number, names of the used slots, then
// the state read) and the preset strip under the panels.
#include <QLineEdit>
#include <span>

#include "ui/tfm_main.h"

namespace quarix {

namespace {
const QString kDefaultName = QStringLiteral("Default Preset");

// A 14-character name as shown: one character per byte, a zero byte as a blank. Bytes past the
// end of a short name are blanks too.
template <typename Byte> QString NameText(std::span<const Byte> bytes) {
    QString name;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kNameLength); ++i) {
        const auto b = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : ' ';
        name.append(QChar(static_cast<char16_t>(b == 0 ? ' ' : b)));
    }
    return name;
}

QString PresetNumberText(int preset) {
    return preset > 0 ? QStringLiteral("U%1").arg(preset - 1, 2, 10, QChar('0'))
                      : QStringLiteral("F%1").arg(preset, 2, 10, QChar('0'));
}
} // namespace

QStringList TfmMain::PresetList() const {
    QStringList lines;
    lines.append(QStringLiteral("     F00=  ") + kDefaultName);
    for (int i = 0; i < kPresetCount; ++i) {
        lines.append(QStringLiteral("     U%1=  ").arg(i, 2, 10, QChar('0')) +
                     presetNames_[static_cast<std::size_t>(i)]);
    }
    return lines;
}

void TfmMain::OnPresetTable(const LCmd& frame) {
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetPresetNo), true);
    // A short table marks the missing slots as empty.
    unit_.SetPresetFlags(frame.Payload());
    for (auto& name : presetNames_) {
        name = kDefaultName;
    }
}

void TfmMain::OnPresetNumber(const LCmd& frame) {
    // A reply without its byte keeps the number the editor had.
    if (!frame.Payload().empty()) {
        currentPreset_ = frame.Payload()[0];
    }
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetPresetName, 0), true);
}

void TfmMain::OnPresetName(const LCmd& frame) {
    const Bytes& p = frame.Payload();
    if (p.empty() || p[0] >= kPresetCount) {
        return; // ends the name chain
    }
    const int slot = p[0];
    const QString name = NameText(std::span<const std::uint8_t>(p).subspan(1));
    presetNames_[static_cast<std::size_t>(slot)] = name;
    for (int j = slot + 1; j < kPresetCount; ++j) {
        if (unit_.IsPresetUsed(j)) {
            SendCommand(CM_MCS_CMD(deviceId_, kCodeGetPresetName, static_cast<std::uint8_t>(j)),
                        true);
            return;
        }
    }
    SendCommand(CM_MCS_CMD(deviceId_, kCodeGetState, 0), true);
}

void TfmMain::ShowPresetStrip() {
    edPresetNum_->setText(PresetNumberText(currentPreset_));
    edPreset_->setText(NameText(std::span<const char>(unit_.Name())));
}

} // namespace quarix
