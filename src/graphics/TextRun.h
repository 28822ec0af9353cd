#pragma once
// Walking Shift-JIS text one character code at a time, and the size of a
// measured character.
#include "data/TextHelpers.h"

#include <cstdint>
#include <string_view>

namespace tsukimi {

// Full-width space: measured, never drawn, like the half-width one.
inline constexpr uint32_t FullWidthSpace = 0x8140;

// The code of the character at `pos` (lead byte x 256 + trail byte for a
// two-byte character) and the position after it; 0 at the end. A lead
// byte at the very end is a one-byte code.
inline uint32_t NextCharCode(std::string_view text, size_t& pos)
{
    if (pos >= text.size()) return 0;
    const auto lead = static_cast<uint8_t>(text[pos]);
    if (IsLeadByte(lead) && pos + 1 < text.size()) {
        const auto trail = static_cast<uint8_t>(text[pos + 1]);
        pos += 2;
        return uint32_t{lead} << 8 | trail;
    }
    ++pos;
    return lead;
}

inline bool IsSpaceCode(uint32_t code)
{
    return code == 32 || code == FullWidthSpace;
}

struct TTextSize
{
    int width = 0, height = 0;
    bool Empty() const { return width == 0 && height == 0; }
    bool operator==(const TTextSize&) const = default;
};

} // namespace tsukimi
