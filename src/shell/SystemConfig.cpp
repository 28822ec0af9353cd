/*
 * Maps settings-file text onto the game definition and player settings records, and the player
 * settings back to text. Integer player keys live in four ordered tables. Each entry names the
 * key, its member, the fallback handed to ParseSettingInt and a clamp range. Reading and writing
 * walk the same tables in the same order, with the title, fonts and indexed volume arrays handled
 * between them. Game-definition keys are read one by one, and the voice and font lists expand from
 * indexed keys.
 */
#include "shell/SystemConfig.h"

#include "data/TextHelpers.h"
#include "data/TextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tsukimi {
namespace {

// Where a number read from a settings file is clamped to. Switches and
// choices (compared, never computed with) keep any value as written.
struct Range
{
    // Kept spans the whole int range, so clamping never changes the value.
    int min = std::numeric_limits<int>::min();
    int max = std::numeric_limits<int>::max();
};
constexpr Range Kept{};
// Up to 600000 ms, ten minutes.
constexpr Range Milliseconds{0, 600000};
constexpr Range Volume{0, 32767};

struct IntKey
{
    const char* name;
    int TUserSettings::*member;
    // The file default can differ from the member initialiser: FPSDeactiveDecay falls back to 100
    // here but is 0 with no file at all.
    int fileDefault;
    Range range;
};

// The player's integer keys in the order they are written.
constexpr IntKey kHeadKeys[] = {
    {"FullScreen", &TUserSettings::FullScreen, 0, Kept},
    {"ColorMode", &TUserSettings::ColorMode, 1, Kept},
    {"FPSLimit", &TUserSettings::FPSLimit, 40, {0, 1000}},
    {"FPSDeactiveDecay", &TUserSettings::FPSDeactiveDecay, 100, {0, 100}},
    {"StreamLength", &TUserSettings::StreamLength, 131072, {16384, 4194304}},
    {"Interlace", &TUserSettings::Interlace, 0, Kept},
    {"CacheSize", &TUserSettings::CacheSize, 0, {0, 536870912}},
    {"MovieDecoder", &TUserSettings::MovieDecoder, 1, Kept},
    {"CRCCheck", &TUserSettings::CRCCheck, 1, Kept},
    {"TaskTrayMode", &TUserSettings::TaskTrayMode, 0, {0, 3}},
    {"ForceDirectSoundMode", &TUserSettings::ForceDirectSoundMode, 0, Kept},
    {"ScriptFrameSkip", &TUserSettings::ScriptFrameSkip, 0, {0, 10}},
    {"BitBltMode", &TUserSettings::BitBltMode, 0, Kept},
    {"DirectSoundStickFocus", &TUserSettings::DirectSoundStickFocus, 1, Kept},
    {"KeyCallbackTime", &TUserSettings::KeyCallbackTime, 500, Milliseconds},
    {"DeactiveSystemStop", &TUserSettings::DeactiveSystemStop, 0, Kept},
    {"MinimizeSystemStop", &TUserSettings::MinimizeSystemStop, 0, Kept},
};
// After MinimizeOverrideTitle.
constexpr IntKey kMiddleKeys[] = {
    {"TextureFilterMode", &TUserSettings::TextureFilterMode, 0, Kept},
    {"GraphicIntegerMode", &TUserSettings::GraphicIntegerMode, 0, Kept},
    {"MouseHideTime", &TUserSettings::MouseHideTime, 10000, {0, 86400000}},
    {"VSyncMode", &TUserSettings::VSyncMode, 0, Kept},
    {"FullScreenDispMode", &TUserSettings::FullScreenDispMode, 0, Kept},
    {"StyOnTop", &TUserSettings::StyOnTop, 0, Kept},
    {"ManualAspectMode", &TUserSettings::ManualAspectMode, 1, Kept},
    {"AspectWidth", &TUserSettings::AspectWidth, 800, {0, 65535}},
    {"AspectHeight", &TUserSettings::AspectHeight, 600, {0, 65535}},
    {"NoChangeSizeFullScreenMode", &TUserSettings::NoChangeSizeFullScreenMode, 0, Kept},
    {"AspectStretchBlt", &TUserSettings::AspectStretchBlt, 0, Kept},
    {"RealDisplayModes", &TUserSettings::RealDisplayModes, 0, Kept},
};
// After the fonts.
constexpr IntKey kVolumeKeys[] = {
    {"BGMVolume", &TUserSettings::BGMVolume, 255, Volume},
    {"VOICEVolume", &TUserSettings::VOICEVolume, 255, Volume},
    {"SEVolume", &TUserSettings::SEVolume, 255, Volume},
    {"BGMMute", &TUserSettings::BGMMute, 0, Kept},
    {"VOICEMute", &TUserSettings::VOICEMute, 0, Kept},
    {"SEMute", &TUserSettings::SEMute, 0, Kept},
};
constexpr IntKey kTailKeys[] = {
    {"MessageSpeed", &TUserSettings::MessageSpeed, 20, Milliseconds},
    {"MessageAlpha", &TUserSettings::MessageAlpha, 255, {0, 255}},
    {"AutoPlayWaitTime", &TUserSettings::AutoPlayWaitTime, 100, Milliseconds},
    {"AutoPlayClickTime", &TUserSettings::AutoPlayClickTime, 3000, Milliseconds},
    {"SkipTransitions", &TUserSettings::SkipTransitions, 0, Kept},
    {"CameraShake", &TUserSettings::CameraShake, 1, Kept},
};

// Builds an indexed key name such as "Font[3].Name"; 64 bytes holds every name formatted here.
std::string Indexed(const char* format, int i)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, i);
    return buffer;
}

std::string Indexed2(const char* format, int i, int j)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, i, j);
    return buffer;
}

// Parses with the fallback, then clamps. A "StreamLength" of 1000 reads as 16384. The fallback is
// clamped too.
int Int(const TSettingsText& text, std::string_view key, int fallback, Range range = Kept)
{
    return std::clamp(ParseSettingInt(text.Value(key), fallback), range.min, range.max);
}

template <size_t N>
void ReadInts(const TSettingsText& text, TUserSettings& user, const IntKey (&keys)[N])
{
    // Through the pointer to member, each table entry writes its own field of `user`.
    for (const auto& key : keys)
        user.*key.member = Int(text, key.name, key.fileDefault, key.range);
}

template <size_t N>
void WriteInts(TSettingsText& text, const TUserSettings& user, const IntKey (&keys)[N])
{
    for (const auto& key : keys)
        text.Set(key.name, std::to_string(user.*key.member));
}

// Writes "$" and six hex digits of the low 24 bits: 0x1FF8040 gives "$FF8040".
std::string HexColour(int colour)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%06X", static_cast<unsigned>(colour) & 0xFFFFFFu);
    return buffer;
}

// The file-name part of a path (after the last "\" or "/"), two-byte aware.
std::string FileNamePart(std::string_view path)
{
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        // A lead byte and the byte after it are skipped together. A second byte equal to "\\" or
        // "/" therefore does not start a new name part.
        if (IsLeadByte(path[i])) {
            ++i;
            continue;
        }
        if (path[i] == '\\' || path[i] == '/')
            start = i + 1;
    }
    return std::string(path.substr(start));
}

} // namespace

void ReadGameDefinition(const TSettingsText& text, TGameDefinition& game)
{
    // A size outside 1 .. 4096 means the standard one.
    game.ScreenWidth = Int(text, "ScreenWidth", 800);
    // The clamp-free read is then checked: 0, a negative value or 5000 all become 800.
    if (game.ScreenWidth <= 0 || game.ScreenWidth > 4096) game.ScreenWidth = 800;
    game.ScreenHeight = Int(text, "ScreenHeight", 600);
    if (game.ScreenHeight <= 0 || game.ScreenHeight > 4096) game.ScreenHeight = 600;
    game.GameTitle = text.Value("GameTitle");
    game.FormCaption = text.Value("FormCaption");
    // A 64-bit number of which the low 24 bits are kept.
    game.CodeKey = static_cast<uint32_t>(ParseSettingInt64(text.Value("CodeKey"), 52046) & 0xFFFFFF);
    game.MinimizeSystemStop = Int(text, "MinimizeSystemStop", 0);
    game.FormCloseEventLabel = text.Value("FormCloseEventLabel");
    game.FormFreeEventLabel = text.Value("FormFreeEventLabel");
    game.FormMinimizeEnableEventLabel = text.Value("FormMinimizeEnableEventLabel");
    game.FormMinimizeDisableEventLabel = text.Value("FormMinimizeDisableEventLabel");
    game.OldFileErrorLevel = ParseSettingBool(text.Value("OldFileErrorLevel"), true);
    game.OldLoadTimeInvalidity = ParseSettingBool(text.Value("OldLoadTimeInvalidity"), true);
    game.OldPlayModeAutoCancel = ParseSettingBool(text.Value("OldPlayModeAutoCancel"), true);
    game.OldFilePackMBCSMode = ParseSettingBool(text.Value("OldFilePackMBCSMode"), true);
    game.OldStringWordEnable = ParseSettingBool(text.Value("OldStringWordEnable"), true);
    game.OldScriptReplaceAddReturnCode = ParseSettingBool(text.Value("OldScriptReplaceAddReturnCode"), true);
    game.OldAutoScreenChange = ParseSettingBool(text.Value("OldAutoScreenChange"), true);
    game.ThumWidth = Int(text, "ThumWidth", 128, {0, 4096});
    game.ThumHeight = Int(text, "ThumHeight", 96, {0, 4096});
    // A ThumbScale of 3 reads as 2, and 0 reads as 1.
    game.ThumbScale = Int(text, "ThumbScale", 1, {1, 2});
    game.QuickSaveCount = Int(text, "QuickSaveCount", 8, {1, 999});
    game.ConfigForceWindowMode = ParseSettingBool(text.Value("ConfigForceWindowMode"), false);
    game.MulSEVolume = Int(text, "MulSEVolume", 256, Volume);
    game.MulBGMVolume = Int(text, "MulBGMVolume", 256, Volume);
    game.MulVOICEVolume = Int(text, "MulVOICEVolume", 256, Volume);
    game.DefaultFont = text.Value("DefaultFont");
    game.DirectSoundLockTime = Int(text, "DirectSoundLockTime", 40, Milliseconds);
    // The limit is in MiB, from 1 MiB up to 1048576 MiB.
    game.ScriptMemoryLimit = Int(text, "ScriptMemoryLimit", 1024, {1, 1048576});
    for (int i = 0; i < 16; ++i) {
        // The first comma item is the file and the second the parameter; a missing item is empty.
        const auto items = SplitText(",", text.Value(Indexed("DLLObject[%d]", i)), false, 2, false);
        game.DLLObject[static_cast<size_t>(i)] = {items.size() > 0 ? items[0] : "",
                                                  items.size() > 1 ? items[1] : ""};
    }
}

void ReadUserSettings(const TSettingsText& text, TUserSettings& user)
{
    ReadInts(text, user, kHeadKeys);
    // A missing key reads as "none", while a key present with an empty value stays empty.
    user.MinimizeOverrideTitle = text.Has("MinimizeOverrideTitle") ? text.Value("MinimizeOverrideTitle") : "none";
    ReadInts(text, user, kMiddleKeys);
    // The older key comes first; the newer one wins when present.
    user.ManualAspectMode = Int(text, "Force43AspectMode", 1);
    if (text.Has("ManualAspectMode"))
        user.ManualAspectMode = Int(text, "ManualAspectMode", user.ManualAspectMode);
    for (int i = 0; i < 8; ++i) {
        auto& font = user.Font[static_cast<size_t>(i)];
        font.Name = text.Value(Indexed("Font[%d].Name", i));
        // "none" in any ASCII case is stored as an empty name; WriteUserSettings writes an empty
        // name back as "none".
        if (LowerText(font.Name, LowerMode::Ascii) == "none")
            font.Name.clear();
        font.Style = Int(text, Indexed("Font[%d].Style", i), 0);
        font.AA = Int(text, Indexed("Font[%d].AA", i), 1);
        // A colour: only its low 24 bits count.
        font.StyleColor = Int(text, Indexed("Font[%d].StyleColor", i), 0) & 0xFFFFFF;
    }
    ReadInts(text, user, kVolumeKeys);
    for (size_t i = 0; i < user.ExVolume.size(); ++i) {
        // Extra volumes fall back to 256 here, while the member initialisers leave them 0.
        user.ExVolume[i] = Int(text, Indexed("ExVolume[%d]", static_cast<int>(i)), 256, Volume);
        user.ExMute[i] = Int(text, Indexed("ExMute[%d]", static_cast<int>(i)), 0);
    }
    ReadInts(text, user, kTailKeys);
    for (size_t i = 0; i < user.ActorVolume.size(); ++i) {
        user.ActorVolume[i] = Int(text, Indexed("ActorVolume[%d]", static_cast<int>(i)), 256, Volume);
        user.ActorMute[i] = Int(text, Indexed("ActorMute[%d]", static_cast<int>(i)), 0);
    }
}

// Walks the same tables and blocks in the same order as ReadUserSettings. Force43AspectMode is not
// written.
void WriteUserSettings(TSettingsText& text, const TUserSettings& user)
{
    WriteInts(text, user, kHeadKeys);
    text.Set("MinimizeOverrideTitle", user.MinimizeOverrideTitle);
    WriteInts(text, user, kMiddleKeys);
    for (int i = 0; i < 8; ++i) {
        const auto& font = user.Font[static_cast<size_t>(i)];
        text.Set(Indexed("Font[%d].Name", i), font.Name.empty() ? "none" : font.Name);
        text.Set(Indexed("Font[%d].Style", i), std::to_string(font.Style));
        text.Set(Indexed("Font[%d].AA", i), std::to_string(font.AA));
        text.Set(Indexed("Font[%d].StyleColor", i), HexColour(font.StyleColor));
    }
    WriteInts(text, user, kVolumeKeys);
    for (size_t i = 0; i < user.ExVolume.size(); ++i) {
        text.Set(Indexed("ExVolume[%d]", static_cast<int>(i)), std::to_string(user.ExVolume[i]));
        text.Set(Indexed("ExMute[%d]", static_cast<int>(i)), std::to_string(user.ExMute[i]));
    }
    WriteInts(text, user, kTailKeys);
    for (size_t i = 0; i < user.ActorVolume.size(); ++i) {
        const int volume = user.ActorVolume[i], mute = user.ActorMute[i];
        // An actor at volume 256 or mute 0 is written with an empty value instead of the number.
        text.Set(Indexed("ActorVolume[%d]", static_cast<int>(i)), volume == 256 ? "" : std::to_string(volume));
        text.Set(Indexed("ActorMute[%d]", static_cast<int>(i)), mute == 0 ? "" : std::to_string(mute));
    }
}

void ReadVoiceList(const TSettingsText& text, std::array<std::vector<std::string>, 32>& lists)
{
    // Each list is cleared first, so reading again replaces it. Empty names are dropped.
    for (size_t i = 0; i < lists.size(); ++i) {
        lists[i].clear();
        for (auto& name : SplitText(",", text.Value(Indexed("act[%d]", static_cast<int>(i))), true, 0, true))
            if (!name.empty())
                lists[i].push_back(std::move(name));
    }
}

void ReadFontList(const TSettingsText& text, std::array<std::vector<TFontListEntry>, 8>& lists,
                  const std::vector<platform::InstalledFace>& installed)
{
    // These names, compared lower-cased, are never taken from the installed faces. Empty names and
    // names starting with "@" are skipped too.
    static const char* const kExcluded[] = {"terminal", "system", "fixedsys", "small fonts"};
    auto addInstalled = [&](std::vector<TFontListEntry>& list, int pitch) {
        for (const auto& face : installed) {
            if (face.Name.empty() || face.Name[0] == '@')
                continue;
            const std::string lower = LowerText(face.Name, LowerMode::Ascii);
            if (std::any_of(std::begin(kExcluded), std::end(kExcluded), [&](const char* x) { return lower == x; }))
                continue;
            // Pitch 0 takes every face, 1 only fixed-pitch faces, and 2 only faces that are not
            // fixed-pitch.
            if ((pitch == 1 && !face.FixedPitch) || (pitch == 2 && face.FixedPitch))
                continue;
            list.push_back({face.Name, false});
        }
    };
    for (int i = 0; i < 8; ++i) {
        auto& list = lists[static_cast<size_t>(i)];
        list.clear();
        // Up to 32 entries per list. Empty ones are skipped, so list[0] and list[5] both count
        // despite gaps.
        for (int j = 0; j < 32; ++j) {
            const std::string value = text.Value(Indexed2("font[%d].list[%d]", i, j));
            if (value.empty())
                continue;
            // Only the lower-cased file-name part is compared with the keywords:
            // "fonts\System_Fix" expands to installed fixed-pitch faces. Any other value is kept
            // whole as a shipped entry.
            const std::string name = LowerText(FileNamePart(value), LowerMode::Ascii);
            if (name == "system")
                addInstalled(list, 0);
            else if (name == "system_fix")
                addInstalled(list, 1);
            else if (name == "system_pro")
                addInstalled(list, 2);
            else
                list.push_back({value, true});
        }
    }
}

} // namespace tsukimi
