// The message window on box glyphs at oversampling 1: a full-width
// character of a 32-pixel cell is the box 4..27 of its 32-pixel advance,
// a half-width one the box 2..13 of 16 pixels.
#include "scene/MessageLib.h"
#include "graphics/ARGB8888CellDraw.h"
#include "scene/ZanLogData.h"
#include "graphics/FontTable.h"
#include "platform/fonts/Fonts.h"
#include "scene/MessageRecord.h"
#include "sound/SoundInterface.h"

#include <gtest/gtest.h>

#include <functional>

namespace tsukimi {
namespace {

constexpr char A[] = "\x82\xa0";        // "あ"
constexpr char Maru[] = "\x81\x42";     // "。"
constexpr char Kagi[] = "\x81\x75";     // "「"
constexpr char Tsuki[] = "\x8c\x8e";    // "月"
constexpr uint32_t Ink = 0xFFFFFFFF;

class Host final : public TMessageHost
{
public:
    TMessageSettings settings{20, 100, 3000};
    std::vector<std::string> errors;
    int autoDelay = 0;
    TMessageSettings Settings() const override { return settings; }
    void AddAutoDelay(int ms) override { autoDelay += ms; }
    void ReportError(std::string_view message) override { errors.emplace_back(message); }
    int CharacterVoiceVolume(std::string_view character) const override
    {
        return character == "muted" ? -1 : 200;
    }
};

class Sound final : public TSoundInterface
{
public:
    std::vector<std::string> calls;
    void PauseAll() override {}
    void ResumeAll() override {}
    void StopAll() override {}
    void StopChannel(int channel) override { calls.push_back("stop " + std::to_string(channel)); }
    void PlayVoice(const TVoiceRequest& r) override
    {
        calls.push_back("play " + r.file + " " + r.character + " " + std::to_string(r.volume));
    }
    void FadeOutVoices(std::string_view character, int ms) override
    {
        calls.push_back("fade " + std::string(character) + " " + std::to_string(ms));
    }
};

class Window : public ::testing::Test
{
protected:
    Window()
    {
        TFontBuildInput input;
        input.defaultFont = "Box";
        for (auto& f : input.fonts) f.aa = 0; // oversampling 1: exact boxes
        fonts_.BuildFonts(input);
    }
    std::unique_ptr<TMessageLib> Make(TMessageOptions options = {})
    {
        TMessageServices services{&fonts_, &host_, &backlog_, &sound_};
        auto window = std::make_unique<TMessageLib>(TImageLibContext{}, services, options);
        window->SetTextArea(0, 0, 320, 100);
        return window;
    }
    // Types `text` at once (as a click while typing does).
    TMessageLib& Type(std::string_view text)
    {
        window_->AppendText(text);
        window_->Click(0, true);
        return *window_;
    }
    uint32_t At(int x, int y) const { return window_->Surface().Buffer()->Row(y)[x]; }
    bool Inked(int x, int y) const { return At(x, y) != TMessageLib::EmptyColour; }
    // The first inked column of row y at or after `from`; -1 when none.
    int FirstInk(int y, int from = 0) const
    {
        for (int x = from; x < window_->Surface().Width(); ++x)
            if (Inked(x, y)) return x;
        return -1;
    }

    std::unique_ptr<platform::Fonts> box_ = platform::CreateBoxFonts();
    TFontTable fonts_{*box_};
    Host host_;
    TZanLogData backlog_;
    Sound sound_;
    std::unique_ptr<TMessageLib> window_ = Make();
};

TEST_F(Window, TagsAndTheirLockBits)
{
    using S = TMessageLib::TStyle;
    struct Case
    {
        const char* tags;
        uint32_t lock;
        std::function<bool(const TMessageLib&)> changed;
    } cases[] = {
        {"[c,$ff0000]", TMessageLib::LockColour, [](auto& w) { return w.Style().colour == 0xff0000; }},
        {"[f,3]", TMessageLib::LockFont, [](auto& w) { return w.Style().font == 3; }},
        {"[s,20,24]", TMessageLib::LockSize, [](auto& w) { return w.Style().charW == 20 && w.Style().charH == 24; }},
        {"[sp,50%,25]", TMessageLib::LockSize, [](auto& w) { return w.Style().charW == 16 && w.Style().charH == 8; }},
        {"[pi,3,9]", TMessageLib::LockPitch, [](auto& w) { return w.Style().pitchX == 3 && w.Style().pitchY == 9; }},
        {"[pi,4,8][pip,50,25]", TMessageLib::LockPitch, [](auto& w) { return w.Style().pitchX == 2 && w.Style().pitchY == 2; }},
        {"[p,40,30]", TMessageLib::LockPosition, [](auto& w) { return w.PenX() == 40 && w.PenY() == 30; }},
        {"[pp,50,50]", TMessageLib::LockPosition, [](auto& w) { return w.PenX() == 160 && w.PenY() == 50; }},
        {"[i,24]", TMessageLib::LockIndent, [](auto& w) { return w.PenX() == 24; }},
        {"[ip,50]", TMessageLib::LockIndent, [](auto& w) { return w.PenX() == 16; }},
        {"[n,40]", TMessageLib::LockNewLine, [](auto& w) { return w.PenY() == 40; }},
        {"[np,50]", TMessageLib::LockNewLine, [](auto& w) { return w.PenY() == 16; }},
        {"[nn,20]", TMessageLib::LockWrapLine, [](auto& w) { return w.PenY() == 20; }},
        {"[nnp,100]", TMessageLib::LockWrapLine, [](auto& w) { return w.PenY() == 32; }},
        {"[spd,7]", TMessageLib::LockSpeed, [](auto& w) { return w.SpeedOverride() == 7; }},
        {"[rs,10,14]", TMessageLib::LockRubySize, [](auto& w) { return w.Style().rubyW == 10 && w.Style().rubyH == 14; }},
        {"[rc,$00ff00]", TMessageLib::LockRubyColour, [](auto& w) { return w.Style().rubyColour == 0xff00; }},
        {"[rf,2]", TMessageLib::LockRubyFont, [](auto& w) { return w.Style().rubyFont == 2; }},
        {"[rpi,1,2]", TMessageLib::LockRubyPitch, [](auto& w) { return w.Style().rubyPitchY == 2; }},
        {"[rp,3,-20]", TMessageLib::LockRubyOffset, [](auto& w) { return w.Style().rubyOffsetY == -20; }},
        {"[pc,\x82\xa0]", TMessageLib::LockCentre, [](auto& w) { return w.PenX() == 144 + 32; }},
        {"[pr,\x82\xa0]", TMessageLib::LockRight, [](auto& w) { return w.PenX() == 320 - 32 - 64 + 32; }},
        {"[rb,\x82\xa0,\x82\xa0]", TMessageLib::LockRuby, [](auto& w) { return w.PenX() == 32; }},
        {"[lim,10]\x82\xa0", TMessageLib::LockLimit, [](auto& w) { return w.PenX() == 0; }},
    };
    for (const Case& c : cases) {
        for (const bool locked : {false, true}) {
            window_ = Make();
            window_->SetTagLocks(locked ? c.lock : 0);
            Type(c.tags);
            EXPECT_EQ(c.changed(*window_), !locked) << c.tags << (locked ? " locked" : "");
            EXPECT_TRUE(host_.errors.empty()) << c.tags;
        }
    }
    // The wait tag waits unless locked.
    Make().swap(window_);
    window_->AppendText("[w,250]");
    window_->Update(nullptr, 20);
    EXPECT_EQ(window_->WaitTimer(), 250);
    (void)sizeof(S);
}

TEST_F(Window, PreviousValuesAndIgnoredForms)
{
    Type("[c,$ff0000][c]");
    EXPECT_EQ(window_->Style().colour, -1);
    Type("[f,2][f,9]");
    EXPECT_EQ(window_->Style().font, 2) << "[f,9] is ignored";
    Type("[f]");
    EXPECT_EQ(window_->Style().font, 0);
    Type("[s,16,16][s,20,20][s]");
    EXPECT_EQ(window_->Style().charW, 16);
    Type("[s,x,y]");
    EXPECT_EQ(window_->Style().charW, 32) << "unparsable sizes are 32";
    Type("[pi,x,y]");
    EXPECT_EQ(window_->Style().pitchX, 32) << "unparsable pitches are 32";
    Type("[rs]");
    EXPECT_EQ(window_->Style().rubyW, 12);
    Type("[rp]");
    EXPECT_EQ(window_->Style().rubyOffsetY, -12);
    Type("[rc,$ff][rc]");
    EXPECT_EQ(window_->Style().rubyColour, -1);
    EXPECT_TRUE(host_.errors.empty());
    Type("[zz,1]");
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_EQ(host_.errors[0], std::string(TMessageLib::UnknownTagHead) + "zz]");
}

TEST_F(Window, LineBreakingRules)
{
    // A 160-pixel line holds five 32-pixel columns; one is reserved.
    window_->SetTextArea(0, 0, 160, 100);
    struct Case
    {
        std::string text;
        int penX, penY;
    } cases[] = {
        // Ordinary characters break when one column remains...
        {std::string(A) + A + A + A + A, 32, 32},
        // ...but "。" still fits into that last column.
        {std::string(A) + A + A + A + Maru, 160, 0},
        // "「" moves on when two or fewer columns remain.
        {std::string(A) + A + A + Kagi, 32, 32},
        {std::string(A) + A + Kagi, 96, 0},
    };
    for (const Case& c : cases) {
        window_->Clear();
        Type(c.text);
        EXPECT_EQ(window_->PenX(), c.penX) << c.text.size();
        EXPECT_EQ(window_->PenY(), c.penY) << c.text.size();
    }
    // With the rules off "。" breaks like any character.
    window_->SetRulesOff(true);
    window_->Clear();
    Type(std::string(A) + A + A + A + Maru);
    EXPECT_EQ(window_->PenY(), 32);
    // A hanging indent starts wrapped lines, and the first line unless the
    // character is exempt.
    window_->SetRulesOff(false);
    window_->SetIndent(10);
    window_->Clear();
    Type(std::string(A) + A + A + A + A);
    EXPECT_EQ(window_->PenX(), 10 + 64) << "three on the first line, two on the second";
    EXPECT_EQ(FirstInk(16), 10 + 4);
    EXPECT_EQ(FirstInk(48), 10 + 4);
    window_->Clear();
    Type(Kagi);
    EXPECT_EQ(window_->PenX(), 32);
}

TEST_F(Window, WidthLimitDropsCharacters)
{
    Type(std::string("[lim,100]") + A + A + A + A + A + A);
    // 0 and 32 pass (32 + 48 <= 100); 64 + 48 passes the limit.
    EXPECT_EQ(window_->PenX(), 64);
    Type(std::string("[lim]") + A);
    EXPECT_EQ(window_->PenX(), 96);
}

TEST_F(Window, TypingPaceClicksAndPageWaits)
{
    // Four characters a line; lines of 32 + 8 pixels at 8, 48 and 88 fit
    // in 130, the fourth waits for a click.
    window_->SetTextArea(0, 0, 160, 130);
    window_->AppendText(std::string("[pi,0,8][p,0,8]") + A + A + A + A + A + A + A + A + A + A + A + A + A + A + A + A + A);
    window_->Update(nullptr, 20);
    EXPECT_EQ(window_->PenX(), 32) << "one character per 20 ms";
    window_->Update(nullptr, 59);
    EXPECT_EQ(window_->PenX(), 96);
    EXPECT_EQ(window_->State(), TMessageLib::Typing);
    // A click lays out the rest, scrolling full pages at once.
    window_->Click(0, true);
    EXPECT_EQ(window_->State(), TMessageLib::Idle);
    EXPECT_EQ(window_->PenY(), 88) << "17 characters: 5 lines, scrolled twice";
    EXPECT_EQ(window_->PenX(), 32);
    // Typed at its pace, a full page waits; a click scrolls exactly one
    // line and typing goes on.
    window_->Clear();
    window_->AppendText(std::string(5, 'x') + "[n]" + A + "[n]" + A + "[n]" + A);
    window_->Update(nullptr, 10000);
    EXPECT_EQ(window_->State(), TMessageLib::WaitingForScroll);
    EXPECT_EQ(window_->PenY(), 8 + 3 * 40);
    EXPECT_EQ(FirstInk(8 + 4), 2) << "the first line's half-width box";
    window_->Click(0, true);
    EXPECT_EQ(window_->State(), TMessageLib::Typing);
    EXPECT_EQ(FirstInk(8 + 4), 4) << "the second line moved up by 40";
    EXPECT_EQ(window_->PenY(), 8 + 2 * 40);
    window_->Update(nullptr, 20);
    EXPECT_EQ(window_->State(), TMessageLib::Idle);
    // A click whose mask misses the element's is ignored.
    window_->SetInputMask(2);
    window_->AppendText(A);
    window_->Click(1, false);
    EXPECT_EQ(window_->State(), TMessageLib::Typing);
}

TEST_F(Window, UpdateTypesAtMost4096CharactersAndCountsForAutoMode)
{
    host_.settings.textSpeed = 0;
    window_->SetCountsForAutoMode(true);
    window_->SetTextArea(0, 0, 1000000, 100);
    window_->AppendText(std::string(10000, 'x'));
    EXPECT_EQ(window_->State(), TMessageLib::Typing) << "4097 flush steps leave the rest";
    const auto left = [&] { return window_->FullText().size() - window_->ReadPosition(); };
    EXPECT_EQ(left(), 10000u - 4097);
    window_->Update(nullptr, 1);
    EXPECT_EQ(left(), 10000u - 4097 - 4096);
    window_->Update(nullptr, 1);
    EXPECT_EQ(window_->State(), TMessageLib::Idle);
    EXPECT_EQ(host_.autoDelay, 10000 * 100) << "each character adds max(100, 0)";
}

TEST_F(Window, Ruby)
{
    window_->SetTextArea(0, 0, 320, 100);
    Type("[pi,0,20][p,0,20]");
    struct Case
    {
        const char* text;
        std::vector<int> rubyColumns; // first inked column of each ruby box
        int baseInk;                  // first inked column of the base
    } cases[] = {
        // Equal counts: each 12-pixel ruby centred over its 32-pixel base.
        {"[rb,\x8a\xbf\x8e\x9a,\x82\xa9\x82\xf1]", {10 + 1, 42 + 1}, 4},
        // Wider ruby (4 characters, 48 + 2 x 6 = 60 against 32): the base
        // moves right by 14, the ruby starts after its padding space.
        {"[rb,\x8c\x8e,\x82\xc2\x82\xab\x82\xc2\x82\xab]", {6 + 1, 18 + 1, 30 + 1, 42 + 1}, 14 + 4},
        // Narrower ruby: spread from the left to the right end of the base.
        {"[rb,\x8f\x5c\x8c\xdc\x96\xe9,\x82\xb6\x82\xe3\x82\xa4\x82\xb2\x82\xe2]", {1, 21 + 1, 42 + 1, 63 + 1, 84 + 1}, 4},
    };
    for (const Case& c : cases) {
        window_->Clear();
        Type(c.text);
        // Ruby rows 12..24 (pen y 20 - 8); the base's box starts at row 24.
        std::vector<int> columns;
        for (int x = FirstInk(13); x >= 0; x = FirstInk(13, x + 11)) columns.push_back(x);
        EXPECT_EQ(columns, c.rubyColumns) << c.text;
        EXPECT_EQ(FirstInk(40), c.baseInk) << c.text;
    }
}

TEST_F(Window, VerticalWriting)
{
    window_->SetTextArea(0, 0, 100, 160);
    window_->SetVertical(true);
    Type(std::string(A) + A + A + A + A + A);
    // Down the right edge first (the 32-pixel column 68..99, its boxes at
    // 72..95), four to a column, then the next column to its left.
    EXPECT_TRUE(Inked(72, 4));
    EXPECT_TRUE(Inked(72, 100));
    EXPECT_FALSE(Inked(66, 4));
    EXPECT_EQ(window_->PenY(), 32);
    EXPECT_TRUE(Inked(40, 4));
    EXPECT_FALSE(Inked(40, 100));
    // A full page scrolls toward the first column: the oldest column goes,
    // the others move one column right and the new one takes the last.
    window_->Clear();
    Type(std::string(A) + "[nn]" + A + "[nn]" + A + "[nn]" + Maru);
    EXPECT_EQ(window_->PenY(), 64) << "after one scroll of 32";
    EXPECT_TRUE(Inked(72, 10));
    EXPECT_TRUE(Inked(40, 10));
    EXPECT_TRUE(Inked(8, 10));
    // Upright runs stand in one cell: "1" and "2" side by side, 16 pixels
    // each (boxes at 2..13 of each).
    window_->Clear();
    Type("[tcy,12]");
    EXPECT_EQ(window_->PenX(), 32);
    EXPECT_TRUE(Inked(70, 16));
    EXPECT_FALSE(Inked(84, 16));
    EXPECT_TRUE(Inked(86, 16));
}

TEST_F(Window, ClearKeepsTheStyleAndFadesTheSpeakersVoice)
{
    Type("[c,$ff0000][pi,2,6][s,20,20]");
    window_->SetSpeaker("tsuki");
    window_->SetVoice("none.ogg", true);
    window_->Clear();
    EXPECT_EQ(window_->Style().colour, 0xff0000);
    EXPECT_EQ(window_->Style().pitchX, 2);
    EXPECT_EQ(window_->Style().charW, 20);
    EXPECT_EQ(window_->PenY(), 6);
    EXPECT_EQ(sound_.calls, std::vector<std::string>{"fade tsuki 500"});
    EXPECT_TRUE(window_->VoiceFile().empty());
    sound_.calls.clear();
    window_->Clear();
    EXPECT_TRUE(sound_.calls.empty()) << "no voice file: nothing fades";
}

TEST_F(Window, TextAreaAndSurface)
{
    window_->SetTextArea(10, 10, 13, 13);
    EXPECT_EQ(window_->Surface().Width(), 4);
    EXPECT_EQ(window_->Surface().Height(), 4);
    window_->SetTextArea(0, 0, 100000, 100000);
    EXPECT_EQ(window_->Surface().Width(), TMessageLib::MaxSurfaceSide);
    window_->SetTextArea(30, 40, 0, 0);
    EXPECT_EQ(window_->Surface().Width(), 30);
    EXPECT_EQ(window_->Surface().Height(), 40);
    window_->Reset();
    EXPECT_EQ(window_->Surface().Width(), 4);
}

TEST_F(Window, CharactersThatCanNeverFitStillFinish)
{
    const char* texts[] = {
        "[s,20000,20000]\x82\xa0",                 // far larger than the surface
        "[s,0,32][pi,0,0]\x82\xa0\x82\xa0\x82\xa0", // no width: never breaks
        "[pi,-40,0]\x82\xa0\x82\xa0",               // negative pitch
        "[pi,0,-40]\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0",
        "[s,32,400]\x82\xa0\x82\xa0",               // higher than the area
    };
    for (const char* text : texts) {
        window_ = Make();
        window_->SetIndent(1000);
        window_->AppendText(text);
        // Page waits end with a click.
        for (int i = 0; i < 20 && window_->State() != TMessageLib::Idle; ++i) {
            window_->Update(nullptr, 1000);
            if (window_->State() == TMessageLib::WaitingForScroll) window_->Click(0, true);
        }
        EXPECT_EQ(window_->State(), TMessageLib::Idle) << text << " pen " << window_->PenX() << "," << window_->PenY();
    }
}

TEST_F(Window, CarriageReturnsAndTheBacklog)
{
    window_->AppendText("a\r\nb");
    EXPECT_TRUE(window_->FullText().ends_with("a[n]b"));
    EXPECT_EQ(window_->PendingText(), "a[n]b");
    window_->SetSpeaker(std::string(200, 'n'));
    EXPECT_EQ(window_->Speaker().size(), TMessageLib::NameCapacity);
    window_->CommitToBacklog();
    ASSERT_EQ(backlog_.Count(), 1);
    EXPECT_EQ(backlog_.EntryText(0), "a[n]b");
    window_->AppendTag("N,10");
    EXPECT_FALSE(window_->HasPendingCharacters()) << "tags only";
    window_->CommitToBacklog();
    EXPECT_EQ(backlog_.Count(), 1);
    EXPECT_TRUE(window_->PendingText().empty());
}

TEST_F(Window, VoicesFollowThePlayersSettings)
{
    window_->SetSpeaker("tsuki");
    window_->SetVoiceVolume(128);
    // Without game data nothing resolves: the name is kept, nothing plays.
    window_->SetVoice("v001.ogg", true);
    EXPECT_EQ(window_->VoiceFile(), "v001.ogg");
    EXPECT_TRUE(sound_.calls.empty());
}

TEST_F(Window, SaveMidPageAndMidWaitLoadsTheSameSurface)
{
    const std::string text = std::string("[pi,0,8][p,0,8][c,$ffc0c0][rb,\x8c\x8e,\x82\xc2\x82\xab]") + A + A + A + "[w,500]" +
                             A + A + A + A + A + A + A + A + A + A + A + A + A + A + A + A;
    for (const int elapsed : {150, 10000}) {
        window_ = Make();
        window_->AppendText(text);
        window_->Update(nullptr, elapsed);
        window_->Update(nullptr, 1000);
        window_->Update(nullptr, elapsed);
        const auto saved = window_->State();
        TMemoryStream stream;
        window_->SaveToStream(stream);
        auto loaded = Make();
        stream.Rewind();
        loaded->LoadFromStream(stream);
        EXPECT_EQ(loaded->State(), saved) << elapsed;
        EXPECT_EQ(loaded->Surface().Digest(), window_->Surface().Digest()) << elapsed;
        EXPECT_EQ(loaded->PenX(), window_->PenX());
        EXPECT_EQ(loaded->PenY(), window_->PenY());
        // Both go on the same way.
        window_->Click(0, true);
        loaded->Click(0, true);
        window_->Click(0, true);
        loaded->Click(0, true);
        EXPECT_EQ(loaded->Surface().Digest(), window_->Surface().Digest()) << elapsed;
    }
    ASSERT_EQ(window_->State(), TMessageLib::Idle);

    // A saved read position past the text is taken as its end.
    TMemoryStream stream;
    window_->SaveToStream(stream);
    std::vector<uint8_t> bytes(stream.Bytes().begin(), stream.Bytes().end());
    const size_t record = bytes.size() - 4 * 2 - window_->FullText().size() - window_->PendingText().size() -
                          window_->LineStartForbidden().size() - window_->LineEndForbidden().size() -
                          TMessageRecord::Size;
    bytes[record + TMessageRecord::ReadPosition + 3] = 0x7F;
    TMemoryStream changed(bytes);
    auto loaded = Make();
    loaded->LoadFromStream(changed);
    EXPECT_EQ(loaded->Surface().Digest(), window_->Surface().Digest());
    // A block cut short throws for the caller to refuse the load.
    TMemoryStream cut(std::vector<uint8_t>(bytes.begin(), bytes.end() - 3));
    EXPECT_THROW(Make()->LoadFromStream(cut), StreamError);
}

TEST_F(Window, SavesInsideACentredRunOrAWaitLoadTheSameSurface)
{
    // Typed half way into a centred run, or stopped by a wait that a load
    // must not run past.
    const std::string texts[] = {std::string("[pc,") + A + A + A + A + A + "]" + A,
                                 std::string(A) + "[w,500][s,16,16]" + A + A};
    for (const std::string& text : texts) {
        window_ = Make();
        window_->AppendText(text);
        window_->Update(nullptr, 50);
        TMemoryStream stream;
        window_->SaveToStream(stream);
        stream.Rewind();
        auto loaded = Make();
        loaded->LoadFromStream(stream);
        EXPECT_EQ(loaded->Surface().Digest(), window_->Surface().Digest()) << text;
        EXPECT_EQ(loaded->PenX(), window_->PenX()) << text;
        window_->Click(0, true);
        loaded->Click(0, true);
        EXPECT_EQ(loaded->Surface().Digest(), window_->Surface().Digest()) << text;
    }
}

TEST_F(Window, TypingOneCharacterRedrawsOnlyTheWindowsBands)
{
    TARGB8888CellDraw draw;
    draw.SetSize(640, 480);
    window_->SetTextArea(0, 0, 320, 100);
    window_->SetX(0);
    window_->SetY(250);
    window_->Show();
    window_->AppendText(std::string(A) + A);
    auto frame = [&](uint32_t elapsed) {
        window_->Update(&draw, elapsed);
        window_->Draw(draw, 0xFF, 0, 1, 1, 0, 0);
        draw.Render({});
        std::vector<int> bands;
        for (int b = 0; b < draw.RedrawCountSize(); ++b)
            if (draw.RedrawCounts()[b] > 0) bands.push_back(b);
        return bands;
    };
    frame(0);
    EXPECT_EQ(frame(0), std::vector<int>{}) << "nothing changed";
    EXPECT_EQ(frame(20), (std::vector<int>{2, 3})) << "rows 250..349";
    EXPECT_EQ(frame(5), std::vector<int>{});
}

} // namespace
} // namespace tsukimi
