/*
 * Implements FileSystem over a POSIX folder tree. Each engine name is split into components, and
 * each component is converted from Shift-JIS to UTF-8 and found in its parent's cached listing,
 * either as spelt or after folding. This builds a native path below root_. Reads open the resolved
 * path without blocking and accept only regular files. Writes resolve a Target, which is an
 * existing folder plus an existing or new leaf, and drop that folder's listing after changing it.
 * Replace renames a flushed temporary over the target and then syncs the folder; the paired form
 * also keeps the first target's old contents aside so they can be put back.
 */
#include "platform/files/NativeFileSystem.h"

#include "platform/files/NameFold.h"
#include "platform/system/TextCodec.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsukimi::platform {
namespace {

// Closes a descriptor when it goes out of scope.
class FileHandle
{
public:
    // -1 means no descriptor. Reset closes the held one before taking the new one, and Release
    // gives ownership away so the destructor does nothing; OpenRead uses Release to hand the
    // descriptor to NativeFile.
    explicit FileHandle(int fd = -1) : fd_(fd) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd)
    {
        Close();
        fd_ = fd;
    }
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Reports close's result so writers can fail on errors that appear only at close; with nothing
    // open it returns true. fd_ becomes -1 even when close fails, so the destructor never closes
    // the same number twice.
    bool Close()
    {
        if (fd_ < 0) return true;
        const bool ok = close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

// write may take fewer bytes than asked, so the loop continues from the offset reached. EINTR
// retries, and any other error or a zero return fails. An empty span succeeds without writing.
bool WriteAll(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Files are opened without blocking so that a FIFO or device in the game
// folder cannot hang the engine; only regular files are then read.
bool IsDirectory(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Syncing the folder itself makes a rename or new entry in it durable. A failure to open or sync
// the folder is ignored.
void SyncFolder(const std::string& folder)
{
    FileHandle dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) fsync(dir.Get());
}

// A component as a native name; empty when it cannot be one.
std::string NativeComponent(const std::string& sjis)
{
    std::string utf8 = SjisToUtf8(sjis);
    // The C calls that take this name stop at the first NUL, so a component containing one would
    // name a different entry.
    if (utf8.find('\0') != std::string::npos) return {};
    return utf8;
}

class NativeFile final : public RandomAccessFile
{
public:
    NativeFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~NativeFile() override { close(fd_); }
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void* buffer, size_t size) const override
    {
        // Checked against the size taken at open, in an order that cannot overflow: with size_
        // 100, offset 90 and size 20, the test 20 > 100 - 90 fails before any read. A zero pread,
        // as when the file shrank, also fails.
        if (offset > size_ || size > size_ - offset) return false;
        auto* out = static_cast<uint8_t*>(buffer);
        size_t done = 0;
        while (done < size) {
            const ssize_t n =
                pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

constexpr std::string_view TemporaryPrefix = ".tsukimi-";
constexpr std::string_view TemporarySuffix = ".tmp";

// The process of a temporary file of Replace (".tsukimi-PID-N.tmp"), or
// nothing for any other name.
std::optional<pid_t> TemporaryOwner(std::string_view leaf)
{
    // For ".tsukimi-1234-7.tmp" the middle is "1234-7". Both parts are all digits, so 1234 is
    // returned; a pid too large for pid_t makes from_chars fail.
    if (!leaf.starts_with(TemporaryPrefix) || !leaf.ends_with(TemporarySuffix)) return std::nullopt;
    leaf.remove_prefix(TemporaryPrefix.size());
    leaf.remove_suffix(TemporarySuffix.size());
    const size_t dash = leaf.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == leaf.size()) return std::nullopt;
    const auto digits = [](std::string_view text) {
        return text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(leaf.substr(0, dash)) || !digits(leaf.substr(dash + 1))) return std::nullopt;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(leaf.data(), leaf.data() + dash, pid);
    if (error != std::errc() || pid <= 0) return std::nullopt;
    return pid;
}

// A process the signal check does not find is gone; one it may not signal
// still runs under another user.
bool ProcessExists(pid_t pid)
{
    // Signal 0 only performs the check; nothing is delivered.
    return kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

NativeFileSystem::NativeFileSystem(std::string root, ReplaceFault fault)
    : root_(std::move(root)), fault_(fault)
{
    // Trailing slashes are removed so that joining with "/" gives one separator, but a lone "/"
    // stays; an empty root becomes ".".
    while (root_.size() > 1 && root_.back() == '/')
        root_.pop_back();
    if (root_.empty()) root_ = ".";
}

// stack holds each native name appended, so ".." cuts exactly that name and its slash off path.
// For example, root "g" with parts a, .., B gives "g/a", then "g", then "g/" plus the stored
// spelling of B. A missing or unconvertible component, or one under a non-folder, ends the walk
// with nothing. With count 0 the result is root_ itself.
std::optional<std::string> NativeFileSystem::ResolveParts(const std::vector<std::string>& parts,
                                                          size_t count)
{
    std::vector<std::string> stack;
    std::string path = root_;
    for (size_t i = 0; i < count; ++i) {
        if (parts[i] == "..") {
            // Never above the game folder.
            if (stack.empty()) return std::nullopt;
            path.resize(path.size() - stack.back().size() - 1);
            stack.pop_back();
            continue;
        }
        const std::string wanted = NativeComponent(parts[i]);
        if (wanted.empty()) return std::nullopt;
        std::optional<std::string> found = cache_.Find(path, wanted);
        if (!found) return std::nullopt;
        path += '/';
        path += *found;
        stack.push_back(std::move(*found));
    }
    return path;
}

std::optional<NativeFileSystem::Target> NativeFileSystem::ResolveTarget(std::string_view name)
{
    const std::vector<std::string> parts = SplitEngineName(name);
    // The last part must be an entry name, so no parts or a final ".." are refused. The entry may
    // be missing; then exists is false and leaf is the converted name, which writers create.
    if (parts.empty() || parts.back() == "..") return std::nullopt;
    std::optional<std::string> folder = ResolveParts(parts, parts.size() - 1);
    // ResolveParts also accepts a file as its last component, so the folder is checked here.
    if (!folder || !IsDirectory(*folder)) return std::nullopt;
    const std::string wanted = NativeComponent(parts.back());
    if (wanted.empty()) return std::nullopt;
    Target target;
    target.folder = std::move(*folder);
    std::optional<std::string> found = cache_.Find(target.folder, wanted);
    target.exists = found.has_value();
    target.leaf = found ? std::move(*found) : wanted;
    return target;
}

std::optional<std::string> NativeFileSystem::Resolve(std::string_view name)
{
    const std::vector<std::string> parts = SplitEngineName(name);
    // An empty name, or one made only of separators and ".", resolves to the game folder itself.
    return ResolveParts(parts, parts.size());
}

bool NativeFileSystem::Exists(std::string_view name)
{
    return Resolve(name).has_value();
}

bool NativeFileSystem::IsFolder(std::string_view name)
{
    const std::optional<std::string> path = Resolve(name);
    return path && IsDirectory(*path);
}

std::optional<std::vector<uint8_t>> NativeFileSystem::ReadAll(std::string_view name)
{
    const std::optional<std::string> path = Resolve(name);
    if (!path) return std::nullopt;
    return ReadNative(*path);
}

std::optional<std::vector<uint8_t>> NativeFileSystem::ReadNative(const std::string& path)
{
    // O_NONBLOCK stops the open from waiting on a FIFO, and only a regular file within
    // kMaxReadSize is read. The buffer is sized from fstat. If the file shrinks, a zero read ends
    // the loop and the vector is cut to what arrived; anything the file grew by is not read.
    FileHandle file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info = {};
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) > kMaxReadSize)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(file.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break; // shrank while reading
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

std::unique_ptr<RandomAccessFile> NativeFileSystem::OpenRead(std::string_view name)
{
    const std::optional<std::string> path = Resolve(name);
    if (!path) return nullptr;
    FileHandle file(open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info = {};
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    const auto size = static_cast<uint64_t>(info.st_size);
    // The size is fixed here, so ReadAt refuses ranges past it even if the file later grows.
    return std::make_unique<NativeFile>(file.Release(), size);
}

// Walks the parts like ResolveParts but creates each missing folder, with mode 0755 before the
// umask. lengths keeps the path length before each step so that ".." returns to it. An empty name
// only checks that root_ is a folder.
bool NativeFileSystem::MakeFolders(std::string_view name)
{
    const std::vector<std::string> parts = SplitEngineName(name);
    std::vector<size_t> lengths;
    std::string path = root_;
    if (!IsDirectory(path)) return false;
    for (const std::string& part : parts) {
        if (part == "..") {
            if (lengths.empty()) return false;
            path.resize(lengths.back());
            lengths.pop_back();
            continue;
        }
        const std::string wanted = NativeComponent(part);
        if (wanted.empty()) return false;
        const std::optional<std::string> found = cache_.Find(path, wanted);
        const std::string next = path + "/" + (found ? *found : wanted);
        if (!found) {
            // The parent's listing is dropped after every attempt, and EEXIST is accepted because
            // the entry may already exist under this spelling. Either way the result must then be
            // a folder.
            const bool made = mkdir(next.c_str(), 0755) == 0;
            cache_.Invalidate(path);
            if (!made && errno != EEXIST) return false;
        }
        if (!IsDirectory(next)) return false;
        lengths.push_back(path.size());
        path = next;
    }
    return true;
}

bool NativeFileSystem::Delete(std::string_view name)
{
    const std::optional<Target> target = ResolveTarget(name);
    if (!target || !target->exists) return false;
    const std::string path = target->Path();
    struct stat info = {};
    // lstat is used, so a symbolic link is removed itself instead of followed. A folder goes
    // through rmdir, which only removes an empty one. The listing is dropped even when removal
    // fails.
    if (lstat(path.c_str(), &info) != 0) return false;
    const bool removed =
        S_ISDIR(info.st_mode) ? rmdir(path.c_str()) == 0 : unlink(path.c_str()) == 0;
    cache_.Invalidate(target->folder);
    return removed;
}

bool NativeFileSystem::Append(std::string_view name, std::span<const uint8_t> bytes)
{
    const std::optional<Target> target = ResolveTarget(name);
    if (!target) return false;
    FileHandle file(open(target->Path().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    // Only a new entry changes the listing, so the cache is dropped only when the target did not
    // exist.
    if (!target->exists) cache_.Invalidate(target->folder);
    if (file.Get() < 0) return false;
    const bool written = WriteAll(file.Get(), bytes);
    return file.Close() && written;
}

std::string NativeFileSystem::TemporaryName()
{
    // The pid and an atomic counter keep names distinct between processes and between threads of
    // this one. The form is the one that TemporaryOwner parses.
    return std::string(TemporaryPrefix) + std::to_string(getpid()) + "-" +
           std::to_string(++temporaryCounter_) + std::string(TemporarySuffix);
}

ReplaceFault NativeFileSystem::FaultOf(int file) const
{
    // With fault_ SecondWrite (6), file 0 gets None and file 1 gets 6 - 5 + 1 = 2, which is Write.
    // With Flush (3), file 0 gets Flush and file 1 gets None.
    const auto step = static_cast<uint8_t>(fault_);
    constexpr auto second = static_cast<uint8_t>(ReplaceFault::SecondCreate);
    constexpr auto first = static_cast<uint8_t>(ReplaceFault::Create);
    if (file == 0) return step < second ? fault_ : ReplaceFault::None;
    return step >= second ? static_cast<ReplaceFault>(step - second + first) : ReplaceFault::None;
}

std::optional<std::string> NativeFileSystem::WriteTemporary(const Target& target,
                                                            std::span<const uint8_t> bytes,
                                                            ReplaceFault fault)
{
    if (fault == ReplaceFault::Create) return std::nullopt;
    // A new file gets the usual permissions under the umask; a replaced one
    // keeps its own.
    struct stat info = {};
    // A target that cannot be statted, or that is a folder, is refused before any file is made.
    if (target.exists && (stat(target.Path().c_str(), &info) != 0 || S_ISDIR(info.st_mode)))
        return std::nullopt;

    std::string temporary;
    FileHandle file;
    // O_EXCL never opens an existing file, so a taken name is skipped. Up to 16 names are tried,
    // and any error other than EEXIST stops at once. The copy for an existing target starts at
    // 0600 and receives the target's mode only after the bytes are written.
    for (int attempt = 0; attempt < 16 && file.Get() < 0; ++attempt) {
        temporary = target.folder + "/" + TemporaryName();
        file.Reset(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        target.exists ? 0600 : 0644));
        if (file.Get() < 0 && errno != EEXIST) break;
    }
    if (file.Get() < 0) return std::nullopt;

    // Each step runs only if the ones before it succeeded. The close still runs after a failure,
    // so the descriptor is always closed, and the partial file is then removed.
    bool ok = fault != ReplaceFault::Write && WriteAll(file.Get(), bytes);
    ok = ok && (!target.exists || fchmod(file.Get(), info.st_mode & 07777) == 0);
    ok = ok && fault != ReplaceFault::Flush && fsync(file.Get()) == 0;
    ok = file.Close() && ok;
    if (!ok) {
        unlink(temporary.c_str());
        return std::nullopt;
    }
    return temporary;
}

bool NativeFileSystem::Replace(std::string_view name, std::span<const uint8_t> bytes)
{
    const std::optional<Target> target = ResolveTarget(name);
    if (!target) return false;
    const std::optional<std::string> temporary = WriteTemporary(*target, bytes, FaultOf(0));
    if (!temporary) return false;
    // rename within one folder swaps the entry in one step. The listing is dropped and the folder
    // synced only after it succeeds; on failure the temporary is removed and the target is
    // unchanged.
    if (fault_ == ReplaceFault::Rename || rename(temporary->c_str(), target->Path().c_str()) != 0) {
        unlink(temporary->c_str());
        return false;
    }
    cache_.Invalidate(target->folder);
    SyncFolder(target->folder);
    return true;
}

// A second name for an existing target, so its contents survive the
// target being replaced or removed; a copy where links are not allowed.
std::optional<std::string> NativeFileSystem::KeepAside(const Target& target)
{
    // A hard link keeps the old contents reachable after the target's name is renamed over,
    // without copying them. A taken name retries, up to 16 times. Any other link error falls back
    // to a copy through ReadNative, which is limited to kMaxReadSize.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string aside = target.folder + "/" + TemporaryName();
        if (link(target.Path().c_str(), aside.c_str()) == 0) return aside;
        if (errno != EEXIST) break;
    }
    const std::optional<std::vector<uint8_t>> bytes = ReadNative(target.Path());
    if (!bytes) return std::nullopt;
    return WriteTemporary(target, *bytes, ReplaceFault::None);
}

// One target of a paired replace on its way to its new contents.
struct NativeFileSystem::PairStep
{
    Target target;
    std::optional<std::string> temporary; // the new contents
    std::optional<std::string> aside;     // the old contents
    // Set once the target's entry has changed; only then does Replace undo it.
    bool applied = false;
};

bool NativeFileSystem::Apply(PairStep& step, int file)
{
    const std::string path = step.target.Path();
    if (FaultOf(file) == ReplaceFault::Rename) return false;
    // temporary is cleared after the rename because that name no longer exists and cleanup must
    // not unlink it. With no new contents, a present target is removed, and a missing one already
    // counts as applied.
    if (step.temporary) {
        if (rename(step.temporary->c_str(), path.c_str()) != 0) return false;
        step.temporary.reset();
    } else if (step.target.exists && unlink(path.c_str()) != 0) {
        return false;
    }
    step.applied = true;
    return true;
}

// Puts an applied target back as it was: its old contents, or no file.
bool NativeFileSystem::Undo(PairStep& step)
{
    const std::string path = step.target.Path();
    if (step.aside) {
        if (rename(step.aside->c_str(), path.c_str()) != 0) return false;
        step.aside.reset();
        return true;
    }
    // Without an aside the target did not exist before, so whatever Apply put there is removed.
    // ENOENT counts as done.
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool NativeFileSystem::Replace(const ReplaceItem& first, const ReplaceItem& second)
{
    std::optional<Target> a = ResolveTarget(first.name);
    std::optional<Target> b = ResolveTarget(second.name);
    // Two names are the same file when their folders match and their leaves fold equal, so
    // "Save.dat" and "SAVE.DAT" in one folder are refused before anything is written.
    if (!a || !b || (a->folder == b->folder && FoldName(a->leaf) == FoldName(b->leaf)))
        return false;
    std::array<PairStep, 2> steps{PairStep{std::move(*a)}, PairStep{std::move(*b)}};
    const std::array<const ReplaceItem*, 2> items{&first, &second};

    bool ok = true;
    // Both temporaries are written first, then the first target is kept aside, then both renames
    // happen in order. Any failure before the first rename leaves both targets untouched.
    for (int i = 0; i < 2 && ok; ++i) {
        if (!items[i]->bytes) continue;
        steps[i].temporary = WriteTemporary(steps[i].target, *items[i]->bytes, FaultOf(i));
        ok = steps[i].temporary.has_value();
    }
    // The second target is never undone: when it cannot change, it has not.
    if (ok && steps[0].target.exists) {
        steps[0].aside = KeepAside(steps[0].target);
        ok = steps[0].aside.has_value();
    }
    ok = ok && Apply(steps[0], 0) && Apply(steps[1], 1);
    // Only the first can be applied when the second fails. When even the
    // undo fails, its old contents stay aside rather than being lost.
    if (!ok && steps[0].applied && !Undo(steps[0])) steps[0].aside.reset();
    for (PairStep& step : steps) {
        // After success the renames have consumed both temporaries, so only the first target's old
        // contents are removed here; after failure unused temporaries go too. Both folders are
        // reread and synced either way.
        for (const std::optional<std::string>& leftover : {step.temporary, step.aside}) {
            if (leftover) unlink(leftover->c_str());
        }
        cache_.Invalidate(step.target.folder);
        SyncFolder(step.target.folder);
    }
    return ok;
}

std::vector<std::string> NativeFileSystem::List(std::string_view folder)
{
    std::vector<std::string> names;
    const std::optional<std::string> path = Resolve(folder);
    if (!path) return names;
    // Names come in the byte order of their UTF-8 form, converted back to Shift-JIS. Replace's
    // temporaries are included.
    for (const std::string& native : cache_.Names(*path))
        names.push_back(Utf8ToSjis(native));
    return names;
}

int NativeFileSystem::RemoveStaleTemporaries(std::string_view folder)
{
    const std::optional<std::string> path = Resolve(folder);
    if (!path || !IsDirectory(*path)) return 0;
    int removed = 0;
    for (const std::string& leaf : cache_.Names(*path)) {
        // Only names of the temporary form count. lstat then limits deletion to regular files, so
        // a link or folder with such a name stays.
        const std::optional<pid_t> owner = TemporaryOwner(leaf);
        // This process's own files may be in the middle of a write.
        if (!owner || *owner == getpid() || ProcessExists(*owner)) continue;
        const std::string file = *path + "/" + leaf;
        struct stat info = {};
        if (lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (unlink(file.c_str()) == 0) ++removed;
    }
    if (removed > 0) cache_.Invalidate(*path);
    return removed;
}

bool NativeFileSystem::RootWritable()
{
    // Creating an entry in a folder needs both write and search permission on it. access checks
    // these for the real user ID.
    return access(root_.c_str(), W_OK | X_OK) == 0;
}

std::unique_ptr<FileSystem> CreateNativeFileSystem(const std::string& root, ReplaceFault fault)
{
    return std::make_unique<NativeFileSystem>(root, fault);
}

} // namespace tsukimi::platform
