#pragma once
// `tsukimi-pack init DIR`: the smallest complete game source.
#include <filesystem>

namespace tsukimi::tools {

// Writes into `folder` (made when missing) a README and the pack's root
// "data/": "StartUp.s" with "@@reset" and "@@top", "System/etc/Game.dat"
// with the keys a game needs (a 1280 x 720 screen), a background picture
// ("image/background.png"), a character ("image/character.png") and a short
// sound ("sound/chime.ogg"), as docs/first-game.md uses them. Refuses a folder
// that already holds "data/" or "README.md" (throws ToolError).
void InitGame(const std::filesystem::path& folder);

} // namespace tsukimi::tools
