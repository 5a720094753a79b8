// "Lock Setup": the password that will lock the device's front panel. Reports OK with the
// password; Cancel closes without a word. The window closes when the lock chain says so.
#pragma once

#include <QDialog>

namespace quarix {

class LPasswordEdit;

class TfmLockSetup : public QDialog {
    Q_OBJECT
public:
    // Filled in each time the dialog opens.
    static constexpr const char* kDefaultPassword = "1234";

    explicit TfmLockSetup(QWidget* parent);

signals:
    void okClicked(const QString& password);

protected:
    void showEvent(QShowEvent* event) override;

private:
    LPasswordEdit* edName_ = nullptr;
};

} // namespace quarix
