// With pacing on, answers leave at the 9600 8N1 byte rate: a full state read (eight chunks)
// must take as long on the wire as its bytes do, within 10 % (a wrong byte rate or no pacing
// is off by half or more).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "device/pty_client.h"
#include "device/virtual_line.h"

namespace quarix::device::test {
namespace {

struct Measured {
    double wireMs = 0;     // first to last byte of each answer, summed
    double expectedMs = 0; // the same gaps at one byte per 1.0417 ms
};

std::optional<Measured> MeasureStateRead(PtyClient& client) {
    Measured m;
    for (int chunk = 0; chunk < 8; ++chunk) {
        const auto r =
            client.Transact(CM_MCS_CMD(1, kCodeGetState, static_cast<std::uint8_t>(chunk)));
        if (!r || r->code != kCodeStateChunk) {
            return std::nullopt;
        }
        // n bytes leave n - 1 byte times apart; the first byte's own time is scheduling.
        m.expectedMs += (r->raw.size() - 1) * kByteMicroseconds / 1000.0;
        m.wireMs += std::chrono::duration<double, std::milli>(r->lastByte - r->firstByte).count();
    }
    return m;
}

TEST(Pace, StateReadTakesItsBytesAt9600Baud) {
    LineOptions opt;
    opt.pace = true;
    std::string error;
    auto line = VirtualLine::Start(opt, &error);
    ASSERT_TRUE(line) << error;
    auto client = PtyClient::Open(line->SlavePath());
    ASSERT_TRUE(client);

    // A busy machine adds scheduling noise to a run (a stalled device thread delivers its last
    // bytes late, a stalled reader takes several at once), so the best of up to ten runs counts.
    constexpr double kTolerance = 0.10;
    double bestDeviation = 1.0;
    for (int attempt = 0; attempt < 10 && bestDeviation > kTolerance; ++attempt) {
        const auto m = MeasureStateRead(*client);
        ASSERT_TRUE(m);
        // 7 chunks of 50 bytes and one of 30: 372 byte gaps, about 387.5 ms.
        EXPECT_NEAR(m->expectedMs, 372 * kByteMicroseconds / 1000.0, 1e-9);
        bestDeviation =
            std::min(bestDeviation, std::abs(m->wireMs - m->expectedMs) / m->expectedMs);
        RecordProperty("wire_ms_attempt_" + std::to_string(attempt), std::to_string(m->wireMs));
    }
    EXPECT_LE(bestDeviation, kTolerance);
}

} // namespace
} // namespace quarix::device::test
