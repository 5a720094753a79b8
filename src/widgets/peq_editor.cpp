/*
 * Builds and runs the band rows of a parametric equaliser editor, keeping each band's frequency, Q
 * and gain as clamped integer codes in Row::code. The edit boxes only show text derived from those
 * codes. Typed text, spinner clicks and step keys reach CommitEntry or Step, which parse or step
 * the code, re-show it and end in Notify, the single place that sets nowIndex_ and emits OnChange.
 * The event filter installed on every edit box and type list routes Enter, step keys, focus loss
 * and wheel events. LayOut places every child by hand from the widget size and the band count.
 */
#include "widgets/peq_editor.h"

#include "model/scales.h"
#include "widgets/up_down.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace quarix {

namespace {

// Scale step of 1 kHz: GetFreqValue maps this index to exactly 1000 Hz, and it is a fresh band's
// frequency.
constexpr int kIndexOf1kHz = 170;
// Gain code of 0 dB; each code step is 0.5 dB, so code 0 shows -12dB and code 48 shows +12dB.
constexpr int kZeroDbGainCode = 24;
constexpr int kFreshQCode = 20; // Q 1.26
// Highest type code; the type list holds items 0..kMaxType, so a list index equals the type code.
constexpr int kMaxType = 2;

// Band number backgrounds; 1 to 8 match the handle colours on the response graph.
constexpr std::array<QRgb, TMyPEQ::kMaxBands> kBandColours = {
    0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x00FF00, 0x0000FF, 0xA6CAF0, 0x800080,
    0x008080, 0x800000, 0xC0C0C0, 0x808000, 0xFF8000, 0x008000, 0x808080};

// Per-field data, indexed in Field order; the band number is appended to the edit and spinner
// names.
struct FieldInfo {
    const char* editName;
    const char* spinName;
    const char* spoken; // "Band 3 <spoken>"
    int maxCode;
    int pageStep;
};

// Must stay in the order Freq, Q, Gain, since a Field cast to an index selects its entry.
constexpr std::array<FieldInfo, 3> kFields = {{
    {"edFreq", "udFreq", "frequency", kMaxFrequencyIndex, TMyPEQ::kFreqPageStep},
    {"edQ", "udQ", "Q", kMaxQCode, TMyPEQ::kQPageStep},
    {"edGain", "udGain", "gain", kMaxPeqGainCode, TMyPEQ::kGainPageStep},
}};

// The whole text as a number, independent of the process locale; nothing left over.
std::optional<double> ReadNumber(const QString& text) {
    // from_chars must consume the whole string: "1.5" gives 1.5, while "1.5x" stops early and
    // gives nothing.
    const std::string s = text.toStdString();
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return v;
}

// Frequency and Q entries: digits and at most one point, not zero.
std::optional<double> ReadPositive(const QString& text) {
    if (text.isEmpty() || text == QLatin1String(".") || text.count(QLatin1Char('.')) > 1) {
        return std::nullopt;
    }
    for (QChar ch : text) {
        if (!ch.isDigit() && ch != QLatin1Char('.')) {
            return std::nullopt;
        }
    }
    std::optional<double> v = ReadNumber(text);
    // A zero entry is refused like text that is not a number.
    if (!v || *v == 0.0) {
        return std::nullopt;
    }
    return v;
}

// Frequency entry: an optional "Hz" and "k" in any letter case, as Hz or kHz.
std::optional<int> FreqIndexFromEntry(QString text) {
    // "Hz" is removed before "k", so "1.5kHz" becomes "1.5k", then "1.5" scaled by 1000 to 1500
    // Hz; "1.5Hzk" is refused.
    if (text.endsWith(QLatin1String("hz"), Qt::CaseInsensitive)) {
        text.chop(2);
    }
    double scale = 1.0;
    if (text.endsWith(QLatin1Char('k'), Qt::CaseInsensitive)) {
        text.chop(1);
        scale = 1000.0;
    }
    const std::optional<double> v = ReadPositive(text);
    if (!v) {
        return std::nullopt;
    }
    const int index = IndexFromFrequency(static_cast<float>(*v * scale));
    // The clamp keeps any entry, however far off the scale, on a valid index.
    return std::clamp(index, 0, kMaxFrequencyIndex);
}

std::optional<int> QCodeFromEntry(const QString& text) {
    const std::optional<double> v = ReadPositive(text);
    if (!v) {
        return std::nullopt;
    }
    return std::clamp(CodeFromQ(static_cast<float>(*v)), 0, kMaxQCode);
}

// Gain code for dB: clamped to +-12 dB, then cut toward zero to a 0.5 dB step.
int GainCodeFromDb(double db) {
    // Example: 3.7 dB doubles to 7.4 and is cut to 7, giving code 31 (3.5dB); -3.7 gives 17
    // (-3.5dB); 20 dB clamps to 12 and gives 48.
    const double limited = std::clamp(db, -12.0, 12.0);
    return static_cast<int>(std::trunc(2.0 * limited)) + kZeroDbGainCode;
}

// Gain entry: an optional "dB" in any letter case; digits, one point, one minus sign.
std::optional<int> GainCodeFromEntry(QString text) {
    if (text.endsWith(QLatin1String("db"), Qt::CaseInsensitive)) {
        text.chop(2);
    }
    // Refuses a lone "-" or ".", a second point or minus, and a trailing point such as "3.".
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String(".") ||
        text.count(QLatin1Char('.')) > 1 || text.count(QLatin1Char('-')) > 1 ||
        text.endsWith(QLatin1Char('.'))) {
        return std::nullopt;
    }
    for (QChar ch : text) {
        if (!ch.isDigit() && ch != QLatin1Char('.') && ch != QLatin1Char('-')) {
            return std::nullopt;
        }
    }
    const std::optional<double> v = ReadNumber(text); // "1-2" stops here
    if (!v) {
        return std::nullopt;
    }
    return GainCodeFromDb(*v);
}

// Scale step for a frequency: the 1/30-octave position from 1 kHz written with three
// significant digits; a first decimal of 6 to 9 moves it a step away from zero; then cut
// toward zero. Working on the written figure keeps on-scale frequencies (whose position is a
// hair off a whole number in single precision) on their own step.
int FreqIndexFromHz(float hz) {
    // The negated test also catches NaN, so NaN, zero and negative inputs all give index 0.
    if (!(hz > 0.0f)) {
        return 0;
    }
    if (std::isinf(hz)) {
        return kMaxFrequencyIndex;
    }
    // Example: 1620 Hz gives p = 20.88, written "20.9"; its first decimal 9 moves w to 21.9, cut
    // to 21, index 191. 1500 Hz gives "17.5", index 187. 2000 Hz gives "30", which has no point,
    // index 200.
    const double p = 30.0 * std::log2(static_cast<double>(hz) / 1000.0);
    char buf[32];
    const auto written = std::to_chars(buf, buf + sizeof buf, p, std::chars_format::general, 3);
    const std::string_view text(buf, static_cast<std::size_t>(written.ptr - buf));
    double w = p;
    // If the read-back fails, w keeps the unrounded p.
    std::from_chars(text.data(), text.data() + text.size(), w);
    const std::size_t point = text.find('.');
    if (point != std::string_view::npos && point + 1 < text.size() && text[point + 1] >= '6' &&
        text[point + 1] <= '9') {
        w += w < 0 ? -1.0 : 1.0;
    }
    // Bounds the value before the int conversion; the final clamp keeps the result on the scale.
    const double limited = std::clamp(std::trunc(w), -1000.0, 1000.0);
    return std::clamp(static_cast<int>(limited) + kIndexOf1kHz, 0, kMaxFrequencyIndex);
}

// Readable text on the band colour.
QColor TextColourOn(const QColor& background) {
    // Weighted luminance of the background; mid grey (128, 128, 128) gives 128 and gets black
    // text, darker colours get white.
    const int luminance =
        (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luminance < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

// The object name doubles as the accessible description, and the spoken text becomes the
// accessible name.
void Name(QWidget* w, const QString& objectName, const QString& spoken) {
    w->setObjectName(objectName);
    w->setAccessibleName(spoken);
    w->setAccessibleDescription(objectName);
}

} // namespace

QString TMyPEQ::CodeText(Field f, int code) {
    switch (f) {
    case Field::Freq:
        return FreqText(code);
    case Field::Q:
        return QText(code);
    case Field::Gain:
        return GainText(code);
    }
    return {};
}

// The index is clamped first, so any int yields a frequency text.
QString TMyPEQ::FreqText(int index) {
    return QString::fromStdString(
        FormatFrequency(FrequencyFromIndex(std::clamp(index, 0, kMaxFrequencyIndex))));
}

// At most three significant digits, so nearby Q codes can share one text.
QString TMyPEQ::QText(int code) {
    return QString::number(static_cast<double>(QFromCode(code)), 'g', 3);
}

QString TMyPEQ::GainText(int gainCode) {
    // Example: code 31 gives 7 half-steps, "3.5dB"; code 24 gives "0dB"; code 0 gives "-12dB".
    const int g = std::clamp(gainCode, 0, kMaxPeqGainCode) - kZeroDbGainCode;
    return QString::number(g * 0.5) + QStringLiteral("dB");
}

TMyPEQ::TMyPEQ(QWidget* parent) : QGroupBox(QStringLiteral(" PEQ "), parent) {
    const char* const headerNames[] = {"EQ", "Frequency", "Q", "Gain", "Type"};
    for (std::size_t i = 0; i < headers_.size(); ++i) {
        auto* h = new QLabel(QString::fromLatin1(headerNames[i]), this);
        h->setObjectName(QStringLiteral("lbHead") + QString::fromLatin1(headerNames[i]));
        headers_[i] = h;
    }
    for (int band = 0; band < kMaxBands; ++band) {
        BuildRow(band);
    }
    // Row order: every control of a band, then the next band.
    QWidget* previous = nullptr;
    // Links the eight focusable controls of each band in turn, then continues with the next band;
    // rows hidden by LayOut stay in the chain.
    for (const Row& row : rows_) {
        for (QWidget* w : {static_cast<QWidget*>(row.edit[0]), static_cast<QWidget*>(row.spin[0]),
                           static_cast<QWidget*>(row.edit[1]), static_cast<QWidget*>(row.spin[1]),
                           static_cast<QWidget*>(row.edit[2]), static_cast<QWidget*>(row.spin[2]),
                           static_cast<QWidget*>(row.type), static_cast<QWidget*>(row.bypass)}) {
            if (previous != nullptr) {
                setTabOrder(previous, w);
            }
            previous = w;
        }
    }
    // LayOut runs directly, so every child has a geometry for the default 15 bands before the
    // first show.
    resize(489, 177);
    LayOut();
}

void TMyPEQ::BuildRow(int band) {
    Row& row = rows_[static_cast<std::size_t>(band)];
    const QString k = QString::number(band);
    const QString spoken = QStringLiteral("Band %1 ").arg(band + 1);

    row.label = new QLabel(QString::number(band + 1), this);
    Name(row.label, QStringLiteral("lbBand") + k, spoken.trimmed());
    row.label->setAlignment(Qt::AlignCenter);
    row.label->setAutoFillBackground(true);
    const QColor background(kBandColours[static_cast<std::size_t>(band)]);
    QPalette labelPalette = row.label->palette();
    labelPalette.setColor(QPalette::Window, background);
    labelPalette.setColor(QPalette::WindowText, TextColourOn(background));
    row.label->setPalette(labelPalette);

    // The fresh codes must be set before the loop, because ShowCode reads them to fill each box.
    row.code = {kIndexOf1kHz, kFreshQCode, kZeroDbGainCode};
    for (std::size_t f = 0; f < kFields.size(); ++f) {
        const FieldInfo& info = kFields[f];
        auto* edit = new QLineEdit(this);
        Name(edit, QString::fromLatin1(info.editName) + k,
             spoken + QString::fromLatin1(info.spoken));
        // Keeps typed text clear of the 20-pixel spinner that LayOut places inside the box's right
        // end.
        edit->setTextMargins(0, 0, 20, 0); // the spinner covers the right end
        // Sends key presses and focus loss on the box to eventFilter.
        edit->installEventFilter(this);
        // Created after its box so that it lies on top of it.
        auto* spin = new LUpDown(this);
        Name(spin, QString::fromLatin1(info.spinName) + k,
             spoken + QString::fromLatin1(info.spoken) + QStringLiteral(" spinner"));
        spin->SetPageStep(info.pageStep);
        const auto field = static_cast<Field>(f);
        connect(spin, &LUpDown::Stepped, this,
                [this, band, field](int delta) { Step(band, field, delta, true); });
        // Both pointers are stored before ShowCode, which writes through row.edit.
        row.edit[f] = edit;
        row.spin[f] = spin;
        ShowCode(band, field);
    }

    row.type = new QComboBox(this);
    Name(row.type, QStringLiteral("cbType") + k, spoken + QStringLiteral("type"));
    for (int t = 0; t <= kMaxType; ++t) {
        row.type->addItem(QString::fromStdString(PeqTypeName(t)));
    }
    // Lets the list take the focus from Tab and clicks; eventFilter keeps the wheel from changing
    // it.
    row.type->setFocusPolicy(Qt::StrongFocus);
    row.type->installEventFilter(this);
    // activated fires only on a user choice, not on setCurrentIndex, so SetTypeValue stays silent
    // unless asked to notify.
    connect(row.type, &QComboBox::activated, this, [this, band](int) { Notify(band); });

    row.bypass = new QCheckBox(QStringLiteral("ByPass"), this);
    Name(row.bypass, QStringLiteral("ckBypass") + k, spoken + QStringLiteral("bypass"));
    // clicked is not emitted by setChecked, so SetBypassValue emits nothing unless notify is set.
    connect(row.bypass, &QCheckBox::clicked, this, [this, band](bool) { Notify(band); });

    for (QWidget* w : std::initializer_list<QWidget*>{row.label, row.type, row.bypass}) {
        w->setProperty("tag", band);
    }
    for (std::size_t f = 0; f < kFields.size(); ++f) {
        row.edit[f]->setProperty("tag", band);
        row.spin[f]->setProperty("tag", band);
    }
}

void TMyPEQ::SetChannelNumber(int n) {
    // At least one row: the row height divides by the count plus one.
    const int count = std::clamp(n, 1, kMaxBands);
    // An unchanged count skips the layout pass.
    if (count == bandCount_) {
        return;
    }
    bandCount_ = count;
    LayOut();
}

void TMyPEQ::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    LayOut();
}

void TMyPEQ::LayOut() {
    const int n = bandCount_;
    // Row height: the height minus 30 and one pixel per row, shared by the header and n rows. At
    // 177 high with 15 rows, r = 132 / 16 = 8; with 4 rows, r = 28. The column width at 489 wide
    // is c = 81.
    const int r = (height() - n - 30) / (n + 1);
    const int c = (width() - 84) / 5;
    const int h = std::max(0, r);
    const int w = std::max(0, c);
    // With four rows or fewer, labels and spinners are capped at 18 pixels instead of filling the
    // row.
    const bool few = n <= 4;

    headers_[0]->setGeometry(8, 15, 20, h);
    for (int k = 1; k <= 4; ++k) {
        headers_[static_cast<std::size_t>(k)]->setGeometry(12 * k + (k - 1) * c + 33, 15, w, h);
    }
    for (int band = 0; band < kMaxBands; ++band) {
        Row& row = rows_[static_cast<std::size_t>(band)];
        const bool shown = band < n;
        // Band 0 sits one row below the header, and rows are r + 2 apart: with r = 8, tops are 25,
        // 35, 45 and so on.
        const int top = (r + 2) * band + r + 17;
        row.label->setGeometry(8, top, 20, few ? 18 : std::max(0, r - 2));
        // Columns start 12 pixels plus one column width apart.
        const int boxLeft[3] = {40, 52 + c, 64 + 2 * c};
        const int boxTop[3] = {top, top - 1, top - 1};
        for (std::size_t f = 0; f < kFields.size(); ++f) {
            row.edit[f]->setGeometry(boxLeft[f], boxTop[f], w, h);
            // Inside the box's right end, clear of its frame.
            const int spinHeight = std::max(0, few ? std::min(18, r - 2) : r - 2);
            // Placed against the box's right end, using the unclamped c, one pixel below its top
            // edge.
            row.spin[f]->setGeometry(boxLeft[f] + c - 22, boxTop[f] + 1, 20, spinHeight);
        }
        row.type->setGeometry(76 + 3 * c, top - 1, w, h);
        row.bypass->setGeometry(88 + 4 * c, top - 1, std::max(0, c - 20), h);

        for (QWidget* widget : std::initializer_list<QWidget*>{
                 row.label, row.edit[0], row.spin[0], row.edit[1], row.spin[1], row.edit[2],
                 row.spin[2], row.type, row.bypass}) {
            // Rows beyond the count are hidden, yet they keep their codes and still answer
            // queries.
            widget->setVisible(shown);
        }
    }
}

// An out-of-range band reads as a fresh band.
int TMyPEQ::GetFreqIndex(int band) const {
    if (band < 0 || band >= kMaxBands) {
        return kIndexOf1kHz;
    }
    return rows_[static_cast<std::size_t>(band)].code[static_cast<std::size_t>(Field::Freq)];
}

int TMyPEQ::GetQCode(int band) const {
    if (band < 0 || band >= kMaxBands) {
        return kFreshQCode;
    }
    return rows_[static_cast<std::size_t>(band)].code[static_cast<std::size_t>(Field::Q)];
}

int TMyPEQ::GetGainCode(int band) const {
    if (band < 0 || band >= kMaxBands) {
        return kZeroDbGainCode;
    }
    return rows_[static_cast<std::size_t>(band)].code[static_cast<std::size_t>(Field::Gain)];
}

double TMyPEQ::GetFreqValue(int band) const {
    // Example: index 200 gives 2^1 = 2000 Hz, and index 140 gives 500 Hz.
    return 1000.0 * std::pow(2.0, (GetFreqIndex(band) - kIndexOf1kHz) / 30.0);
}

double TMyPEQ::GetQValue(int band) const {
    return static_cast<double>(QFromCode(GetQCode(band)));
}

double TMyPEQ::GetGainValue(int band) const {
    return (GetGainCode(band) - kZeroDbGainCode) * 0.5;
}

int TMyPEQ::GetTypeValue(int band) const {
    if (band < 0 || band >= kMaxBands) {
        return 0;
    }
    return rows_[static_cast<std::size_t>(band)].type->currentIndex();
}

bool TMyPEQ::GetBypassValue(int band) const {
    if (band < 0 || band >= kMaxBands) {
        return false;
    }
    return rows_[static_cast<std::size_t>(band)].bypass->isChecked();
}

void TMyPEQ::SetFreqIndex(int band, int index, bool notify) {
    if (band < 0 || band >= kMaxBands) {
        return;
    }
    // SetCode clamps the code and updates the box text.
    SetCode(band, Field::Freq, index);
    if (notify) {
        Notify(band);
    }
}

void TMyPEQ::SetQCode(int band, int code, bool notify) {
    if (band < 0 || band >= kMaxBands) {
        return;
    }
    SetCode(band, Field::Q, code);
    if (notify) {
        Notify(band);
    }
}

void TMyPEQ::SetGainCode(int band, int code, bool notify) {
    if (band < 0 || band >= kMaxBands) {
        return;
    }
    SetCode(band, Field::Gain, code);
    if (notify) {
        Notify(band);
    }
}

void TMyPEQ::SetFreqValue(int band, float hz, bool notify) {
    if (std::isnan(hz)) {
        return;
    }
    SetFreqIndex(band, FreqIndexFromHz(hz), notify);
}

void TMyPEQ::SetGainValue(int band, double db, bool notify) {
    if (std::isnan(db)) {
        return;
    }
    SetGainCode(band, GainCodeFromDb(db), notify);
}

void TMyPEQ::SetQValue(int band, double code, bool notify) {
    if (std::isnan(code)) {
        return;
    }
    // The clamp comes before the truncation so the cast stays in range: 20.9 gives 20, and -5
    // gives 0.
    SetQCode(band, static_cast<int>(std::trunc(std::clamp(code, 0.0, double{kMaxQCode}))), notify);
}

void TMyPEQ::SetTypeValue(int band, int type, bool notify) {
    if (band < 0 || band >= kMaxBands) {
        return;
    }
    // setCurrentIndex does not emit activated, so no OnChange comes from the list itself.
    rows_[static_cast<std::size_t>(band)].type->setCurrentIndex(std::clamp(type, 0, kMaxType));
    if (notify) {
        Notify(band);
    }
}

void TMyPEQ::SetBypassValue(int band, bool bypassed, bool notify) {
    if (band < 0 || band >= kMaxBands) {
        return;
    }
    rows_[static_cast<std::size_t>(band)].bypass->setChecked(bypassed);
    if (notify) {
        Notify(band);
    }
}

void TMyPEQ::SetColor(int band, const QColor& colour) {
    if (band < 0 || band >= kMaxBands) {
        return;
    }
    Row& row = rows_[static_cast<std::size_t>(band)];
    // Only the text colour of the three boxes changes; their backgrounds are untouched.
    for (QLineEdit* edit : row.edit) {
        QPalette p = edit->palette();
        p.setColor(QPalette::Text, colour);
        edit->setPalette(p);
    }
    QPalette p = row.bypass->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    row.bypass->setPalette(p);
}

void TMyPEQ::ShowCode(int band, Field f) {
    Row& row = rows_[static_cast<std::size_t>(band)];
    const QString text = CodeText(f, row.code[static_cast<std::size_t>(f)]);
    QLineEdit* edit = row.edit[static_cast<std::size_t>(f)];
    edit->setText(text);
    // Puts the cursor at the end with nothing selected.
    edit->end(false);
}

void TMyPEQ::SetCode(int band, Field f, int code) {
    const auto i = static_cast<std::size_t>(f);
    // Clamped to the field's maxCode from kFields, so a step past either end stays at that end.
    rows_[static_cast<std::size_t>(band)].code[i] = std::clamp(code, 0, kFields[i].maxCode);
    ShowCode(band, f);
}

void TMyPEQ::Notify(int band) {
    // nowIndex_ is set before the emit, so slots that call GetNowIndex see this band.
    nowIndex_ = band;
    emit OnChange(band);
}

void TMyPEQ::CommitEntry(int band, Field f) {
    Row& row = rows_[static_cast<std::size_t>(band)];
    const auto i = static_cast<std::size_t>(f);
    // The text is read before ShowCode overwrites it with the kept code's text.
    const QString text = row.edit[i]->text();
    // The text still showing the kept code keeps that code: reading it back could pick a
    // neighbour ("1.3" is Q code 21 but reads as 20).
    ShowCode(band, f);
    // Only a changed text is parsed; an invalid one leaves the code, and its text was already
    // restored above.
    if (text != CodeText(f, row.code[i])) {
        std::optional<int> code;
        switch (f) {
        case Field::Freq:
            code = FreqIndexFromEntry(text);
            break;
        case Field::Q:
            code = QCodeFromEntry(text);
            break;
        case Field::Gain:
            code = GainCodeFromEntry(text);
            break;
        }
        if (code) {
            SetCode(band, f, *code);
        }
    }
    // Notifies even when the code did not change, as the OnChange contract states.
    Notify(band);
}

void TMyPEQ::Step(int band, Field f, int delta, bool fromSpinner) {
    Row& row = rows_[static_cast<std::size_t>(band)];
    const auto i = static_cast<std::size_t>(f);
    // A typed entry not yet committed counts first, so the step starts from what is shown.
    if (row.edit[i]->text() != CodeText(f, row.code[i])) {
        CommitEntry(band, f);
    }
    // The new code is clamped, so a step at the end of the range leaves the code unchanged but
    // still notifies.
    SetCode(band, f, row.code[i] + delta);
    Notify(band);
    if (fromSpinner && f == Field::Gain && row.spin[i]->isVisible()) {
        row.spin[i]->setFocus(Qt::OtherFocusReason);
    }
}

// Scans every band's three boxes and writes the outputs only on a match.
bool TMyPEQ::FindEdit(const QObject* o, int* band, Field* f) const {
    for (int b = 0; b < kMaxBands; ++b) {
        for (std::size_t i = 0; i < kFields.size(); ++i) {
            if (rows_[static_cast<std::size_t>(b)].edit[i] == o) {
                *band = b;
                *f = static_cast<Field>(i);
                return true;
            }
        }
    }
    return false;
}

bool TMyPEQ::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox*>(watched) != nullptr) {
        // Scrolling past the list must not change a band's type; the parent gets the wheel.
        event->ignore();
        return true;
    }
    int band = 0;
    Field f = Field::Freq;
    // Key handling applies only to the frequency, Q and gain boxes; the type lists get only the
    // wheel check above.
    if (event->type() == QEvent::KeyPress && FindEdit(watched, &band, &f)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter commits, and the box never sees the key.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            CommitEntry(band, f);
            return true;
        }
        // A non-zero delta means a step key for this field, which uses the field's page step;
        // other keys pass on to the box.
        const int delta = StepForKey(key->key(), kFields[static_cast<std::size_t>(f)].pageStep);
        if (delta != 0) {
            Step(band, f, delta, false);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && FindEdit(watched, &band, &f)) {
        // Passing through a box without typing is no entry; a menu or another window taking
        // the focus for a while is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const auto* edit = static_cast<const QLineEdit*>(watched);
        // setText in ShowCode clears the modified flag, so only text typed since the last commit
        // or step counts here.
        if (edit->isModified() && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason) {
            CommitEntry(band, f);
        }
    }
    // Events not consumed above continue to the watched widget.
    return QGroupBox::eventFilter(watched, event);
}

} // namespace quarix
