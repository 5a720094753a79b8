// The device's preset directory as the editor knows it: the name of each of the 32 user slots
// and the current preset number. The used flags are the unit model's (LUnitControl).
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <span>

#include "model/unit_image.h"

namespace quarix {

inline const QString kDefaultPresetName = QStringLiteral("Default Preset");

// A 14-character name as shown: one character per byte, a zero byte as a blank. Bytes past the
// end of a short name are blanks too.
QString PresetNameText(std::span<const std::uint8_t> bytes);
QString PresetNameText(std::span<const char> bytes);

// "F00" for the factory preset (0), "U00".."U31" for user presets 1..32.
QString PresetNumberText(int preset);

struct LPresetDirectory {
    std::array<QString, kPresetCount> names; // 14 characters each
    int currentPreset = 0;

    LPresetDirectory() { ResetNames(); }
    void ResetNames() { names.fill(kDefaultPresetName); }
    // The list in the recall layout: "     F00=  Default Preset", then U00..U31.
    QStringList PresetList() const;
};

} // namespace quarix
