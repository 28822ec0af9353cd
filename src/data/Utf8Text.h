#pragma once
// Telling UTF-8 text from Shift-JIS (code page 932) text. Authors write
// UTF-8; the engine reads CP932. A text counts as UTF-8 when it starts with
// a UTF-8 byte-order mark, or when it is well-formed UTF-8 holding at least
// one multi-byte sequence and no NUL byte. Plain ASCII is both and counts as
// CP932; CP932 text with two-byte characters is almost never well-formed
// UTF-8 (its trail bytes 0x40-0x7E and its half-width katakana are not
// continuation bytes where UTF-8 needs them).
#include <string_view>

namespace tsukimi {

inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsWellFormedUtf8(std::string_view bytes);
bool LooksLikeUtf8Text(std::string_view bytes);

} // namespace tsukimi
