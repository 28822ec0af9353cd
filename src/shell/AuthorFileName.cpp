/*
 * Finds how a script file name is spelled on disk. The name is resolved under a folder through
 * platform::FileSystem, and the resolved path is made relative to the resolved folder.
 * AuthorFileName tries the data folder first and otherwise converts the Shift-JIS name itself to
 * UTF-8.
 */
#include "shell/AuthorFileName.h"

#include "platform/system/TextCodec.h"

#include <algorithm>
#include <filesystem>

namespace tsukimi {

std::optional<std::string> SpelledOnDisk(platform::FileSystem& files, std::string_view folder,
                                         std::string_view name)
{
    if (name.empty()) return std::nullopt;
    const std::string below = folder.empty() ? std::string() : std::string(folder) + "\\";
    const std::optional<std::string> path = files.Resolve(below + std::string(name));
    const std::optional<std::string> base =
        folder.empty() ? files.RootPath() : files.Resolve(folder);
    if (!path || !base || files.IsFolder(below + std::string(name))) return std::nullopt;
    std::string spelled = std::filesystem::path(*path).lexically_relative(*base).generic_string();
    // An empty result, or one leading with "..", means the path lies outside the base, so it is
    // refused.
    if (spelled.empty() || spelled.rfind("..", 0) == 0) return std::nullopt;
    std::replace(spelled.begin(), spelled.end(), '/', '\\');
    return spelled;
}

std::string AuthorFileName(platform::FileSystem& files, std::string_view name)
{
    return SpelledOnDisk(files, AuthorDataFolder, name).value_or(platform::SjisToUtf8(name));
}

} // namespace tsukimi
