/*
 * Turns locale names into language pairs and picks the locale that applies: the user's from the
 * first non-empty of three environment variables, or the system's from the first locale file
 * holding a LANG= line. A name that no table row matches, or no locale at all, gives
 * LanguagePair's default.
 */
#include "platform/system/Languages.h"

#include <array>
#include <fstream>
#include <sstream>

namespace tsukimi::platform {

namespace {

// One table row: a locale name prefix and the pair it gives.
struct LocaleLanguage
{
    std::string_view prefix;
    LanguagePair pair;
};

// The longest prefixes first.
constexpr std::array kLocales{
    LocaleLanguage{"en_GB", {9, 2}}, LocaleLanguage{"zh_TW", {4, 1}},
    LocaleLanguage{"zh_HK", {4, 1}}, LocaleLanguage{"zh", {4, 2}},
    LocaleLanguage{"ja", {17, 1}},   LocaleLanguage{"en", {9, 1}},
    LocaleLanguage{"ko", {18, 1}},   LocaleLanguage{"fr", {12, 1}},
    LocaleLanguage{"de", {7, 1}},
};

} // namespace

LanguagePair LanguageOfLocale(std::string_view locale)
{
    for (const LocaleLanguage& known : kLocales) {
        // A prefix counts only when the name ends there or goes on with a territory, codeset or
        // modifier separator: "ja_JP.UTF-8" leaves "_JP.UTF-8" after "ja" and gives 17/1, while
        // "jav" matches nothing. Since "en" also matches "en_GB", the table's order decides, and
        // en_GB comes first.
        if (!locale.starts_with(known.prefix)) continue;
        const std::string_view rest = locale.substr(known.prefix.size());
        if (rest.empty() || rest[0] == '_' || rest[0] == '.' || rest[0] == '@') return known.pair;
    }
    return {};
}

LanguagePair UserLanguage(const EnvironmentLookup& environment)
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::optional<std::string> value = environment(name);
        // The first variable set to something decides even when its locale is unknown, so LC_ALL=C
        // gives the default without LANG being read.
        if (value && !value->empty()) return LanguageOfLocale(*value);
    }
    return {};
}

std::string LocaleFileLang(std::string_view text)
{
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        // Only a line starting exactly with LANG= counts, and the first one wins; surrounding
        // double quotes are removed, so LANG="de_DE.UTF-8" gives de_DE.UTF-8.
        if (!line.starts_with("LANG=")) continue;
        std::string value = line.substr(5);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

LanguagePair SystemLanguage()
{
    for (const char* file : {"/etc/default/locale", "/etc/locale.conf"}) {
        // A missing file reads as empty text and the next file is tried; the first file with a
        // LANG= value decides, even when that locale is unknown.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string lang = LocaleFileLang(text.str());
        if (!lang.empty()) return LanguageOfLocale(lang);
    }
    return {};
}

} // namespace tsukimi::platform
