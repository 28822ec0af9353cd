/*
 * Folds a UTF-8 name one decoded code point at a time. The lead byte chooses the length,
 * continuation bytes are checked and accumulated, and FoldCodePoint maps capitals to small letters
 * by fixed offsets. A character that does not change is copied as its original bytes.
 */
#include "platform/files/NameFold.h"

#include <cstdint>

namespace tsukimi::platform {
namespace {

// Each range moves by a fixed offset: U+0041 becomes U+0061, U+0410 becomes U+0430, U+0400 becomes
// U+0450 and U+2160 becomes U+2170. Every result keeps its UTF-8 length, so folding never changes
// a name's byte count.
uint32_t FoldCodePoint(uint32_t c)
{
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x2160 && c <= 0x216F) return c + 0x10;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
    return c;
}

void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string FoldName(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t length = 0;
        uint32_t c = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        }
        // A truncated or broken sequence, or a lead outside C2-F4, copies just one byte and
        // resumes at the next. For example, 0xC3 followed by 'A' gives 0xC3 and then 'a'.
        bool valid = length > 0 && i + length <= utf8.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            out += utf8[i];
            ++i;
            continue;
        }
        const uint32_t folded = FoldCodePoint(c);
        if (folded == c)
            out.append(utf8.substr(i, length));
        else
            AppendUtf8(out, folded);
        i += length;
    }
    return out;
}

} // namespace tsukimi::platform
