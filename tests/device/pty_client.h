// A serial-port client for the device tests: opens the slave end of a virtual line the way
// the editor would (plain termios, 9600 8N1 raw) and speaks frames without any of the
// editor's link code.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frames/cmd.h"
#include "model/unit_control.h"
#include "model/unit_image.h"

namespace quarix::device::test {

using namespace std::chrono_literals;

struct Reply {
    std::uint8_t source = 0;
    std::uint8_t destination = 0;
    std::uint8_t code = 0;
    Bytes payload;
    Bytes raw;
    bool checksumOk = false;
    bool endOk = false;
    // When the first and the last byte of the frame were read.
    std::chrono::steady_clock::time_point firstByte;
    std::chrono::steady_clock::time_point lastByte;
};

class PtyClient {
public:
    // Opens `path` read/write, raw 9600 8N1, and discards anything pending. Nothing on failure.
    static std::unique_ptr<PtyClient> Open(const std::string& path);
    ~PtyClient();
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool Write(const Bytes& bytes);
    bool Send(const LCmd& cmd) { return Write(cmd.Encode()); }
    // The next frame: bytes before a 0x10 and a non-0x02 after it are skipped, then LEN + 8
    // bytes are counted. Nothing when the time runs out first or the line is gone.
    std::optional<Reply> Read(std::chrono::milliseconds timeout = 2000ms);
    std::optional<Reply> Transact(const LCmd& cmd, std::chrono::milliseconds timeout = 2000ms);
    // Every byte that arrives within `window` (for checking silence or raw garbage).
    Bytes Drain(std::chrono::milliseconds window);
    // True when the line reported a hang-up (read end of file, EIO or POLLHUP) within timeout.
    bool WaitHangup(std::chrono::milliseconds timeout);

private:
    explicit PtyClient(int fd) : fd_(fd) {}
    int fd_ = -1;
    Bytes pending_; // read but not yet consumed
};

// Reads the complete current state (codes 39 -> 36, chunks 0..7) from device `id`.
std::optional<StateBlock> ReadState(PtyClient& client, std::uint8_t id);
// The same, unpacked over the default image.
std::optional<UnitImage> ReadImage(PtyClient& client, std::uint8_t id);

// Collects what the editor's setters would send, framed.
class RecordingHost : public LSetterHost {
public:
    explicit RecordingHost(std::uint8_t id = 1) : id_(id) {}
    bool IsRefreshing() const override { return false; }
    std::uint8_t GetDeviceID() const override { return id_; }
    void SendCommand(const LCmd& cmd, bool) override { frames.push_back(cmd.Encode()); }
    std::vector<Bytes> frames;

private:
    std::uint8_t id_;
};

} // namespace quarix::device::test
