#pragma once
// Shift-JIS (code page 932) <-> UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace tsukimi::platform {

// Undecodable bytes become U+FFFD.
std::string SjisToUtf8(std::string_view sjis);
// Characters without a CP932 form become '?'.
std::string Utf8ToSjis(std::string_view utf8);
// The text in CP932, or nullopt with `badOffset` (when given) the byte
// offset of the first character that has no CP932 form or is not UTF-8.
std::optional<std::string> Utf8ToSjisExact(std::string_view utf8, size_t* badOffset = nullptr);
// The byte offset of the first byte that does not start a CP932 character
// (a stray byte, a lead byte without a valid trail, an unassigned pair);
// nullopt when the whole text is CP932.
std::optional<size_t> FirstNonSjisByte(std::string_view sjis);

} // namespace tsukimi::platform
