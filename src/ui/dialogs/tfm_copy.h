// "Channel Copy": fourteen buttons, one per copy number (their tag); a click reports the
// number and closes the dialog.
#pragma once

#include <QDialog>

namespace quarix {

class TfmCopy : public QDialog {
    Q_OBJECT
public:
    explicit TfmCopy(QWidget* parent);

signals:
    void copyChosen(int number);
};

} // namespace quarix
