// Telling UTF-8 text from Shift-JIS text, the decision behind the pack
// tool's conversion and the checker's "packed as UTF-8".
#include "data/Utf8Text.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

// Plain ASCII is well-formed yet not counted as UTF-8. A byte-order mark or one valid multi-byte
// character is needed, and a NUL byte rules the text out however well-formed it is.
TEST(Utf8Text, CountsAsUtf8OnlyWithAMarkOrAMultiByteCharacter)
{
    const struct
    {
        const char* what;
        std::string bytes;
        // wellFormed is what IsWellFormedUtf8 must return; utf8 is what LooksLikeUtf8Text must
        // return.
        bool wellFormed, utf8;
    } cases[] = {
        {"ASCII: both, kept as Shift-JIS", "@@top\r\n\\clk\r\n", true, false},
        {"a byte-order mark", "\xEF\xBB\xBF@@top\n", true, true},
        {"Japanese in UTF-8", "\\cal,s=\"\xE6\x9C\x88\"\n", true, true},
        {"Japanese in Shift-JIS", "\\cal,s=\"\x8C\x8E\"\n", false, false},
        {"half-width katakana in Shift-JIS", "\xB1\xB2\xB3", false, false},
        {"an overlong slash", "\xC0\xAF", false, false},
        {"a surrogate", "\xED\xA0\x80", false, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, false},
        {"cut short", "\xE6\x9C", false, false},
        {"a NUL byte: binary", std::string("\xE6\x9C\x88\0x", 5), true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWellFormedUtf8(c.bytes), c.wellFormed) << c.what;
        EXPECT_EQ(LooksLikeUtf8Text(c.bytes), c.utf8) << c.what;
    }
}

} // namespace
} // namespace tsukimi
