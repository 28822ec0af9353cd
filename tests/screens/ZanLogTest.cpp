// The backlog screen on a headless game: its layout, the list it fills,
// every key and wheel rule, the mute time, replays and the close fade.
#include "screens/ZanLog.h"

#include "graphics/ARGB8888Manager.h"
#include "graphics/FontTable.h"
#include "platform/fonts/Fonts.h"
#include "scene/ImageLibTestKit.h"
#include "scene/ZanLogData.h"
#include "script/NullScript.h"
#include "script/ScriptInput.h"
#include "sound/SoundInterface.h"

#include <gtest/gtest.h>

#include <set>

namespace tsukimi {
namespace {

using namespace input_codes;

// What the screen asked of the sound.
class RecordingSound final : public TSoundInterface
{
public:
    // Pause, resume and stop are accepted and forgotten; only voice requests and fades are kept
    // for checking.
    void PauseAll() override {}
    void ResumeAll() override {}
    void StopAll() override {}
    void PlayVoice(const TVoiceRequest& request) override { voices.push_back(request); }
    // Each fade is stored as {channel, volume, ms}.
    void FadeChannel(int channel, int volume, int ms) override
    {
        fades.push_back({channel, volume, ms});
    }
    std::vector<TVoiceRequest> voices;
    std::vector<std::array<int, 3>> fades;
};

// The codes that pass this frame, and the pointer.
class FrameInput final : public TScriptInputSource
{
public:
    bool Test(uint32_t code) const override { return codes.count(code) > 0; }
    int PointerX() const override { return x; }
    int PointerY() const override { return y; }
    std::set<uint32_t> codes;
    int x = 0, y = 0;
};

// Rows of 20 pixels (font 16, pitch 4) in a list 200 pixels wide at
// (10, 10); the hit rectangle holds five rows.
const char* const kLayout = "DefaultViewCount=3\r\n"
                            "BeginMuteTime=100\r\n"
                            "EmptyText=nothing yet\r\n"
                            "BGColor=$80000000\r\n"
                            "WheelDownReturnGame=1\r\n"
                            "DivideNameText=/\r\n"
                            "DivideNameIndex=1\r\n"
                            "DivideNameFormat=[c,%%%actcolor]%%%name: \r\n"
                            "msg.position=10,10\r\n"
                            "msg.HitSize=0,0,200,100\r\n"
                            "msg.TextSize=0,0,200,100\r\n"
                            "Font.Size=16,16\r\n"
                            "Font.Pitch=0,4\r\n"
                            "VoiceIconImage=icon.bmp\r\n"
                            "no[0]=$40FF0000,$FFFF0000,0,,tsuki/Tsuki\r\n"
                            "no[1]=$4000FF00,-1,0,,*\r\n";

// The layout puts rows 20 pixels apart (16 plus 4), the first starting 4 pixels down, so on screen
// row k spans y = 14 + 20k to 34 + 20k. A name like "tsuki/Tsuki" shows its part after "/", and
// the "*" of no[1] takes every name that no[0] does not claim.
class BacklogScreen : public ::testing::Test
{
protected:
    BacklogScreen()
    {
        world.files.Put("System\\Log\\Layout.dat", kLayout);
        world.files.Put("System\\Log\\icon.bmp", test::SolidBmp(4, 4, 0xFF00FFFF));
        world.files.Put("voice\\v1.ogg", "ogg");
        TFontBuildInput input;
        input.defaultFont = "Box";
        fonts.BuildFonts(input);
    }

    // The screen is built on first use, so layout names can be set beforehand.
    // characterVoiceVolume gives -1 for "muted", which the click test shows blocks a replay, and
    // 128 for any other name.
    TZanLog& Screen()
    {
        if (!screen) {
            TLogScreenServices services;
            services.game = &game;
            services.data = &data;
            services.images = world.Context();
            services.images.images = &images;
            services.message.fonts = &fonts;
            services.sound = &sound;
            services.input = &input;
            // Replays play on channel 15, and Close fades that same channel.
            services.replayChannel = 15;
            services.characterVoiceVolume = [this](std::string_view name) {
                return name == "muted" ? -1 : 128;
            };
            services.textLog = [this](std::string_view line) { log.emplace_back(line); };
            screen = std::make_unique<TZanLog>(services);
        }
        return *screen;
    }
    void Add(int count, std::string name = "Hana", std::string voice = "")
    {
        for (int i = 0; i < count; ++i) {
            TBacklogEntry entry;
            entry.text = "line " + std::to_string(data.Count());
            entry.name = name;
            entry.voiceFile = voice;
            entry.volume = 200;
            entry.startOffset = 30;
            entry.quietLevel = 5;
            entry.gain = 9;
            data.AddEntry(entry);
        }
    }
    // One frame with these codes passing.
    bool Frame(std::set<uint32_t> codes = {}, uint32_t ms = 16)
    {
        input.codes = std::move(codes);
        const bool closing = Screen().Update(ms);
        input.codes.clear();
        return closing;
    }
    // 100 ms matches the layout's BeginMuteTime, so input counts from the next frame on.
    void OpenPastMute()
    {
        Screen().Open();
        Frame({}, 100);
    }
    // Lists the ages of the list's rows from top to bottom; -1 marks the empty-text row.
    std::vector<int> Ages() const
    {
        std::vector<int> ages;
        for (const TLogRow& row : screen->List()->Rows())
            ages.push_back(row.age);
        return ages;
    }

    test::TElementWorld world;
    TARGB8888Manager images;
    std::unique_ptr<platform::Fonts> faces = platform::CreateBoxFonts();
    TFontTable fonts{*faces};
    TNullScript game{"GameThread", 320, 240};
    TZanLogData data;
    RecordingSound sound;
    FrameInput input;
    std::vector<std::string> log;
    std::unique_ptr<TZanLog> screen;
};

// Ten entries give a bar range of 9, and the view opens at 9 - 3 + 1 = 7. That shows the three
// newest rows with the oldest on top. Rows start 4 pixels down and step by 20.
TEST_F(BacklogScreen, OpensAtTheNewestRowsOlderAbove)
{
    EXPECT_TRUE(Screen().Available());
    Add(10);
    Screen().Open();
    EXPECT_EQ(Screen().Bar()->Range(), 9);
    EXPECT_EQ(Screen().Position(), 7) << "range - DefaultViewCount + 1";
    EXPECT_EQ(Ages(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(log, (std::vector<std::string>{"backlog open 10"}));
    const auto& rows = Screen().List()->Rows();
    EXPECT_EQ(rows[0].top, 4) << "a cleared window starts a line spacing down";
    EXPECT_EQ(rows[1].top, 24);
    EXPECT_EQ(rows[1].header, "[c,$FFFFFFFF]Hana: ") << "a name without a second part shows whole";
}

// With two entries, 1 - 3 + 1 is negative, so the position stays at 0.
TEST_F(BacklogScreen, FewerEntriesThanTheViewStartAtTheTop)
{
    Add(2);
    Screen().Open();
    EXPECT_EQ(Screen().Position(), 0);
    EXPECT_EQ(Ages(), (std::vector<int>{1, 0}));
}

// The empty text stays a single row however many frames pass. Because that row is already the end,
// Down closes.
TEST_F(BacklogScreen, AnEmptyBacklogShowsItsTextOnce)
{
    Screen().Open();
    for (int i = 0; i < 3; ++i)
        Frame({}, 100);
    ASSERT_EQ(Screen().List()->Rows().size(), 1u);
    EXPECT_EQ(Screen().List()->Rows()[0].age, -1);
    EXPECT_TRUE(Frame({PressedOrRepeating | 40})) << "Down at the end closes";
}

// Twenty entries open at 19 - 3 + 1 = 17. Up and wheel up move one row, Page Up moves five and
// Home goes to 0, with every move stopping at 0. Page Down, Down and wheel down move the other
// way. End goes to 19, past the opening position, which leaves the newest entry on top. The top
// row's age is always 19 minus the position.
TEST_F(BacklogScreen, KeysWheelAndClamps)
{
    Add(20);
    OpenPastMute();
    ASSERT_EQ(Screen().Position(), 17);
    struct Step
    {
        uint32_t code;
        int position;
        bool closing = false;
    };
    const Step steps[] = {
        {Held | 240, 16},              // wheel up
        {PressedOrRepeating | 38, 15}, // Up
        {PressedOrRepeating | 33, 10}, // Page Up
        {36, 0},                       // Home
        {PressedOrRepeating | 33, 0},  // clamped at the top
        {Held | 240, 0},
        {PressedOrRepeating | 34, 5},        // Page Down
        {PressedOrRepeating | 40, 6},        // Down
        {Held | 241, 7},                     // wheel down
        {35, 19},                            // End: the newest entry at the top
        {PressedOrRepeating | 34, 19, true}, // at the end Page Down closes
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.code);
        EXPECT_EQ(Frame({step.code}), step.closing);
        EXPECT_EQ(Screen().Position(), step.position);
        EXPECT_EQ(Screen().Bar()->Position(), step.position);
        if (!step.closing) {
            EXPECT_EQ(Screen().List()->Rows().front().age, 19 - step.position);
        }
    }
}

// Keys 27, 8 and 13 and the right button close at once, while wheel down and End close only at the
// end. With four entries the end is 3. From Home, wheel down reaches 1 and Page Down clamps at 3,
// whereas End gets there in one press.
TEST_F(BacklogScreen, EveryCloseKeyAndTheWheelAtTheEnd)
{
    Add(4);
    for (const uint32_t code : {27u, 8u, 13u, Clicked | 2u, Held | 241u, 35u}) {
        SCOPED_TRACE(code);
        OpenPastMute();
        EXPECT_FALSE(Frame({})) << "nothing asked yet";
        if (code == (Held | 241u) || code == 35u) {
            EXPECT_FALSE(Frame({36}));
            EXPECT_FALSE(Frame({code})) << "away from the end it scrolls";
            if (code != 35u) {
                EXPECT_FALSE(Frame({PressedOrRepeating | 34u}));
            }
            EXPECT_EQ(Screen().Position(), 3);
        }
        EXPECT_TRUE(Frame({code}));
        // Closed between rounds so that the next Open starts anew.
        Screen().Close();
    }
}

// The 60 ms frame falls inside the 100 ms mute, so both the click and Escape are dropped. The next
// 40 ms use up the rest of the mute, and Escape then closes.
TEST_F(BacklogScreen, TheMuteTimeEatsInputAndDelaysTheClose)
{
    Add(4, "Tsuki", "voice\\v1.ogg");
    Screen().Open();
    input.x = 20;
    input.y = 15;
    EXPECT_FALSE(Frame({Clicked | 1, 27}, 60));
    EXPECT_TRUE(sound.voices.empty()) << "the click was eaten";
    EXPECT_EQ(Screen().MuteRemaining(), 40);
    EXPECT_TRUE(Frame({27}, 40)) << "input counts again once the time has run out";
}

// Entries are added oldest first, so from the top the rows hold muted (age 2), Tsuki (age 1) and
// Hana (age 0).
TEST_F(BacklogScreen, AClickReplaysTheRowsVoice)
{
    Add(1, "muted", "voice\\v1.ogg");
    Add(1, "Tsuki", "voice\\v1.ogg");
    Add(1, "Hana");
    OpenPastMute();
    ASSERT_EQ(Ages(), (std::vector<int>{2, 1, 0}));
    input.x = 20;
    // The rows span y = 14 to 34, 34 to 54 and 54 to 74 on screen, so y = 35 falls inside the
    // second.
    input.y = 10 + 25; // the second row
    Frame({Clicked | 1});
    ASSERT_EQ(sound.voices.size(), 1u);
    const TVoiceRequest& voice = sound.voices[0];
    EXPECT_EQ(voice.channel, 15);
    EXPECT_EQ(voice.file, "voice\\v1.ogg");
    // The stored volume 200 is scaled by the character volume 128 out of 255: 25600 / 255 = 100 in
    // integer division.
    EXPECT_EQ(voice.volume, 200 * 128 / 255);
    EXPECT_EQ(voice.startOffset, 30);
    EXPECT_EQ(voice.quietLevel, 5);
    EXPECT_EQ(voice.gain, 9);
    EXPECT_FALSE(Screen().List()->Rows()[1].marked);
    // Neither the muted character's volume of -1 nor the row without a voice produces a request.
    input.y = 10 + 5; // the muted character's row
    Frame({Clicked | 1});
    input.y = 10 + 45; // a row without a voice
    Frame({Clicked | 1});
    EXPECT_EQ(sound.voices.size(), 1u);
    // Space picks the newest row that has a voice, which is Tsuki's, because Hana's row has none.
    input.x = 300; // off the list, Space takes the newest row with a voice
    Frame({32});
    EXPECT_EQ(sound.voices.size(), 2u);
    EXPECT_EQ(log.back(), "replay voice\\v1.ogg");
    Screen().Close();
    // Closing fades the replay channel to 0 over 500 ms and logs the close.
    EXPECT_EQ(sound.fades, (std::vector<std::array<int, 3>>{{15, 0, 500}}));
    EXPECT_EQ(log.back(), "backlog close");
}

// Before Open no layout is loaded, so Header returns nothing. After Open, the header takes the
// given colour and the part of the name after "/", and a colour of -1 prints as white. A layout
// with LockColor=TRUE sets the ruby colour lock, so "[c,$0000FF]AB" under Tsuki's name draws red
// pixels and no blue ones in the first 20-pixel row.
TEST_F(BacklogScreen, HeadersAndLockedColours)
{
    EXPECT_EQ(TZanLogList::Header(Screen().Layout(), "tsuki/Tsuki", 0xFFFF0000), "");
    Screen().Open();
    const TLogLayout& layout = Screen().Layout();
    EXPECT_EQ(TZanLogList::Header(layout, "tsuki/Tsuki", 0xFFFF0000), "[c,$FFFF0000]Tsuki: ");
    EXPECT_EQ(TZanLogList::Header(layout, "Tsuki", -1), "[c,$FFFFFFFF]Tsuki: ") << "no second part";
    EXPECT_EQ(layout.characters[0].names, (std::vector<std::string>{"tsuki/Tsuki"}));
    EXPECT_EQ(TZanLogList::LockMask(layout) & TMessageLib::LockColour, 0u);

    world.files.Put("System\\Log\\Locked.dat", std::string(kLayout) + "LockColor=TRUE\r\n");
    game.SetLayoutName(TScreenLayoutName::Backlog, "Locked.dat");
    TBacklogEntry entry;
    entry.name = "tsuki/Tsuki";
    entry.text = "[c,$0000FF]AB";
    data.AddEntry(entry);
    Screen().Open();
    EXPECT_NE(TZanLogList::LockMask(Screen().Layout()) & TMessageLib::LockRubyColour, 0u);
    const TARGB8888& surface = Screen().List()->Surface();
    int red = 0, blue = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t pixel = surface.Buffer()->Row(y)[x];
            // Fully transparent pixels are skipped, so only drawn pixels are counted.
            if ((pixel >> 24) == 0) continue;
            if ((pixel & 0xFFFFFF) == 0xFF0000) ++red;
            if ((pixel & 0xFFFFFF) == 0x0000FF) ++blue;
        }
    EXPECT_GT(red, 0) << "the character's colour";
    EXPECT_EQ(blue, 0) << "the stored colour tag is locked";
}

// Opening again under the same layout name does not reread the file. A name that does not exist
// falls back to Layout.dat without rereading it either. A new name that exists is read: its view
// count of 0 is raised, a zero font size comes out as a width of 24, and its hit rectangle fills
// no rows.
TEST_F(BacklogScreen, TheLayoutIsReadAgainOnlyForANewName)
{
    Add(10);
    Screen().Open();
    EXPECT_EQ(Screen().Layout().defaultViewCount, 3);
    world.files.Put("System\\Log\\Layout.dat", "DefaultViewCount=1\r\n");
    Screen().Open();
    EXPECT_EQ(Screen().Layout().defaultViewCount, 3) << "the same file is not read again";
    game.SetLayoutName(TScreenLayoutName::Backlog, "Missing.dat");
    Screen().Open();
    EXPECT_EQ(Screen().Layout().defaultViewCount, 3)
        << "a missing name falls back to the same file";
    world.files.Put("System\\Log\\Other.dat",
                    "DefaultViewCount=0\r\nFont.Size=0,0\r\nmsg.HitSize=0,50,10,20\r\n");
    game.SetLayoutName(TScreenLayoutName::Backlog, "Other.dat");
    Screen().Open();
    EXPECT_EQ(Screen().Layout().defaultViewCount, 1) << "at least one row";
    EXPECT_EQ(Screen().Layout().fontSize.x, 24);
    EXPECT_TRUE(Screen().List()->Rows().empty()) << "a hit rectangle without height fills nothing";
}

// Without Layout.dat there is no layout to fall back to.
TEST_F(BacklogScreen, WithoutALayoutTheScreenIsUnavailable)
{
    world.files.Remove("System\\Log\\Layout.dat");
    EXPECT_FALSE(Screen().Available());
}

} // namespace
} // namespace tsukimi
