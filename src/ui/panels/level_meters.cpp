/*
 * Creates and drives the level meters. AddLevelBars places one channel's segmented bar with dB
 * scale labels in a given area and, for output tags (2 and up), adds a one-segment limiter lamp.
 * Each widget is named by LevelName or LimitName, with a "Backup" suffix for the PEQ-page set.
 * LLevelMeters looks both sets up by those names once, then ShowReply copies each channel's level
 * and limit reading from a parsed reply onto the bar and its twin, and Blank sets them all to 0.
 */
#include "ui/panels/level_meters.h"

#include <QLabel>

#include "ui/panels/block_diagram.h"
#include "ui/session/level_reply.h"
#include "widgets/level_bar.h"

namespace quarix {

namespace {

constexpr int kLabelWidth = 34;
constexpr int kBarWidth = 14;

// For example "pb" + "InA" + "Level", with "Backup" appended for the twin.
QString LevelName(int tag, bool backup) {
    return QStringLiteral("pb") + ChannelName(tag) + QStringLiteral("Level") +
           (backup ? QStringLiteral("Backup") : QString());
}

// Output indexes 0 to 3 are channel tags 2 to 5, hence the + 2.
QString LimitName(int output, bool backup) {
    return QStringLiteral("pb") + ChannelName(output + 2) + QStringLiteral("Limit") +
           (backup ? QStringLiteral("Backup") : QString());
}

// Creates a label in a 9-pixel font, vertically centred in `r`.
QLabel* SmallLabel(const QString& text, QWidget* parent, const QRect& r, Qt::Alignment align) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(9);
    l->setFont(f);
    l->setGeometry(r);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

} // namespace

void AddLevelBars(QWidget* group, int tag, bool backup, const QRect& area) {
    // With no group nothing is created, and the later lookups find null for this channel.
    if (group == nullptr) {
        return;
    }
    const bool input = tag < 2;
    auto* bar = new LProgressBar(group);
    bar->setObjectName(LevelName(tag, backup));
    bar->setProperty("tag", tag);
    if (!input) {
        // Three green and one red segment: outputs have no yellow zone.
        bar->SetSecondNum(0);
    }
    const int segments = bar->GetSegmentCount();
    bar->SetMax(segments);
    // Integer division: a 140-pixel area gives 35-pixel segments with four segments and 28-pixel
    // segments with five. The bar's height is rounded down to whole segments.
    const int segmentHeight = area.height() / segments;
    const int barX = area.x() + kLabelWidth + 2;
    bar->setGeometry(barX, area.y(), kBarWidth, segmentHeight * segments);

    // Scale labels beside their segments, bottom to top.
    const QStringList marks = input ? QStringList{"-30dB", "-10dB", "+0dB", "+5dB", " Clip"}
                                    : QStringList{"-30dB", "-10dB", "+0dB", " Clip"};
    // marks[k] is read for every segment, so each list needs at least as many entries as the bar
    // has segments.
    for (int k = 0; k < segments; ++k) {
        // Segment k = 0 is at the bottom. With y 6, four segments and 35-pixel segments, its label
        // top is 6 + 3 × 35 = 111.
        const int top = area.y() + (segments - 1 - k) * segmentHeight;
        SmallLabel(marks[k], group, QRect(area.x(), top, kLabelWidth, segmentHeight),
                   Qt::AlignRight);
    }
    if (input) {
        return;
    }
    // The limiter lamp: one yellow segment beside the top of the level bar.
    auto* lamp = new LProgressBar(group);
    lamp->setObjectName(LimitName(tag - 2, backup));
    lamp->setProperty("tag", tag);
    lamp->SetFirstNum(0);
    lamp->SetThirdNum(0);
    lamp->SetMax(1);
    const int lampX = barX + kBarWidth + 4;
    // The lamp is at most 24 pixels tall, however tall the segments are.
    const int lampHeight = std::min(segmentHeight, 24);
    lamp->setGeometry(lampX, area.y(), kBarWidth, lampHeight);
    SmallLabel(QStringLiteral("Limit"), group, QRect(lampX - 6, area.y() + lampHeight + 2, 28, 12),
               Qt::AlignHCenter);
}

// Bars not found stay null; ShowReply and Blank check for this.
LLevelMeters::LLevelMeters(QWidget* root, QObject* parent) : QObject(parent) {
    // The bars exist once the panels do and live as long as the window: looked up once.
    for (int tag = 0; tag < 6; ++tag) {
        for (int b = 0; b < 2; ++b) {
            levels_[static_cast<std::size_t>(tag)][static_cast<std::size_t>(b)] =
                root->findChild<LProgressBar*>(LevelName(tag, b == 1));
            if (tag >= 2) {
                limits_[static_cast<std::size_t>(tag - 2)][static_cast<std::size_t>(b)] =
                    root->findChild<LProgressBar*>(LimitName(tag - 2, b == 1));
            }
        }
    }
}

LProgressBar* LLevelMeters::Level(int tag, bool backup) const {
    // at() throws for a tag outside 0 to 5. The inner index is always 0 or 1.
    return levels_.at(static_cast<std::size_t>(tag))[backup ? 1 : 0];
}

LProgressBar* LLevelMeters::Limit(int output, bool backup) const {
    return limits_.at(static_cast<std::size_t>(output))[backup ? 1 : 0];
}

// Walks the channels the reply reports. The first channel with a missing bar or lamp ends the
// whole update, so later channels are not shown.
void LLevelMeters::ShowReply(std::span<const std::uint8_t> payload) {
    const LLevelReading reading = ReadLevelReply(payload);
    for (int tag = 0; tag < reading.channels; ++tag) {
        LProgressBar* bar = Level(tag, false);
        LProgressBar* twin = Level(tag, true);
        if (bar == nullptr || twin == nullptr) {
            return;
        }
        if (tag >= 2) {
            LProgressBar* lamp = Limit(tag - 2, false);
            LProgressBar* lampTwin = Limit(tag - 2, true);
            if (lamp == nullptr || lampTwin == nullptr) {
                return;
            }
            lamp->SetPosition(reading.limit[static_cast<std::size_t>(tag - 2)]);
            // The twin copies the position the first lamp reports back, so both show the same
            // value.
            lampTwin->SetPosition(lamp->GetPosition());
        }
        bar->SetPosition(reading.level[static_cast<std::size_t>(tag)]);
        // The same mirroring for the level bar.
        twin->SetPosition(bar->GetPosition());
    }
}

// Skips bars that were never found.
void LLevelMeters::Blank() {
    for (const auto& pair : levels_) {
        for (LProgressBar* bar : pair) {
            if (bar != nullptr) {
                bar->SetPosition(0);
            }
        }
    }
    for (const auto& pair : limits_) {
        for (LProgressBar* bar : pair) {
            if (bar != nullptr) {
                bar->SetPosition(0);
            }
        }
    }
}

} // namespace quarix
