/*
 * Formats and prints the warning for a loose script file, naming the file as it is spelled on disk
 * and giving its resolved path.
 */
#include "shell/LooseScriptNotice.h"

#include "shell/AuthorFileName.h"

#include <cstdio>
#include <optional>

namespace tsukimi {

std::string LooseScriptLine(const std::string& name, const std::string& path, bool packed)
{
    std::string line = "tsukimi: " + name + ": the loose file " + path;
    // The wording depends on whether a packed script of the same name exists.
    line += packed ? " hides the script of that name in the packs" : " is not read";
    line += " (scripts are read only from packs: remove the loose file, or pack it with "
            "tsukimi-pack create)\n";
    return line;
}

TGameData::LooseScriptNotice LooseScriptNoticeToStderr(platform::FileSystem& files)
{
    return [&files](const std::string& name, bool packed) {
        const std::optional<std::string> path = files.Resolve(name);
        // Named as the file on disk is, which is how the author wrote it.
        const std::optional<std::string> spelled = SpelledOnDisk(files, {}, name);
        // Nothing is printed unless both the path and the on-disk spelling are found.
        if (path && spelled) std::fputs(LooseScriptLine(*spelled, *path, packed).c_str(), stderr);
    };
}

} // namespace tsukimi
