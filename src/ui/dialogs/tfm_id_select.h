// "Scan ID Select": the device ID the scan looks for. Reports the chosen ID; a text that is no
// whole number is reported through the messenger and nothing changes.
#pragma once

#include <QDialog>

#include "ui/messenger.h"

class QLineEdit;
class QPushButton;

namespace quarix {

class LMessenger;

class TfmIdSelect : public QDialog {
    Q_OBJECT
public:
    TfmIdSelect(LMessenger& messenger, QWidget* parent);

    // The text the dialog opens with: the ID in use, not what was last typed.
    void SetCurrentId(int id);

signals:
    void idChosen(int id);

private:
    void OnOk();

    LMessenger& messenger_;
    QLineEdit* edId_;
};

// The ID typed into the dialog: a whole number, above 254 becomes 254, below 1 becomes 1
// (IDs run from 1 to 254). Returns false for a text that is no whole number.
bool ParseDeviceId(const QString& text, int& id);

} // namespace quarix
