#pragma once
// `tsukimi-pack init DIR`: the smallest complete game source.
#include <filesystem>

namespace tsukimi::tools {

// Writes into `folder` (made when missing) a README and the pack's root
// "data/": "StartUp.s" with "@@reset" and "@@top", "System/etc/Game.dat"
// with the keys a game needs, and one background picture. Refuses a folder
// that already holds "data/" or "README.md" (throws ToolError).
void InitGame(const std::filesystem::path& folder);

} // namespace tsukimi::tools
