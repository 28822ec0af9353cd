#pragma once
// The player's language as a primary language and a sub-language number
// (ja 17/1, en_US 9/1, en_GB 9/2, zh_CN 4/2, zh_TW 4/1, ko 18/1, fr 12/1,
// de 7/1; anything else, "C" and "POSIX" 9/1).
#include "platform/system/UserFolders.h"

#include <string_view>

namespace tsukimi::platform {

struct LanguagePair
{
    int primary = 9, sub = 1;
};

// From a locale name such as "ja_JP.UTF-8".
LanguagePair LanguageOfLocale(std::string_view locale);

// The user's: LC_ALL, else LC_MESSAGES, else LANG.
LanguagePair UserLanguage(const EnvironmentLookup& environment);

// The system's default: "LANG=" in the system locale file, if any.
LanguagePair SystemLanguage();

// The "LANG=" value of a locale file's text (empty when none).
std::string LocaleFileLang(std::string_view text);

} // namespace tsukimi::platform
