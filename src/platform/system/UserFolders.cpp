/*
 * Finds the user's folders by number through an injected environment lookup. HOME must be set;
 * document-style folders come from the user-dirs.dirs file under the XDG config folder, the data
 * folder from XDG_DATA_HOME, and fixed names below home fill in when those give nothing.
 * ProcessEnvironment supplies the real process environment as that lookup.
 */
#include "platform/system/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tsukimi::platform {

namespace {

std::string WithoutSlash(std::string path)
{
    // Trailing slashes go but a lone "/" stays: "/home/a//" gives "/home/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A folder named in user-dirs.dirs, else the usual one below the home.
std::optional<std::string> XdgFolder(const char* key, const char* fallback,
                                     const EnvironmentLookup& environment, const std::string& home)
{
    const std::optional<std::string> config = environment("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset; a missing user-dirs file reads as empty text and
    // so falls back to the folder below home.
    const std::string file =
        (config && !config->empty() ? *config : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (std::optional<std::string> value = UserDirsValue(text.str(), key, home))
        return WithoutSlash(*value);
    return home + "/" + fallback;
}

std::string DataFolder(const char* variable, const char* fallback,
                       const EnvironmentLookup& environment, const std::string& home)
{
    const std::optional<std::string> value = environment(variable);
    // An empty variable counts as unset, giving the folder below home.
    return value && !value->empty() ? WithoutSlash(*value) : home + "/" + fallback;
}

} // namespace

EnvironmentLookup ProcessEnvironment()
{
    return [](const char* name) -> std::optional<std::string> {
        // The value is copied into a string, so the answer does not depend on later changes to the
        // environment.
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

std::optional<std::string> UserDirsValue(std::string_view text, std::string_view key,
                                         std::string_view home)
{
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        // Dropping a trailing carriage return lets files with CRLF line ends match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        // Comment lines and lines whose name before '=' is not exactly the key are skipped; the
        // first matching line decides.
        if (line.starts_with("#") || equals == std::string::npos ||
            line.compare(0, equals, key) != 0)
            continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME/Bilder" becomes the home path followed by "/Bilder"; a value still not absolute,
        // an empty one included, answers nullopt so the caller falls back.
        if (value.starts_with("$HOME")) value = std::string(home) + value.substr(5);
        if (value.empty() || value.front() != '/') return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<std::string> UserFolder(int number, const EnvironmentLookup& environment)
{
    const std::optional<std::string> homeValue = environment("HOME");
    // Without a non-empty HOME every number answers nullopt.
    if (!homeValue || homeValue->empty()) return std::nullopt;
    const std::string home = WithoutSlash(*homeValue);
    switch (number) {
    // Numbers 0 and 16 both give the desktop, 26 and 28 both the data folder, 20 its fonts
    // subfolder and 40 home itself; any other number answers nullopt.
    case 0:
    case 16:
        return XdgFolder("XDG_DESKTOP_DIR", "Desktop", environment, home);
    case 5:
        return XdgFolder("XDG_DOCUMENTS_DIR", "Documents", environment, home);
    case 13:
        return XdgFolder("XDG_MUSIC_DIR", "Music", environment, home);
    case 14:
        return XdgFolder("XDG_VIDEOS_DIR", "Videos", environment, home);
    case 39:
        return XdgFolder("XDG_PICTURES_DIR", "Pictures", environment, home);
    case 20:
        return DataFolder("XDG_DATA_HOME", ".local/share", environment, home) + "/fonts";
    case 26:
    case 28:
        return DataFolder("XDG_DATA_HOME", ".local/share", environment, home);
    case 40:
        return home;
    default:
        return std::nullopt;
    }
}

} // namespace tsukimi::platform
