// The password box of both lock dialogs: at most four characters, letters turned into capitals
// as they are typed; optionally every character shown as "*".
#pragma once

#include <QLineEdit>

class QDialog;
class QPushButton;

namespace quarix {

class LPasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    LPasswordEdit(bool masked, QWidget* parent);
    // Shows `text`, takes the focus and selects all of it, ready to be typed over.
    void Prime(const QString& text);
};

// The common face of both lock dialogs: the caption, the box, "OK" (btnOK, also Enter in the
// box) and "Cancel" (bnCancel), on a fixed-size dialog.
struct LPasswordForm {
    LPasswordEdit* edit = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};
LPasswordForm BuildPasswordForm(QDialog& dialog, const QString& caption, bool masked);

} // namespace quarix
