// TMyPEQ: the band editor of one channel's parametric equaliser. A framed group " PEQ " with a
// header and one row per band: the band number on its colour, frequency, Q and gain boxes each
// with an up/down spinner, the type list and "ByPass".
//
// Each band is held as the device's codes: frequency index 0..300, Q code 0..100, PEQ gain code
// 0..48, type 0..2 and the bypass flag. The code a spinner, a key or a typed entry chose is the
// code kept and returned by the code queries (GetFreqIndex, GetQCode, GetGainCode), so a caller
// never turns a shown value back into a code (Q code 21 shows "1.3", which would read back as 20).
//
// Change contract:
// - OnChange(band) is emitted for every user action on a band: a typed entry committed with
//   Enter or by leaving the box after typing in it (also an invalid one, which changes
//   nothing; leaving a box without typing is no entry), a spinner click,
//   an arrow or page key on a box or spinner, a type chosen from the list, a "ByPass" click.
//   The band becomes GetNowIndex() first. An action may leave the codes as they were (a spinner
//   at the end of its range, an unchanged entry): compare with your own copy before sending.
// - The setters are silent by default: they change the codes and the texts and emit nothing, so
//   a window refreshing itself from its unit image sends nothing. Pass notify = true to make a
//   setter act as a user edit (GetNowIndex becomes the band, then OnChange).
//
// Row widgets of band k (0-based) are named lbBand<k>, edFreq<k>, udFreq<k>, edQ<k>, udQ<k>,
// edGain<k>, udGain<k>, cbType<k> and ckBypass<k>, and carry k in their "tag" property.
#pragma once

#include <QColor>
#include <QGroupBox>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace quarix {

class LUpDown;

class TMyPEQ : public QGroupBox {
    Q_OBJECT

public:
    static constexpr int kMaxBands = 15;
    // Page Up / Page Down steps: a third of an octave, ten Q codes, 3 dB.
    static constexpr int kFreqPageStep = 10;
    static constexpr int kQPageStep = 10;
    static constexpr int kGainPageStep = 6;

    // 15 bands at 1.00KHz, Q code 20 (1.26), 0dB, "Peak", not bypassed.
    explicit TMyPEQ(QWidget* parent = nullptr);

    // Band count (ChannelNumber): shown rows, 1..15; a new count lays the rows out again.
    int GetChannelNumber() const { return bandCount_; }
    void SetChannelNumber(int n);

    // The window's channel tag (0 InA .. 5 Out4).
    int GetTag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // The band of the last user action (or notifying setter); 0 before any.
    int GetNowIndex() const { return nowIndex_; }

    // Codes, as chosen. A band outside 0..14 reads as a fresh band.
    int GetFreqIndex(int band) const;
    int GetQCode(int band) const;
    int GetGainCode(int band) const;
    // Values: Hz = 1000 * 2^((index-170)/30), Q from the Q table, dB = (code-24)/2.
    double GetFreqValue(int band) const;
    double GetQValue(int band) const;
    double GetGainValue(int band) const;
    int GetTypeValue(int band) const;
    bool GetBypassValue(int band) const;

    // Setters by code; out-of-range codes are clamped. A band outside 0..14 is ignored.
    void SetFreqIndex(int band, int index, bool notify = false);
    void SetQCode(int band, int code, bool notify = false);
    void SetGainCode(int band, int code, bool notify = false);
    // Setters by value. Hz goes to the scale step its 1/30-octave position rounds to (a
    // fraction of .6 or more moves a step away from 1 kHz); dB is cut toward zero to a 0.5 dB
    // step and clamped to +-12. SetQValue takes the Q code as a number (truncated), not a Q.
    void SetFreqValue(int band, float hz, bool notify = false);
    void SetGainValue(int band, double db, bool notify = false);
    void SetQValue(int band, double code, bool notify = false);
    void SetTypeValue(int band, int type, bool notify = false);
    void SetBypassValue(int band, bool bypassed, bool notify = false);

    // Text colour of the band's frequency, Q and gain boxes and of its "ByPass" box.
    void SetColor(int band, const QColor& colour);

    // Texts shown for codes.
    static QString FreqText(int index);
    static QString QText(int code);
    static QString GainText(int gainCode);

signals:
    void OnChange(int band);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Field { Freq, Q, Gain };

    struct Row {
        QLabel* label = nullptr;
        std::array<QLineEdit*, 3> edit{}; // by Field
        std::array<LUpDown*, 3> spin{};
        QComboBox* type = nullptr;
        QCheckBox* bypass = nullptr;
        std::array<int, 3> code{}; // frequency index, Q code, PEQ gain code
    };

    void BuildRow(int band);
    void LayOut();
    static QString CodeText(Field f, int code);
    void ShowCode(int band, Field f);
    void SetCode(int band, Field f, int code);
    void Notify(int band);
    void CommitEntry(int band, Field f);
    void Step(int band, Field f, int delta, bool fromSpinner);
    bool FindEdit(const QObject* o, int* band, Field* f) const;

    std::array<Row, kMaxBands> rows_{};
    std::array<QLabel*, 5> headers_{};
    int bandCount_ = kMaxBands;
    int tag_ = 0;
    int nowIndex_ = 0;
};

} // namespace quarix
