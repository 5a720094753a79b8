/*
 * Lets the user pick a test signal and reports every choice through workModeChosen as a work mode
 * plus the sine list's index. A radio button reports its mode with the current sine index, and
 * picking a frequency selects Sine and reports it. Any way out of the dialog reports kSignalOff,
 * and ClearSelection empties the radio group before an opening.
 */
#include "ui/dialogs/tfm_test.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "frames/cmd.h"

namespace quarix {

TfmTest::TfmTest(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("fmTest"));
    setWindowTitle(QStringLiteral("Test Signal"));
    setModal(true);
    setFixedSize(241, 254);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("rgSignalSel"));
    group->setGeometry(12, 12, 217, 80);
    rgSignalSel_ = new QButtonGroup(this);
    rgSignalSel_->setObjectName(QStringLiteral("rgSignalSelButtons"));
    struct Item {
        const char* caption;
        int mode;
        int x;
        int y;
    };
    // Two columns filled top to bottom: the first holds two items, the second one.
    const Item items[] = {{"Pink   Noise", kSignalPink, 10, 14},
                          {"Sine Wave", kSignalSine, 10, 44},
                          {"White Noise", kSignalWhite, 112, 14}};
    for (const Item& it : items) {
        auto* r = new QRadioButton(QString::fromLatin1(it.caption), group);
        r->setObjectName(QStringLiteral("rbSignal%1").arg(it.mode));
        r->setGeometry(it.x, it.y, 100, 24);
        // The button's id in the group is its work mode, so idClicked delivers the mode directly.
        rgSignalSel_->addButton(r, it.mode);
    }
    connect(rgSignalSel_, &QButtonGroup::idClicked, this,
            [this](int mode) { emit workModeChosen(mode, cbSineFreq_->currentIndex()); });

    cbSineFreq_ = new QComboBox(this);
    cbSineFreq_->setObjectName(QStringLiteral("cbSineFreq"));
    for (std::string_view name : kSineFrequencyNames) {
        cbSineFreq_->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    cbSineFreq_->setCurrentIndex(0);
    cbSineFreq_->setGeometry(12, 110, 217, 26);
    // activated fires only for the user's choices, not for setCurrentIndex, so filling the list
    // and setting its start index report nothing.
    connect(cbSineFreq_, &QComboBox::activated, this, [this](int index) {
        // setChecked does not emit idClicked, so the sine mode is reported only once.
        rgSignalSel_->button(kSignalSine)->setChecked(true);
        emit workModeChosen(kSignalSine, index);
    });

    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("btnExit"));
    exit->setGeometry(80, 200, 81, 30);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmTest::ClearSelection() {
    // An exclusive group always keeps one button checked; lift that while clearing.
    rgSignalSel_->setExclusive(false);
    for (QAbstractButton* b : rgSignalSel_->buttons()) {
        b->setChecked(false);
    }
    rgSignalSel_->setExclusive(true);
}

void TfmTest::done(int result) {
    // "Exit", the close box and Escape all end here: the device goes back to its inputs.
    emit workModeChosen(kSignalOff, 0);
    QDialog::done(result);
}

} // namespace quarix
