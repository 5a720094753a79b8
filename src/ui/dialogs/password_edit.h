// The password box of both lock dialogs: at most four characters, letters turned into capitals
// as they are typed; optionally every character shown as "*".
#pragma once

#include <QLineEdit>

namespace quarix {

class LPasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    LPasswordEdit(bool masked, QWidget* parent);
    // Shows `text`, takes the focus and selects all of it, ready to be typed over.
    void Prime(const QString& text);
};

} // namespace quarix
