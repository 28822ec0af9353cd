#pragma once
// The JSON source of a bitmap font: where its glyphs come from, the cell,
// the characters, and the colours baked into its palette.
#include "../anim/Json.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tsukimi::fonttool {

class SourceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TFontSource
{
    std::string name;      // NAME.of and @NAME.of
    std::string family;    // an installed face (UTF-8), or
    std::filesystem::path file; // a TTF/OTF file
    int cellWidth = 32, cellHeight = 32;
    int oversampling = 4;
    int weight = 400;
    std::vector<uint32_t> codes; // Shift-JIS codes, ascending, each once
    uint32_t colour = 0xFFFFFFFF;
    uint32_t outlineColour = 0xFF000000;
    int outlineWidth = 0; // 0: none
    uint32_t shadowColour = 0x80000000;
    int shadowX = 0, shadowY = 0;
    bool shadow = false;
    bool addMode = false;
};

// Files named by "file" and "characters.file" are read from `folder`.
TFontSource SourceFromJson(const anim::JsonValue& root, const std::filesystem::path& folder);

// The Shift-JIS codes of a named set: "ascii", "kana", "jis1", "jis2";
// none for another name.
std::optional<std::vector<uint32_t>> CharacterSet(std::string_view name);

} // namespace tsukimi::fonttool
