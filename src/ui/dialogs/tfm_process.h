// "Process": the progress of an Upload or Download. Stays on top, cannot be closed by the user
// and does not block the main window.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace quarix {

class TfmProcess : public QWidget {
    Q_OBJECT
public:
    explicit TfmProcess(QWidget* parent);

    void Start(const QString& text, int maximum);
    void SetPosition(int position);
    void Finish();
    QString StatusText() const;
    int Position() const;
    int Maximum() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QProgressBar* pbProcess_;
    QLabel* stProcess_;
    bool finishing_ = false;
};

} // namespace quarix
