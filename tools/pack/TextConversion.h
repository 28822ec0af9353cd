#pragma once
// Text files written in UTF-8 go into packs in Shift-JIS (code page 932)
// with CR LF line ends, as the engine reads them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi::tools {

// The text kinds the engine reads: scripts, definition and layout files,
// lists and settings (".s", ".txt", ".dat", ".ini", ".csv").
bool IsTextFileName(std::string_view fileName);

struct ConversionFailure
{
    int line = 0, column = 0; // 1-based; the column counts characters
    std::string character;    // the UTF-8 of the character, or empty
    uint32_t codePoint = 0;
};

// The CP932 text with CR LF line ends (a byte-order mark dropped) when
// `bytes` is UTF-8 text (see LooksLikeUtf8Text); nullopt when it is not and
// stays as it is. Throws ConversionFailure for a character without a CP932
// form.
std::optional<std::vector<uint8_t>> ConvertUtf8Text(std::string_view bytes);

} // namespace tsukimi::tools
