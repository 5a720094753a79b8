// "Device Connecting": shows the scan's progress and reports its buttons. The scan itself is
// walked by LDeviceScan; the window connects the two.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quarix {

class TfmNetwork : public QDialog {
    Q_OBJECT
public:
    explicit TfmNetwork(QWidget* parent);

    // What the scan reports.
    void SetStatusText(const QString& text);
    void SetCounterText(const QString& text);
    void SetPorts(const QStringList& ports);
    void SelectPort(int index);
    void SetProgressMaximum(int maximum);
    void SetProgressValue(int value);
    void SetButtonsEnabled(bool scan, bool exit, bool setId);

signals:
    void scanClicked();
    void setIdClicked();

private:
    QComboBox* cbCOM_;
    QProgressBar* pbScan_;
    QLabel* lblScan_;
    QLabel* lblDeviceID_;
    QPushButton* btnOK_;
    QPushButton* btnSetId_;
    QPushButton* btnExit_;
};

} // namespace quarix
