/*
 * Prevents a second instance by taking an exclusive, non-blocking flock on a lock file. The file
 * name comes from a 64-bit FNV-1a hash of the guard name and sits in a folder only this user can
 * write. The returned guard keeps the descriptor open, and destroying it releases the lock. If the
 * folder, file or lock cannot be had for any reason other than another holder, a guard with no
 * descriptor is returned so the program still runs. Also resolves canonical paths, the program's
 * base name from argv[0], and its executable path.
 */
#include "platform/process/Instance.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsukimi::platform {
namespace {

// Holds an exclusive flock on the lock file until destroyed.
class LockFileGuard final : public InstanceGuard
{
public:
    explicit LockFileGuard(int fd) : fd_(fd) {}
    ~LockFileGuard() override
    {
        if (fd_ >= 0) close(fd_); // releases the lock
    }
    LockFileGuard(const LockFileGuard&) = delete;
    LockFileGuard& operator=(const LockFileGuard&) = delete;

private:
    int fd_;
};

// Standard 64-bit FNV-1a: each byte is XORed into the offset basis, then multiplied by the prime,
// wrapping modulo 2^64.
uint64_t Fnv1a64(const std::string& text)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// A folder only this user can write to, or empty.
std::string LockFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat info = {};
        // Only the type and owner are checked here, not the permission bits.
        if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid())
            return runtime;
    }
    const std::string folder = "/tmp/tsukimi-" + std::to_string(getuid());
    // EEXIST is accepted so a folder made by an earlier run is reused; the lstat below then vets
    // it.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat info = {};
    // Refuse a symbolic link or a folder someone else made or can write to.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 0077) != 0)
        return {};
    return folder;
}

} // namespace

std::unique_ptr<InstanceGuard> AcquireInstance(const std::string& name)
{
    const std::string folder = LockFolder();
    // The name is 9 + 16 + 5 = 30 characters plus the terminator, which fits in 32.
    char file[32];
    std::snprintf(file, sizeof file, "/tsukimi-%016llx.lock",
                  static_cast<unsigned long long>(Fnv1a64(name)));
    // Without a usable lock folder the guard cannot be enforced; running
    // is better than refusing to start.
    if (folder.empty()) return std::make_unique<LockFileGuard>(-1);
    const std::string path = folder + file;
    // O_NOFOLLOW refuses a symbolic link at the lock file's own name.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::make_unique<LockFileGuard>(-1);
    // An interrupted call is retried. EWOULDBLOCK means another process holds the lock; any other
    // error gives an unenforced guard.
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        if (held) return nullptr;
        return std::make_unique<LockFileGuard>(-1);
    }
    return std::make_unique<LockFileGuard>(fd);
}

std::string CanonicalPath(const std::string& path)
{
    // With a null buffer, realpath allocates the result with malloc, so it is freed after copying.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::string ProgramFileName(const char* argv0)
{
    if (argv0 == nullptr) return {};
    std::string path(argv0);
    // Trailing slashes are stripped but a lone "/" is kept. For example, "/usr/bin/tsukimi/" gives
    // "tsukimi".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ProgramPath()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink does not terminate the string. A length that fills the buffer may be truncated, so
    // it is treated as unknown.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<size_t>(length));
}

} // namespace tsukimi::platform
