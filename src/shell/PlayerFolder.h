#pragma once
// Where the player's files go when the game folder cannot be written (a
// game installed under /usr/share/games, a read-only medium):
// $XDG_DATA_HOME/tsukimi/GAME, by default ~/.local/share/tsukimi/GAME.
#include <string>
#include <string_view>

namespace tsukimi {

// GAME: the title (Shift-JIS) as a safe folder name, "-", and eight
// hexadecimal digits of a hash of the game folder's path, so two games of
// one title, or two copies of one game, keep their files apart.
std::string PlayerFolderName(std::string_view titleSjis, std::string_view gamePath);

// The whole path for the given environment values (empty: unset); empty
// when neither is usable.
std::string PlayerDataFolder(std::string_view titleSjis, std::string_view gamePath, std::string_view xdgDataHome,
                             std::string_view home);

} // namespace tsukimi
