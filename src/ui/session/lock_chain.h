// The front-panel lock without its windows: setting the lock (then going off line) and the
// unlock check with its verdict timers. The dialogs only collect the password and show what
// these report.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>

#include "frames/cmd.h"

namespace quarix {

class LDeviceSession;

// Passwords travel as four bytes: capitals, shorter texts padded with zero bytes.
std::string LockPasswordBytes(const QString& text);

class LLockSetupChain : public QObject {
    Q_OBJECT
public:
    explicit LLockSetupChain(LDeviceSession& session, QObject* parent = nullptr);

    // OK: sends the lock and goes off line 100 ms later (tmClose).
    void Submit(const QString& password);
    const QTimer& CloseTimer() const { return tmClose_; }

signals:
    // The lock dialog closes now.
    void closeRequested();

private:
    void OnCloseTick();

    LDeviceSession& session_;
    QTimer tmClose_;
};

class LUnlockChain : public QObject {
    Q_OBJECT
public:
    static constexpr int kNoVerdict = 255;
    static constexpr int kWrongPassword = 0;
    static constexpr int kAccepted = 1;
    static constexpr int kMaxChecks = 3; // a fourth check without a verdict gives up

    explicit LUnlockChain(LDeviceSession& session, QObject* parent = nullptr);

    // OK: submits the password and starts waiting for the verdict (tmCheck, 300 ms).
    void Submit(const QString& password);
    // Cancel, and a check that timed out: off line, dialog closed.
    void Cancel();

    int Result() const { return result_; }
    int CheckCount() const { return checks_; }

signals:
    // The device said no: the dialog shows "Password Error!!" and lets the user try again.
    void passwordRejected();
    // No verdict within four checks: "Check Time Out!" (the chain then cancels).
    void timedOut();
    // The dialog closes now (accepted and the device read resumed, or given up).
    void closeRequested();

private:
    void OnReply(const LCmd& frame);
    void OnCheckTick();
    void OnCmdTick();

    LDeviceSession& session_;
    QTimer tmCheck_;
    QTimer tmCmd_;
    int result_ = kNoVerdict;
    int checks_ = 0;
};

} // namespace quarix
