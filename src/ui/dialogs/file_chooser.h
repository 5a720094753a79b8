// The four file dialogs of the File menu behind one interface, so tests can answer them
// without a person. The real one uses Qt's file dialog: filters *.prs / *.unt, a question
// before an existing file is overwritten, the folder last used (remembered between runs), and
// the process's working directory left as it is.
#pragma once

#include <QString>

class QWidget;

namespace quarix {

enum class LFileDialog { OpenPreset, SavePreset, OpenUnit, SaveUnit };

class LFileChooser {
public:
    virtual ~LFileChooser() = default;
    // The chosen path, or an empty text when the user cancelled.
    virtual QString Choose(QWidget* parent, LFileDialog which) = 0;
};

class LQtFileChooser final : public LFileChooser {
public:
    QString Choose(QWidget* parent, LFileDialog which) override;

private:
    QString lastUnitName_; // the unit save dialog keeps the name chosen before
};

} // namespace quarix
