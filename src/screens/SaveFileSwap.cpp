#include "screens/SaveFileSwap.h"

#include "data/TextHelpers.h"
#include "platform/files/FileSystem.h"
#include "screens/SaveSlot.h"

#include <optional>
#include <vector>

namespace tsukimi {

namespace {

using Bytes = std::optional<std::vector<uint8_t>>;

Bytes ReadIfPresent(platform::FileSystem& files, const std::string& path, bool& failed)
{
    if (!files.Exists(path)) return std::nullopt;
    Bytes bytes = files.ReadAll(path);
    failed = failed || !bytes;
    return bytes;
}

// Puts `content` under `path` (none: removes the file).
bool Put(platform::FileSystem& files, const std::string& path, const Bytes& content)
{
    if (content) return files.Replace(path, *content);
    return !files.Exists(path) || files.Delete(path);
}

} // namespace

// Each file is replaced whole, so a failed step leaves that file as it was;
// when the second step fails, the first file gets its old content back.
bool SwapSaveFiles(platform::FileSystem& files, std::string_view first, std::string_view second)
{
    if (LowerText(first, LowerMode::Ascii) == LowerText(second, LowerMode::Ascii)) return true;
    const std::string a = SaveSlotPath(first), b = SaveSlotPath(second);
    bool failed = false;
    const Bytes aBytes = ReadIfPresent(files, a, failed);
    const Bytes bBytes = ReadIfPresent(files, b, failed);
    if (failed) return false;
    if (!aBytes && !bBytes) return true;
    if (!Put(files, b, aBytes)) return false;
    if (Put(files, a, bBytes)) return true;
    Put(files, b, bBytes);
    return false;
}

} // namespace tsukimi
