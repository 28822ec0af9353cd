#include "platform/fonts/FontMatch.h"
#include "platform/fonts/FreeTypeOverlayText.h"

#include "platform/system/TextCodec.h"

#include <fontconfig/fontconfig.h>

namespace tsukimi::platform {

FaceMatch MatchJapaneseFace(FcConfig* config, const std::string& family)
{
    FaceMatch found;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return found;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return found;

    FcChar8* value = nullptr;
    FcLangSet* languages = nullptr;
    const bool japanese =
        FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
        FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    if (japanese && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) {
        found.path = reinterpret_cast<const char*>(value);
        if (FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch && value)
            found.family = reinterpret_cast<const char*>(value);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &found.index) != FcResultMatch) found.index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

std::string FindJapaneseFont(const std::string& familyUtf8, int* faceIndex)
{
    *faceIndex = 0;
    // A configuration of our own, released after the lookup, rather than
    // the library's process-wide one.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return {};
    FaceMatch match = MatchJapaneseFace(config, familyUtf8);
    if (match.path.empty() && !familyUtf8.empty()) match = MatchJapaneseFace(config, {});
    FcConfigDestroy(config);
    *faceIndex = match.index;
    return match.path;
}

std::unique_ptr<OverlayText> CreateOverlayText(std::string_view family)
{
    int faceIndex = 0;
    const std::string file = FindJapaneseFont(SjisToUtf8(family), &faceIndex);
    return std::make_unique<FreeTypeOverlayText>(file, faceIndex);
}

} // namespace tsukimi::platform
