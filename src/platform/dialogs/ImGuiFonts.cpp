/*
 * Builds the dialog font atlas. Every character the CP932 code page can encode is found by
 * decoding all its single bytes and byte pairs with SjisToUtf8, and the code points are folded
 * into ImGui's zero-terminated range pairs. AddDialogFont loads the Japanese face over those
 * ranges. When a monospaced face is also found, it cuts the backslash out of the ranges and merges
 * that one glyph from the second face. ImGui keeps the range vector by pointer, so the caller
 * keeps it alive.
 */
#include "platform/dialogs/ImGuiFonts.h"

#include "platform/fonts/FreeTypeOverlayText.h"
#include "platform/system/TextCodec.h"

#include <algorithm>
#include <string>

namespace tsukimi::platform {

namespace {

constexpr ImWchar Backslash = 0x5C;

// Lead bytes of the code page's double-byte characters: they are left out of the single-byte list,
// and each one starts the pairs built below.
bool IsLead(unsigned c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Code points of a UTF-8 text.
void AppendCodePoints(const std::string& utf8, std::vector<unsigned>& out)
{
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The first byte alone sets the sequence length and continuation bytes are not checked. A
        // sequence cut short at the end still yields its partial value, then i passes the size and
        // the loop ends.
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        unsigned cp = length == 1 ? c : c & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < utf8.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += length;
    }
}

} // namespace

std::vector<ImWchar> Cp932GlyphRanges()
{
    // Every byte and byte pair of the code page, decoded at once; the
    // undecodable ones come back as U+FFFD and are dropped.
    std::string all;
    for (unsigned c = 0x20; c <= 0xDF; ++c)
        if (!IsLead(c) && c != 0x7F && c != 0x80 && c != 0xA0) all += static_cast<char>(c);
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLead(lead)) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            all += static_cast<char>(lead);
            all += static_cast<char>(trail);
        }
    }
    std::vector<unsigned> points;
    AppendCodePoints(SjisToUtf8(all), points);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::vector<ImWchar> ranges;
    // Runs of consecutive points become one pair: 0x20, 0x21, 0x22, 0x30 give (0x20, 0x22) and
    // (0x30, 0x30). U+FFFD and points above 0xFFFF never enter the 16-bit ranges.
    for (size_t i = 0; i < points.size();) {
        const unsigned first = points[i];
        if (first == 0xFFFD || first > 0xFFFF) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < points.size() && points[j + 1] == points[j] + 1 && points[j + 1] <= 0xFFFF &&
               points[j + 1] != 0xFFFD)
            ++j;
        ranges.push_back(static_cast<ImWchar>(first));
        ranges.push_back(static_cast<ImWchar>(points[j]));
        i = j + 1;
    }
    ranges.push_back(0);
    return ranges;
}

std::vector<ImWchar> WithoutBackslash(const std::vector<ImWchar>& ranges)
{
    std::vector<ImWchar> out;
    for (size_t i = 0; i + 1 < ranges.size() && ranges[i] != 0; i += 2) {
        const ImWchar first = ranges[i], last = ranges[i + 1];
        // A range holding the backslash is split around it: (0x20, 0x7E) becomes (0x20, 0x5B) and
        // (0x5D, 0x7E). A range of the backslash alone leaves nothing.
        if (first <= Backslash && Backslash <= last) {
            if (first < Backslash)
                out.insert(out.end(), {first, static_cast<ImWchar>(Backslash - 1)});
            if (Backslash < last)
                out.insert(out.end(), {static_cast<ImWchar>(Backslash + 1), last});
        } else {
            out.insert(out.end(), {first, last});
        }
    }
    out.push_back(0);
    return out;
}

bool AddDialogFont(ImFontAtlas& atlas, float pixelSize, std::vector<ImWchar>& ranges)
{
    int faceIndex = 0;
    // The monospaced face is looked up only when the Japanese face exists, since its one glyph is
    // merged into that font and cannot stand alone.
    const std::string file = FindJapaneseFont("IPAGothic", &faceIndex);
    ImFont* font = nullptr;
    int asciiIndex = 0;
    const std::string ascii = file.empty() ? std::string{} : FindAsciiFont(&asciiIndex);
    // The Japanese face gives the metrics and every glyph but the
    // backslash, which it may draw as a yen sign: that one comes from the
    // monospaced face when there is one.
    static const ImWchar backslashOnly[] = {Backslash, Backslash, 0};
    if (!file.empty()) {
        // The backslash leaves the Japanese ranges only when another face will supply it, so the
        // glyph is never lost.
        if (!ascii.empty()) ranges = WithoutBackslash(ranges);
        ImFontConfig config;
        config.FontNo = faceIndex;
        config.OversampleH = 1; // the gothic face is hinted for screens
        config.OversampleV = 1;
        config.PixelSnapH = true;
        font = atlas.AddFontFromFileTTF(file.c_str(), pixelSize, &config, ranges.data());
    }
    if (font && !ascii.empty()) {
        ImFontConfig config;
        config.FontNo = asciiIndex;
        // Merge mode adds these glyphs to the font added just before rather than making a new
        // font.
        config.MergeMode = true;
        config.PixelSnapH = true;
        atlas.AddFontFromFileTTF(ascii.c_str(), pixelSize, &config, backslashOnly);
    }
    // ImGui's built-in font is used when no Japanese face loaded. The atlas is built either way,
    // and the return value tells which case happened.
    if (!font) atlas.AddFontDefault();
    atlas.Build();
    return font != nullptr;
}

} // namespace tsukimi::platform
