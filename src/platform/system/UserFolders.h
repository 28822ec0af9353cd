#pragma once
// The player's folders by the numbers scripts use for them (desktop 0 and
// 16, documents 5, music 13, videos 14, fonts 20, application data 26 and
// 28, pictures 39, profile 40), from the XDG user directories. Native
// UTF-8 paths without a trailing "/".
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tsukimi::platform {

// An environment variable; nullopt when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
EnvironmentLookup ProcessEnvironment();

// The folder with that number; nullopt for other numbers or without a home.
std::optional<std::string> UserFolder(int number, const EnvironmentLookup& environment);

// The value of `key` ("XDG_DOCUMENTS_DIR") in a user-dirs.dirs text, with
// "$HOME" replaced by `home`; nullopt when missing.
std::optional<std::string> UserDirsValue(std::string_view text, std::string_view key,
                                         std::string_view home);

} // namespace tsukimi::platform
