/*
 * Splits an engine name into components, stepping through it one byte or one two-byte character at
 * a time.
 */
#include "platform/files/FileSystem.h"

namespace tsukimi::platform {

std::vector<std::string> SplitEngineName(std::string_view name)
{
    std::vector<std::string> parts;
    std::string current;
    auto flush = [&] {
        if (!current.empty() && current != ".") parts.push_back(std::move(current));
        current.clear();
    };
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // A lead byte in 0x81-0x9F or 0xE0 and above takes the next byte with it unconditionally,
        // so 0x95 then 0x5C stays in the component; ".." is kept for callers to resolve.
        if ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) {
            current += name[i];
            if (i + 1 < name.size()) current += name[++i];
            continue;
        }
        if (c == '\\' || c == '/')
            flush();
        else
            current += name[i];
    }
    flush();
    return parts;
}

} // namespace tsukimi::platform
