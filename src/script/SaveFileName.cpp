#include "script/SaveFileName.h"

#include "platform/files/FileSystem.h"

#include <algorithm>

namespace tsukimi {

bool SaveNameStaysInside(std::string_view name)
{
    // ":" is never the second byte of a two-byte character; "\" can be, so
    // the parts come from the splitter, which steps over those characters.
    if (name.find(':') != std::string_view::npos) return false;
    if (!name.empty() && (name.front() == '\\' || name.front() == '/')) return false;
    const std::vector<std::string> parts = platform::SplitEngineName(name);
    return std::none_of(parts.begin(), parts.end(),
                        [](const std::string& part) { return part == ".."; });
}

} // namespace tsukimi
