// The level meters: per channel a level bar (pbInALevel, pbOut1Level, ...) and per output a
// limiter lamp (pbOut1Limit, ...), each twice: beside the dynamics controls and, as the
// "Backup" twin, on the channel's PEQ page. AddLevelBars places one set into a group;
// LLevelMeters finds all twenty by name and shows the device's level replies on them.
#pragma once

#include <QObject>
#include <QRect>
#include <array>
#include <cstdint>
#include <span>

class QWidget;

namespace quarix {

class LProgressBar;

// Creates channel `tag`'s bars (level, and limiter lamp on outputs) with their scale labels
// inside `area` of `group` (at least 76 pixels wide). `backup` names the twins.
void AddLevelBars(QWidget* group, int tag, bool backup, const QRect& area);

class LLevelMeters : public QObject {
    Q_OBJECT
public:
    // Looks the bars up below `root` (the main window's widgets).
    explicit LLevelMeters(QWidget* root, QObject* parent = nullptr);

    // A level reply's payload: shows every channel whose word it holds whole.
    void ShowReply(std::span<const std::uint8_t> payload);
    // All twenty bars to 0 (disconnect, "Level Display" switched off).
    void Blank();

    LProgressBar* Level(int tag, bool backup) const;
    LProgressBar* Limit(int output, bool backup) const;

private:
    // [channel tag or output][0 = dynamics panel, 1 = PEQ page twin]
    std::array<std::array<LProgressBar*, 2>, 6> levels_{};
    std::array<std::array<LProgressBar*, 2>, 4> limits_{};
};

} // namespace quarix
