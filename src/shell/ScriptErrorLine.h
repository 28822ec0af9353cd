#pragma once
// The line a script error makes on standard error: "FILE:LINE: MESSAGE" in
// UTF-8, the 1-based line of the command that failed, the file named as the
// author wrote it (AuthorFileName.h) and, for readers whose language is not
// Japanese, the message followed by its English gloss in parentheses.
#include "platform/files/FileSystem.h"
#include "script/ScriptSettings.h"

#include <string>
#include <string_view>

namespace tsukimi {

struct TScriptErrorStyle
{
    // The game folder, to name files as its data folder spells them; null:
    // as the script names them.
    platform::FileSystem* files = nullptr;
    bool englishGlosses = false;
};

// "tsukimi: MESSAGE" when the error belongs to no script line. Ends with a
// line break.
std::string ScriptErrorLine(const TSourcePlace& place, std::string_view message,
                            const TScriptErrorStyle& style = {});

// Whether a locale's language is other than Japanese, from the values of
// LC_ALL, LC_MESSAGES and LANG (null or empty when unset; the first set one
// counts). No locale at all is not Japanese.
bool WantsEnglishGlosses(const char* lcAll, const char* lcMessages, const char* lang);
// The same for this process's environment.
bool WantsEnglishGlosses();

} // namespace tsukimi
