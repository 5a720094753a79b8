// PtyPeer: the far end of a pseudo-terminal pair, standing in for a device on the serial line.
// The editor side opens Path(); the peer records every byte and every complete frame written
// to it (checked frames only), may answer frames through a responder, writes bytes
// on request, and can make the port vanish (hang-up) by closing its end.
#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <termios.h>

#include "frames/cmd.h"
#include "frames/frame_assembler.h"

namespace quarix::test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct PeerFrame {
    Bytes bytes;
    Clock::time_point at;
};

class PtyPeer {
public:
    // Called on the peer's thread for each complete frame; the bytes returned are written back.
    using Responder = std::function<std::optional<Bytes>(const Bytes& frame)>;

    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool Ok() const { return master_ >= 0; }
    QString Path() const { return path_; }
    // The line settings of the pseudo-terminal, as the editor side set them.
    termios LineSettings() const;

    void SetResponder(Responder responder);
    // Writes bytes to the editor side.
    void Send(const Bytes& bytes);
    // Closes the far end: the editor side sees a hang-up, as with an unplugged adapter.
    void Vanish();

    std::vector<PeerFrame> Frames() const;
    Bytes Received() const;
    // True once at least n frames have arrived, false after the timeout.
    bool WaitForFrames(std::size_t n, milliseconds timeout) const;

private:
    void ReaderMain();
    void StopReader();

    int master_ = -1;
    int slave_ = -1; // kept open so the far end never reads a hang-up when the editor closes
    int stopFd_ = -1;
    QString path_;
    std::thread reader_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Responder responder_;
    Bytes received_;
    FrameAssembler assembler_;
    std::vector<FrameAssembler::Event> events_;
    std::vector<PeerFrame> frames_;
};

// An answer frame from a device: source address, code, payload.
Bytes DeviceFrame(std::uint8_t source, std::uint8_t code, const Bytes& payload = {});

inline milliseconds Since(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<milliseconds>(to - from);
}

// Polls pred every few milliseconds until it holds or the timeout passes.
bool WaitFor(const std::function<bool()>& pred, milliseconds timeout);

} // namespace quarix::test
