/*
 * Builds the Delay panel: one strip per channel, spaced as two input strips and four output
 * strips. Each strip has a name, a text and a fader whose position is the negative delay code. A
 * fader change rewrites its text and calls SetDelay. The unit radio buttons only rewrite texts.
 * Controls are not kept in members but found again by the names NameControl gives them, so
 * DelayChanged, UnitChanged and ShowChannel all depend on those names.
 */
#include "ui/panels/delay_panel.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/scales.h"
#include "model/unit_control.h"
#include "ui/panels/channel_strip.h"
#include "ui/panels/control_lookup.h"
#include "widgets/track_bar.h"

namespace quarix {

namespace {

// A strip is 74 x 340: name, delay text, fader (position = -delay code, bottom = no delay).
constexpr int kStripW = 74;
constexpr int kStripH = 340;
// Used both as the fader's page step and as its tick spacing, in delay codes.
constexpr int kDelayPage = 1000;

} // namespace

LDelayPanel::LDelayPanel(LUnitControl& unit, QWidget* parent)
    : QObject(parent), unit_(unit),
      panel_(MakePanel(QStringLiteral("ipPanelDelay"), QStringLiteral("Delay"), parent)) {
    QGroupBox* in = MakeGroup(QStringLiteral(" Input "), 16, 26, 233, 369, panel_);
    QGroupBox* out = MakeGroup(QStringLiteral(" Output "), 264, 26, 457, 369, panel_);
    for (int tag = 0; tag < kChannelCount; ++tag) {
        const bool input = tag < kInputCount;
        const int slot = input ? tag : tag - kInputCount;
        // Equal spaces before, between and after the strips. Input: (233 - 148) / 3 = 28, giving x
        // 28 and 130. Output: 161 / 5 = 32, giving x 32, 138, 244 and 350.
        const int gap = input ? (233 - 2 * kStripW) / 3 : (457 - 4 * kStripW) / 5;
        auto* strip = new QWidget(input ? in : out);
        strip->setGeometry(gap + slot * (kStripW + gap), 22, kStripW, kStripH);

        auto* name = new QLabel(ChannelName(tag), strip);
        name->setAlignment(Qt::AlignCenter);
        QFont f = name->font();
        f.setBold(true);
        name->setFont(f);
        name->setGeometry(0, 0, kStripW, 18);
        QLineEdit* text = MakeValueText(strip);
        // This name is how the text is found again later from the fader's tag.
        NameControl(text, "ed", tag, "Delay");
        text->setGeometry(2, 22, kStripW - 4, 22);

        auto* fader = new LMyTrackBar(strip);
        NameControl(fader, "tb", tag, "Delay");
        fader->setFocusPolicy(Qt::StrongFocus);
        // With range -kMaxDelayCode..0, the delay code is -value.
        fader->setRange(-kMaxDelayCode, 0);
        fader->setSingleStep(1);
        fader->SetLineLength(kDelayPage);
        fader->SetThumbLength(25);
        fader->setTickPosition(QSlider::TicksBothSides);
        fader->setTickInterval(kDelayPage);
        fader->SetThumbColor(Qt::blue);
        // Set before the connect below, so the start position sends nothing. ShowText then writes
        // the first text.
        fader->setValue(0);
        fader->setGeometry(16, 50, 41, kStripH - 54);
        connect(fader, &QSlider::valueChanged, this, [this, fader] { DelayChanged(fader); });
        ShowText(fader, text);
    }

    auto* units = MakeGroup(QStringLiteral(" Units "), 736, 29, 65, 365, panel_,
                            QStringLiteral("rdDelayUnit"));
    units_ = new QButtonGroup(units);
    auto* layout = new QVBoxLayout(units);
    const char* const names[3] = {"rbDelayMs", "rbDelayM", "rbDelayFt"};
    const char* const captions[3] = {"ms", "m", "ft"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QLatin1String(captions[i]), units);
        b->setObjectName(QLatin1String(names[i]));
        units_->addButton(b, i);
        layout->addWidget(b);
    }
    layout->addStretch(1);
    // Checked before idToggled is connected, so it triggers no UnitChanged.
    units_->button(0)->setChecked(true);
    connect(units_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) {
            UnitChanged();
        }
    });
}

LDelayPanel::Unit LDelayPanel::SelectedUnit() const {
    // "ms" until the unit group exists and whenever nothing is checked.
    return units_ != nullptr ? static_cast<Unit>(std::max(0, units_->checkedId())) : Unit::Ms;
}

// Ms leaves the switch for the shared return below, so any unmatched value also shows ms.
QString LDelayPanel::DelayText(int code) const {
    switch (SelectedUnit()) {
    case Unit::M:
        return QString::fromStdString(DelayTextM(code));
    case Unit::Ft:
        return QString::fromStdString(DelayTextFt(code));
    case Unit::Ms:
        break;
    }
    return QString::fromStdString(DelayTextMs(code));
}

void LDelayPanel::ShowText(LMyTrackBar* fader, QLineEdit* text) const {
    // The fader position is negated back to the delay code.
    text->setText(DelayText(-fader->value()));
}

void LDelayPanel::DelayChanged(LMyTrackBar* fader) {
    const int tag = ChannelTag(fader);
    auto* text = FindControl<QLineEdit>(fader, ControlName("ed", tag, "Delay"));
    // Without its text, the change is neither shown nor sent.
    if (text == nullptr) {
        return;
    }
    ShowText(fader, text);
    // Runs on every valueChanged, including the ones ShowChannel's setValue causes.
    unit_.SetDelay(GroupOfTag(tag), ChannelOfTag(tag), static_cast<std::uint16_t>(-fader->value()));
}

void LDelayPanel::UnitChanged() {
    for (int tag = 0; tag < kChannelCount; ++tag) {
        auto* fader = FindControl<LMyTrackBar>(panel_, ControlName("tb", tag, "Delay"));
        auto* text = FindControl<QLineEdit>(panel_, ControlName("ed", tag, "Delay"));
        if (fader != nullptr && text != nullptr) {
            ShowText(fader, text);
        }
    }
}

void LDelayPanel::ShowChannel(int tag, const LUnitControl& unit) {
    auto* fader = FindControl<LMyTrackBar>(panel_, ControlName("tb", tag, "Delay"));
    auto* text = FindControl<QLineEdit>(panel_, ControlName("ed", tag, "Delay"));
    if (fader == nullptr || text == nullptr) {
        return;
    }
    // valueChanged fires only on a real change, so a changed delay also goes through DelayChanged
    // and SetDelay. The ShowText call below covers the unchanged case.
    fader->setValue(-static_cast<int>(unit.GetDelay(GroupOfTag(tag), ChannelOfTag(tag))));
    ShowText(fader, text); // also when the position did not change
}

} // namespace quarix
