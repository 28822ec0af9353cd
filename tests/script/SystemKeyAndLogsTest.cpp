// The system key map, the label logs and the interpreter's input: which
// entry makes a frame's action, what each action does, the logs' rules, and
// what a saved game and the system data keep of them.
#include "script/LabelLog.h"
#include "script/ZanScript.h"
#include "script/ZanSystemKey.h"

#include "ScriptFakes.h"
#include "platform/files/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

namespace tsukimi::testing {
namespace {

namespace codes = input_codes;

// Input where the codes of `passing` pass every test.
class SetInput : public TScriptInputSource
{
public:
    // Unlike QueuedInput, a test here consumes nothing, so every poll in a row sees the same
    // passing codes.
    std::set<uint32_t> passing;
    bool Test(uint32_t code) const override { return passing.count(code) != 0; }
};

// PollAction walks the entries in the order they were added and returns the first whose code
// passes, whatever the codes' values.
TEST(ZanSystemKey, TheFirstEntryInListOrderThatPassesMakesTheAction)
{
    TZanSystemKey keys;
    keys.AddKey(13, "keyclick", "", "", "");
    keys.AddKey(0x40011, "skipclick", "", "", "");
    // Code 13 is already bound, so this entry is dropped and the map keeps three entries: 13,
    // 0x40011 and 65537, in that order.
    keys.AddKey(13, "menu", "", "", "second entry for 13");
    keys.AddKey(65537, "click", "", "", "");
    ASSERT_EQ(keys.Entries().size(), 3u) << "a code occurs once: the first entry stays";
    EXPECT_EQ(keys.Entries()[0].Action, "keyclick");

    SetInput input;
    EXPECT_EQ(keys.PollAction(input), nullptr);
    // Both codes pass; 65537 is the smaller value, yet 0x40011 was added first, so its skipclick
    // wins.
    input.passing = {65537, 0x40011};
    ASSERT_NE(keys.PollAction(input), nullptr);
    EXPECT_EQ(keys.PollAction(input)->Action, "skipclick");
    keys.SetDisabled(true);
    EXPECT_EQ(keys.PollAction(input), nullptr) << "a disabled map makes nothing";
    keys.SetDisabled(false);
    // With 0x40011 removed, the first passing entry left in list order is 65537, bound to click.
    keys.RemoveKey(0x40011);
    EXPECT_EQ(keys.PollAction(input)->Action, "click");
    EXPECT_FALSE(keys.BindsKeys(256, 270));
    // An entry whose code is 256 with the Clicked flag set counts as binding the range 256 to 270.
    keys.AddKey(256 | codes::Clicked, "click", "", "", "");
    EXPECT_TRUE(keys.BindsKeys(256, 270));
    keys.SetDisabled(true);
    keys.ClearKeys();
    EXPECT_TRUE(keys.Entries().empty());
    EXPECT_FALSE(keys.Disabled()) << "clearing enables the map";
}

TEST(ZanSystemKey, SaveBlockRoundTripsAndABadBlockChangesNothing)
{
    TZanSystemKey keys;
    keys.AddKey(13, "keyclick", "", "", "Return");
    keys.AddKey(65538, "custom", "@@hide", "self", "");
    keys.SetDisabled(true);
    TMemoryStream stream;
    keys.SaveToStream(stream);
    // Expected size: 1 + 4 at the head, then for each entry 4 + 2 * 4 plus its texts' lengths
    // (keyclick 8 and Return 6; custom 6, @@hide 6 and self 4).
    EXPECT_EQ(stream.Size(), 1u + 4 + (4 + 2 * 4 + 8 + 6) + (4 + 2 * 4 + 6 + 6 + 4));
    // A marker written after the block shows that the loader stops at the block's end.
    stream.WriteU8(0x7F);
    stream.Seek(0);
    TZanSystemKey loaded;
    // The load must replace this entry, not add to it.
    loaded.AddKey(1, "click", "", "", "");
    ASSERT_TRUE(loaded.LoadFromStream(stream));
    EXPECT_EQ(loaded.Entries(), keys.Entries());
    EXPECT_TRUE(loaded.Disabled());
    EXPECT_EQ(stream.ReadU8(), 0x7F) << "exactly the block was read";

    // The same block as bytes, so that its last three bytes can be cut off below.
    const std::vector<uint8_t> good = [&] {
        TMemoryStream s;
        keys.SaveToStream(s);
        return s.TakeBytes();
    }();
    struct Bad
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Every one of these must fail: nothing at all, a count of one with no entry after it, a count
    // of 0xFFFFFFFF, and a good block missing its last three bytes.
    std::vector<Bad> bad = {{"empty", {}}, {"count without entries", {0, 1, 0, 0, 0}},
                            {"huge count", {0, 0xFF, 0xFF, 0xFF, 0xFF}},
                            {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 3)}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        TMemoryStream in(b.bytes);
        EXPECT_FALSE(loaded.LoadFromStream(in));
        // A failed load rewinds the stream to where it began and keeps the entries loaded before,
        // so loading is all or nothing.
        EXPECT_EQ(in.Position(), 0u);
        EXPECT_EQ(loaded.Entries(), keys.Entries());
    }
}

// InputActionNumber matches names without ASCII case; unknown names, the empty name and near
// misses such as clicks or selectcenter give 0.
TEST(ZanSystemKey, ActionNamesAreComparedLowerCased)
{
    const std::pair<const char*, int> cases[] = {
        {"click", 1}, {"KeyClick", 2}, {"skipclick", 4}, {"menu", 5}, {"exit", 9},
        {"sceneskipnoload", 19}, {"selectload", 22}, {"scenereturn", 25}, {"selectleft", 26},
        {"SelectTab100Prev", 33}, {"custom", 34}, {"formclose", 35}, {"", 0}, {"clicks", 0},
        {"selectcenter", 0},
    };
    for (const auto& [name, number] : cases) EXPECT_EQ(InputActionNumber(name), number) << name;
}

// Store writes an unforced value only when it is greater than the stored one. An absent key reads
// as Missing, and since -1 is refused while 0 is taken, Missing acts as -1. A forced store
// replaces any value, even a smaller or negative one.
TEST(LabelLog, StoresGreaterValuesUnlessForcedAndLoadsItsStreamForm)
{
    TLabelLog log;
    struct Step
    {
        int32_t value;
        bool force, stored;
        int32_t after;
    };
    const Step steps[] = {{-1, false, false, -1}, {0, false, true, 0},  {5, false, true, 5},
                          {5, false, false, 5},   {3, false, false, 5}, {3, true, true, 3},
                          {-7, true, true, -7}};
    for (const Step& s : steps) {
        EXPECT_EQ(log.Store("Scene\\A.s@@Main", s.value, s.force), s.stored) << s.value;
        EXPECT_EQ(log.Get("scene\\a.s@@main"), s.after) << "keys are lower-cased";
    }
    EXPECT_EQ(log.Get("nothing"), TLabelLog::Missing);
    log.Store("b", 12, true);
    TMemoryStream stream;
    log.SaveToStream(stream);
    stream.Seek(0);
    TLabelLog loaded;
    loaded.Store("old", 1, true);
    ASSERT_TRUE(loaded.LoadFromStream(stream));
    EXPECT_EQ(loaded.Count(), 2u);
    EXPECT_EQ(loaded.Get("b"), 12);
    EXPECT_EQ(loaded.Get("old"), -1) << "loading replaces the contents";
    // IsRead(key, n) holds when the stored value is greater than n, so 12 counts as read against
    // 11 but not against 12.
    EXPECT_TRUE(loaded.IsRead("b", 11));
    EXPECT_FALSE(loaded.IsRead("b", 12)) << "read means read beyond the line";

    // A short stream that holds no log fails to load and keeps the contents. An empty stream loads
    // as an empty log and so clears it.
    TMemoryStream garbage(std::vector<uint8_t>{'H', 'a', 's', 'h', 1, 2, 3});
    EXPECT_FALSE(loaded.LoadFromStream(garbage));
    EXPECT_EQ(loaded.Get("b"), 12) << "a stream that is no log changes nothing";
    TMemoryStream empty;
    EXPECT_TRUE(loaded.LoadFromStream(empty));
    EXPECT_EQ(loaded.Count(), 0u);
}

// CountFileUse adds one to a name's count when any pattern matches it, and a name that matches
// several patterns is still counted once. A pattern that opens with two backslashes matches only
// at the top. A pattern with one leading backslash matches a folder at any depth, the top
// included. Log keys ignore ASCII case, so BG\A.PNG raises the count of bg\a.png to 2.
TEST(LabelLog, FileUsesCountAtTheFirstMatchingPattern)
{
    std::array<std::string, FileLogPatternCount> patterns{};
    patterns[3] = "\\\\bg\\";    // the folder bg at the top only
    patterns[5] = "\\ev\\";      // a folder ev at any depth
    patterns[9] = "\\ev\\";      // the same again: still one count
    patterns[10] = ".ogg";
    struct Case
    {
        const char* name;
        int32_t count; // -1: not counted
    };
    // Names under a top folder named system, in any case, are not counted here even where a
    // pattern matches. $$$ev is not the folder ev, so q.png is not counted.
    const Case cases[] = {
        {"bg\\a.png", 1}, {"BG\\A.PNG", 2},         {"image\\bg\\a.png", -1}, {"ev\\x.png", 1},
        {"cg\\ev\\y.png", 1}, {"bgm\\a.ogg", 1},    {"system\\ev\\z.png", -1}, {"System\\bgm\\b.ogg", -1},
        {"$$$ev\\q.png", -1}, {"image\\a.png", -1},
    };
    TLabelLog log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountFileUse(log, patterns, c.name), c.count > 0);
        EXPECT_EQ(log.Get(c.name), c.count);
    }
    // Deep names: more backslashes than the search keeps places for.
    std::string deep;
    // A match found after eighty folders still counts, and a name just as deep with no match is
    // still refused.
    for (int i = 0; i < 80; ++i) deep += "d\\";
    EXPECT_TRUE(CountFileUse(log, patterns, deep + "ev\\x.png"));
    EXPECT_FALSE(CountFileUse(log, patterns, deep + "x.png"));
    // The count after 2147483647 is 1; counts stop at 16777215.
    const std::pair<int32_t, int32_t> counts[] = {
        {2147483647, 1}, {-5, 1}, {16777214, 16777215}, {16777215, 16777215}, {99999999, 16777215}};
    for (const auto& [before, after] : counts) {
        // Each row is forced to its before value first, so a single counted use must turn it into
        // the after value.
        log.Store("ev\\x.png", before, true);
        CountFileUse(log, patterns, "ev\\x.png");
        EXPECT_EQ(log.Get("ev\\x.png"), after) << before;
    }
}

// --- The interpreter's input ------------------------------------------------------------------

class InterpreterInputTest : public ::testing::Test
{
protected:
    // Saves and the system data are written under SaveData in a temporary folder.
    void SetUp() override
    {
        files = platform::CreateNativeFileSystem(dir.Str(), platform::ReplaceFault::None);
        files->MakeFolders("SaveData");
    }
    // Every interpreter gets the same input, files and logs, so a second Start sees what the first
    // one wrote. n and hidden are declared before the script starts so that its lines can count
    // into them.
    std::unique_ptr<TZanScript> Start(const std::string& text)
    {
        source.Put("test.s", text);
        auto s = std::make_unique<TZanScript>("GameThread", &source, &host, &objects);
        TZanScriptServices services;
        services.Input = &input;
        services.Files = files.get();
        services.ReadLog = &readLog;
        services.FileLog = &fileLog;
        EXPECT_TRUE(s->Initialize(nullptr, services));
        s->ExecuteText("\\gvar,int,n,hidden");
        s->ExecuteLine(R"(\go,@@main,"test.s")");
        return s;
    }
    void Tick(TZanScript& s, int frames = 1)
    {
        for (int i = 0; i < frames; ++i) s.Tick(16, true, true);
    }

    class Host : public TZanScriptHost
    {
    public:
        std::vector<std::string> errors;
        void ReportScriptError(std::string_view m) override { errors.emplace_back(m); }
    };
    TempDir dir;
    std::unique_ptr<platform::FileSystem> files;
    MapSource source;
    Host host;
    TNullScriptObjects objects;
    QueuedInput input;
    TLabelLog readLog, fileLog;
};

// Each action is bound to code 65 and pressed once. It must post its request code, and with its
// lock flag set it must post nothing.
TEST_F(InterpreterInputTest, EveryActionReachesItsRequestUnlessItsLockIsSet)
{
    auto s = Start("@@main\n\\clk\n\\cal,n=n+1\n\\jmp,@@main\n@@hide\n\\cal,hidden=hidden+1\n\\ret\n");
    struct Case
    {
        const char* action;
        uint16_t lock;    // 0: none
        uint8_t event;    // 0: no request
        const char* target;
    };
    const Case cases[] = {
        {"menu", TZanScript::LockMenu, 4, ""},         {"log", TZanScript::LockLog, 5, ""},
        {"screen", TZanScript::LockScreen, 6, ""},     {"reset", TZanScript::LockReset, 7, ""},
        {"exit", TZanScript::LockReset, 3, "system"},  {"load", TZanScript::LockLoad, 10, ""},
        {"save", TZanScript::LockSave, 9, ""},         {"view", TZanScript::LockView, 12, ""},
        {"config", TZanScript::LockConfig, 11, ""},    {"minimize", TZanScript::LockMinimize, 24, ""},
        {"auto", TZanScript::LockAuto, 13, ""},        {"skip", TZanScript::LockSkip, 14, ""},
        {"logskip", TZanScript::LockSkip, 15, ""},     {"quicksave", TZanScript::LockSave, 16, ""},
        {"quickload", TZanScript::LockLoad, 17, ""},   {"selectload", TZanScript::LockLoad, 18, ""},
        {"scenereturn", TZanScript::LockJump, 21, ""}, {"formclose", 0, 1, ""},
        {"custom", 0, 22, "0"},                        {"sceneskipload", 0, 0, ""},
    };
    for (const Case& c : cases) {
        for (const bool locked : {false, true}) {
            if (locked && c.lock == 0) continue;
            SCOPED_TRACE(std::string(c.action) + (locked ? " locked" : ""));
            s->LockFlags = locked ? c.lock : 0;
            // A fresh map each round, so code 65 means only this case's action.
            s->KeyMap().ClearKeys();
            s->KeyMap().AddKey(65, c.action, "@@label", c.target, "");
            input.codes.push_back(65);
            Tick(*s);
            const TSystemRequest request = s->TakeRequest();
            EXPECT_EQ(request.Code, locked ? 0 : c.event);
            // The frame's poll takes the one queued code whether or not the action was locked.
            EXPECT_TRUE(input.codes.empty());
        }
    }
    // "custom": its target number against the custom mask; "self" runs the
    // label here instead of posting.
    s->LockFlags = 0;
    // With CustomMask 4, target 4 is masked, so there is no request and the label does not run.
    // self runs @@hide in place, so hidden becomes 1. An empty target posts 22 without running the
    // label, so hidden stays 1.
    for (const auto& [target, event, hidden] :
         {std::tuple{"4", 0, 0}, std::tuple{"self", 0, 1}, std::tuple{"", 22, 1}}) {
        s->CustomMask = 4;
        s->KeyMap().ClearKeys();
        s->KeyMap().AddKey(65, "custom", "@@hide", target, "");
        input.codes.push_back(65);
        Tick(*s);
        EXPECT_EQ(s->TakeRequest().Code, event) << target;
        EXPECT_EQ(s->Evaluate("hidden").Number, hidden) << target;
    }
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
}

TEST_F(InterpreterInputTest, KeysWheelAndRightClickEndWaitsAndTheUserClickIsToldFromAuto)
{
    auto s = Start("@@main\n\\clk\n\\cal,n=n+1\n\\jmp,@@main\n");
    s->KeyMap().AddKey(13, "keyclick", "", "", "");
    s->KeyMap().AddKey(241, "keyclick", "", "", "");
    s->KeyMap().AddKey(65538, "click", "", "", "");
    s->KeyMap().AddKey(0x40000 | 17, "skipclick", "", "", "");
    // The first frame brings the script to its clk wait.
    Tick(*s);
    int expected = 0;
    // Each of these codes ends one wait: 13, 241, the right button clicked and 17 with the 0x40000
    // flag. n rises by one for each code, and that frame marks it as the player's click.
    for (uint32_t code : {13u, 241u, 65538u, 0x40011u}) {
        input.codes.push_back(code);
        Tick(*s);
        EXPECT_EQ(s->Evaluate("n").Number, ++expected) << code;
        EXPECT_TRUE(s->UserClick) << code;
        Tick(*s);
        EXPECT_FALSE(s->UserClick) << "cleared by the next frame's input";
    }
    s->LockFlags = 0;
    // Here play mode 3 is skip, so the wait ends without input and UserClick stays false.
    s->SetPlayMode(3);
    Tick(*s);
    EXPECT_EQ(s->Evaluate("n").Number, expected + 1) << "skip mode advances by itself";
    EXPECT_FALSE(s->UserClick) << "an automatic advance is not the player's click";
}

TEST_F(InterpreterInputTest, KeyMapMasksAndFileLogSettingsComeBackWithASavedGame)
{
    auto s = Start("@@main\n\\clk\n\\cal,n=n+1\n\\jmp,@@main\n");
    s->KeyMap().AddKey(13, "keyclick", "", "", "");
    s->KeyMap().AddKey(0x10002, "click", "", "", "");
    // Every setting here differs from a new game's, so only the load can bring it back.
    s->InputMask = 0x30;
    s->DrawMask = 0x5;
    s->FileLogFilter().Patterns[2] = "\\bg\\";
    s->SetReadLogLocked(true);
    Tick(*s);
    ASSERT_TRUE(s->SaveGame("SaveData1.svd"));

    // A second interpreter over the same files stands for a new run.
    auto loaded = Start("@@main\n\\clk\n\\cal,n=n+1\n\\jmp,@@main\n");
    EXPECT_TRUE(loaded->KeyMap().Entries().empty()) << "a new game starts with an empty map";
    ASSERT_TRUE(loaded->LoadGame("SaveData1.svd"));
    EXPECT_EQ(loaded->KeyMap().Entries(), s->KeyMap().Entries());
    EXPECT_EQ(loaded->InputMask, 0x30u);
    EXPECT_EQ(loaded->DrawMask, 0x5u);
    EXPECT_EQ(loaded->FileLogFilter().Patterns[2], "\\bg\\");
    EXPECT_TRUE(loaded->ReadLogLocked());
    input.codes.push_back(0x10002); // the right button clicked
    Tick(*loaded);
    EXPECT_EQ(loaded->Evaluate("n").Number, 1) << "the loaded map's key ends the wait";
    EXPECT_TRUE(loaded->UserClick);
}

TEST_F(InterpreterInputTest, BothLogsPersistInTheSystemDataAcrossRuns)
{
    {
        auto s = Start("@@main\n\\cal,n=1\n\\cal,n=2\n\\clk\n");
        s->FileLogFilter().Patterns[0] = "\\bg\\";
        Tick(*s);
        s->FileResolved("bg\\night.png");
        s->FileResolved("bg\\night.png");
        // With LoggingOff set, this third use is not counted, so the count stays at 2.
        s->FileLogFilter().LoggingOff = 1;
        s->FileResolved("bg\\night.png");
    } // the interpreter writes the system data when it ends
    EXPECT_EQ(fileLog.Get("bg\\night.png"), 2) << "a locked file log counts nothing";
    const int32_t read = readLog.Get("test.s@@main");
    // The script ran three lines into @@main before its wait, so the read mark is at least 3.
    EXPECT_GE(read, 3);
    // The in-memory logs are emptied, so anything the next Start shows must come from the system
    // data file.
    fileLog.Clear();
    readLog.Clear();

    auto again = Start("@@main\n\\clk\n");
    EXPECT_EQ(fileLog.Get("bg\\night.png"), 2);
    EXPECT_EQ(readLog.Get("test.s@@main"), read);
    Tick(*again);
    EXPECT_TRUE(again->HasRead()) << "the line waited at lies before the furthest read";
}

TEST_F(InterpreterInputTest, AHostileLogSectionLeavesThatLogAndKeepsTheFile)
{
    {
        auto s = Start("@@main\n\\clk\n");
        fileLog.Store("kept", 3, true);
    }
    // Replace the read-text log section with bytes that are no hash table.
    TZanSystemDataFile file(52046);
    const auto bytes = files->ReadAll("SaveData\\SystemData.dat");
    ASSERT_TRUE(bytes);
    auto payload = file.Parse(*bytes);
    ASSERT_TRUE(payload);
    // Bytes that are not a valid hash table replace the read-text log.
    payload->ReadTextLog = {'H', 'a', 's', 'h', 'V', 'e', 'r', '1', '.', '3', 0xFF, 0xFF, 0xFF, 0xFF};
    const std::vector<uint8_t> hostile = file.Build(*payload);
    ASSERT_TRUE(files->Replace("SaveData\\SystemData.dat", hostile));
    // The file log is emptied and the read log given a marker, so what follows shows which section
    // loaded.
    fileLog.Clear();
    readLog.Store("before", 9, true);

    auto s = Start("@@main\n\\clk\n");
    EXPECT_EQ(fileLog.Get("kept"), 3) << "the good section loads";
    EXPECT_EQ(readLog.Get("before"), 9) << "the bad one changes nothing";
    EXPECT_TRUE(s->SaveSystemData("SystemData.dat"));
    EXPECT_EQ(files->ReadAll("SaveData\\SystemData.dat.bak"), hostile) << "the file is kept before it is replaced";
}

TEST_F(InterpreterInputTest, HasReadFallsBackToTheCallerBetweenLabels)
{
    auto s = Start("@@main\n\\cal,n=1\n\\sub,@@inner\n\\clk\n@@inner\n\\clk\n\\ret\n");
    Tick(*s);
    // One frame puts the thread inside @@inner, called from @@main, so there are two frames.
    ASSERT_EQ(s->Thread().Count(), 2);
    readLog.Store("test.s@@main", 5, true);
    EXPECT_FALSE(s->HasRead()) << "inside @@inner nothing is read";
    // Clearing the reader leaves no current label, so HasRead uses the caller's place in @@main,
    // offset 2. A stored 5 lies beyond it; a stored 2 does not.
    s->Reader().Clear();
    EXPECT_TRUE(s->HasRead()) << "between labels: the call's place in @@main, offset 2";
    readLog.Store("test.s@@main", 2, true);
    EXPECT_FALSE(s->HasRead());
}

} // namespace
} // namespace tsukimi::testing
