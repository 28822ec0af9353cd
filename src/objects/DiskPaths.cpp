/*
 * Maps a script path to a file system and a name below it. A path starting with a backslash or
 * slash goes to the host's disk root with that first character dropped. An empty path, a
 * drive-letter path or a missing host gives nullopt, and any other path goes to the game folder.
 * ExistingDiskFile and WriteDiskFile both go through DiskFile and also refuse an empty remaining
 * name, as for "\" alone.
 */
#include "objects/DiskPaths.h"

namespace tsukimi {

namespace {

bool IsDriveLetterPath(std::string_view path)
{
    // Only an ASCII letter followed by a colon counts, so "c:save.txt" is refused while "1:x" goes
    // to the game folder.
    if (path.size() < 2 || path[1] != ':') return false;
    const char c = path[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::optional<TDiskFile> DiskFile(TUtilityObjectHost* host, std::string_view path)
{
    if (!host || path.empty() || IsDriveLetterPath(path)) return std::nullopt;
    if (path.front() == '\\' || path.front() == '/')
        return TDiskFile{&host->DiskRoot(), std::string(path.substr(1))};
    return TDiskFile{&host->GameFolder(), std::string(path)};
}

std::optional<std::string> ExistingDiskFile(TUtilityObjectHost* host, std::string_view path)
{
    const std::optional<TDiskFile> file = DiskFile(host, path);
    // A folder counts as missing, so only the native path of a file is answered.
    if (!file || file->name.empty() || file->files->IsFolder(file->name)) return std::nullopt;
    return file->files->Resolve(file->name);
}

bool WriteDiskFile(TUtilityObjectHost* host, std::string_view path, std::span<const uint8_t> bytes)
{
    const std::optional<TDiskFile> file = DiskFile(host, path);
    return file && !file->name.empty() && file->files->Replace(file->name, bytes);
}

} // namespace tsukimi
