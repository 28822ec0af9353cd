/*
 * Validates UTF-8 one sequence at a time: SequenceLength checks a lead byte and its continuation
 * bytes and gives the sequence's length or 0, and both public tests walk the text with it,
 * stopping at the first sequence it refuses.
 */
#include "data/Utf8Text.h"

#include <cstdint>

namespace tsukimi {
namespace {

// The length of the well-formed sequence at `i`, or 0.
size_t SequenceLength(std::string_view bytes, size_t i)
{
    const auto at = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
    const uint8_t lead = at(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    // The lead byte can narrow the second byte's range: after 0xE0 it must be 0xA0..0xBF, so E0 80
    // 80 (an overlong form) is refused.
    uint8_t low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;  // overlong
        if (lead == 0xF4) high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text gives 0, so at() never reads past the end.
    if (i + length > bytes.size()) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

} // namespace

bool IsWellFormedUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = SequenceLength(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

bool LooksLikeUtf8Text(std::string_view bytes)
{
    // A byte-order mark decides alone, whatever follows it.
    if (bytes.substr(0, Utf8ByteOrderMark.size()) == Utf8ByteOrderMark) return true;
    bool multiByte = false;
    for (size_t i = 0; i < bytes.size();) {
        if (bytes[i] == '\0') return false;
        const size_t length = SequenceLength(bytes, i);
        if (length == 0) return false;
        multiByte = multiByte || length > 1;
        i += length;
    }
    // Pure ASCII, the empty text included, is false here.
    return multiByte;
}

} // namespace tsukimi
