/*
 * Turns UTF-8 text files into the CP932 bytes the engine reads. ConvertUtf8Text skips input that
 * does not look like UTF-8 and drops a byte-order mark. It then asks Utf8ToSjisExact for an exact
 * conversion. On failure, Locate turns the reported byte offset into a line, a column and the
 * offending character, thrown as a ConversionFailure. On success, WithCrLf normalises every line
 * end. IsTextFileName decides by extension which files are offered for conversion.
 */
#include "TextConversion.h"

#include "data/TextHelpers.h"
#include "data/Utf8Text.h"
#include "platform/system/TextCodec.h"

#include <algorithm>

namespace tsukimi::tools {
namespace {

bool IsContinuation(char c)
{
    // UTF-8 continuation bytes have the form 10xxxxxx.
    return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}

uint32_t DecodeAt(std::string_view text, size_t at, size_t& length)
{
    const auto lead = static_cast<uint8_t>(text[at]);
    // The sequence length is taken from the lead byte and cut to the bytes left, so a truncated
    // sequence at the end never reads past the text.
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    length = std::min(length, text.size() - at);
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For example, C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<uint8_t>(text[at + i]) & 0x3F);
    return code;
}

// Precondition: offset < text.size(), because DecodeAt reads text[offset]. An LF and a lone CR
// each end a line, and a CR followed by LF is counted once, at the LF.
ConversionFailure Locate(std::string_view text, size_t offset)
{
    ConversionFailure failure;
    failure.line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++failure.line;
            lineStart = i + 1;
        }
    }
    failure.column = 1;
    // The column counts characters, not bytes: each byte that is not a continuation byte starts
    // one.
    for (size_t i = lineStart; i < offset; ++i)
        if (!IsContinuation(text[i])) ++failure.column;
    size_t length = 0;
    failure.codePoint = DecodeAt(text, offset, length);
    failure.character = std::string(text.substr(offset, length));
    return failure;
}

// CR LF, CR and LF all become CR LF.
std::vector<uint8_t> WithCrLf(std::string_view text)
{
    std::vector<uint8_t> out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back('\r');
            out.push_back('\n');
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

} // namespace

bool IsTextFileName(std::string_view fileName)
{
    // The extension starts at the last dot and is compared in ASCII lower case. So "A.TXT"
    // matches, and "x.s.bak" does not.
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string extension = LowerText(fileName.substr(dot), LowerMode::Ascii);
    for (const char* kind : {".s", ".txt", ".dat", ".ini", ".csv"})
        if (extension == kind) return true;
    return false;
}

std::optional<std::vector<uint8_t>> ConvertUtf8Text(std::string_view bytes)
{
    if (!LooksLikeUtf8Text(bytes)) return std::nullopt;
    // The mark is removed before conversion, so it never reaches the output, and the failure
    // offset refers to this same shortened view that Locate is given.
    if (bytes.substr(0, Utf8ByteOrderMark.size()) == Utf8ByteOrderMark) bytes.remove_prefix(Utf8ByteOrderMark.size());
    size_t bad = 0;
    const std::optional<std::string> converted = platform::Utf8ToSjisExact(bytes, &bad);
    if (!converted) throw Locate(bytes, bad);
    // CR and LF are never the second byte of a CP932 character.
    return WithCrLf(*converted);
}

} // namespace tsukimi::tools
