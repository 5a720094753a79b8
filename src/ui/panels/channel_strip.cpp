/*
 * Builds and handles a channel's two copies of gain fader, value text, mute button and polarity
 * box: the main set and the twins named with "Backup". A handler finds the other copy by composing
 * its name from the sender's tag and looking it up in the sender's window, so both copies must
 * live in one window under the names Build gives them. A user change goes to the unit model and to
 * the other copy, and ShowChannel sets both copies from the model.
 */
#include "ui/panels/channel_strip.h"

#include <QCheckBox>
#include <QLineEdit>

#include "model/scales.h"
#include "model/unit_control.h"
#include "ui/panels/control_lookup.h"
#include "widgets/mute_button.h"
#include "widgets/track_bar.h"

namespace quarix {

namespace {

// Position 0 is gain code 120; the top position -24 gives code 144 and the bottom position 120
// gives code 0.
constexpr int kGainCodeAtTop = 120; // gain code = 120 - position

// The main copy keeps `base` as its name. For the twin, Gain becomes GainBackup, Mute becomes
// MuteBackup, and anything else becomes PolaBackup.
const char* Param(const char* base, bool twin) {
    if (twin) {
        if (QLatin1String(base) == QLatin1String("Gain")) {
            return "GainBackup";
        }
        if (QLatin1String(base) == QLatin1String("Mute")) {
            return "MuteBackup";
        }
        return "PolaBackup";
    }
    return base;
}

// The window owns the focus of the fader the user is moving; a fader moved by code
// (a refresh, its twin) never has it.
bool UserIsMoving(const QWidget* w) {
    return w->window()->focusWidget() == w;
}

} // namespace

QLineEdit* MakeValueText(QWidget* parent) {
    auto* ed = new QLineEdit(parent);
    ed->setReadOnly(true);
    ed->setAlignment(Qt::AlignCenter);
    ed->setFocusPolicy(Qt::NoFocus); // shows a value, takes no input
    QPalette pal = ed->palette();
    pal.setColor(QPalette::Base, Qt::yellow);
    pal.setColor(QPalette::Text, Qt::black);
    ed->setPalette(pal);
    return ed;
}

LStripControls LStripHandlers::Build(int tag, bool twin, QWidget* parent) {
    LStripControls c;
    c.fader = new LMyTrackBar(parent);
    NameControl(c.fader, "tb", tag, Param("Gain", twin));
    c.fader->setFocusPolicy(Qt::StrongFocus);
    c.fader->setRange(kGainFaderTop, kGainFaderBottom);
    c.fader->setSingleStep(1);
    c.fader->SetLineLength(10);
    c.fader->SetThumbLength(25);
    c.fader->setTickPosition(QSlider::TicksBothSides);
    c.fader->setTickInterval(3);
    c.fader->SetThumbColor(Qt::blue);

    c.text = MakeValueText(parent);
    NameControl(c.text, "ed", tag, Param("Gain", twin));

    c.mute = new LMuteButton(QStringLiteral("MUTE"), parent);
    NameControl(c.mute, "pl", tag, Param("Mute", twin));

    c.polarity = new QCheckBox(QStringLiteral("180°"), parent);
    NameControl(c.polarity, "cb", tag, Param("Pola", twin));

    LMyTrackBar* fader = c.fader;
    // Each connection's context object is the control itself, while the lambda captures this, so
    // the handlers object must outlive the controls.
    QObject::connect(fader, &QSlider::valueChanged, fader,
                     [this, fader, twin] { GainChanged(fader, twin); });
    LMuteButton* mute = c.mute;
    QObject::connect(mute, &LMuteButton::clicked, mute, [this, mute] { MuteClicked(mute); });
    QCheckBox* box = c.polarity;
    QObject::connect(box, &QCheckBox::clicked, box, [this, box] { PolarityClicked(box); });
    // This shows the starting position's text and thumb colour before any change arrives.
    ShowGain(c.fader, c.text);
    return c;
}

void LStripHandlers::ShowGain(LMyTrackBar* fader, QLineEdit* text) {
    const int position = fader->value();
    // Red marks any position other than 0 (gain code 120). For example, position 6 shows red with
    // GainText(114).
    fader->SetThumbColor(position != 0 ? QColor(Qt::red) : QColor(Qt::blue));
    text->setText(QString::fromStdString(GainText(kGainCodeAtTop - position)));
}

void LStripHandlers::GainChanged(LMyTrackBar* fader, bool twin) {
    const int tag = ChannelTag(fader);
    // The handler needs this copy's text and the other copy's fader; if either is missing, nothing
    // is shown or sent.
    auto* text = FindControl<QLineEdit>(fader, ControlName("ed", tag, Param("Gain", twin)));
    auto* other = FindControl<LMyTrackBar>(fader, ControlName("tb", tag, Param("Gain", !twin)));
    if (text == nullptr || other == nullptr) {
        return;
    }
    const int group = GroupOfTag(tag);
    const int channel = ChannelOfTag(tag);
    const int position = fader->value();
    const int gain = kGainCodeAtTop - position;
    // A move is dropped only when the image already holds its gain: comparing with this
    // fader's last own position would drop a move back to it after the twin or a refresh
    // moved the fader, leaving fader, text and device apart.
    if (UserIsMoving(fader) && unit_.GetGain(group, channel) != gain) {
        // Moving the other fader re-enters GainChanged for it, but that fader lacks the focus, so
        // it only updates its own text.
        other->setValue(position);
        // The fader's range keeps the gain between 0 and 144, which fits in uint8_t.
        unit_.SetGain(group, channel, static_cast<std::uint8_t>(gain));
    }
    ShowGain(fader, text);
}

void LStripHandlers::MuteClicked(const LMuteButton* sender) {
    const int tag = ChannelTag(sender);
    auto* main = FindControl<LMuteButton>(sender, ControlName("pl", tag, "Mute"));
    auto* twin = FindControl<LMuteButton>(sender, ControlName("pl", tag, "MuteBackup"));
    if (main == nullptr || twin == nullptr) {
        return;
    }
    // The main button's state decides: both buttons take its inverse, so a twin that got out of
    // step is brought back in line.
    const bool muted = !main->IsLowered();
    main->SetLowered(muted);
    twin->SetLowered(muted);
    unit_.SetMute(GroupOfTag(tag), ChannelOfTag(tag), muted);
}

void LStripHandlers::PolarityClicked(const QCheckBox* sender) {
    const int tag = ChannelTag(sender);
    // The clicked box has already toggled, and its new state is what both boxes and the model
    // receive.
    const bool inverted = sender->isChecked();
    auto* main = FindControl<QCheckBox>(sender, ControlName("cb", tag, "Pola"));
    auto* twin = FindControl<QCheckBox>(sender, ControlName("cb", tag, "PolaBackup"));
    if (main == nullptr || twin == nullptr) {
        return;
    }
    unit_.SetPolarity(GroupOfTag(tag), ChannelOfTag(tag), inverted);
    // setChecked is no click: neither box runs this handler again.
    main->setChecked(inverted);
    twin->setChecked(inverted);
}

void LStripHandlers::ShowChannel(const QWidget* anyInWindow, int tag) {
    const int group = GroupOfTag(tag);
    const int channel = ChannelOfTag(tag);
    // This is the inverse of the handlers' mapping; for example, code 120 gives position 0.
    const int position = kGainCodeAtTop - unit_.GetGain(group, channel);
    for (const bool twin : {false, true}) {
        auto* fader =
            FindControl<LMyTrackBar>(anyInWindow, ControlName("tb", tag, Param("Gain", twin)));
        auto* text =
            FindControl<QLineEdit>(anyInWindow, ControlName("ed", tag, Param("Gain", twin)));
        if (fader != nullptr && text != nullptr) {
            fader->setValue(position);
            ShowGain(fader, text); // also when the position did not change
        }
    }
    const bool muted = unit_.GetMute(group, channel);
    for (const bool twin : {false, true}) {
        if (auto* mute = FindControl<LMuteButton>(anyInWindow,
                                                  ControlName("pl", tag, Param("Mute", twin)))) {
            mute->SetLowered(muted);
        }
    }
    // The boxes show the image without clicking: the image keeps the device's polarity byte.
    auto* main = FindControl<QCheckBox>(anyInWindow, ControlName("cb", tag, "Pola"));
    auto* twin = FindControl<QCheckBox>(anyInWindow, ControlName("cb", tag, "PolaBackup"));
    if (main != nullptr) {
        main->setChecked(unit_.GetPolarity(group, channel));
        // The twin copies the main box and is left alone when the main box is absent.
        if (twin != nullptr) {
            twin->setChecked(main->isChecked());
        }
    }
}

} // namespace quarix
