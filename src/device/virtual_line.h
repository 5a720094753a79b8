// VirtualLine: one pseudo-terminal standing in for a serial line, with one or more virtual
// devices on it. The line thread owns the master side: it reassembles the editor's frames,
// hands each to the device with the matching ID and writes the answer, optionally at the
// real 9600 8N1 byte rate and with injected faults. The editor (or a test) opens the slave
// path like any serial port, as often as it likes.
//
//   LineOptions opts;            // one device, ID 1, "2x4 V014"
//   std::string error;
//   auto line = VirtualLine::Start(opts, &error);
//   line->Device(1)->StorePreset(0, "Rock", image);
//   open(line->SlavePath().c_str(), ...);
//   line->Stop();                // also done by the destructor
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device/virtual_device.h"

namespace quarix::device {

// 10 bits per byte at 9600 baud (8N1).
inline constexpr double kByteMicroseconds = 10.0 * 1e6 / 9600.0;

struct LineOptions {
    std::vector<std::uint8_t> ids{1}; // devices on the line, 1..254, no repeats
    std::string version = kDefaultVersion;
    std::optional<std::string> lockedPassword; // every device starts locked with it
    // Unit files holding the user presets, paired with `ids` in order (fewer is fine).
    std::vector<std::string> memoryFiles;

    bool pace = false;          // write answers at the 9600 8N1 byte rate
    int answerDelayMs = 0;      // wait before each answer
    long long silentAfter = -1; // answer this many frames, then none (-1: no limit)
    long long hangupAfter = -1; // close the line after this many answers (-1: never)
    double dropRate = 0.0;      // chance that a frame is lost and not answered, 0..1
    double garbageRate = 0.0;   // chance of random bytes on the line before an answer, 0..1
    double corruptRate = 0.0;   // chance that one byte of an answer is flipped, 0..1
    std::uint64_t seed = 1;     // for the fault chances and the level flicker
    std::string logPath;        // one JSON object per frame; empty: no log
    // A partial frame with no further byte for this long is given up and rescanned.
    int partialTimeoutMs = 200;
};

struct LineCounters {
    std::uint64_t framesReceived = 0; // good frames, whatever their destination
    std::uint64_t framesAnswered = 0;
    std::uint64_t badFrames = 0;     // dropped for bad end markers, checksum or length
    std::uint64_t framesDropped = 0; // lost on purpose (drop rate, silent-after)
};

class VirtualLine {
public:
    // Opens the pseudo-terminal (raw mode), creates the devices, loads their memory files,
    // opens the log and starts the line thread. Returns nothing and fills `error` on failure.
    static std::unique_ptr<VirtualLine> Start(const LineOptions& options, std::string* error);

    ~VirtualLine();
    VirtualLine(const VirtualLine&) = delete;
    VirtualLine& operator=(const VirtualLine&) = delete;

    // The serial end to open, e.g. "/dev/pts/7". Stays valid until Stop or a hang-up.
    const std::string& SlavePath() const { return slavePath_; }

    // Ends the line thread (within a few milliseconds, even while pacing or delaying an
    // answer), joins it and closes the pseudo-terminal. Idempotent; the destructor calls it.
    void Stop();

    // False once stopped or hung up (--hangup-after).
    bool Running() const { return running_.load(); }
    bool HungUp() const { return hungUp_.load(); }

    // The device with this ID, or nullptr. Valid as long as the line object lives.
    VirtualDevice* Device(int id) const;
    std::vector<std::uint8_t> Ids() const;

    LineCounters Counters() const;

    // While on, every device on the line stops answering, as if powered off (frames are still
    // read and logged). Takes effect with the next frame.
    void SetSilent(bool on) { silent_ = on; }
    // Changes the wait before each answer (LineOptions::answerDelayMs) from the next frame on:
    // a device that turns slow after the handshake.
    void SetAnswerDelay(int ms) { answerDelayMs_ = ms < 0 ? 0 : ms; }

private:
    struct Impl;
    explicit VirtualLine(std::unique_ptr<Impl> impl);

    void Run();

    std::unique_ptr<Impl> impl_;
    std::string slavePath_;
    std::map<std::uint8_t, std::unique_ptr<VirtualDevice>> devices_;
    std::atomic<bool> running_{false};
    std::atomic<bool> hungUp_{false};
    std::atomic<bool> silent_{false};
    std::atomic<int> answerDelayMs_{-1}; // -1: the options' value
    std::atomic<std::uint64_t> received_{0};
    std::atomic<std::uint64_t> answered_{0};
    std::atomic<std::uint64_t> bad_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::mutex stopMutex_;
    std::thread thread_;
};

} // namespace quarix::device
