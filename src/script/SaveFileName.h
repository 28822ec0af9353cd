#pragma once
// Names of files a script writes or deletes in "SaveData\".
#include <string_view>

namespace tsukimi {

// True when `name` stays inside the save folder: not absolute (no drive or
// ":" anywhere, no leading "\" or "/") and no ".." part, "/" read as "\".
bool SaveNameStaysInside(std::string_view name);

} // namespace tsukimi
