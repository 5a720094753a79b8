// TfmMain's tools: the routing matrix and its sketch, channel copy, test signal, level meters
// and the front-panel lock. Only composition and thin forwards; the chains live in
// src/ui/session/, the windows in src/ui/dialogs/.
#include <QAction>

#include "ui/dialogs/tfm_copy.h"
#include "ui/dialogs/tfm_lock_password.h"
#include "ui/dialogs/tfm_lock_setup.h"
#include "ui/dialogs/tfm_test.h"
#include "ui/panels/block_diagram.h"
#include "ui/panels/level_meters.h"
#include "ui/panels/matrix_panel.h"
#include "ui/session/channel_copy.h"
#include "ui/session/lock_chain.h"
#include "ui/tfm_main.h"

namespace quarix {

// Each dialog is paired with a chain object built on the same session. The dialog emits the user's
// choice, the chain talks to the device, and the chain's signals close the dialog or report back.
// session_, matrixPanel_, acLevelDisplay_ and messenger_ must exist before this runs.
void TfmMain::ConnectTools() {
    LDeviceSession* s = session_.get();
    connect(matrixPanel_, &LMatrixPanel::matrixChanged, this, &TfmMain::ShowRouting);

    copy_ = new TfmCopy(this);
    copyChain_ = new LChannelCopy(*s, this);
    connect(copy_, &TfmCopy::copyChosen, this, &TfmMain::CopyChannel);
    connect(copyChain_, &LChannelCopy::refreshRequested, this, &TfmMain::RefreshFromImage);

    test_ = new TfmTest(this);
    // The ID is read from the session when the mode is chosen, so the tone goes to whichever
    // device is current then. Using s as context drops the connection if the session goes away.
    connect(test_, &TfmTest::workModeChosen, s, [s](int mode, int sine) {
        s->SendCommand(CM_MCS_WORK_MODE(s->GetDeviceID(), static_cast<std::uint8_t>(mode),
                                        static_cast<std::uint8_t>(sine)),
                       true);
    });

    levelMeters_ = new LLevelMeters(this, this);
    connect(s, &LDeviceSession::replyReceived, this, [this](const LCmd& frame) {
        // A reply to a request sent before "Level Display" was switched off would light the
        // blanked bars and leave them frozen: only shown while the display is on.
        if (frame.Code() == kCodeGetLevels && session_->LevelDisplay()) {
            levelMeters_->ShowReply(frame.Payload());
        }
    });
    // A lost connection blanks the bars, so no stale levels stay on screen.
    connect(s, &LDeviceSession::disconnected, levelMeters_, &LLevelMeters::Blank);
    connect(acLevelDisplay_, &QAction::triggered, this, [this](bool checked) {
        session_->SetLevelDisplay(checked);
        if (!checked) {
            levelMeters_->Blank();
        }
    });
    // triggered fires only on user action, so the session is set once here to match the action's
    // starting check state.
    s->SetLevelDisplay(acLevelDisplay_->isChecked());

    lockSetup_ = new TfmLockSetup(this);
    lockSetupChain_ = new LLockSetupChain(*s, this);
    connect(lockSetup_, &TfmLockSetup::okClicked, lockSetupChain_, &LLockSetupChain::Submit);
    connect(lockSetupChain_, &LLockSetupChain::closeRequested, lockSetup_, &QDialog::accept);

    lockPassWord_ = new TfmLockPassWord(this);
    unlockChain_ = new LUnlockChain(*s, this);
    connect(lockPassWord_, &TfmLockPassWord::okClicked, unlockChain_, &LUnlockChain::Submit);
    connect(lockPassWord_, &TfmLockPassWord::cancelClicked, unlockChain_, &LUnlockChain::Cancel);
    // After the error message, PrimePassword readies the dialog for the next attempt.
    connect(unlockChain_, &LUnlockChain::passwordRejected, this, [this] {
        messenger_->Information(lockPassWord_, QStringLiteral("Password Error!!"));
        lockPassWord_->PrimePassword();
    });
    connect(unlockChain_, &LUnlockChain::timedOut, this,
            [this] { messenger_->Message(lockPassWord_, QStringLiteral("Check Time Out!")); });
    connect(unlockChain_, &LUnlockChain::closeRequested, lockPassWord_, &QDialog::accept);
    // The session decides when a prompt is due; ShowUnlock decides whether it opens.
    connect(s, &LDeviceSession::unlockPromptDue, this, &TfmMain::ShowUnlock);
}

// The selection is cleared before each opening, so a new session with the dialog starts with
// nothing chosen.
void TfmMain::ShowTestTone() {
    test_->ClearSelection();
    test_->open();
}

void TfmMain::ShowCopy() {
    copy_->open();
}

void TfmMain::ShowLockSetup() {
    lockSetup_->open();
}

// Repeated prompts while the dialog is already shown do not reopen it.
void TfmMain::ShowUnlock() {
    if (!lockPassWord_->isVisible()) {
        lockPassWord_->open();
    }
}

// The chain does the copying and asks for a refresh through refreshRequested.
void TfmMain::CopyChannel(int number) {
    copyChain_->Copy(number);
}

} // namespace quarix
