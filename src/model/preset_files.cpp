#include "model/preset_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace quarix {

namespace {

// strerror_r has two signatures (GNU and XSI); either way the text ends up in a string.
[[maybe_unused]] std::string PickError(int rc, const char* buf) {
    return rc == 0 ? std::string(buf) : std::string("Unknown error");
}
[[maybe_unused]] std::string PickError(const char* text, const char*) {
    return text;
}

FileResult Failure(int err) {
    char buf[256] = {};
    return {false, PickError(strerror_r(err, buf, sizeof buf), buf)};
}

FileResult Failure(const char* message) {
    return {false, message};
}

// Writes all bytes, retrying on interruption and partial writes. Returns 0 or an errno.
int WriteAll(int fd, std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return EIO;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The file a save must change: a symbolic link is followed (through any chain of links, a
// relative target read from the link's own folder), so the link stays and its target gets the
// new content. A link whose target does not exist yet leads to that target being created.
std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0) {
            return current;
        }
        std::string next(target.data(), static_cast<std::size_t>(n));
        if (!next.empty() && next.front() != '/') {
            const std::size_t slash = current.rfind('/');
            if (slash != std::string::npos) {
                next = current.substr(0, slash + 1) + next;
            }
        }
        current = next;
    }
    return current; // a loop of links: the open below reports it
}

// Writes over an existing file where it is: truncate, write, sync. Used when no temporary file
// can be made beside it (a folder the user may not write to, holding a file they may).
FileResult WriteInPlace(const std::string& path, std::span<const std::uint8_t> data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        return Failure(errno);
    }
    int err = WriteAll(fd, data);
    if (err == 0 && ::fsync(fd) != 0) {
        err = errno;
    }
    if (::close(fd) != 0 && err == 0) {
        err = errno;
    }
    return err == 0 ? FileResult{} : Failure(err);
}

// Writes the file through a temporary file in the same folder renamed over the target, so a
// failed save (no space, no permission, missing folder) leaves an existing file as it was.
// When the folder refuses new files but the existing file may be written, the file is written
// in place instead.
FileResult WriteFileReplacing(const std::string& requested, std::span<const std::uint8_t> data) {
    if (requested.empty()) {
        return Failure(ENOENT);
    }
    const std::string path = ResolveLinks(requested);
    // A short hidden name in the target's folder: rename only replaces within one file system,
    // and a suffix on a long file name could exceed the name length limit.
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp =
            folder + ".quarix-save-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            const int err = errno;
            struct stat existing {};
            if ((err == EACCES || err == EPERM) && ::stat(path.c_str(), &existing) == 0 &&
                S_ISREG(existing.st_mode)) {
                return WriteInPlace(path, data);
            }
            return Failure(err);
        }
    }
    if (fd < 0) {
        return Failure(EEXIST);
    }
    // Replacing a file keeps its permissions; a new file gets the usual 0666 less umask.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        (void)::fchmod(fd, existing.st_mode & 07777);
    }
    int err = WriteAll(fd, data);
    if (err == 0 && ::fsync(fd) != 0) {
        err = errno;
    }
    if (::close(fd) != 0 && err == 0) {
        err = errno;
    }
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
    }
    if (err != 0) {
        ::unlink(temp.c_str());
        return Failure(err);
    }
    return {};
}

// Reads at most `limit` bytes from the start of the file.
FileResult ReadFilePrefix(const std::string& path, std::size_t limit,
                          std::vector<std::uint8_t>& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Failure(errno);
    }
    out.assign(limit, 0);
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, out.data() + got, limit - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            return Failure(err);
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return {};
}

constexpr std::size_t kMagicSize = sizeof kUnitFileMagic - 1;
static_assert(kMagicSize == 16);

} // namespace

FileResult ParsePresetFile(std::span<const std::uint8_t> data, PresetBlock& out) {
    if (data.size() != static_cast<std::size_t>(kPresetFileSize)) {
        return Failure(kMsgPresetUnmatched);
    }
    // The trailing CR LF is not examined.
    std::copy_n(data.begin(), kPresetBlockSize, out.begin());
    return {};
}

FileResult ParseUnitFile(std::span<const std::uint8_t> data, PresetRecords& out) {
    if (data.size() < static_cast<std::size_t>(kUnitFileMinSize)) {
        return Failure(kMsgUnitTooShort);
    }
    if (!std::equal(data.begin(), data.begin() + kMagicSize, kUnitFileMagic)) {
        return Failure(kMsgUnitWrongMagic);
    }
    // Records sit at a stride of 298 (record + CR LF). A file cut short after the minimum size
    // leaves the tail of the last records missing; those bytes read as zero.
    for (std::size_t k = 0; k < out.size(); ++k) {
        const std::size_t start = kMagicSize + k * kUnitRecordStride;
        PresetRecord& rec = out[k];
        rec.fill(0);
        if (start < data.size()) {
            const std::size_t n = std::min(rec.size(), data.size() - start);
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(start), n, rec.begin());
        }
    }
    return {};
}

FileResult SavePresetFile(const std::string& path, const UnitImage& image) {
    std::array<std::uint8_t, kPresetFileSize> file{};
    const PresetBlock block = PackPresetBlock(image);
    std::copy(block.begin(), block.end(), file.begin());
    file[kPresetBlockSize] = 13;
    file[kPresetBlockSize + 1] = 10;
    return WriteFileReplacing(path, file);
}

FileResult LoadPresetFile(const std::string& path, PresetBlock& out) {
    std::vector<std::uint8_t> data;
    // One byte more than a preset file tells a longer file from a good one.
    if (FileResult r = ReadFilePrefix(path, kPresetFileSize + 1, data); !r) {
        return r;
    }
    return ParsePresetFile(data, out);
}

FileResult SaveUnitFile(const std::string& path, const PresetRecords& records,
                        const std::array<bool, kPresetCount>& used) {
    std::vector<std::uint8_t> file;
    file.reserve(kUnitFileSize);
    file.insert(file.end(), kUnitFileMagic, kUnitFileMagic + kMagicSize);
    const PresetRecord empty = EmptyPresetRecord();
    for (std::size_t k = 0; k < records.size(); ++k) {
        const PresetRecord& rec = used[k] ? records[k] : empty;
        file.insert(file.end(), rec.begin(), rec.end());
        file.push_back(13);
        file.push_back(10);
    }
    return WriteFileReplacing(path, file);
}

FileResult LoadUnitFile(const std::string& path, PresetRecords& out) {
    std::vector<std::uint8_t> data;
    // Anything after the 32nd record is ignored, so there is no need to read it.
    if (FileResult r = ReadFilePrefix(path, kUnitFileSize, data); !r) {
        return r;
    }
    return ParseUnitFile(data, out);
}

std::string MakeFileName(const std::string& chosen, const std::string& extension) {
    const std::size_t slash = chosen.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = chosen.find('.', nameStart);
    return chosen.substr(0, dot) + extension;
}

} // namespace quarix
