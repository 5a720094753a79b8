/*
 * Runs the File menu commands by pairing file dialogs with LFileTransfer. The constructor wires
 * the transfer's signals to the message box, the progress window and the main window's enabled
 * state. Open, Save and Download ask for a path and hand it on, while Upload starts at once and
 * the unit file's path is asked for when the transfer raises unitFileDue.
 */
#include "ui/file_commands.h"

#include <QWidget>

#include "ui/dialogs/file_chooser.h"
#include "ui/dialogs/tfm_process.h"
#include "ui/messenger.h"
#include "ui/session/device_session.h"

namespace quarix {

LFileCommands::LFileCommands(LDeviceSession& session, LMessenger& messenger, QWidget* window,
                             LFileChooser* chooser)
    : QObject(window), session_(session), messenger_(messenger), window_(window), chooser_(chooser),
      transfer_(session), process_(new TfmProcess(window)) {
    // Without a given chooser, one is created and owned through ownChooser_; chooser_ points at
    // whichever one is in use.
    if (chooser_ == nullptr) {
        ownChooser_ = std::make_unique<LQtFileChooser>();
        chooser_ = ownChooser_.get();
    }
    connect(&transfer_, &LFileTransfer::information, this,
            [this](const QString& text) { messenger_.Information(window_, text); });
    connect(&transfer_, &LFileTransfer::imageChanged, this, &LFileCommands::imageChanged);
    connect(&transfer_, &LFileTransfer::progressStarted, process_, &TfmProcess::Start);
    connect(&transfer_, &LFileTransfer::progressPosition, process_, &TfmProcess::SetPosition);
    connect(&transfer_, &LFileTransfer::progressFinished, process_, &TfmProcess::Finish);
    // The transfer switches the main window on and off, and switching it on also activates it
    // again.
    connect(&transfer_, &LFileTransfer::windowEnabled, window_, [this](bool on) {
        window_->setEnabled(on);
        if (on) {
            window_->activateWindow();
        }
    });
    connect(&transfer_, &LFileTransfer::unitFileDue, this, &LFileCommands::SaveUploadedUnitFile);
}

LFileCommands::~LFileCommands() = default;

void LFileCommands::Open() {
    const QString path = chooser_->Choose(window_, LFileDialog::OpenPreset);
    // An empty path leaves the transfer untouched.
    if (!path.isEmpty()) {
        transfer_.OpenPresetFile(path);
    }
}

void LFileCommands::Save() {
    // The settings as they are when Save is chosen, whatever arrives while the dialog is open.
    const UnitImage image = session_.Unit().Image();
    const QString path = chooser_->Choose(window_, LFileDialog::SavePreset);
    if (!path.isEmpty()) {
        transfer_.SavePresetFile(path, image);
    }
}

void LFileCommands::Upload() {
    transfer_.Upload();
}

void LFileCommands::Download() {
    // The connection is checked before any file dialog, so an offline device never leads to
    // choosing a file.
    if (!transfer_.CheckConnected()) {
        return;
    }
    const QString path = chooser_->Choose(window_, LFileDialog::OpenUnit);
    if (!path.isEmpty()) {
        transfer_.Download(path);
    }
}

void LFileCommands::SaveUploadedUnitFile() {
    const QString path = chooser_->Choose(window_, LFileDialog::SaveUnit);
    // The path is passed on even when empty, and SaveUnitFile receives it either way.
    transfer_.SaveUnitFile(path);
}

} // namespace quarix
