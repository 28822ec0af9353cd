#pragma once
// Names of run-time images ("$$$..."), whose data the element keeps itself.
#include <string>
#include <string_view>

namespace tsukimi {

inline bool IsRuntimeName(std::string_view name)
{
    return name.substr(0, 3) == "$$$";
}

// The name with its extension (after the last "." of the last item)
// replaced by `extension`, or appended when it has none.
inline std::string WithExtension(std::string_view name, std::string_view extension)
{
    const size_t slash = name.find_last_of("\\/");
    const size_t dot = name.find_last_of('.');
    const bool hasDot =
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    std::string result(hasDot ? name.substr(0, dot) : name);
    result += extension;
    return result;
}

} // namespace tsukimi
