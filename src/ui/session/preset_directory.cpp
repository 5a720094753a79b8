/*
 * Formats preset names and numbers for display and builds the recall list from the directory's
 * names.
 */
#include "ui/session/preset_directory.h"

namespace quarix {

namespace {
template <typename Byte> QString NameText(std::span<const Byte> bytes) {
    QString name;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kNameLength); ++i) {
        // Bytes pass through unsigned char, so a char above 127 keeps its code point instead of
        // turning negative.
        const auto b = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : ' ';
        name.append(QChar(static_cast<char16_t>(b == 0 ? ' ' : b)));
    }
    return name;
}
} // namespace

QString PresetNameText(std::span<const std::uint8_t> bytes) {
    return NameText(bytes);
}

QString PresetNameText(std::span<const char> bytes) {
    return NameText(bytes);
}

// Example: 1 gives "U00", 32 gives "U31" and 0 gives "F00".
QString PresetNumberText(int preset) {
    return preset > 0 ? QStringLiteral("U%1").arg(preset - 1, 2, 10, QChar('0'))
                      : QStringLiteral("F%1").arg(preset, 2, 10, QChar('0'));
}

QStringList LPresetDirectory::PresetList() const {
    QStringList lines;
    lines.append(QStringLiteral("     F00=  ") + kDefaultPresetName);
    // The list holds 1 + kPresetCount lines, with the factory line first.
    for (int i = 0; i < kPresetCount; ++i) {
        lines.append(QStringLiteral("     U%1=  ").arg(i, 2, 10, QChar('0')) +
                     names[static_cast<std::size_t>(i)]);
    }
    return lines;
}

} // namespace quarix
