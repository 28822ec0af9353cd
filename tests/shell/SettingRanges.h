/*
 * Lists the integer keys of the player's settings and of the game definition, each with its key
 * text as written in a settings file, the range a read value must end up in, and an accessor that
 * fetches the field from a parsed record. UserIntSettings and GameIntSettings build a fresh list
 * on each call through AddSetting. UserSettingsText turns the user list into file text that gives
 * every key one value, so a test can read it back and compare each field with its entry's bounds.
 */
#pragma once
// Every integer key of the player's settings and of the game definition,
// with the range a value read from the file is clamped to (a switch or
// choice keeps any value), as the documentation gives them.
#include "shell/SystemData.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tsukimi::testing {

// One integer key of `Record` and where its value must lie.
template <class Record>
struct IntSetting
{
    // The key exactly as it appears in the settings text, index suffix included, for example
    // "Font[3].StyleColor" or "ExVolume[12]".
    std::string key;
    // The defaults span the whole int range, so an entry built without bounds accepts every value.
    int min = std::numeric_limits<int>::min();
    int max = std::numeric_limits<int>::max();
    // Reads this key's field from a record, so a test can check any key against min and max
    // without naming the field itself.
    std::function<int(const Record&)> get;
};

using UserIntSetting = IntSetting<TUserSettings>;
using GameIntSetting = IntSetting<TGameDefinition>;

// Appends one entry to keys, so the list keeps the order of the calls.
template <class Record>
void AddSetting(std::vector<IntSetting<Record>>& keys, std::string key, int min, int max,
                std::function<int(const Record&)> get)
{
    keys.push_back({std::move(key), min, max, std::move(get)});
}

inline std::vector<UserIntSetting> UserIntSettings()
{
    // Any and All together cover every int and mark a switch or choice, whose value is kept as
    // written.
    constexpr int Any = std::numeric_limits<int>::min(), All = std::numeric_limits<int>::max();
    // Ms caps the delay keys and Volume caps every volume key, including the indexed extra and
    // actor volumes below.
    constexpr int Ms = 600000, Volume = 32767;
    std::vector<UserIntSetting> keys;
    // Fixes the record type, so the macro and the loops below can pass a plain lambda as the
    // accessor.
    const auto add = [&keys](std::string key, int min, int max, std::function<int(const TUserSettings&)> get) {
        AddSetting(keys, std::move(key), min, max, std::move(get));
    };
// Stringizes the field name, so each key's text is identical to the member it reads; 39 keys are
// added this way.
#define TSUKIMI_KEY(name, min, max) add(#name, min, max, [](const TUserSettings& u) { return u.name; })
    TSUKIMI_KEY(FullScreen, Any, All);
    TSUKIMI_KEY(ColorMode, Any, All);
    TSUKIMI_KEY(FPSLimit, 0, 1000);
    TSUKIMI_KEY(FPSDeactiveDecay, 0, 100);
    TSUKIMI_KEY(StreamLength, 16384, 4194304);
    TSUKIMI_KEY(Interlace, Any, All);
    TSUKIMI_KEY(CacheSize, 0, 536870912);
    TSUKIMI_KEY(MovieDecoder, Any, All);
    TSUKIMI_KEY(CRCCheck, Any, All);
    TSUKIMI_KEY(TaskTrayMode, 0, 3);
    TSUKIMI_KEY(ForceDirectSoundMode, Any, All);
    TSUKIMI_KEY(ScriptFrameSkip, 0, 10);
    TSUKIMI_KEY(BitBltMode, Any, All);
    TSUKIMI_KEY(DirectSoundStickFocus, Any, All);
    TSUKIMI_KEY(KeyCallbackTime, 0, Ms);
    TSUKIMI_KEY(DeactiveSystemStop, Any, All);
    TSUKIMI_KEY(MinimizeSystemStop, Any, All);
    TSUKIMI_KEY(TextureFilterMode, Any, All);
    TSUKIMI_KEY(GraphicIntegerMode, Any, All);
    TSUKIMI_KEY(MouseHideTime, 0, 86400000);
    TSUKIMI_KEY(VSyncMode, Any, All);
    TSUKIMI_KEY(FullScreenDispMode, Any, All);
    TSUKIMI_KEY(StyOnTop, Any, All);
    TSUKIMI_KEY(ManualAspectMode, Any, All);
    TSUKIMI_KEY(AspectWidth, 0, 65535);
    TSUKIMI_KEY(AspectHeight, 0, 65535);
    TSUKIMI_KEY(NoChangeSizeFullScreenMode, Any, All);
    TSUKIMI_KEY(AspectStretchBlt, Any, All);
    TSUKIMI_KEY(RealDisplayModes, Any, All);
    TSUKIMI_KEY(BGMVolume, 0, Volume);
    TSUKIMI_KEY(VOICEVolume, 0, Volume);
    TSUKIMI_KEY(SEVolume, 0, Volume);
    TSUKIMI_KEY(BGMMute, Any, All);
    TSUKIMI_KEY(VOICEMute, Any, All);
    TSUKIMI_KEY(SEMute, Any, All);
    TSUKIMI_KEY(MessageSpeed, 0, Ms);
    TSUKIMI_KEY(MessageAlpha, 0, 255);
    TSUKIMI_KEY(AutoPlayWaitTime, 0, Ms);
    TSUKIMI_KEY(AutoPlayClickTime, 0, Ms);
#undef TSUKIMI_KEY
    // Indexed keys use brackets and, for fonts, a dotted member: 8 fonts give 24 keys, 13 extra
    // channels give 26 and 32 actors give 64, 153 keys in all with the named ones.
    for (int i = 0; i < 8; ++i) {
        const std::string font = "Font[" + std::to_string(i) + "].";
        add(font + "Style", Any, All, [i](const TUserSettings& u) { return u.Font[i].Style; });
        add(font + "AA", Any, All, [i](const TUserSettings& u) { return u.Font[i].AA; });
        add(font + "StyleColor", 0, 0xFFFFFF, [i](const TUserSettings& u) { return u.Font[i].StyleColor; });
    }
    for (int i = 0; i < 13; ++i) {
        add("ExVolume[" + std::to_string(i) + "]", 0, Volume, [i](const TUserSettings& u) { return u.ExVolume[i]; });
        add("ExMute[" + std::to_string(i) + "]", Any, All, [i](const TUserSettings& u) { return u.ExMute[i]; });
    }
    for (int i = 0; i < 32; ++i) {
        add("ActorVolume[" + std::to_string(i) + "]", 0, Volume,
            [i](const TUserSettings& u) { return u.ActorVolume[i]; });
        add("ActorMute[" + std::to_string(i) + "]", Any, All, [i](const TUserSettings& u) { return u.ActorMute[i]; });
    }
    return keys;
}

// The game definition's 12 integer keys; every one has explicit bounds except MinimizeSystemStop,
// which keeps any value.
inline std::vector<GameIntSetting> GameIntSettings()
{
    constexpr int Any = std::numeric_limits<int>::min(), All = std::numeric_limits<int>::max();
    std::vector<GameIntSetting> keys;
    const auto add = [&keys](std::string key, int min, int max, std::function<int(const TGameDefinition&)> get) {
        AddSetting(keys, std::move(key), min, max, std::move(get));
    };
#define TSUKIMI_KEY(name, min, max) add(#name, min, max, [](const TGameDefinition& g) { return g.name; })
    TSUKIMI_KEY(ScreenWidth, 1, 4096);
    TSUKIMI_KEY(ScreenHeight, 1, 4096);
    TSUKIMI_KEY(MinimizeSystemStop, Any, All);
    TSUKIMI_KEY(ThumWidth, 0, 4096);
    TSUKIMI_KEY(ThumHeight, 0, 4096);
    TSUKIMI_KEY(ThumbScale, 1, 2);
    TSUKIMI_KEY(QuickSaveCount, 1, 999);
    TSUKIMI_KEY(MulSEVolume, 0, 32767);
    TSUKIMI_KEY(MulBGMVolume, 0, 32767);
    TSUKIMI_KEY(MulVOICEVolume, 0, 32767);
    TSUKIMI_KEY(DirectSoundLockTime, 0, 600000);
    TSUKIMI_KEY(ScriptMemoryLimit, 1, 1048576);
#undef TSUKIMI_KEY
    return keys;
}

// Every integer key of the player's settings set to `value`.
inline std::string UserSettingsText(const std::string& value)
{
    // One "key=value" line per entry, each ended with CRLF; with value "$7FFFFFFF" every key is
    // set to the top of the int range.
    std::string text;
    for (const UserIntSetting& setting : UserIntSettings()) text += setting.key + "=" + value + "\r\n";
    return text;
}

} // namespace tsukimi::testing
