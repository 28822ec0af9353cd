/*
 * Builds the standard-error line for a script error and decides from locale values whether to add
 * English glosses. The no-argument overload reads the environment and passes it to the
 * three-argument one.
 */
#include "shell/ScriptErrorLine.h"

#include "platform/system/TextCodec.h"
#include "script/MessageGlosses.h"
#include "shell/AuthorFileName.h"

#include <cstdlib>

namespace tsukimi {

std::string ScriptErrorLine(const TSourcePlace& place, std::string_view message,
                            const TScriptErrorStyle& style)
{
    std::string line;
    if (place.File.empty())
        line = "tsukimi";
    else
        line = (style.files ? AuthorFileName(*style.files, place.File)
                            : platform::SjisToUtf8(place.File)) +
               ":" + std::to_string(place.Line);
    const std::string text = platform::SjisToUtf8(message);
    line += ": " + text;
    // The gloss is looked up on the UTF-8 text; an empty gloss adds nothing.
    if (style.englishGlosses) {
        if (const std::string_view gloss = EnglishGloss(text); !gloss.empty()) {
            line += " (";
            line += gloss;
            line += ')';
        }
    }
    line += '\n';
    return line;
}

bool WantsEnglishGlosses(const char* lcAll, const char* lcMessages, const char* lang)
{
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (!value || !*value) continue;
        const std::string_view locale(value);
        // Only the language part counts: "ja_JP.UTF-8" is cut at "_" to "ja" and gives false. The
        // first non-empty variable decides either way, so later ones are not read.
        return locale.substr(0, locale.find_first_of("_.@")) != "ja";
    }
    return true;
}

bool WantsEnglishGlosses()
{
    return WantsEnglishGlosses(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                               std::getenv("LANG"));
}

} // namespace tsukimi
