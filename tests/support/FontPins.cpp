/*
 * Records which font file each family name resolves to, as lines of family, SHA-256 digest and
 * path, and compares two such records. FontPinLines hashes the file that the system fonts open for
 * each name. FontPinDifference parses the lines in pairs and reports the first family or digest
 * that differs, ignoring differences in path.
 */
#include "support/FontPins.h"

#include "data/Sha256.h"
#include "platform/fonts/Fonts.h"
#include "platform/system/TextCodec.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace tsukimi::testing {

std::string FontPinLines(const std::vector<std::string>& families)
{
    std::string lines;
    const auto fonts = platform::CreateSystemFonts();
    for (const std::string& family : families) {
        // The family name is converted from UTF-8 to Shift JIS before the lookup.
        const std::string file = fonts->FaceFile(fonts->OpenFace(platform::Utf8ToSjis(family)));
        std::ifstream in(file, std::ios::binary);
        // When no file is found the empty string is hashed, so a missing font still produces a
        // digest line.
        const std::string bytes = file.empty() ? std::string()
                                               : std::string(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
        lines += family + " " + Sha256Hex(bytes) + " " + file + "\n";
    }
    return lines;
}

namespace {

struct TPin
{
    std::string family, sha, file;
};

// The family may hold spaces: the digest is the one word of 64 hexadecimal
// digits.
TPin ParsePin(const std::string& line)
{
    std::istringstream words(line);
    TPin pin;
    std::string* part = &pin.family;
    for (std::string word; words >> word;) {
        // Only the first word of 64 uppercase hexadecimal digits counts as the digest. Words
        // before it join into the family and words after it into the path, each joined with single
        // spaces.
        if (part == &pin.family && word.size() == 64 &&
            word.find_first_not_of("0123456789ABCDEF") == std::string::npos) {
            pin.sha = word;
            part = &pin.file;
            continue;
        }
        *part += (part->empty() ? "" : " ") + word;
    }
    return pin;
}

} // namespace

std::string FontPinDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream want(expected), have(actual);
    // Compares only up to the shorter of the two lists, so lines added or dropped at the end go
    // unreported.
    for (std::string a, b; std::getline(have, a) && std::getline(want, b);) {
        const TPin got = ParsePin(a), kept = ParsePin(b);
        if (got.family != kept.family || got.sha != kept.sha)
            return "font differs: " + (got.file.empty() ? got.family : got.file);
    }
    return {};
}

} // namespace tsukimi::testing
