/*
 * Finds font files through fontconfig, both for Japanese text and for ASCII overlay text.
 * MatchFace asks for fontconfig's best match for a family and language. MatchJapaneseFace accepts
 * that match only when its language set covers Japanese exactly, and FindJapaneseFace retries with
 * no family when the named one fails. FindJapaneseFont and CreateFreeTypeOverlayText each load
 * their own configuration, copy what they need and destroy it before returning.
 */
#include "platform/fonts/FontMatch.h"
#include "platform/fonts/FreeTypeOverlayText.h"

#include "platform/system/TextCodec.h"

#include <fontconfig/fontconfig.h>

namespace tsukimi::platform {

namespace {

// fontconfig's best match for `family` (empty: any) among faces for
// `language`; null when there is none. The caller destroys it.
FcPattern* MatchFace(FcConfig* config, const std::string& family, const char* language)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    // Substitution fills in defaults before matching, so FcFontMatch may return a face of another
    // family or language; callers check the result.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

bool CoversJapanese(FcPattern* match)
{
    FcLangSet* languages = nullptr;
    // Only FcLangEqual counts, so a set whose Japanese entry differs by territory does not cover
    // Japanese.
    return FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
           FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

} // namespace

FaceMatch MatchJapaneseFace(FcConfig* config, const std::string& family)
{
    FaceMatch found;
    FcPattern* match = MatchFace(config, family, "ja");
    if (match == nullptr) return found;
    FcChar8* value = nullptr;
    // A match without Japanese or without a file leaves found with an empty path, which callers
    // read as no match.
    if (CoversJapanese(match) && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) {
        found.path = reinterpret_cast<const char*>(value);
        if (FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch && value)
            found.family = reinterpret_cast<const char*>(value);
        // When the match gives no index, index 0 is used, which is the file's first face.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &found.index) != FcResultMatch) found.index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

namespace {

FaceMatch FindJapaneseFace(FcConfig* config, const std::string& familyUtf8)
{
    FaceMatch match = MatchJapaneseFace(config, familyUtf8);
    // A named family that fails is retried as any Japanese face; an empty family is not tried a
    // second time.
    if (match.path.empty() && !familyUtf8.empty()) match = MatchJapaneseFace(config, {});
    return match;
}

// A monospaced face for ASCII. One that covers Japanese is skipped: it may
// draw the backslash as a yen sign, which is what this face is for.
FaceMatch FindAsciiFace(FcConfig* config)
{
    FaceMatch found;
    // Families are tried in order, and the first match that does not cover Japanese and has a file
    // wins. found keeps the family asked for, not the matched one.
    for (const char* family : {"DejaVu Sans Mono", "monospace", "sans-serif"}) {
        FcPattern* match = MatchFace(config, family, "en");
        if (match == nullptr) continue;
        FcChar8* file = nullptr;
        if (!CoversJapanese(match) &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            found.path = reinterpret_cast<const char*>(file);
            found.family = family;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &found.index) != FcResultMatch)
                found.index = 0;
        }
        FcPatternDestroy(match);
        if (!found.path.empty()) break;
    }
    return found;
}

} // namespace

// faceIndex must not be null. It is set to 0 before anything can fail, so an empty path always
// comes with index 0.
std::string FindJapaneseFont(const std::string& familyUtf8, int* faceIndex)
{
    *faceIndex = 0;
    // A configuration of our own, released after the lookup, rather than
    // the library's process-wide one.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return {};
    const FaceMatch match = FindJapaneseFace(config, familyUtf8);
    // The match holds its own string copies, so they outlive the configuration.
    FcConfigDestroy(config);
    *faceIndex = match.index;
    return match.path;
}

std::unique_ptr<FreeTypeOverlayText> CreateFreeTypeOverlayText(const std::string& familyUtf8)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return std::make_unique<FreeTypeOverlayText>(std::string{}, 0);
    const FaceMatch japanese = FindJapaneseFace(config, familyUtf8);
    const FaceMatch ascii = FindAsciiFace(config);
    FcConfigDestroy(config);
    return std::make_unique<FreeTypeOverlayText>(japanese.path, japanese.index, ascii.path,
                                                 ascii.index);
}

// The engine's Shift-JIS family name is converted to UTF-8 for fontconfig.
std::unique_ptr<OverlayText> CreateOverlayText(std::string_view family)
{
    return CreateFreeTypeOverlayText(SjisToUtf8(family));
}

} // namespace tsukimi::platform
