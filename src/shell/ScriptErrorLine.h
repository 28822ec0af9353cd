#pragma once
// The line a script error makes on standard error: "FILE:LINE: MESSAGE" in
// UTF-8, the file as the packs hold it and the 1-based line of the command
// that failed.
#include "script/ScriptSettings.h"

#include <string>
#include <string_view>

namespace tsukimi {

// "tsukimi: MESSAGE" when the error belongs to no script line. Ends with a
// line break.
std::string ScriptErrorLine(const TSourcePlace& place, std::string_view message);

} // namespace tsukimi
