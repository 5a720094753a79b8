// LComm: one serial port and the link thread that alone reads and writes it.
//
// The link thread writes the held frame (the last one handed to Write), writes it again when
// the line stays silent for a reply wait, reports a frame that went unanswered, and hands every
// received byte to OnReceiveByte in arrival order. It knows nothing of frame contents except
// the held frame's first byte (0 = no frame held) and its destination at offset 3.
//
// Threads: the constructor, Open, Close, the setters and the destructor run on the owner's (GUI)
// thread. Write may be called from that thread and from the link thread. The hooks
// OnReceiveByte and OnLinkError run on the link thread (OnLinkError(kLinkErrCloseTimeout) on the
// thread calling Close). A class that overrides a hook must call Close() in its own destructor,
// so that the link thread has ended before the overriding object goes away.
#pragma once

#include <QSerialPort>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "frames/cmd.h"
#include "frames/frame_assembler.h"

class QThread;

namespace quarix {

// Link error codes passed to OnLinkError (and on to the owner by LCommProc).
enum : int {
    kLinkErrNoAnswer = 0,     // held frame unanswered after its resends; value = its destination
    kLinkErrPortFailed = 1,   // the port vanished (hang-up, unplugged) or cannot be waited on;
                              // the link thread has ended
    kLinkErrReadWait = 2,     // not raised on Linux: port reads never wait
    kLinkErrRead = 3,         // one read failed; the link thread goes on
    kLinkErrCloseTimeout = 5, // Close: the link thread did not end within the close timeout
    kLinkErrWaitFailed = 6,   // waiting for events failed; value = held destination; thread ended
};

class LComm {
public:
    static constexpr std::size_t kSendBufferSize = 1024;
    static constexpr int kDefaultReplyWaitMs = 800;
    static constexpr int kDefaultResendLimit = 2;
    static constexpr int kDefaultCloseTimeoutMs = 5000;
    static constexpr qint32 kMinBaud = 1200;
    static constexpr qint32 kMaxBaud = 128000;
    // A frame of 263 bytes at 9600 8N1 takes 274 ms.
    static constexpr std::chrono::milliseconds kLongestFrameTime{300};

    LComm();
    virtual ~LComm();
    LComm(const LComm&) = delete;
    LComm& operator=(const LComm&) = delete;
    LComm(LComm&&) = delete;
    LComm& operator=(LComm&&) = delete;

    // Opens the port (a device name such as "ttyUSB0" or a full path such as "/dev/pts/7")
    // exclusively, raw, without flow control or echo, with the given line settings, and starts
    // the link thread. False when the name is empty or the baud rate is outside
    // kMinBaud..kMaxBaud (nothing changes), when the link is already open (it keeps running),
    // or when the system refuses the port: OpenErrorString() then says why.
    virtual bool Open(const QString& portName, qint32 baud = 9600,
                      QSerialPort::DataBits dataBits = QSerialPort::Data8,
                      QSerialPort::Parity parity = QSerialPort::NoParity,
                      QSerialPort::StopBits stopBits = QSerialPort::OneStop);
    // Stops the link thread and closes the port. Reports kLinkErrCloseTimeout when the thread
    // has not ended within the close timeout; it still waits for the thread to end before it
    // releases anything the thread uses. Harmless when not open.
    virtual void Close();
    // Holds a frame (replacing the held one) for the link thread to write; never waits for the
    // port. False when the link is not open or the frame is empty or longer than
    // kSendBufferSize.
    virtual bool Write(std::span<const std::uint8_t> frame);

    // True from a successful Open until Close or the end of the link thread.
    bool IsOpen() const { return open_.load(); }
    // The system's reason for the last failed Open ("Permission denied", ...); empty after a
    // successful one.
    QString OpenErrorString() const { return openError_; }

    // Milliseconds of silence before the held frame counts as unanswered once more (default
    // 800). Takes effect at the link thread's next wait.
    virtual void SetReplyWait(int ms);
    int ReplyWait() const { return replyWaitMs_.load(); }
    // Silences after a new frame that lead to rewriting it (default 2).
    void SetResendLimit(int count);
    int ResendLimit() const { return resendLimit_.load(); }
    // Quiet after received bytes that counts as a gap: the line thread then calls
    // OnReceiveGap once (default kPartialFrameTimeoutMs). A gap is not a silence.
    void SetReceiveGap(int ms);
    int ReceiveGap() const { return receiveGapMs_.load(); }
    // How long Close waits for the link thread before it reports kLinkErrCloseTimeout
    // (default 5000 ms).
    void SetCloseTimeout(int ms);

protected:
    // For a subclass whose own part of Open fails.
    void SetOpenError(const QString& reason) { openError_ = reason; }

    // Link thread: one received byte. The base ignores it.
    virtual void OnReceiveByte(std::uint8_t b);
    // Link thread: bytes came and then none for the receive gap. The base ignores it.
    virtual void OnReceiveGap();
    // Link thread, from a hook: the held frame has its answer, so silences no longer rewrite
    // it (they are still counted). A frame handed to Write but not yet written is kept.
    void MarkAnswered();
    // A link error (codes above); value is the held frame's destination for codes 0 and 6,
    // else 0. The base ignores it.
    virtual void OnLinkError(int code, int value);

private:
    struct LineSettings {
        QString portName;
        qint32 baud = 9600;
        QSerialPort::DataBits dataBits = QSerialPort::Data8;
        QSerialPort::Parity parity = QSerialPort::NoParity;
        QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    };
    class Line; // the link thread's view of the open port

    enum class ThreadState { Idle, Starting, Running, OpenFailed, Ended };

    void ThreadMain(const LineSettings& settings);
    void RunLoop(Line& line);
    void SetThreadState(ThreadState state, const QString& error = {});
    void JoinThread();
    void Wake();

    // Held frame access, link thread side.
    bool AppendHeld(Bytes& out);
    int HeldDestination();
    void DropHeld();

    std::unique_ptr<QThread> thread_; // GUI thread only
    QString openError_;               // GUI thread only
    int closeTimeoutMs_ = kDefaultCloseTimeoutMs;
    int wakeFd_ = -1; // eventfd that wakes the link thread; set before it starts

    std::atomic<bool> open_{false};
    std::atomic<bool> writeRequested_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<int> replyWaitMs_{kDefaultReplyWaitMs};
    std::atomic<int> resendLimit_{kDefaultResendLimit};
    std::atomic<int> receiveGapMs_{kPartialFrameTimeoutMs};
    bool answered_ = false; // link thread only: MarkAnswered since the loop last looked

    // The held frame. A short lock, never held while calling out, so that Write never waits
    // for the port and a rewrite never reads a half-copied frame.
    std::mutex sendMutex_;
    std::array<std::uint8_t, kSendBufferSize> sendBuffer_{};
    std::size_t sendLength_ = 0;

    // Link thread start-up and end, as seen by Open and Close.
    std::mutex stateMutex_;
    std::condition_variable stateCv_;
    ThreadState threadState_ = ThreadState::Idle;
    QString threadOpenError_;
};

} // namespace quarix
