// "UnLock": asks for the password of a device whose front panel is locked. Reports OK with the
// password and Cancel; shows the placeholder again after a wrong password. The window closes
// when the unlock chain says so.
#pragma once

#include <QDialog>

namespace quarix {

class LPasswordEdit;

class TfmLockPassWord : public QDialog {
    Q_OBJECT
public:
    explicit TfmLockPassWord(QWidget* parent);

    // "****", focused and selected: after opening and after a wrong password.
    void PrimePassword();

signals:
    void okClicked(const QString& password);
    void cancelClicked();

protected:
    void showEvent(QShowEvent* event) override;
    // Escape is Cancel: the device stays locked and the editor goes off line.
    void reject() override;

private:
    LPasswordEdit* edName_ = nullptr;
};

} // namespace quarix
