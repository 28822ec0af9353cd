#include "shell/LooseScriptNotice.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace tsukimi {

std::string LooseScriptLine(const std::string& name, const std::string& path, bool packed)
{
    std::string line = "tsukimi: " + name + ": the loose file " + path;
    line += packed ? " hides the script of that name in the packs" : " is not read";
    line += " (scripts are read only from packs: remove the loose file, or pack it with "
            "tsukimi-pack create)\n";
    return line;
}

TGameData::LooseScriptNotice LooseScriptNoticeToStderr(platform::FileSystem& files)
{
    return [&files](const std::string& name, bool packed) {
        const std::optional<std::string> path = files.Resolve(name);
        if (!path) return;
        // Named as the file on disk is, which is how the author wrote it.
        std::string spelled =
            std::filesystem::path(*path).lexically_relative(files.RootPath()).generic_string();
        if (spelled.empty() || spelled.rfind("..", 0) == 0) spelled = platform::SjisToUtf8(name);
        std::replace(spelled.begin(), spelled.end(), '/', '\\');
        std::fputs(LooseScriptLine(spelled, *path, packed).c_str(), stderr);
    };
}

} // namespace tsukimi
