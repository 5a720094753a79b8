// "Preset Name": the chosen preset's title and its name, editable when storing, shown only
// when recalling. Reports OK with the typed text, or Cancel.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace quarix {

class TfmStoreName : public QDialog {
    Q_OBJECT
public:
    explicit TfmStoreName(QWidget* parent);

    // Shows the dialog for a store (name editable, focused) or a recall (name shown only).
    void Open(bool storeMode, const QString& title, const QString& name);
    bool IsStoreMode() const { return storeMode_; }
    QString Title() const;
    QString Name() const;

signals:
    void okClicked(const QString& typed);
    void cancelClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lTitle_;
    QLineEdit* edName_;
    bool storeMode_ = false;
};

} // namespace quarix
