// LProgressBar: a vertical LED-style level bar made of equal segments in three colour zones
// (top, middle, bottom). Setting a position lights that many segments from the bottom up.
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace quarix {

class LProgressBar : public QWidget {
    Q_OBJECT
    // The lit position, for tests and tools that read bars by name.
    Q_PROPERTY(int position READ GetPosition WRITE SetPosition)

public:
    explicit LProgressBar(QWidget* parent = nullptr);

    // Zone sizes in segments; negative values count as 0. A change rebuilds all segments dark.
    int GetFirstNum() const { return firstNum_; }
    int GetSecondNum() const { return secondNum_; }
    int GetThirdNum() const { return thirdNum_; }
    void SetFirstNum(int n);
    void SetSecondNum(int n);
    void SetThirdNum(int n);

    // Dark colours of the zones; a change repaints that zone's dark segments at once.
    QColor GetFirstColor() const { return dark_[0]; }
    QColor GetSecondColor() const { return dark_[1]; }
    QColor GetThirdColor() const { return dark_[2]; }
    void SetFirstColor(const QColor& c) { SetZoneColor(0, false, c); }
    void SetSecondColor(const QColor& c) { SetZoneColor(1, false, c); }
    void SetThirdColor(const QColor& c) { SetZoneColor(2, false, c); }

    // Lit colours of the zones; a change repaints that zone's lit segments at once.
    QColor GetLFirstColor() const { return lit_[0]; }
    QColor GetLSecondColor() const { return lit_[1]; }
    QColor GetLThirdColor() const { return lit_[2]; }
    void SetLFirstColor(const QColor& c) { SetZoneColor(0, true, c); }
    void SetLSecondColor(const QColor& c) { SetZoneColor(1, true, c); }
    void SetLThirdColor(const QColor& c) { SetZoneColor(2, true, c); }

    // Range: stored only, the display follows at the next position change.
    int GetMax() const { return max_; }
    int GetMin() const { return min_; }
    void SetMax(int v) { max_ = v; }
    void SetMin(int v) { min_ = v; }

    // Stored clamped to Min..Max; lights Position / (Max / N) segments (N = segment count),
    // all of them once Position reaches Max. The same position again changes nothing.
    int GetPosition() const { return position_; }
    void SetPosition(int p);

    // Segment read-outs; segments are numbered 1 (top) to GetSegmentCount() (bottom).
    int GetSegmentCount() const { return static_cast<int>(segments_.size()); }
    int GetLitCount() const;
    QRect GetSegmentRect(int i) const; // empty for a number out of range
    bool IsSegmentLit(int i) const;
    QColor GetSegmentColor(int i) const; // invalid colour for a number out of range

    QSize sizeHint() const override { return {14, 132}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Segment {
        QRect rect;
        bool lit = false;
    };

    void SetZoneNum(int& num, int n);
    void SetZoneColor(int zone, bool lit, const QColor& c);
    void Rebuild();
    void LayOut() const;
    void EnsureLaidOut() const;
    void ShowLit(int count);
    int ZoneOf(int index0) const; // 0 top, 1 middle, 2 bottom, for a 0-based segment index

    int firstNum_ = 1;
    int secondNum_ = 1;
    int thirdNum_ = 3;
    QColor dark_[3] = {QColor(128, 0, 0), QColor(128, 128, 0), QColor(0, 128, 0)};
    QColor lit_[3] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0)};
    int max_ = 100;
    int min_ = 0;
    int position_ = 0;
    // Laid out lazily against the current size, also for read-outs of a hidden bar.
    mutable std::vector<Segment> segments_; // [0] is the top segment
    mutable QSize laidOutSize_;
};

} // namespace quarix
