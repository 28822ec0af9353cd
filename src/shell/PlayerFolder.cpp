#include "shell/PlayerFolder.h"

#include "platform/system/TextCodec.h"

#include <cstdint>
#include <cstdio>

namespace tsukimi {
namespace {

constexpr size_t kLongestTitle = 64;

uint32_t Fnv1a(std::string_view text)
{
    uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

// Separators, control characters and the characters other systems refuse
// become "_"; leading dots and spaces go, so the name is neither hidden nor
// a path.
std::string SafeName(const std::string& utf8)
{
    std::string out;
    for (const char c : utf8) {
        const auto byte = static_cast<uint8_t>(c);
        const bool bad = byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                         c == '"' || c == '<' || c == '>' || c == '|';
        out += bad ? '_' : c;
    }
    const size_t start = out.find_first_not_of(". ");
    out = start == std::string::npos ? std::string() : out.substr(start);
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    if (out.size() > kLongestTitle) {
        size_t cut = kLongestTitle;
        // Not inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<uint8_t>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out.empty() ? std::string("game") : out;
}

} // namespace

std::string PlayerFolderName(std::string_view titleSjis, std::string_view gamePath)
{
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08x", static_cast<unsigned>(Fnv1a(gamePath)));
    return SafeName(platform::SjisToUtf8(titleSjis)) + "-" + hash;
}

std::string PlayerDataFolder(std::string_view titleSjis, std::string_view gamePath, std::string_view xdgDataHome,
                             std::string_view home)
{
    std::string base;
    // Only an absolute path counts, as the desktop conventions say.
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/')
        base = std::string(xdgDataHome);
    else if (!home.empty())
        base = std::string(home) + "/.local/share";
    else
        return {};
    return base + "/tsukimi/" + PlayerFolderName(titleSjis, gamePath);
}

} // namespace tsukimi
