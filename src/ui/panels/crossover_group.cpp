#include "ui/panels/crossover_group.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <charconv>
#include <string>

#include "model/scales.h"
#include "response/response_set.h"
#include "ui/panels/block_diagram.h"
#include "widgets/up_down.h"

namespace quarix {

namespace {

QString FreqText(int index) {
    return QString::fromStdString(
        FormatFrequency(FrequencyFromIndex(std::clamp(index, 0, kMaxFrequencyIndex))));
}

void Name(QWidget* w, const QString& objectName, int tag, const QString& spoken) {
    w->setObjectName(objectName);
    w->setProperty("tag", tag);
    w->setAccessibleName(spoken);
}

} // namespace

std::optional<int> LCrossoverGroup::TypedIndex(const QString& typed, bool highPass,
                                               int otherIndex) {
    QString text = typed;
    while (text.startsWith(QLatin1Char(' '))) {
        text.remove(0, 1);
    }
    for (const char* unit : {"HZ", "Hz", "hZ", "hz"}) {
        if (text.contains(QLatin1String(unit))) {
            text.chop(2);
        }
    }
    bool kilo = false;
    for (const char* prefix : {"k", "K"}) {
        if (text.contains(QLatin1String(prefix))) {
            text.chop(1);
            kilo = true;
        }
    }
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("0") ||
        text.count(QLatin1Char('.')) > 1) {
        return std::nullopt;
    }
    for (QChar ch : text) {
        if (!ch.isDigit() && ch != QLatin1Char('.') && ch != QLatin1Char('-')) {
            return std::nullopt;
        }
    }
    // Passing the character checks is not enough: "5-" or "-" are no numbers.
    const std::string s = text.toStdString();
    double value = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    const double hz = kilo ? value * 1000.0 : value;
    int index = 0;
    if (!(hz > 0.0)) {
        // Zero or below is below the lower limit: the high-pass corner, or the scale's end.
        index = highPass ? 0 : otherIndex;
    } else {
        index = IndexFromFrequency(static_cast<float>(hz));
        index = highPass ? std::min(index, otherIndex) : std::max(index, otherIndex);
    }
    return std::clamp(index, 0, kMaxFrequencyIndex);
}

LCrossoverGroup::LCrossoverGroup(int tag, bool highPass, LUnitControl& unit, LCrossoverHost& host,
                                 QWidget* page)
    : QObject(page), tag_(tag), highPass_(highPass), unit_(unit), host_(host),
      position_(highPass ? kMinPosition : kMaxPosition) {
    const QString ch = ChannelName(tag);
    const QString which = highPass ? QStringLiteral("Hp") : QStringLiteral("Lp");
    const QString spoken =
        ch + (highPass ? QStringLiteral(" high-pass ") : QStringLiteral(" low-pass "));
    group_ = new QGroupBox(
        highPass ? QStringLiteral("HighPass Filter") : QStringLiteral("LowPass Filter"), page);
    group_->setObjectName(QStringLiteral("gb") + which + ch);
    group_->setGeometry(576, highPass ? 314 : 224, 153, 87);

    // Upper row: the frequency text with its spinner inside the right end.
    edFreq_ = new QLineEdit(group_);
    Name(edFreq_, QStringLiteral("ed") + ch + which + QStringLiteral("Freq"), tag,
         spoken + QStringLiteral("frequency"));
    edFreq_->setGeometry(8, 22, 137, 24);
    edFreq_->setTextMargins(0, 0, 20, 0);
    edFreq_->installEventFilter(this);
    udFreq_ = new LUpDown(group_);
    Name(udFreq_, QStringLiteral("ud") + ch + which + QStringLiteral("Freq"), tag,
         spoken + QStringLiteral("frequency spinner"));
    udFreq_->SetPageStep(kFreqPageStep);
    udFreq_->setGeometry(8 + 137 - 22, 23, 20, 22);
    connect(udFreq_, &LUpDown::Stepped, this, &LCrossoverGroup::FreqStepped);

    // Lower row: the slope text and spinner, covered by the slope list made after them.
    const QRect slopeRow(8, 54, 137, 24);
    edSlop_ = new QLineEdit(group_);
    Name(edSlop_, QStringLiteral("ed") + ch + which + QStringLiteral("Slop"), tag,
         spoken + QStringLiteral("slope"));
    edSlop_->setReadOnly(true);
    edSlop_->setFocusPolicy(Qt::NoFocus);
    edSlop_->setGeometry(slopeRow);
    udSlop_ = new LUpDown(group_);
    Name(udSlop_, QStringLiteral("ud") + ch + which + QStringLiteral("Slop"), tag,
         spoken + QStringLiteral("slope spinner"));
    udSlop_->setFocusPolicy(Qt::NoFocus);
    udSlop_->setGeometry(slopeRow.right() - 21, slopeRow.top() + 1, 20, 22);
    connect(udSlop_, &LUpDown::Stepped, this, &LCrossoverGroup::SlopeStepped);
    cbSlop_ = new QComboBox(group_);
    Name(cbSlop_, QStringLiteral("cb") + ch + which + QStringLiteral("Slop"), tag,
         spoken + QStringLiteral("slope"));
    for (int code = 0; code <= kMaxSlopeCode; ++code) {
        cbSlop_->addItem(QString::fromStdString(SlopeNamePadded(code)));
    }
    cbSlop_->setFocusPolicy(Qt::StrongFocus);
    // The names are wider than the list: the open list shows them whole.
    cbSlop_->view()->setMinimumWidth(cbSlop_->view()->sizeHintForColumn(0) + 8);
    cbSlop_->setGeometry(slopeRow);
    cbSlop_->raise();
    connect(cbSlop_, &QComboBox::activated, this, &LCrossoverGroup::SlopeChosen);

    ShowFreq();
    ShowSlope();
}

void LCrossoverGroup::ShowFreq() {
    edFreq_->setText(FreqText(FreqIndex()));
    edFreq_->end(false);
    edFreq_->setModified(false);
}

void LCrossoverGroup::ShowSlope() {
    edSlop_->setText(QString::fromStdString(SlopeName(slope_)));
    if (cbSlop_->currentIndex() != slope_) {
        cbSlop_->setCurrentIndex(slope_);
    }
}

void LCrossoverGroup::Apply(Field changed) {
    const int group = GroupOfTag(tag_);
    const int channel = ChannelOfTag(tag_);
    LUnitControl::Crossover x = unit_.GetCrossover(group, channel);
    FilterRecord& mine = highPass_ ? x.highPass : x.lowPass;
    if (changed == Field::Slope) {
        mine.slope = static_cast<std::uint8_t>(slope_);
    } else {
        mine.frequency = static_cast<std::uint16_t>(FreqIndex());
    }
    host_.RefillCrossover(highPass_, mine.slope, CrossoverFrequencyFromIndex(mine.frequency));
    unit_.SetCrossover(group, channel, x.highPass, x.lowPass,
                       highPass_ ? LUnitControl::Which::HighPass : LUnitControl::Which::LowPass);
    host_.PlotChannel();
}

void LCrossoverGroup::FreqStepped(int delta) {
    // A typed entry not yet committed counts first, so the step starts from what is shown.
    if (edFreq_->isModified()) {
        CommitTyped();
    }
    const int p = std::clamp(position_ + delta, kMinPosition, kMaxPosition);
    if (p == position_) {
        return; // the spinner is at the end of its range: no change
    }
    // The spinner does not look at the other filter: the high-pass may pass the low-pass.
    position_ = p;
    ShowFreq();
    Apply(Field::Freq);
}

void LCrossoverGroup::SlopeStepped(int delta) {
    // The spinner's position is the negative slope code.
    const int code = std::clamp(slope_ - delta, 0, kMaxSlopeCode);
    if (code == slope_) {
        return;
    }
    slope_ = code;
    ShowSlope();
    Apply(Field::Slope);
}

void LCrossoverGroup::SlopeChosen(int code) {
    if (code < 0 || code > kMaxSlopeCode) {
        return;
    }
    slope_ = code;
    ShowSlope();
    Apply(Field::Slope);
}

void LCrossoverGroup::DragToIndex(int index) {
    position_ = std::clamp(index, 0, kMaxFrequencyIndex) - kIndexOf1kHz;
    ShowFreq();
    Apply(Field::Freq);
}

void LCrossoverGroup::CommitTyped() {
    const int otherIndex =
        other_ != nullptr ? other_->FreqIndex() : (highPass_ ? kMaxFrequencyIndex : 0);
    const std::optional<int> index = TypedIndex(edFreq_->text(), highPass_, otherIndex);
    if (index) {
        position_ = *index - kIndexOf1kHz;
    }
    // Valid or not, the box shows the stored frequency again, caret at the end.
    ShowFreq();
    if (index) {
        Apply(Field::Freq);
    }
}

bool LCrossoverGroup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edFreq_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                CommitTyped();
                return true;
            }
            const int delta = StepForKey(key->key(), kFreqPageStep);
            if (delta != 0) {
                FreqStepped(delta);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && edFreq_->isModified()) {
            // Passing through the box without typing is no entry; a popup or another window
            // taking the focus for a while is not leaving it.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                CommitTyped();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void LCrossoverGroup::ShowChannel(const LUnitControl& unit) {
    const LUnitControl::Crossover x = unit.GetCrossover(GroupOfTag(tag_), ChannelOfTag(tag_));
    const FilterRecord& mine = highPass_ ? x.highPass : x.lowPass;
    // Slope first, then the frequency; the texts are those the spinners show, on every
    // channel alike.
    slope_ = std::clamp<int>(mine.slope, 0, kMaxSlopeCode);
    ShowSlope();
    position_ = std::clamp<int>(mine.frequency, 0, kMaxFrequencyIndex) - kIndexOf1kHz;
    ShowFreq();
}

} // namespace quarix
