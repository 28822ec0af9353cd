/*
 * Turns a font's JSON source into a TFontSource, throwing SourceError at the first bad field with
 * its JSON location and the rule it breaks. SourceFromJson requires a name and exactly one of
 * "font" or "file", and accepts optional cell, oversampling, weight, colour, outline and shadow
 * settings. It then gathers characters from inline text, a text file and named sets into a
 * std::set, so the stored codes come out ascending and each appears once. Text is converted from
 * UTF-8 to Shift-JIS and split into character codes. Named sets come from CharacterSet, which
 * walks Shift-JIS code ranges.
 */
#include "FontSource.h"

#include "graphics/TextRun.h"
#include "platform/system/TextCodec.h"

#include "../common/ToolMain.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tsukimi::fonttool {
namespace {

using anim::JsonValue;

// Rejects non-numbers, fractions and values outside low..high inclusive; 3.5 or 300 for "cell"
// would throw.
int Integer(const JsonValue& v, const char* field, int low, int high)
{
    if (!v.IsNumber() || v.number != std::trunc(v.number) || v.number < low || v.number > high)
        throw SourceError(v.Where() + ": \"" + field + "\" must be a whole number from " +
                          std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(v.number);
}

// "#AARRGGBB" or "#RRGGBB" (opaque).
uint32_t Colour(const JsonValue& v, const char* field)
{
    const std::string& t = v.text;
    const bool ok = v.IsString() && (t.size() == 7 || t.size() == 9) && t[0] == '#' &&
                    t.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) throw SourceError(v.Where() + ": \"" + field + "\" must be \"#AARRGGBB\" or \"#RRGGBB\"");
    const auto value = static_cast<uint32_t>(std::stoul(t.substr(1), nullptr, 16));
    // A six-digit colour gets alpha FF: "#336699" becomes 0xFF336699. Eight digits are taken as
    // given.
    return t.size() == 7 ? value | 0xFF000000u : value;
}

// Only checks the type; returning v lets callers use the checked value directly.
const JsonValue& Object(const JsonValue& v, const char* field)
{
    if (!v.IsObject()) throw SourceError(v.Where() + ": \"" + field + "\" must be an object");
    return v;
}

// The two-byte codes from `first` to `last` whose trail bytes are valid and
// that have a character.
void AddRange(std::vector<uint32_t>& out, uint32_t first, uint32_t last)
{
    for (uint32_t code = first; code <= last; ++code) {
        const uint32_t trail = code & 0xFF;
        // Keeps only valid Shift-JIS trail bytes, 0x40..0xFC without 0x7F.
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) continue;
        // A code that converts to 0 is taken to have no character.
        if (platform::SjisCharToUnicode(code) != 0) out.push_back(code);
    }
}

void AddText(std::set<uint32_t>& codes, std::string_view utf8)
{
    // Characters without a Shift-JIS form become "?".
    const std::string sjis = platform::Utf8ToSjis(utf8);
    for (size_t i = 0; i < sjis.size();) {
        // NextCharCode advances i past each character; codes under 0x20, which are control
        // characters, are dropped.
        const uint32_t code = NextCharCode(sjis, i);
        if (code >= 0x20) codes.insert(code);
    }
}

} // namespace

std::optional<std::vector<uint32_t>> CharacterSet(std::string_view name)
{
    std::vector<uint32_t> codes;
    if (name == "ascii") {
        for (uint32_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
    } else if (name == "kana") {
        AddRange(codes, 0x8140, 0x81FC); // punctuation and signs
        AddRange(codes, 0x829F, 0x82F1); // hiragana
        AddRange(codes, 0x8340, 0x8396); // katakana
        // Half-width katakana are the single bytes 0xA1..0xDF.
        for (uint32_t c = 0xA1; c <= 0xDF; ++c) codes.push_back(c); // half-width katakana
    } else if (name == "jis1") {
        AddRange(codes, 0x889F, 0x9872);
    } else if (name == "jis2") {
        AddRange(codes, 0x989F, 0x9FFC);
        AddRange(codes, 0xE040, 0xEAA4);
    } else {
        return std::nullopt;
    }
    return codes;
}

TFontSource SourceFromJson(const JsonValue& root, const std::filesystem::path& folder)
{
    Object(root, "the source");
    TFontSource s;
    const JsonValue* name = root.Find("name");
    // "@" is refused because the vertical file is named "@NAME.of".
    if (!name || !name->IsString() || name->text.empty() ||
        name->text.find_first_of("\\/:@") != std::string::npos)
        throw SourceError("\"name\" must be a file name without \"\\\", \"/\", \":\" or \"@\"");
    s.name = name->text;
    const JsonValue* family = root.Find("font");
    const JsonValue* file = root.Find("file");
    // True both when both are given and when neither is.
    if ((family == nullptr) == (file == nullptr))
        throw SourceError("give either \"font\" (an installed family) or \"file\" (a TTF/OTF file)");
    if (family) {
        if (!family->IsString() || family->text.empty())
            throw SourceError(family->Where() + ": \"font\" must be a family name");
        s.family = family->text;
    } else {
        if (!file->IsString()) throw SourceError(file->Where() + ": \"file\" must be a path");
        // A relative path is taken from the source's folder; an absolute one replaces it.
        s.file = folder / file->text;
    }
    if (const JsonValue* cell = root.Find("cell")) {
        if (!cell->IsArray() || cell->items.size() != 2)
            throw SourceError(cell->Where() + ": \"cell\" must be [width, height]");
        // Each side is 1..256; without "cell" the 32 by 32 default stays.
        s.cellWidth = Integer(cell->items[0], "cell", 1, 256);
        s.cellHeight = Integer(cell->items[1], "cell", 1, 256);
    }
    if (const JsonValue* v = root.Find("oversampling")) s.oversampling = Integer(*v, "oversampling", 1, 16);
    if (const JsonValue* v = root.Find("weight")) s.weight = Integer(*v, "weight", 100, 1000);
    if (const JsonValue* v = root.Find("color")) s.colour = Colour(*v, "color");
    if (const JsonValue* v = root.Find("addMode")) {
        if (v->type != JsonValue::Type::Bool) throw SourceError(v->Where() + ": \"addMode\" must be true or false");
        s.addMode = v->boolean;
    }
    if (const JsonValue* v = root.Find("outline")) {
        Object(*v, "outline");
        if (const JsonValue* c = v->Find("color")) s.outlineColour = Colour(*c, "color");
        if (const JsonValue* w = v->Find("width")) s.outlineWidth = Integer(*w, "width", 0, 8);
    }
    if (const JsonValue* v = root.Find("shadow")) {
        Object(*v, "shadow");
        // An empty "shadow" object still turns the shadow on with its defaults.
        s.shadow = true;
        if (const JsonValue* c = v->Find("color")) s.shadowColour = Colour(*c, "color");
        if (const JsonValue* x = v->Find("dx")) s.shadowX = Integer(*x, "dx", -16, 16);
        if (const JsonValue* y = v->Find("dy")) s.shadowY = Integer(*y, "dy", -16, 16);
    }
    // The set removes duplicates across all three sources and sorts the codes, so single-byte
    // codes come before two-byte ones.
    std::set<uint32_t> codes;
    const JsonValue* chars = root.Find("characters");
    if (!chars) throw SourceError("\"characters\" is missing (\"text\", \"file\" and/or \"sets\")");
    Object(*chars, "characters");
    if (const JsonValue* t = chars->Find("text")) {
        if (!t->IsString()) throw SourceError(t->Where() + ": \"text\" must be a string");
        AddText(codes, t->text);
    }
    if (const JsonValue* f = chars->Find("file")) {
        if (!f->IsString()) throw SourceError(f->Where() + ": \"file\" must be a path");
        // The character file may be at most 2^24 bytes.
        const std::vector<uint8_t> bytes = tools::ReadToolFile(folder / f->text, uintmax_t{1} << 24);
        AddText(codes, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    if (const JsonValue* sets = chars->Find("sets")) {
        if (!sets->IsArray()) throw SourceError(sets->Where() + ": \"sets\" must be an array of names");
        for (const JsonValue& set : sets->items) {
            // A non-string or an unknown name gets the same error.
            const auto found = set.IsString() ? CharacterSet(set.text) : std::nullopt;
            if (!found)
                throw SourceError(set.Where() + ": a set is \"ascii\", \"kana\", \"jis1\" or \"jis2\"");
            codes.insert(found->begin(), found->end());
        }
    }
    codes.erase('\r');
    codes.erase('\n');
    // Fails when the sources together name no character.
    if (codes.empty()) throw SourceError("\"characters\" names no character");
    s.codes.assign(codes.begin(), codes.end());
    return s;
}

} // namespace tsukimi::fonttool
