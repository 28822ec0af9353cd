#pragma once
// Script file names as the author wrote them. Packs hold their names
// lower-cased, so the engine and the checker name a script file as the
// author spelled it in the game's source folder "data/" (the pack's root that
// `tsukimi-pack init` lays out and `create` packs) when that folder holds it,
// else as the script (or the engine) names it.
#include "platform/files/FileSystem.h"

#include <optional>
#include <string>
#include <string_view>

namespace tsukimi {

// The pack's root below the game folder, in engine form.
inline constexpr std::string_view AuthorDataFolder = "data";

// `name` (engine form) below `folder` (engine form; empty: the game folder
// itself) as the file on disk spells it: UTF-8, "\" separated. Nullopt when
// there is no such file.
std::optional<std::string> SpelledOnDisk(platform::FileSystem& files, std::string_view folder,
                                         std::string_view name);

// UTF-8: the data folder's spelling of `name` (engine form, Shift-JIS), else
// `name` itself.
std::string AuthorFileName(platform::FileSystem& files, std::string_view name);

} // namespace tsukimi
