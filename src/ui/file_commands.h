// The File menu's Open, Save, Upload and Download for the main window: the file dialogs
// (through an LFileChooser), the progress window (TfmProcess) and the file and transfer chains
// (LFileTransfer).
#pragma once

#include <QObject>

#include "ui/session/file_transfer.h"

class QWidget;

namespace quarix {

class LDeviceSession;
class LFileChooser;
class LMessenger;
class TfmProcess;

class LFileCommands : public QObject {
    Q_OBJECT
public:
    // `chooser` null: Qt's file dialogs.
    LFileCommands(LDeviceSession& session, LMessenger& messenger, QWidget* window,
                  LFileChooser* chooser);
    ~LFileCommands() override;

    void Open();
    void Save();
    void Upload();
    void Download();

    LFileTransfer& Transfer() { return transfer_; }
    TfmProcess* Process() const { return process_; }

signals:
    // The image changed under the controls: the window shows it again.
    void imageChanged();

private:
    void SaveUploadedUnitFile();

    LDeviceSession& session_;
    LMessenger& messenger_;
    QWidget* window_;
    std::unique_ptr<LFileChooser> ownChooser_;
    LFileChooser* chooser_;
    LFileTransfer transfer_;
    TfmProcess* process_;
};

} // namespace quarix
