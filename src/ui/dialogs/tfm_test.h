// "Test Signal": pink noise, white noise or a sine tone at one of 31 frequencies. Every choice
// reports a work mode; leaving the dialog in any way reports mode 0, so the device always
// returns to normal operation.
#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;

namespace quarix {

class TfmTest : public QDialog {
    Q_OBJECT
public:
    explicit TfmTest(QWidget* parent);

    // Each opening starts with no signal selected; the sine list keeps its last choice.
    void ClearSelection();

    void done(int result) override;

signals:
    // Work mode (0 off, 1 pink, 2 white, 3 sine) and the sine list's index.
    void workModeChosen(int mode, int sineIndex);

private:
    QButtonGroup* rgSignalSel_ = nullptr;
    QComboBox* cbSineFreq_ = nullptr;
};

} // namespace quarix
