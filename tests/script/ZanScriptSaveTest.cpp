// Saving and loading the game thread: round trips through files and memory,
// and the guarantees that a failed save or a bad load changes nothing.
#include "script/ZanScript.h"

#include "ScriptFakes.h"
#include "data/BlockTransforms.h"
#include "platform/files/FileSystem.h"
#include "script/ZanSaveData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>

namespace tsukimi::testing {
namespace {

// Collects every reported script error in order, so a test can assert that none occurred and
// stream the first one as its failure message.
class Host : public TZanScriptHost
{
public:
    std::vector<std::string> errors;
    void ReportScriptError(std::string_view m) override { errors.emplace_back(m); }
};

// Clicks queued for the coming frames.
class Clicks : public QueuedInput
{
public:
    // Appends count copies of ClickCode to the inherited queue; count must not be negative, since
    // it is converted to size_t for the insert.
    void Queue(int count) { codes.insert(codes.end(), static_cast<size_t>(count), ClickCode); }
};

// A game three routines deep, waiting for a click inside a \for loop, with
// variables of every kind in the game, local and system stores.
const char* const kGame =
    "@@main\n\\gvar,int,n,grid[2,2]\\gvar,str,name\\svar,int,plays\n"
    "\\cal,n=1,grid[1,1]=7,name=\"moon\",plays=plays+1\n\\sub,@@outer,,5\n\\cal,n=100\n\\clk\n"
    "@@outer\n\\var,int,depth\\cal,depth=ParamInt[0]\n\\sub,@@inner\n\\ret\n"
    "@@inner\n\\var,str,local\\cal,local=\"in\"\n"
    "\\for,n=1,n<4,n++\n\\clk\n\\cal,name=name+local\n\\end\n\\ret\n";

// Every test gets a fresh temporary folder with a native file system rooted there, and a source
// holding game.s. All scripts started in one test share these members, so a second script sees the
// files the first one wrote and takes clicks from the same queue.
class ZanScriptSaveTest : public ::testing::Test
{
public:
    // SaveData must exist before the first save writes into it; ReplaceFault::None gives a file
    // system with no injected failure.
    void SetUp() override
    {
        files = platform::CreateNativeFileSystem(dir.Str(), platform::ReplaceFault::None);
        files->MakeFolders("SaveData");
        source.Put("game.s", kGame);
    }
    // The file system argument lets a test put in one that fails at a chosen step. The clock
    // service always answers 46000.5, which the header test reads back as the save date. The click
    // key is mapped after Initialize succeeds, so ClickCode from the queue counts as a click.
    std::unique_ptr<TZanScript> Start(platform::FileSystem* fs = nullptr)
    {
        auto s = std::make_unique<TZanScript>("GameThread", &source, &host, &objects);
        TZanScriptServices services;
        services.Input = &input;
        services.Files = fs ? fs : files.get();
        services.ShowMessage = [this](std::string_view key) { messages.emplace_back(key); };
        services.Now = [] { return 46000.5; };
        EXPECT_TRUE(s->Initialize(nullptr, services));
        s->KeyMap().AddKey(ClickCode, "click", "", "", "");
        return s;
    }
    // Each frame passes 16 ms with both flags set, the same call for every frame in these tests.
    void Run(TZanScript& s, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            s.Tick(16, true, true);
    }
    // Plays until the first click of the loop: three routines, a \for block.
    std::unique_ptr<TZanScript> PlayToTheLoop()
    {
        // The first frame runs main through both \sub calls into the \for loop, where n is 1 and
        // the game waits at \clk. One click and two frames append local once, so name reads
        // "moonin", n steps to 2 and the game waits at \clk again. Main's \cal has also added 1 to
        // the system variable plays.
        auto s = Start();
        s->ExecuteLine(R"(\go,@@main,"game.s")");
        Run(*s);
        input.Queue(1);
        Run(*s, 2);
        EXPECT_TRUE(host.errors.empty()) << host.errors.front();
        EXPECT_EQ(s->Thread().Count(), 3);
        return s;
    }
    // Both helpers evaluate in the script's current routine, so the innermost routine's locals,
    // such as local, are visible to them.
    std::string Str(TZanScript& s, std::string_view e) { return s.Evaluate(e).Text; }
    int32_t Int(TZanScript& s, std::string_view e) { return s.Evaluate(e).Number; }

    TempDir dir;
    std::unique_ptr<platform::FileSystem> files;
    MapSource source;
    Host host;
    TNullScriptObjects objects;
    Clicks input;
    std::vector<std::string> messages;
};

// After loading, the game goes on exactly where the saved one was.
void ExpectResumesInTheLoop(ZanScriptSaveTest& t, TZanScript& s, Clicks& input)
{
    // Traced from the loop state: two clicks over four frames append "in" twice, so name reaches
    // "moonininin". n then reaches 4, the loop ends, both routines return, and main sets n to 100
    // before it waits at its own \clk.
    EXPECT_EQ(s.Thread().Count(), 3);
    EXPECT_EQ(t.Str(s, "name"), "moonin");
    EXPECT_EQ(t.Int(s, "grid[1,1]"), 7);
    EXPECT_EQ(t.Str(s, "local"), "in") << "the innermost routine's locals are back";
    input.Queue(2);
    t.Run(s, 4);
    EXPECT_EQ(t.Str(s, "name"), "mooninin"
                                "in");
    EXPECT_EQ(s.Thread().Count(), 1) << "both \\ret ran";
    EXPECT_EQ(t.Int(s, "n"), 100);
}

// Runs twice, compressed first; each pass plays a new game in the same folder, so the second pass
// starts from the SystemData.dat that the first one left behind.
TEST_F(ZanScriptSaveTest, FileRoundTripResumesTheCallStackBlocksAndPosition)
{
    for (const bool compress : {true, false}) {
        auto saved = PlayToTheLoop();
        // A replacement and a description are set after play, and both must come back from the
        // file.
        saved->Reader().AddReplacement("moon", "tsuki", 0);
        saved->SaveDescriptions()[0] = "chapter one";
        ASSERT_TRUE(saved->SaveGame("SaveData1.svd", compress));

        // SaveGame takes a bare name and writes the file inside SaveData, so the header is read
        // from that folder.
        TZanSaveData header(52046);
        ASSERT_TRUE(header.ReadFromFile(*files, "SaveData\\SaveData1.svd", false, true));
        EXPECT_TRUE(header.Scrambled()) << "always scrambled";
        EXPECT_EQ(header.Compressed(), compress);
        EXPECT_EQ(header.Description(0), "chapter one");
        EXPECT_DOUBLE_EQ(header.Date(), 46000.5);

        auto loaded = Start();
        ASSERT_TRUE(loaded->LoadGame("SaveData1.svd"));
        EXPECT_TRUE(messages.empty());
        ASSERT_EQ(loaded->Reader().Replacements().size(), 1u);
        EXPECT_EQ(loaded->SaveDescriptions()[0], "chapter one");
        ExpectResumesInTheLoop(*this, *loaded, input);
        // Main's \cal adds 1 to plays on each pass: 1 on the first pass and 2 on the second, which
        // started from the first pass's system data.
        EXPECT_EQ(Int(*loaded, "plays"), compress ? 1 : 2)
            << "the system store comes from SystemData.dat";
    }
}

// Saves the loop state into a memory slot, plays the game on to main, then saves to a file.
// Loading that file into another script brings the slot along, and loading the slot's bytes puts
// the game back in the loop.
TEST_F(ZanScriptSaveTest, MemorySlotsCarryWholeGames)
{
    auto s = PlayToTheLoop();
    TMemoryStream slot;
    ASSERT_TRUE(s->SaveGameToStream(slot, true));
    s->MemorySlots().Store("Before", slot.Bytes());
    input.Queue(5);
    Run(*s, 6);
    ASSERT_EQ(s->Thread().Count(), 1);
    ASSERT_TRUE(s->SaveGame("AfterSlot.svd"));

    auto other = Start();
    ASSERT_TRUE(other->LoadGame("AfterSlot.svd"));
    ASSERT_EQ(other->MemorySlots().Count(), 1) << "the slots travel inside the save";
    TMemoryStream back(other->MemorySlots().Item(0)->Bytes);
    ASSERT_TRUE(other->LoadGameFromStream(back));
    ExpectResumesInTheLoop(*this, *other, input);
}

// For each injected fault, a new script starts a game, which changes the system variable plays,
// and then fails to save. The earlier save and the system data must stay byte for byte as they
// were.
TEST_F(ZanScriptSaveTest, AFailedWriteLeavesTheOldSaveAndSystemDataUntouched)
{
    auto s = PlayToTheLoop();
    ASSERT_TRUE(s->SaveGame("SaveData1.svd"));
    const std::string oldSave = dir.Read("SaveData/SaveData1.svd");
    const std::string oldSystem = dir.Read("SaveData/SystemData.dat");
    for (const auto fault : {platform::ReplaceFault::Create, platform::ReplaceFault::Write,
                             platform::ReplaceFault::Flush, platform::ReplaceFault::Rename}) {
        // failing is declared before t, so t is destroyed first, while the file system it writes
        // through still exists.
        auto failing = platform::CreateNativeFileSystem(dir.Str(), fault);
        auto t = Start(failing.get());
        t->ExecuteLine(R"(\go,@@main,"game.s")");
        Run(*t);
        EXPECT_FALSE(t->SaveGame("SaveData1.svd"));
        EXPECT_EQ(dir.Read("SaveData/SaveData1.svd"), oldSave);
        EXPECT_EQ(dir.Read("SaveData/SystemData.dat"), oldSystem);
        t.reset(); // the destructor's system data write fails as well
        EXPECT_EQ(dir.Read("SaveData/SystemData.dat"), oldSystem);
    }
    EXPECT_TRUE(messages.empty()) << "script saves answer failure without a message";
}

// A body that passes the checksum but ends after the call stack.
TEST_F(ZanScriptSaveTest, ATruncatedBodyChangesNothingAndSaysSo)
{
    // The cut body comes from a real save and is written back with WriteToStream, so it passes the
    // checksum and only its shortness can make the load fail.
    auto s = PlayToTheLoop();
    TMemoryStream good;
    ASSERT_TRUE(s->SaveGameToStream(good, false));
    good.Seek(0);
    TZanSaveData save(52046);
    ASSERT_TRUE(save.ReadFromStream(good, false, true));
    TMemoryStream body = save.TakeBody();
    // This reads into s's own thread, and s is not used again afterwards; Position then marks
    // where the call stack ends.
    s->Thread().LoadFromStream(body); // walk past the call stack
    std::vector<uint8_t> cut(body.Bytes().begin(),
                             body.Bytes().begin() + static_cast<std::ptrdiff_t>(body.Position()));
    save.SetBody(std::move(cut));
    TMemoryStream bad;
    ASSERT_TRUE(save.WriteToStream(bad, true, true));

    // A second game in the same loop state gets a changed name. The failed load must keep that
    // name, its routines, its file and its position.
    auto running = PlayToTheLoop();
    running->ExecuteLine("\\cal,name=\"changed\"");
    bad.Seek(0);
    messages.clear();
    EXPECT_FALSE(running->LoadGameFromStream(bad));
    EXPECT_EQ(messages, (std::vector<std::string>{"ReadSaveFileError"}));
    EXPECT_EQ(Str(*running, "name"), "changed");
    EXPECT_EQ(running->Thread().Count(), 3);
    EXPECT_EQ(running->Reader().CurrentFileName(), "game.s");
    input.Queue(1);
    Run(*running, 2);
    // One click appends local's "in" to the changed name, which shows the loop is still waiting
    // where it was.
    EXPECT_EQ(Str(*running, "name"), "changedin") << "the position is unchanged";

    // Text that is not a save also fails and adds one more message, for two in all.
    TMemoryStream foreign(std::string_view("not a save at all"));
    EXPECT_FALSE(running->LoadGameFromStream(foreign));
    EXPECT_EQ(messages.size(), 2u);
}

// The backlog's ring is the body's fourth element: it comes back whole,
// and a body cut inside one of its texts fails the load without touching
// the backlog that was there.
TEST_F(ZanScriptSaveTest, TheBacklogTravelsAndACutOneChangesNothing)
{
    // 300 entries go into a ring that keeps 256, so entries 44 to 299 remain, newest first: index
    // 0 is entry 299, and index 255 is entry 44, whose start offset is 44.
    auto s = PlayToTheLoop();
    for (int i = 0; i < 300; ++i) {
        TBacklogEntry entry;
        entry.text = "entry " + std::to_string(i);
        entry.voiceFile = "v.ogg";
        entry.startOffset = i;
        s->Backlog().AddEntry(entry);
    }
    TMemoryStream good;
    ASSERT_TRUE(s->SaveGameToStream(good, false));
    auto other = Start();
    good.Seek(0);
    ASSERT_TRUE(other->LoadGameFromStream(good));
    EXPECT_EQ(other->Backlog().Count(), 256);
    EXPECT_EQ(other->Backlog().EntryText(0), "entry 299");
    EXPECT_EQ(other->Backlog().EntryStartOffset(255), 44);

    good.Seek(0);
    TZanSaveData save(52046);
    ASSERT_TRUE(save.ReadFromStream(good, false, true));
    const TMemoryStream body = save.TakeBody();
    const std::string marker = "entry 150";
    const auto at =
        std::search(body.Bytes().begin(), body.Bytes().end(), marker.begin(), marker.end());
    ASSERT_NE(at, body.Bytes().end());
    // The body is cut three bytes into the stored text "entry 150", so it ends in the middle of
    // that text.
    save.SetBody(std::vector<uint8_t>(body.Bytes().begin(), at + 3));
    TMemoryStream bad;
    ASSERT_TRUE(save.WriteToStream(bad, true, true));
    // The backlog is replaced by a single entry, so the test can show that a failed load leaves it
    // alone.
    other->Backlog().Clear();
    TBacklogEntry kept;
    kept.text = "kept";
    other->Backlog().AddEntry(kept);
    bad.Seek(0);
    EXPECT_FALSE(other->LoadGameFromStream(bad));
    ASSERT_EQ(other->Backlog().Count(), 1);
    EXPECT_EQ(other->Backlog().EntryText(0), "kept");
}

// Bodies of format level 3 end before the eight description texts; the
// first four come from the interpreter block's old fields.
TEST_F(ZanScriptSaveTest, ALevelThreeBodyTakesItsDescriptionsFromTheBlock)
{
    auto s = Start();
    s->ExecuteLine(R"(\go,@@main,"game.s")");
    for (std::string& text : s->SaveDescriptions())
        text = "new";
    s->Block().Reset();
    TMemoryStream file;
    ASSERT_TRUE(s->SaveGameToStream(file, false));
    file.Seek(0);
    TZanSaveData save(52046);
    ASSERT_TRUE(save.ReadFromStream(file, false, true));
    std::vector<uint8_t> body(save.Body().begin(), save.Body().end());

    // From the end: 8 descriptions of "new" (5 bytes each), no memory slots
    // (4), the Flash state, the file-log filter, the suppression flag and an
    // empty frame event label come after the block.
    const size_t tail = 8 * 5 + 4 + 2198 + 4097 + 1 + 2;
    // The tail adds up to 6342 bytes. The interpreter block ends just before it, so block is the
    // block's first byte.
    ASSERT_GT(body.size(), tail + TZanInterpreterBlock::Size);
    const size_t block = body.size() - tail - TZanInterpreterBlock::Size;
    // The level byte sits at offset 944 of the block and reads 4 in a current save.
    ASSERT_EQ(body[block + 944], 4) << "the format level";
    body[block + 944] = 3;
    const std::string old[4] = {"one", "two", "three", "four"};
    // Each old description is written as a length byte followed by its characters; the four fields
    // start at offset 21 and lie 64 bytes apart.
    for (size_t i = 0; i < 4; ++i) {
        body[block + 21 + i * 64] = static_cast<uint8_t>(old[i].size());
        std::copy(old[i].begin(), old[i].end(),
                  body.begin() + static_cast<std::ptrdiff_t>(block + 22 + i * 64));
    }
    // Dropping the eight descriptions at the end gives the shape of a level 3 body, so
    // descriptions five to eight come back empty.
    body.resize(body.size() - 8 * 5);
    save.SetBody(std::move(body));
    TMemoryStream level3;
    ASSERT_TRUE(save.WriteToStream(level3, true, true));
    level3.Seek(0);
    ASSERT_TRUE(s->LoadGameFromStream(level3));
    const TSaveDescriptions& d = s->SaveDescriptions();
    EXPECT_EQ(std::vector<std::string>(d.begin(), d.end()),
              (std::vector<std::string>{"one", "two", "three", "four", "", "", "", ""}));
}

// Save names are matched without regard to case, and deleting a file that is no longer there
// returns false.
TEST_F(ZanScriptSaveTest, SaveFileHelpers)
{
    auto s = Start();
    EXPECT_FALSE(s->SaveFileExists("a.svd"));
    ASSERT_TRUE(s->SaveGame("a.svd"));
    EXPECT_TRUE(s->SaveFileExists("A.SVD"));
    EXPECT_TRUE(s->CopySaveFile("a.svd", "b.svd"));
    EXPECT_EQ(dir.Read("SaveData/b.svd"), dir.Read("SaveData/a.svd"));
    EXPECT_TRUE(s->DeleteSaveFile("a.svd"));
    EXPECT_FALSE(s->SaveFileExists("a.svd"));
    EXPECT_FALSE(s->DeleteSaveFile("a.svd"));
}

// Returns the names directly inside folder as a set, so comparisons ignore order; the swap tests
// use it to check that no temporary file remains.
std::set<std::string> Entries(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The slots hold "one" and "three" (or nothing when empty) before the swap.
struct TSwapCase
{
    // Whether SaveData0.svd and SaveData2.svd exist before the swap.
    bool firstThere, secondThere;
};

// For each of the four combinations, the swap either exchanges the two files or moves the one that
// exists to the other name and leaves the first name absent.
TEST_F(ZanScriptSaveTest, SwapsExchangeOrMoveSaves)
{
    for (const TSwapCase c :
         {TSwapCase{true, true}, {true, false}, {false, true}, {false, false}}) {
        SCOPED_TRACE(std::to_string(c.firstThere) + std::to_string(c.secondThere));
        TempDir d;
        std::filesystem::create_directories(d.Path() / "SaveData");
        if (c.firstThere) d.Write("SaveData/SaveData0.svd", "one");
        if (c.secondThere) d.Write("SaveData/SaveData2.svd", "three");
        auto fs = platform::CreateNativeFileSystem(d.Str());
        auto s = Start(fs.get());
        const std::set<std::string> before = Entries(d.Path() / "SaveData");
        EXPECT_TRUE(s->SwapSaveFiles("SaveData0.svd", "SaveData2.svd"));
        auto holds = [&](const char* file, bool there, const char* text) {
            EXPECT_EQ(std::filesystem::exists(d.Path() / "SaveData" / file), there) << file;
            if (there) {
                EXPECT_EQ(d.Read(std::string("SaveData/") + file), text);
            }
        };
        holds("SaveData0.svd", c.secondThere, "three");
        holds("SaveData2.svd", c.firstThere, "one");
        EXPECT_EQ(Entries(d.Path() / "SaveData").size(), before.size()) << "no temporary is left";

        // With both files present, a swap of a file with itself named in another case succeeds and
        // changes nothing. A name that leads out of SaveData fails and also changes nothing.
        if (c.firstThere && c.secondThere) {
            EXPECT_TRUE(s->SwapSaveFiles("SaveData0.svd", "SAVEDATA0.svd")) << "with itself";
            holds("SaveData0.svd", true, "three");
            EXPECT_FALSE(s->SwapSaveFiles("SaveData0.svd", "..\\Game.dat"));
            holds("SaveData0.svd", true, "three");
        }
    }
}

// A fault at any step of either file, the second rename included: both
// saves stay byte for byte as they were and no temporary file is left. A
// slot that is empty receives no file, so only its partner's steps apply.
TEST_F(ZanScriptSaveTest, AFailedSwapKeepsBothSaves)
{
    using enum platform::ReplaceFault;
    struct TFaultCase
    {
        bool firstThere, secondThere;
        std::vector<platform::ReplaceFault> faults;
    };
    // With both files present, every step of both writes is made to fail; when one file is absent,
    // only the listed steps apply.
    const TFaultCase cases[] = {
        {true,
         true,
         {Create, Write, Flush, Rename, SecondCreate, SecondWrite, SecondFlush, SecondRename}},
        {true, false, {Rename, SecondCreate, SecondWrite, SecondFlush, SecondRename}},
        {false, true, {Create, Write, Flush, Rename, SecondRename}},
    };
    const std::string one(3000, 'a'), three = "third save";
    for (const TFaultCase& c : cases) {
        for (const platform::ReplaceFault fault : c.faults) {
            SCOPED_TRACE(std::to_string(static_cast<int>(fault)) + " " +
                         std::to_string(c.firstThere) + std::to_string(c.secondThere));
            TempDir d;
            if (c.firstThere) d.Write("SaveData/SaveData0.svd", one);
            if (c.secondThere) d.Write("SaveData/SaveData2.svd", three);
            auto failing = platform::CreateNativeFileSystem(d.Str(), fault);
            auto s = Start(failing.get());
            const std::set<std::string> before = Entries(d.Path() / "SaveData");
            EXPECT_FALSE(s->SwapSaveFiles("SaveData0.svd", "SaveData2.svd"));
            if (c.firstThere) {
                EXPECT_EQ(d.Read("SaveData/SaveData0.svd"), one);
            }
            if (c.secondThere) {
                EXPECT_EQ(d.Read("SaveData/SaveData2.svd"), three);
            }
            // The same set of names before and after means no file was added, left behind or
            // removed.
            EXPECT_EQ(Entries(d.Path() / "SaveData"), before);
        }
    }
}

} // namespace
} // namespace tsukimi::testing
