/*
 * Reads, replaces, sets aside and removes files through POSIX calls and the error_code forms of
 * std::filesystem, so that a failed file operation comes back as a return value. Both forms of
 * AtomicWriteFile end in the one that takes a producer, which owns the temporary file from
 * creation to rename. KeepAside and KeepCopy take their target name from the same helper and
 * differ in moving or copying. Two callbacks are kept as file-level state: one hears of a path
 * after its file changed, the other can make a write fail.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/Log.h"

namespace engine::files {

namespace {
std::function<void(const std::filesystem::path&)> changed;

void Changed(const std::filesystem::path& path) {
    // Calling an empty std::function throws, so having no observer has to be tested for.
    if (changed) changed(path);
}
}  // namespace

void OnChange(std::function<void(const std::filesystem::path&)> observer) {
    changed = std::move(observer);
}

std::optional<std::string> ReadFile(const std::filesystem::path& path, size_t maxBytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > maxBytes) return std::nullopt;
    // Plain reads rather than a stream: an fstream brings the whole of the locale machinery into
    // the browser build's download.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string data(size_t(size), '\0');
    size_t got = 0;
    // read may return fewer bytes than asked for, so each pass continues at the offset reached so
    // far.
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    // If the file shrank after its size was taken, the untouched tail would otherwise come back as
    // zero bytes.
    data.resize(got);
    return data;
}

namespace {
std::function<bool(const std::filesystem::path&)> writeFault;
}  // namespace

void SetWriteFault(std::function<bool(const std::filesystem::path&)> fault) { writeFault = std::move(fault); }

bool AtomicWriteFile(const std::filesystem::path& path, const std::string& contents, std::string* error) {
    return AtomicWriteFile(
        path, [&contents](const WriteBytes& write) { return write(contents.data(), contents.size()); }, error);
}

bool AtomicWriteFile(const std::filesystem::path& path, const std::function<bool(const WriteBytes& write)>& produce,
                     std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        else log::Error(why);
        return false;
    };
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Being in the target's own folder keeps the rename within one file system, and the process id
    // keeps two processes from sharing a temporary.
    const std::filesystem::path temp = path.string() + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot write " + temp.string() + ": " + std::strerror(errno));
    // The errno of the first failed write. Once set, later calls of `write` write nothing and
    // return false.
    int cause = 0;
    const WriteBytes write = [&](const void* data, size_t size) {
        const char* bytes = static_cast<const char*>(data);
        size_t written = 0;
        while (!cause && written < size) {
            // The simulated failure sets errno and yields -1, so it takes the same path as a real
            // failed write.
            const ssize_t n = writeFault && writeFault(path) ? (errno = ENOSPC, -1)
                                                             : ::write(fd, bytes + written, size - written);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
                cause = errno;
            else
                written += size_t(n);
        }
        return !cause;
    };
    const bool produced = produce(write);
    // `cause` is tested as well because a producer may ignore a false from `write` and still
    // return true.
    if (!produced || cause) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail("write failed for " + temp.string() + ": " + (cause ? std::strerror(cause) : "no contents"));
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || ::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first, since unlink may set errno itself.
        const int cause = errno;
        ::unlink(temp.c_str());
        return fail("cannot replace " + path.string() + ": " + std::strerror(cause));
    }
    // The rename itself is durable only once the directory is flushed.
    const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    Changed(path);
    return true;
}

namespace {
// Must match the name built in AtomicWriteFile: "a.json" gives "a.json.tmp.", which finds
// "a.json.tmp.4711".
std::string TemporaryPrefix(const std::filesystem::path& path) { return path.filename().string() + ".tmp."; }
}  // namespace

// The process id after the prefix is not compared, so leftovers of earlier runs match. A temporary
// still in use would match too, so no write of `path` may be under way.
void RemoveStaleTemporaries(const std::filesystem::path& path) {
    std::error_code ec;
    const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string prefix = TemporaryPrefix(path);
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && it->is_regular_file(ec)) std::filesystem::remove(it->path(), ec);
    }
}

namespace {
std::filesystem::path AsideName(const std::filesystem::path& path) {
    std::filesystem::path aside = path.string() + ".damaged-" + std::to_string(long(std::time(nullptr)));
    // When the name with the time is taken, ".damaged-1", ".damaged-2" and so on are tried, up to
    // 99.
    for (int n = 1; Exists(aside) && n < 100; ++n) aside = path.string() + ".damaged-" + std::to_string(n);
    return aside;
}
}  // namespace

std::filesystem::path KeepAside(const std::filesystem::path& path) {
    const auto aside = AsideName(path);
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) return {};
    Changed(path);
    log::Warning("kept unreadable " + path.string() + " as " + aside.string());
    return aside;
}

namespace {
// std::filesystem::copy_file goes through an fstream in the browser's C++ library, which brings the
// whole of the locale machinery into the page: plain reads and writes instead.
bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // O_EXCL makes this fail when the name exists, so a copy cannot overwrite an earlier one.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[16384];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Zero is the end of the file and a success; a negative result is a read error.
            ok = n == 0;
            break;
        }
        // write may take only part of the buffer: of 16384 bytes with 10000 taken, the next pass
        // sends the remaining 6384.
        for (ssize_t written = 0; ok && written < n;) {
            const ssize_t w = ::write(out, buffer + written, size_t(n - written));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) ok = false;
            else written += w;
        }
        if (!ok) break;
    }
    ::close(in);
    // close can report a write error that was delayed until now, so it counts towards the result.
    if (::close(out) != 0) ok = false;
    if (!ok) ::unlink(to.c_str());
    return ok;
}
}  // namespace

std::filesystem::path KeepCopy(const std::filesystem::path& path) {
    const auto aside = AsideName(path);
    if (!CopyFile(path, aside)) return {};
    log::Warning("kept a copy of damaged " + path.string() + " as " + aside.string());
    return aside;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    // An error while checking gives false, the same as a missing file.
    return std::filesystem::exists(path, ec);
}

bool Remove(const std::filesystem::path& path) {
    std::error_code ec;
    const bool removed = std::filesystem::remove(path, ec);
    // A missing file and a failed removal both give false, and neither reaches the observer.
    if (removed) Changed(path);
    return removed;
}

}  // namespace engine::files
