#pragma once
// The settings of an interpreter's text input dialog: caption, prompt, the
// text (preset before, entered after) and the length limit in bytes. Kept in
// save bodies as three 16-bit-length strings and the limit (signed 32 bits).
#include "data/MemoryStream.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tsukimi {

// テキスト入力ダイアログ
inline constexpr std::string_view DefaultTextInputCaption =
    "\x83\x65\x83\x4c\x83\x58\x83\x67\x93\xfc\x97\xcd\x83\x5f\x83\x43\x83\x41\x83\x8d"
    "\x83\x4f";
// 入力してください。
inline constexpr std::string_view DefaultTextInputPrompt =
    "\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";

struct TTextInputSettings
{
    static constexpr int32_t NoLimit = -1;
    // Texts in Shift-JIS.
    std::string Caption{DefaultTextInputCaption};
    std::string Prompt{DefaultTextInputPrompt};
    std::string Text;
    int32_t Limit = NoLimit;

    void Reset() { *this = TTextInputSettings{}; }
    void SaveToStream(TMemoryStream& stream) const;
    // False, with the settings and the stream position unchanged, when the
    // element is cut short.
    bool LoadFromStream(TMemoryStream& stream);
    bool operator==(const TTextInputSettings&) const = default;
};

} // namespace tsukimi
