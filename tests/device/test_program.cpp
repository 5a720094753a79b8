// quarix-device-sim as a program: first line of output, talking to it through its link,
// the JSON log, presets kept in its memory file across runs, clean exit on SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "device/json_check.h"
#include "device/pty_client.h"

// Declared here so posix_spawn can hand the test's own environment to the child.
extern char** environ;

namespace quarix::device::test {
namespace {

// The process id in the name keeps parallel test processes from sharing files in the gtest temp
// directory.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "quarix_sim_" + std::to_string(::getpid()) + "_" + name;
}

// A running quarix-device-sim with its standard output on a pipe.
class Sim {
public:
    // The argv pointers point into `all`, which must stay alive until posix_spawn has copied them.
    // If pipe2 fails, the constructor returns with both pid_ and out_ still -1.
    explicit Sim(const std::vector<std::string>& args) {
        std::vector<std::string> all = {QUARIX_DEVICE_SIM_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        int fds[2];
        // O_CLOEXEC keeps both pipe ends out of the child. dup2 clears the flag on the new
        // descriptor, so the child keeps only its standard output on the pipe.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        // posix_spawn reports failure through its return value rather than errno. With pid_ at -1,
        // the destructor sends no signal.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // Only the read end stays in the parent; the write end was closed just above. Once the
        // child's standard output closes, read returns EOF instead of blocking.
        out_ = fds[0];
    }
    // Wait sets pid_ to -1 once it reaps the child, so a test that already stopped the program
    // gets no second kill.
    ~Sim() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) {
            ::close(out_);
        }
    }

    // Standard output up to the first newline (without it), or what came before EOF.
    std::string FirstLine() {
        // The pipe is read one byte at a time, so nothing after the newline is taken from it.
        std::string line;
        for (;;) {
            pollfd pfd{out_, POLLIN, 0};
            // Each byte may take up to 10 s. On a timeout or a poll error, the part read so far is
            // returned.
            if (::poll(&pfd, 1, 10000) <= 0) {
                return line;
            }
            char c = 0;
            // EOF or a read error ends the line just as a newline does.
            if (::read(out_, &c, 1) != 1 || c == '\n') {
                return line;
            }
            line.push_back(c);
        }
    }

    // Sends `sig` and returns the exit status (-1 if it did not end normally in time).
    int Stop(int sig = SIGTERM) {
        ::kill(pid_, sig);
        return Wait();
    }
    // Polls with WNOHANG every 10 ms, up to 1000 times, so it gives up after about 10 s.
    int Wait() {
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                // A program ended by a signal gives -1. So an expected 0 holds only if the program
                // handled SIGTERM or SIGINT and exited by itself.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(10000);
        }
        // After a timeout pid_ stays set, so the destructor will SIGKILL and reap the child.
        return -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

TEST(Program, ServesTwoIdsThroughItsLinkLogsAndCleansUp) {
    const std::string link = TempPath("ttyQuarix");
    const std::string log = TempPath("sim.jsonl");
    Sim sim({"--id", "1", "--id", "2", "--link", link, "--log", log});
    // The program's first output line is the slave path; the test depends on it starting with
    // "/dev/".
    const std::string slave = sim.FirstLine();
    // rfind from position 0 acts as a starts-with check.
    ASSERT_EQ(slave.rfind("/dev/", 0), 0u) << slave;

    // readlink does not write a terminating NUL, so the buffer is zeroed and one byte is kept
    // back.
    char target[256] = {};
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), slave);

    {
        auto client = PtyClient::Open(link);
        ASSERT_TRUE(client);
        // One line serves both ids, and each answer carries the asked id as its source.
        for (std::uint8_t id : {1, 2}) {
            const auto r = client->Transact(CM_MCS_CMD(id, kCodeGetType));
            ASSERT_TRUE(r) << int(id);
            EXPECT_EQ(r->source, id);
            EXPECT_EQ(std::string(r->payload.begin(), r->payload.end()), "2x4 V014");
        }
    }
    // After a clean stop, the link must be gone as well.
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    struct stat st {};
    EXPECT_NE(::lstat(link.c_str(), &st), 0) << "link left behind";

    // The log holds one flat JSON object per line. Each line with a "code" key counts as a frame:
    // two requests and two answers give 4.
    std::ifstream in(log);
    std::string text;
    int frames = 0;
    while (std::getline(in, text)) {
        std::map<std::string, std::string> f;
        EXPECT_TRUE(ParseFlatJsonObject(text, &f)) << text;
        frames += f.count("code");
    }
    EXPECT_EQ(frames, 4);
    ::unlink(log.c_str());
}

TEST(Program, KeepsPresetsInItsMemoryFileBetweenRuns) {
    const std::string memory = TempPath("memory.unt");
    ::unlink(memory.c_str());
    {
        Sim sim({"--memory", memory});
        auto client = PtyClient::Open(sim.FirstLine());
        ASSERT_TRUE(client);
        ASSERT_TRUE(client->Transact(CM_MCS_PRESETNAME(1, "Stays")));
        // The preset is named first and then stored with argument 2.
        ASSERT_TRUE(client->Transact(CM_MCS_CMD(1, kCodeStore, 2)));
        EXPECT_EQ(sim.Stop(SIGINT), 0);
    }
    // The second run adds a lock and a different version string, yet it still loads the presets
    // stored in the file.
    Sim sim({"--memory", memory, "--locked", "1234", "--version", "2x4 V099"});
    auto client = PtyClient::Open(sim.FirstLine());
    ASSERT_TRUE(client);
    const auto table = client->Transact(CM_MCS_CMD(1, kCodeGetPresetTable));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->payload.size(), 32u);
    // The store with argument 2 shows up at index 1 of the 32-entry table and under name number 1
    // below.
    EXPECT_EQ(table->payload[1], 0xFF);
    const auto name = client->Transact(CM_MCS_CMD(1, kCodeGetPresetName, 1));
    ASSERT_TRUE(name);
    // Payload byte 0 is skipped. The name comes back padded with blanks to 14 characters.
    EXPECT_EQ(std::string(name->payload.begin() + 1, name->payload.end()), "Stays         ");
    EXPECT_EQ(client->Transact(CM_MCS_CMD(1, kCodeGetStatus))->payload.at(5), 1);
    const auto type = client->Transact(CM_MCS_CMD(1, kCodeGetType));
    EXPECT_EQ(std::string(type->payload.begin(), type->payload.end()), "2x4 V099");
    EXPECT_EQ(sim.Stop(), 0);
    ::unlink(memory.c_str());
}

// With --hangup-after 1, the program closes the line after one exchange and exits with status 0 by
// itself.
TEST(Program, HangupAfterEndsTheProgram) {
    Sim sim({"--hangup-after", "1"});
    auto client = PtyClient::Open(sim.FirstLine());
    ASSERT_TRUE(client);
    EXPECT_TRUE(client->Transact(CM_MCS_CMD(1, kCodeProbe)));
    EXPECT_TRUE(client->WaitHangup(3000ms));
    EXPECT_EQ(sim.Wait(), 0);
}

TEST(Program, RefusesBadArgumentsAndForeignFiles) {
    // The temporary is destroyed at the end of this statement. Wait has already reaped it, so no
    // kill follows.
    EXPECT_EQ(Sim({"--id", "0"}).Wait(), 2);
    const std::string foreign = TempPath("foreign.unt");
    {
        std::ofstream out(foreign);
        out << "not a unit file";
    }
    Sim sim({"--memory", foreign});
    // An empty first line means standard output hit EOF before any output.
    EXPECT_EQ(sim.FirstLine(), "");
    EXPECT_EQ(sim.Wait(), 1);
    ::unlink(foreign.c_str());
}

} // namespace
} // namespace quarix::device::test
