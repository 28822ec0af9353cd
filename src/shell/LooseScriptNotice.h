#pragma once
// The warning an author sees when a script file lies loose in the game
// folder: the engine reads scripts only from packs, so the loose file hides
// the name (and the packed script of that name).
#include "data/GameData.h"
#include "platform/files/FileSystem.h"

#include <string>

namespace tsukimi {

// The line on standard error: "tsukimi: NAME: the loose file PATH hides ...".
// `name` (UTF-8) as the file on disk is spelled, `path` its native path.
// Ends with a line break.
std::string LooseScriptLine(const std::string& name, const std::string& path, bool packed);

// A notice for TGameData that prints LooseScriptLine for files of `files`,
// which must outlive it.
TGameData::LooseScriptNotice LooseScriptNoticeToStderr(platform::FileSystem& files);

} // namespace tsukimi
