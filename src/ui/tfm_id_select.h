// "Scan ID Select": the device ID the scan looks for.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quarix {

class TfmMain;

class TfmIdSelect : public QDialog {
    Q_OBJECT
public:
    TfmIdSelect(TfmMain* main, QWidget* parent);

private:
    void OnOk();

    TfmMain* main_;
    QLineEdit* edId_;
};

// The ID typed into the dialog: a whole number, above 254 becomes 254, below 1 becomes 1
// (IDs run from 1 to 254). Returns false for a text that is no whole number.
bool ParseDeviceId(const QString& text, int& id);

} // namespace quarix
