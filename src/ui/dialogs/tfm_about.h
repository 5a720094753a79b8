// The About box.
#pragma once

#include <QDialog>

namespace quarix {

class TfmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent);
};

} // namespace quarix
