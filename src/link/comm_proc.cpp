/*
 * Sits between an owner object and a serial link: frames to send are written one at a time, each
 * complete received frame is handed to the owner on this object's thread before the next queued
 * frame goes out, and an idle link is polled with a keep-alive command. Send writes at once when
 * nothing is outstanding and otherwise queues, merging a repeated setting of the same parameter;
 * Pump, run after each delivered frame, writes the next frame or marks the link free. Received
 * frames and link errors reach the owner as notices queued under noticeMutex_ and signalled
 * through an eventfd whose notifier runs HandleNotices. Deliver blocks until its frame has been
 * handed on, and Close sets abandoned_ to release it.
 */
#include "link/comm_proc.h"

#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/eventfd.h>
#include <unistd.h>

namespace quarix {

namespace {

// Number of selector bytes (group, channel, band ...) at the start of a command's payload.
std::size_t SelectorLength(std::uint8_t code) {
    // Codes not listed give 0: their merge key is destination and code alone, so any two frames of
    // such a code count as setting the same parameter.
    switch (code) {
    case kCodePeq:
        return 3; // group, channel, band
    case kCodeLowPass:
    case kCodeHighPass:
    case kCodeGain:
    case kCodeMute:
    case kCodePolarity:
    case kCodeDelay:
        return 2; // group, channel
    case kCodeGate:
    case kCodeLimit:
    case kCodeMatrix:
        return 1; // channel
    default:
        return 0;
    }
}

// Byte offsets in a frame; KeyOf takes one from the length byte for the code byte to get the
// payload size.
constexpr std::size_t kDestinationOffset = 3;
constexpr std::size_t kLenOffset = 4;
constexpr std::size_t kCodeOffset = 5;
constexpr std::size_t kPayloadOffset = 6;

} // namespace

LCommProc::LCommProc(LLinkOwner* owner, QObject* parent) : QObject(parent), owner_(owner) {
    // A coarse timer may fire up to 5 % early; the poll must not come before its interval.
    keepAlive_.setTimerType(Qt::PreciseTimer);
    keepAlive_.setInterval(keepAliveMs_);
    connect(&keepAlive_, &QTimer::timeout, this, &LCommProc::KeepAliveTick);
    receive_.reserve(kMaxFrameSize);

    noticeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Without this descriptor no notice can reach this thread, so Open refuses to start the link.
    if (noticeFd_ >= 0) {
        noticeNotifier_ = std::make_unique<QSocketNotifier>(noticeFd_, QSocketNotifier::Read);
        connect(noticeNotifier_.get(), &QSocketNotifier::activated, this,
                &LCommProc::HandleNotices);
    }
}

LCommProc::~LCommProc() {
    Close();
    noticeNotifier_.reset();
    if (noticeFd_ >= 0) {
        ::close(noticeFd_);
    }
}

bool LCommProc::Open(const QString& portName, qint32 baud, QSerialPort::DataBits dataBits,
                     QSerialPort::Parity parity, QSerialPort::StopBits stopBits) {
    if (IsOpen()) {
        // Passed on only so that the port refuses and records its own reason; the queue and
        // notices of the running link stay untouched.
        return port_.Open(portName, baud, dataBits, parity, stopBits); // refuses
    }
    if (noticeFd_ < 0) {
        port_.SetError(QStringLiteral("No event descriptor for the link"));
        return false;
    }
    {
        std::lock_guard lock(procMutex_);
        busy_ = false;
        queue_.clear();
        mark_.reset();
        lastKey_.reset();
    }
    {
        std::lock_guard lock(noticeMutex_);
        notices_.clear();
        abandoned_ = false;
    }
    receive_.clear(); // the previous link thread has ended (IsOpen was false)
    if (!port_.Open(portName, baud, dataBits, parity, stopBits)) {
        return false;
    }
    // The first keep-alive poll comes one interval after a successful open.
    keepAlive_.start(keepAliveMs_);
    return true;
}

void LCommProc::Close() {
    keepAlive_.stop();
    // Cleared first so that it reflects only a close timeout reported during this Close.
    closeTimedOut_ = false;
    {
        std::lock_guard lock(procMutex_);
        queue_.clear();
        mark_.reset();
    }
    {
        std::lock_guard lock(noticeMutex_);
        // Set before the port closes: a link thread waiting in Deliver for this thread, which is
        // about to block in port_.Close, would otherwise never wake; errors raised while closing
        // are dropped by Post.
        abandoned_ = true;
    }
    handledCv_.notify_all();
    port_.Close();
    std::lock_guard lock(noticeMutex_);
    // Notices posted before abandoned_ was set are discarded rather than handled after the close.
    notices_.clear();
}

bool LCommProc::Send(const Bytes& frame, bool appendOnly) {
    if (!IsOpen() || frame.empty() || frame.size() > LComm::kSendBufferSize) {
        return false;
    }
    keepAlive_.start(keepAliveMs_); // the next poll is one interval after the last send
    const std::optional<MergeKey> key = KeyOf(frame);

    std::lock_guard lock(procMutex_);
    // busy_ means a frame was written and no received frame has been delivered since; the first
    // frame goes out at once and restarts the elapsed-time stamp.
    if (!busy_) {
        busy_ = true;
        sendStamp_ = std::chrono::steady_clock::now();
        port_.Write(frame);
    } else if (appendOnly) {
        // Appended without moving mark_, so mark_ no longer points at the last entry and the next
        // frame cannot merge into anything before it.
        queue_.push_back({frame, key});
    } else if (key && key == lastKey_ && mark_ && *mark_ + 1 == queue_.size() &&
               queue_[*mark_].key == key) {
        // Only the newest queued frame is replaced: replacing one with a later frame of the
        // same parameter behind it would let the older value reach the device last.
        queue_[*mark_].frame = frame;
    } else {
        // A keyless frame also becomes the mark, but a later frame merges only when its key is set
        // and equals lastKey_.
        queue_.push_back({frame, key});
        mark_ = queue_.size() - 1;
    }
    lastKey_ = key;
    return true;
}

void LCommProc::Pump() {
    std::lock_guard lock(procMutex_);
    if (queue_.empty()) {
        busy_ = false;
        return;
    }
    // With queue [A, B, C] and mark_ 2 (C), popping A leaves mark_ 1, still C; a mark of 0 pointed
    // at the frame just written, which can no longer be replaced.
    sendStamp_ = std::chrono::steady_clock::now();
    port_.Write(queue_.front().frame);
    queue_.pop_front();
    if (mark_) {
        if (*mark_ == 0) {
            mark_.reset();
        } else {
            --*mark_;
        }
    }
}

bool LCommProc::IsIdle() {
    std::lock_guard lock(procMutex_);
    return !busy_ && queue_.empty();
}

void LCommProc::SetKeepAliveInterval(int ms) {
    keepAliveMs_ = std::max(ms, 1);
    keepAlive_.setInterval(keepAliveMs_);
}

std::optional<LCommProc::MergeKey> LCommProc::KeyOf(const Bytes& frame) {
    // At least the code byte at offset 5 must be present.
    if (frame.size() <= kCodeOffset) {
        return std::nullopt;
    }
    MergeKey key;
    key.destination = frame[kDestinationOffset];
    key.code = frame[kCodeOffset];
    const std::size_t n = SelectorLength(key.code);
    // Example: a PEQ frame with length byte 4 has 3 payload bytes, enough for group, channel and
    // band, and must be at least 9 bytes long; a length byte of 0 counts as no payload.
    const std::size_t payload = frame[kLenOffset] > 0 ? frame[kLenOffset] - 1u : 0u;
    if (payload < n || frame.size() < kPayloadOffset + n) {
        return std::nullopt; // too short to tell which parameter it sets: never merged
    }
    key.selectorLength = static_cast<std::uint8_t>(n);
    std::copy_n(frame.begin() + kPayloadOffset, n, key.selector.begin());
    return key;
}

void LCommProc::OnReceiveByte(std::uint8_t b) {
    bytesReceived_.fetch_add(1, std::memory_order_relaxed);
    if (AddFrameByte(receive_, b) != FrameByte::kComplete) {
        return;
    }

    std::chrono::steady_clock::time_point stamp;
    {
        std::lock_guard lock(procMutex_);
        // Send and Pump write sendStamp_ under procMutex_, so it is copied under the lock.
        stamp = sendStamp_;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - stamp)
                             .count();
    const auto elapsedMs = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(elapsed, 0, std::numeric_limits<std::uint32_t>::max()));

    Bytes frame;
    frame.swap(receive_);
    receive_.reserve(kMaxFrameSize);
    // Deliver returns only after the owner has handled the frame, so the next queued frame is
    // written after that; false means the link is closing and nothing more is sent.
    if (Deliver(std::move(frame), elapsedMs)) {
        Pump();
    }
}

void LCommProc::OnLinkError(int code, int value) {
    if (code == kLinkErrCloseTimeout) {
        // Recorded even though Post drops the notice once Close has set abandoned_.
        closeTimedOut_ = true;
    }
    Notice notice;
    notice.code = code;
    notice.value = value;
    Post(std::move(notice));
}

bool LCommProc::Deliver(Bytes frame, std::uint32_t elapsedMs) {
    std::uint64_t sequence = 0;
    {
        std::lock_guard lock(noticeMutex_);
        if (abandoned_) {
            return false;
        }
        sequence = ++postedSequence_;
        Notice notice;
        notice.isFrame = true;
        notice.frame = std::move(frame);
        notice.elapsedMs = elapsedMs;
        notice.sequence = sequence;
        notices_.push_back(std::move(notice));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(noticeFd_, &one, sizeof one);

    std::unique_lock lock(noticeMutex_);
    // Woken by HandleNotices once this frame or a later one has been handed over, or by Close.
    handledCv_.wait(lock, [&] { return abandoned_ || handledSequence_ >= sequence; });
    return !abandoned_;
}

void LCommProc::Post(Notice notice) {
    {
        std::lock_guard lock(noticeMutex_);
        if (abandoned_) {
            return; // closing: the owner hears nothing more from this link
        }
        notices_.push_back(std::move(notice));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(noticeFd_, &one, sizeof one);
}

void LCommProc::HandleNotices() {
    std::uint64_t count = 0;
    // One read resets the eventfd counter however many notices were signalled; the loop below
    // takes them all.
    [[maybe_unused]] const ssize_t n = ::read(noticeFd_, &count, sizeof count);

    // The owner may close or destroy this link from inside a call.
    const QPointer<LCommProc> alive(this);
    for (;;) {
        Notice notice;
        {
            std::lock_guard lock(noticeMutex_);
            if (notices_.empty()) {
                return;
            }
            notice = std::move(notices_.front());
            notices_.pop_front();
        }
        if (notice.isFrame) {
            if (owner_) {
                owner_->LinkFrame(this, notice.frame, notice.elapsedMs);
            }
            // The owner destroyed this object in the call, so no member may be touched any more.
            if (!alive) {
                return;
            }
            {
                std::lock_guard lock(noticeMutex_);
                // Marked handled even without an owner, so Deliver does not wait for a frame
                // nobody takes.
                handledSequence_ = std::max(handledSequence_, notice.sequence);
            }
            handledCv_.notify_all();
        } else if (owner_) {
            owner_->LinkError(this, notice.code, notice.value);
            if (!alive) {
                return;
            }
        }
    }
}

void LCommProc::KeepAliveTick() {
    {
        std::lock_guard lock(procMutex_);
        if (busy_ || !queue_.empty()) {
            return;
        }
    }
    if (keepAliveOff_) {
        return;
    }
    // The reply wait is set to the keep-alive interval, then the keep-alive command goes out as an
    // ordinary mergeable frame, and Send restarts the timer.
    SetReplyWait(keepAliveMs_);
    Send(CM_MCS_CMD(keepAliveAddress_, kCodeKeepAlive).Encode(kModeFramed), false);
}

} // namespace quarix
