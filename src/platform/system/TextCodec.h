#pragma once
// Shift-JIS (code page 932) <-> UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi::platform {

// Undecodable bytes become U+FFFD.
std::string SjisToUtf8(std::string_view sjis);
// Characters without a CP932 form become '?'.
std::string Utf8ToSjis(std::string_view utf8);
// The code points of UTF-8 text; malformed bytes become U+FFFD.
std::vector<uint32_t> Utf8CodePoints(std::string_view utf8);
// The code point of one Shift-JIS character code (lead byte x 256 + trail
// byte for two-byte characters); 0 for a code without one.
uint32_t SjisCharToUnicode(uint32_t code);
// The text in CP932, or nullopt with `badOffset` (when given) the byte
// offset of the first character that has no CP932 form or is not UTF-8.
std::optional<std::string> Utf8ToSjisExact(std::string_view utf8, size_t* badOffset = nullptr);
// The byte offset of the first byte that does not start a CP932 character
// (a stray byte, a lead byte without a valid trail, an unassigned pair);
// nullopt when the whole text is CP932.
std::optional<size_t> FirstNonSjisByte(std::string_view sjis);

} // namespace tsukimi::platform
