// LCommProc: the protocol processor; it owns the LComm that carries its frames. One frame in flight
// at a time: Send writes a frame at once when the link is idle and queues it otherwise; any
// checked frame received (FrameAssembler: end markers and checksum right) counts as the answer
// and ends the rewrites of the frame in flight; a frame that fails its check counts as no
// answer, so the link's rewrite asks again. The answer is handed to the owner (LLinkOwner) on the
// GUI thread, and then the next queued frame is written. A burst of edits of one parameter is
// merged into its latest value, and an idle device is polled with a keep-alive so that a vanished
// device is noticed.
//
// Threads: create it, Open, Close, Send, the setters and destroy it on the GUI thread (the
// thread it lives on, which runs an event loop). Reassembly and delivery run on the link
// thread; the owner is always called on the GUI thread. The link thread waits for each frame
// delivery; Close abandons a delivery first, so closing from the GUI thread -- even from inside
// LinkFrame -- never deadlocks, and nothing reaches the owner once Close has returned.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "link/comm.h"
#include "link/link_owner.h"

class QSocketNotifier;

namespace quarix {

class LCommProc : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultKeepAliveMs = 2000;
    static constexpr std::uint8_t kDefaultKeepAliveAddress = 1;

    explicit LCommProc(LLinkOwner* owner = nullptr, QObject* parent = nullptr);
    ~LCommProc() override;
    LCommProc(const LCommProc&) = delete;
    LCommProc& operator=(const LCommProc&) = delete;

    // As LComm::Open; resets the processor (idle, empty queue) and starts the keep-alive.
    bool Open(const QString& portName, qint32 baud = 9600,
              QSerialPort::DataBits dataBits = QSerialPort::Data8,
              QSerialPort::Parity parity = QSerialPort::NoParity,
              QSerialPort::StopBits stopBits = QSerialPort::OneStop);
    // Stops the keep-alive, abandons a delivery in progress, discards the queue (nothing queued
    // is written) and closes as LComm does. Link errors not yet handed to the owner are dropped.
    void Close();

    // Hands over one complete frame (LCmd::Encode, framed). Written at once when no frame is in
    // flight, else queued. With appendOnly false it replaces the queued frame it supersedes: the
    // last queued frame, when it sets the same parameter of the same device (same destination,
    // code and selector bytes) and the frame sent just before had that same key. False (frame
    // dropped) when the link is not open or the frame is empty or too long.
    bool Send(const Bytes& frame, bool appendOnly);
    // Writes a frame at once, in flight or not, and discards the queue: the last frame before
    // the link is closed (the release when the editor ends), which must not wait behind an
    // answer that will never be read. False when the link is not open or the frame is unfit.
    bool SendNow(const Bytes& frame);
    // Writes the next queued frame, or marks the processor idle when there is none. Runs after
    // every delivered frame; the device scan calls it after an unanswered probe.
    void Pump();

    // True when no frame is in flight and none is queued. The link thread marks the processor
    // idle just after the owner has handled the last answer, so this may lag that by a moment.
    bool IsIdle();

    void SetOwner(LLinkOwner* owner) { owner_ = owner; }
    // Device polled by the keep-alive (default 1).
    void SetKeepAliveAddress(std::uint8_t address) { keepAliveAddress_ = address; }
    // True: the keep-alive sends nothing.
    void SetKeepAliveOff(bool off) { keepAliveOff_ = off; }
    // Milliseconds after the last Send before an idle device is polled (default 2000); the
    // poll waits as long for its answer (it sets the reply wait).
    void SetKeepAliveInterval(int ms);

    // The port's own settings and state, as LComm describes them.
    bool IsOpen() const { return port_.IsOpen(); }
    QString OpenErrorString() const { return port_.OpenErrorString(); }
    void SetReplyWait(int ms) { port_.SetReplyWait(ms); }
    int ReplyWait() const { return port_.ReplyWait(); }
    void SetResendLimit(int count) { port_.SetResendLimit(count); }
    int ResendLimit() const { return port_.ResendLimit(); }
    void SetCloseTimeout(int ms) { port_.SetCloseTimeout(ms); }
    // Quiet inside a frame after which the partial frame is given up (LComm::SetReceiveGap).
    void SetReceiveGap(int ms) { port_.SetReceiveGap(ms); }

    // Diagnostics: bytes the link thread has received since creation, and whether the last
    // Close had to report that the link thread did not end in time.
    std::uint64_t BytesReceived() const { return bytesReceived_.load(); }
    // Received frames dropped for a bad length, end marker or checksum, or given up partial.
    std::uint64_t FramesDropped() const { return framesDropped_.load(); }
    bool LastCloseTimedOut() const { return closeTimedOut_.load(); }

private:
    // The port and its link thread; its hooks run on the link thread and come back here.
    class Port final : public LComm {
    public:
        explicit Port(LCommProc& proc) : proc_(proc) {}
        ~Port() override { Close(); }
        Port(const Port&) = delete;
        Port& operator=(const Port&) = delete;
        void SetError(const QString& reason) { SetOpenError(reason); }

    protected:
        void OnReceiveByte(std::uint8_t b) override { proc_.OnReceiveByte(b); }
        void OnLinkError(int code, int value) override { proc_.OnLinkError(code, value); }
        void OnReceiveGap() override { proc_.OnReceiveGap(); }

    public:
        using LComm::MarkAnswered;

    private:
        LCommProc& proc_;
    };

    void OnReceiveByte(std::uint8_t b); // link thread
    void OnReceiveGap();                // link thread
    void DeliverAssembled();            // link thread: the assembler's frames, one by one
    void OnLinkError(int code, int value);

    // What identifies the parameter a frame sets: frames with equal keys supersede each other.
    struct MergeKey {
        std::uint8_t destination = 0;
        std::uint8_t code = 0;
        std::uint8_t selectorLength = 0;
        std::array<std::uint8_t, 3> selector{};
        bool operator==(const MergeKey&) const = default;
    };
    static std::optional<MergeKey> KeyOf(const Bytes& frame);

    struct Queued {
        Bytes frame;
        std::optional<MergeKey> key;
    };

    // A frame or link error on its way to the owner.
    struct Notice {
        bool isFrame = false;
        Bytes frame;
        std::uint32_t elapsedMs = 0;
        int code = 0;
        int value = 0;
        std::uint64_t sequence = 0;
    };

    bool Deliver(Bytes frame, std::uint32_t elapsedMs); // link thread; false when abandoned
    void Post(Notice notice);
    void HandleNotices(); // GUI thread
    void KeepAliveTick();

    LLinkOwner* owner_ = nullptr; // GUI thread only
    QTimer keepAlive_;
    int keepAliveMs_ = kDefaultKeepAliveMs;
    std::uint8_t keepAliveAddress_ = kDefaultKeepAliveAddress;
    bool keepAliveOff_ = false;

    // Link thread only: reassembly, and its output (kept to reuse its storage).
    FrameAssembler assembler_;
    std::vector<FrameAssembler::Event> assembled_;
    std::atomic<std::uint64_t> bytesReceived_{0};
    std::atomic<std::uint64_t> framesDropped_{0};
    std::atomic<bool> closeTimedOut_{false};

    // Processor state, shared by Send/Pump on either thread. Never held while delivering.
    std::mutex procMutex_;
    bool busy_ = false;
    std::deque<Queued> queue_;
    std::optional<std::size_t> mark_; // queued frame that a mergeable frame may replace
    std::optional<MergeKey> lastKey_; // key of the frame last handed to Send
    std::chrono::steady_clock::time_point sendStamp_{};

    // Notices for the owner, and the delivery hand-shake with the link thread.
    std::mutex noticeMutex_;
    std::condition_variable handledCv_;
    std::deque<Notice> notices_;
    std::uint64_t postedSequence_ = 0; // never reset, so a stale hand-shake cannot match
    std::uint64_t handledSequence_ = 0;
    bool abandoned_ = false;
    int noticeFd_ = -1; // eventfd that wakes the GUI thread
    std::unique_ptr<QSocketNotifier> noticeNotifier_;

    // Last member: destroyed (link thread stopped) before anything its hooks use.
    Port port_{*this};
};

} // namespace quarix
