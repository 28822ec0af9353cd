/*
 * Tests reading and writing the settings text: line syntax, number and boolean parsing, the user
 * settings with their defaults and clamps, the game definition, and the voice and font lists.
 * TSettingsText holds the lines; ReadUserSettings, ReadGameDefinition, ReadVoiceList and
 * ReadFontList fill records from it, and WriteUserSettings writes a record back into the same text
 * object, so a read after a write checks the round trip. The range test takes its keys and bounds
 * from SettingRanges.h.
 */
#include "shell/SystemConfig.h"

#include "SettingRanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace tsukimi {
namespace {

TEST(SettingsText, FileSyntax)
{
    // Mixed CRLF and LF endings, a duplicate key in another case, a line with no '=', an empty
    // value and a value holding '='.
    const TSettingsText text("; comment line\r\nFPSLimit=60\r\nfpslimit=30\nNoEquals\nEmpty=\nKey=a=b\r\n");
    EXPECT_EQ(text.Value("FPSLIMIT"), "60") << "first line wins, key case ignored";
    EXPECT_EQ(text.Value("Empty"), "");
    EXPECT_EQ(text.Value("Key"), "a=b") << "value runs from the first '='";
    EXPECT_EQ(text.Value("Missing"), "");
    EXPECT_EQ(text.Value("NoEquals"), "");
    // A comment line is not a key, so its whole text finds nothing.
    EXPECT_EQ(text.Value("; comment line"), "");
}

TEST(SettingsText, Numbers)
{
    struct Case
    {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},      {"-7", -7},         {"+5", 5},       {" 12", 12},    {"$FF", 255},
        {"$ff", 255},    {"$FFFFFFFF", -1},  {"$1FFFFFFFF", 9}, {"12x", 9},   {"", 9},
        {"$", 9},        {"x", 9},           {"2147483647", 2147483647},      {"2147483648", 9},
        {"-2147483648", -2147483647 - 1},    {"0x10", 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSettingInt(c.text, 9), c.expected) << '"' << c.text << '"';
    // The 64-bit parser takes hexadecimal past 32 bits.
    EXPECT_EQ(ParseSettingInt64("$123456789", 0), 0x123456789LL);
    EXPECT_TRUE(ParseSettingBool("TRUE", false));
    EXPECT_FALSE(ParseSettingBool("False", true));
    // A word that is neither true nor false returns the fallback, and "1" is not taken as true.
    EXPECT_TRUE(ParseSettingBool("yes", true));
    EXPECT_FALSE(ParseSettingBool("1", false));
}

TEST(UserSettings, FileDefaultsBuiltInsAndClamps)
{
    // A record built in code holds built-in defaults, which differ from the defaults a read gives
    // a missing key: FPSDeactiveDecay 0 against 100, BGMVolume 256 against 255.
    TUserSettings builtIn;
    EXPECT_EQ(builtIn.FPSDeactiveDecay, 0);
    EXPECT_EQ(builtIn.ScriptFrameSkip, 1);
    EXPECT_EQ(builtIn.BGMVolume, 256);

    TUserSettings user;
    // CacheSize -5 checks the lower clamp; Force43AspectMode is given without ManualAspectMode.
    ReadUserSettings(TSettingsText("fpslimit=60\r\nCacheSize=-5\r\nForce43AspectMode=0\r\n"), user);
    EXPECT_EQ(user.FPSLimit, 60);
    EXPECT_EQ(user.FPSDeactiveDecay, 100) << "file default for a missing key";
    EXPECT_EQ(user.KeyCallbackTime, 500);
    EXPECT_EQ(user.BGMVolume, 255);
    EXPECT_EQ(user.ExVolume[12], 256);
    EXPECT_EQ(user.MinimizeOverrideTitle, "none");
    EXPECT_EQ(user.CacheSize, 0);
    EXPECT_EQ(user.SkipTransitions, 0);
    EXPECT_EQ(user.CameraShake, 1);
    EXPECT_EQ(user.ManualAspectMode, 0) << "the older key applies when the newer is absent";
    // Reads into the same record: 600000000 clamps to 536870912, and with both aspect keys present
    // ManualAspectMode wins.
    ReadUserSettings(TSettingsText("CacheSize=600000000\r\nForce43AspectMode=0\r\nManualAspectMode=2\r\n"), user);
    EXPECT_EQ(user.CacheSize, 536870912);
    EXPECT_EQ(user.ManualAspectMode, 2);
    // A font name of "none" reads as empty, and StyleColor takes "$" hexadecimal.
    ReadUserSettings(TSettingsText("Font[3].Name=none\r\nFont[2].Name=IPAGothic\r\nFont[2].StyleColor=$FF8000\r\n"), user);
    EXPECT_EQ(user.Font[3].Name, "");
    EXPECT_EQ(user.Font[2].Name, "IPAGothic");
    EXPECT_EQ(user.Font[2].StyleColor, 0xFF8000);
}

// Both ends of the 32-bit range (as decimal and as "$" hexadecimal) land in
// each key's range; a switch keeps what was written; one past the range does
// not parse and gives the key's default, which lies in the range too.
TEST(Settings, EveryIntegerIsClampedToItsRangeWhenRead)
{
    // Low and High are reached both as decimal and as "$" hexadecimal, "$80000000" wrapping to
    // Low; the two texts one past the range have no parsed value.
    constexpr int Low = std::numeric_limits<int>::min(), High = std::numeric_limits<int>::max();
    const struct
    {
        const char* text;
        std::optional<int> parsed;
    } values[] = {{"2147483647", High}, {"$7FFFFFFF", High}, {"-2147483648", Low}, {"$80000000", Low},
                  {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}};
    for (const auto& value : values) {
        SCOPED_TRACE(value.text);
        TUserSettings user;
        // Each round sets every user key at once to the same text.
        ReadUserSettings(TSettingsText(testing::UserSettingsText(value.text)), user);
        for (const auto& setting : testing::UserIntSettings()) {
            const int read = setting.get(user);
            EXPECT_GE(read, setting.min) << setting.key;
            EXPECT_LE(read, setting.max) << setting.key;
            // StyleColor keys are checked only against their bounds, not for the clamped value.
            if (value.parsed && setting.key.find("StyleColor") == std::string::npos) {
                // A switch's range is all of them: it keeps what was written.
                EXPECT_EQ(read, std::clamp(*value.parsed, setting.min, setting.max)) << setting.key;
            }
        }
        std::string game;
        // Game keys are written the same way, one "key=value" line each; only the bounds are
        // checked here.
        for (const auto& setting : testing::GameIntSettings()) game += setting.key + "=" + value.text + "\r\n";
        TGameDefinition definition;
        ReadGameDefinition(TSettingsText(game), definition);
        for (const auto& setting : testing::GameIntSettings()) {
            EXPECT_GE(setting.get(definition), setting.min) << setting.key;
            EXPECT_LE(setting.get(definition), setting.max) << setting.key;
        }
    }
}

TEST(UserSettings, SaveKeepsCommentsAndUnknownKeysAndDropsDefaults)
{
    // Holds a comment, a key no record knows, a key in the wrong case and an actor volume that
    // will be set back to its default.
    TSettingsText text("# my settings\r\nUnknownKey=keep me\r\nfpslimit=20\r\nActorVolume[3]=100\r\n");
    TUserSettings user;
    ReadUserSettings(text, user);
    user.FPSLimit = 60;
    user.ActorVolume[3] = 256;
    user.ActorMute[4] = 1;
    user.Font[0].StyleColor = 0xABC;
    user.SkipTransitions = 1;
    user.CameraShake = 0;
    WriteUserSettings(text, user);
    const std::string out = text.Text();
    // The comment and the unknown key keep their place, and the existing line is rewritten in the
    // key's own case.
    EXPECT_EQ(out.rfind("# my settings\r\nUnknownKey=keep me\r\nFPSLimit=60\r\n", 0), 0u) << out;
    // A key back at its read default is dropped; ActorMute[5] stays out because it was never
    // changed.
    EXPECT_EQ(out.find("ActorVolume[3]"), std::string::npos);
    EXPECT_NE(out.find("ActorMute[4]=1\r\n"), std::string::npos);
    EXPECT_EQ(out.find("ActorMute[5]"), std::string::npos);
    // An empty font name is written as "none", and a color as "$" with six hexadecimal digits.
    EXPECT_NE(out.find("Font[0].Name=none\r\n"), std::string::npos);
    EXPECT_NE(out.find("Font[0].StyleColor=$000ABC\r\n"), std::string::npos);
    EXPECT_NE(out.find("MinimizeOverrideTitle=none\r\n"), std::string::npos);
    // An emptied text value removes its line.
    user.MinimizeOverrideTitle.clear();
    WriteUserSettings(text, user);
    EXPECT_EQ(text.Text().find("MinimizeOverrideTitle"), std::string::npos);
    // Reading back gives the same record.
    TUserSettings again;
    // ActorVolume[3] is back to 256 because the missing key gets its read default.
    ReadUserSettings(text, again);
    EXPECT_EQ(again.FPSLimit, 60);
    EXPECT_EQ(again.ActorMute[4], 1);
    EXPECT_EQ(again.ActorVolume[3], 256);
    EXPECT_EQ(again.SkipTransitions, 1) << "written back and read like the others";
    EXPECT_EQ(again.CameraShake, 0);
}

TEST(GameDefinition, KeysAndDefaults)
{
    TGameDefinition game;
    // The text gives the width but no height, a key beyond 32 bits, a false flag and a DLL entry
    // with three comma fields.
    ReadGameDefinition(TSettingsText("GameTitle=Moon\r\nScreenWidth=1280\r\nCodeKey=$1234567890\r\n"
                                     "OldFilePackMBCSMode=false\r\nDLLObject[2]=extra.dll, param ,x\r\n"),
                       game);
    EXPECT_EQ(game.GameTitle, "Moon");
    EXPECT_EQ(game.ScreenWidth, 1280);
    // Keys not in the text get the definition's defaults.
    EXPECT_EQ(game.ScreenHeight, 600);
    // Only the low six hexadecimal digits of the written key are expected.
    EXPECT_EQ(game.CodeKey, 0x567890u);
    EXPECT_FALSE(game.OldFilePackMBCSMode);
    EXPECT_TRUE(game.OldPlayModeAutoCancel);
    EXPECT_EQ(game.DLLObject[2].File, "extra.dll");
    // The parameter keeps its spaces and the third field does not show up in either member.
    EXPECT_EQ(game.DLLObject[2].Parameter, " param ");
    TGameDefinition plain;
    ReadGameDefinition(TSettingsText("CodeKey=oops"), plain);
    // A CodeKey that does not parse leaves the expected default.
    EXPECT_EQ(plain.CodeKey, 52046u);
}

TEST(Lists, VoiceAndFontLists)
{
    std::array<std::vector<std::string>, 32> voices;
    // Names are split at commas and trimmed, and the "// old" part is dropped; unlisted actors
    // stay empty.
    ReadVoiceList(TSettingsText("act[0]=aki, haru ,natsu // old\r\nact[31]=fuyu\r\n"), voices);
    EXPECT_EQ(voices[0], (std::vector<std::string>{"aki", "haru", "natsu"}));
    EXPECT_EQ(voices[31], std::vector<std::string>{"fuyu"});
    EXPECT_TRUE(voices[1].empty());

    std::array<std::vector<TFontListEntry>, 8> fonts;
    const std::vector<platform::InstalledFace> installed = {
        {"Gothic", false}, {"Mono", true}, {"@Vertical", false}, {"System", false}, {"Terminal", true}};
    ReadFontList(TSettingsText("font[0].list[0]=System\r\nfont[0].list[1]=mybitmap\r\n"
                               "font[1].list[5]=system_fix\r\nfont[2].list[0]=system_pro\r\n"),
                 fonts, installed);
    // "System" expands to Gothic and Mono, and a name not installed stays as given, marked as
    // shipped.
    ASSERT_EQ(fonts[0].size(), 3u);
    EXPECT_EQ(fonts[0][0].Name, "Gothic");
    EXPECT_FALSE(fonts[0][0].Shipped);
    EXPECT_EQ(fonts[0][1].Name, "Mono");
    EXPECT_EQ(fonts[0][2].Name, "mybitmap");
    EXPECT_TRUE(fonts[0][2].Shipped);
    ASSERT_EQ(fonts[1].size(), 1u);
    // "system_fix" gives only the face flagged true and "system_pro" only the one flagged false;
    // index 5 with nothing before it still fills the list.
    EXPECT_EQ(fonts[1][0].Name, "Mono");
    ASSERT_EQ(fonts[2].size(), 1u);
    EXPECT_EQ(fonts[2][0].Name, "Gothic");
}

} // namespace
} // namespace tsukimi
