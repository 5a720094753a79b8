/*
 * Sends lock and unlock passwords and sequences what follows with single-shot timers. The setup
 * chain sends the lock and goes off line when tmClose fires. The unlock chain submits the password
 * and stores the verdict from the matching reply. It polls that verdict every 300 ms with tmCheck.
 * Then it either resumes the device read through tmCmd or gives up and disconnects.
 */
#include "ui/session/lock_chain.h"

#include "ui/session/device_session.h"

namespace quarix {

// Example: "ab" becomes "AB" plus two zero bytes, and "secret" is cut to "SECR".
std::string LockPasswordBytes(const QString& text) {
    std::string bytes = text.left(4).toUpper().toLatin1().toStdString();
    bytes.resize(4, '\0');
    return bytes;
}

LLockSetupChain::LLockSetupChain(LDeviceSession& session, QObject* parent)
    : QObject(parent), session_(session) {
    tmClose_.setObjectName(QStringLiteral("tmClose"));
    tmClose_.setSingleShot(true);
    tmClose_.setInterval(100);
    connect(&tmClose_, &QTimer::timeout, this, &LLockSetupChain::OnCloseTick);
}

void LLockSetupChain::Submit(const QString& password) {
    session_.SendCommand(CM_MCS_SET_LOCK(session_.GetDeviceID(), LockPasswordBytes(password)),
                         true);
    tmClose_.start();
}

void LLockSetupChain::OnCloseTick() {
    tmClose_.stop();
    session_.Disconnect(); // the locked device is left alone; nothing happens off line
    emit closeRequested();
}

LUnlockChain::LUnlockChain(LDeviceSession& session, QObject* parent)
    : QObject(parent), session_(session) {
    tmCheck_.setObjectName(QStringLiteral("tmCheck"));
    tmCheck_.setSingleShot(true);
    tmCheck_.setInterval(300);
    connect(&tmCheck_, &QTimer::timeout, this, &LUnlockChain::OnCheckTick);
    tmCmd_.setObjectName(QStringLiteral("tmCmd"));
    tmCmd_.setSingleShot(true);
    tmCmd_.setInterval(100);
    connect(&tmCmd_, &QTimer::timeout, this, &LUnlockChain::OnCmdTick);
    connect(&session_, &LDeviceSession::replyReceived, this, &LUnlockChain::OnReply);
}

void LUnlockChain::Submit(const QString& password) {
    session_.SendCommand(CM_MCS_PASS_SUBMIT(session_.GetDeviceID(), LockPasswordBytes(password)),
                         true);
    // Each submit starts from no verdict, so a rejected try can be repeated from the dialog.
    checks_ = 0;
    result_ = kNoVerdict;
    tmCmd_.stop();
    tmCheck_.start();
}

void LUnlockChain::OnReply(const LCmd& frame) {
    const Bytes& p = frame.Payload();
    // A verdict without its result byte is no verdict.
    if (frame.Code() != kCodePassSubmit || p.size() < 2 || p[0] != 0) {
        return;
    }
    result_ = p[1];
}

void LUnlockChain::OnCheckTick() {
    ++checks_;
    tmCheck_.stop();
    // A rejection does not rearm tmCheck; the chain waits for the next Submit.
    switch (result_) {
    case kWrongPassword:
        emit passwordRejected();
        break;
    case kAccepted:
        tmCmd_.start();
        break;
    case kNoVerdict:
        // Checks 1 to 3 without a verdict rearm the timer; the fourth, about 1.2 s after Submit,
        // times out.
        if (checks_ > kMaxChecks) {
            emit timedOut();
            Cancel();
        } else {
            tmCheck_.start();
        }
        break;
    default:
        break; // stored, acts on nothing; the dialog stays open
    }
}

void LUnlockChain::OnCmdTick() {
    tmCmd_.stop();
    session_.SetLockPromptDue(false);
    // The device read goes on where the locked status reply stopped it.
    session_.SendCommand(CM_MCS_CMD(session_.GetDeviceID(), kCodeGetPresetTable), false);
    emit closeRequested();
}

void LUnlockChain::Cancel() {
    tmCheck_.stop();
    tmCmd_.stop();
    session_.SetLockPromptDue(false);
    session_.Disconnect();
    emit closeRequested();
}

} // namespace quarix
