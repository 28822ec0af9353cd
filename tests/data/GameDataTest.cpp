/*
 * Runs TGameData over packs that BuildPack writes into a FakeFileSystem, and once over the native
 * file system. The cases cover name normalisation, the search from pack 15 down to 0, loose files
 * ahead of packs except scripts, virtual-file hooks asked last, reuse of the last resolution, an
 * external .hash index whose values fall through to lower packs, a bad pack failing the whole
 * open, and the cache and checksum callbacks. Each case makes its own TGameData and calls
 * OpenPacks before it loads anything.
 */
#include "FakeFileSystem.h"

#include "data/GameData.h"
#include "data/HashTable.h"
#include "data/PackWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tsukimi {
namespace {

using testing::FakeFileSystem;

std::vector<uint8_t> Bytes(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// No stream reads as "(null)", so missing data compares as an ordinary string.
std::string Text(const std::optional<TMemoryStream>& stream)
{
    if (!stream) return "(null)";
    return std::string(reinterpret_cast<const char*>(stream->Data()), stream->Size());
}

// Pack n holds "shared.txt" = "pack n", "only<n>.txt" and "script.s".
void PutPack(FakeFileSystem& files, int n, const std::vector<TPackSource>& extra = {})
{
    // Entry 0 holds the pack's own number, entry 1 is only<n>.txt and entry 2 is script.s.
    std::vector<TPackSource> entries = {{"shared.txt", Bytes("pack " + std::to_string(n))},
                                        {"only" + std::to_string(n) + ".txt", Bytes("only")},
                                        {"script.s", Bytes("@@top")}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    // Written as GameData\data<n>.pack with default options, which is where
    // OpenPacks("GameData\\") looks.
    files.Put("GameData\\data" + std::to_string(n) + ".pack",
              BuildPack(entries, TPackWriteOptions{}).pack);
}

TEST(GameData, NormalisesNames)
{
    // A ".." removes the component before it, and it is kept when nothing is left to remove, e.g.
    // "a\..\..\b" gives "..\b". A ".." inside a name, as in "a..b", is no parent reference.
    const std::pair<const char*, const char*> cases[] = {
        {"System/etc//Game.dat", "System\\etc\\Game.dat"},
        {"\\System\\etc\\Game.dat", "System\\etc\\Game.dat"},
        {"//a\\\\\\b", "a\\b"},
        {"a\\b\\..\\c.txt", "a\\c.txt"},
        {"..\\..\\a\\..\\b", "..\\..\\b"},
        {"a\\..\\..\\b", "..\\b"},
        {"a..b\\c", "a..b\\c"},
        // The trail byte 0x5C of a two-byte character is no separator.
        {"\x95\x5C\\\x83\x5C/x", "\x95\x5C\\\x83\x5C\\x"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(TGameData::NormaliseName(name), expected) << name;
}

TEST(GameData, OpensPacksAndSearchesFromFifteenDown)
{
    FakeFileSystem files;
    PutPack(files, 3);
    PutPack(files, 7);
    TGameData data(files);
    // The return value is the number of packs opened.
    EXPECT_EQ(data.OpenPacks("GameData\\"), 2);
    EXPECT_TRUE(data.PackExists(7));
    EXPECT_FALSE(data.PackExists(4));
    // Pack numbers run from 0 to 15, so 16 is never present.
    EXPECT_FALSE(data.PackExists(16));
    // The folder comes from FakeFileSystem::Resolve: "/game/" plus the folded name, with its
    // trailing backslash kept.
    EXPECT_EQ(data.GameFolder(), "/game/gamedata\\");

    // The higher pack is searched first, so pack 7's "shared.txt" wins over pack 3's.
    EXPECT_EQ(Text(data.LoadData("SHARED.TXT")), "pack 7");
    EXPECT_EQ(Text(data.LoadData("shared.txt", 3)), "pack 3");
    // A pack number limits the search to that one pack.
    EXPECT_EQ(Text(data.LoadData("only7.txt", 3)), "(null)");
    EXPECT_EQ(Text(data.LoadData("/only3.txt")), "only");
    EXPECT_EQ(Text(data.LoadData("script.s")), "@@top");
    // Both a missing name and an empty name resolve to an empty string.
    EXPECT_EQ(data.ResolveName("missing.txt"), "");
    EXPECT_EQ(data.ResolveName(""), "");
}

TEST(GameData, LooseFilesComeFirstButNeverScripts)
{
    FakeFileSystem files;
    PutPack(files, 0);
    files.Put("shared.txt", "loose");
    files.Put("Script.S", "loose script");
    files.Put("loose.s", "loose only");
    TGameData data(files);
    ASSERT_EQ(data.OpenPacks("GameData\\"), 1);

    EXPECT_EQ(Text(data.LoadData("shared.txt")), "loose");
    // A loose file is found even when a pack number is given.
    EXPECT_EQ(Text(data.LoadData("shared.txt", 0)), "loose"); // a pack number does not skip it
    // A loose script hides the name altogether, pack entry or not.
    EXPECT_EQ(data.ResolveName("script.s"), "");
    // A loose script blocks its name entirely: the packed entry cannot be loaded, and neither can
    // a script that exists only loose.
    EXPECT_EQ(Text(data.LoadData("script.s")), "(null)");
    EXPECT_EQ(Text(data.LoadData("loose.s")), "(null)");
}

TEST(GameData, TellsOncePerNameThatALooseScriptHidesIt)
{
    FakeFileSystem files;
    PutPack(files, 0);
    files.Put("Script.S", "loose script");
    files.Put("loose.s", "loose only");
    TGameData data(files);
    std::vector<std::pair<std::string, bool>> told;
    // The callback gets the name as it was asked, and whether a pack also holds that name.
    data.SetLooseScriptNotice(
        [&](const std::string& name, bool packed) { told.emplace_back(name, packed); });
    ASSERT_EQ(data.OpenPacks("GameData\\"), 1);
    // Five lookups produce two notices: only the first spelling of each name is reported, and case
    // variants count as the same name.
    for (const char* name : {"Script.s", "script.s", "loose.s", "LOOSE.S", "loose.s"})
        EXPECT_EQ(data.ResolveName(name), "") << name;
    EXPECT_EQ(data.ResolveName("shared.txt"), "shared.txt") << "no script, nothing to tell";
    const std::vector<std::pair<std::string, bool>> expected = {{"Script.s", true},
                                                                {"loose.s", false}};
    EXPECT_EQ(told, expected);
}

TEST(GameData, VirtualFilesComeLastAndStopLooseReads)
{
    FakeFileSystem files;
    PutPack(files, 0);
    files.Put("shared.txt", "loose");
    files.Put("notes.txt", "loose notes");
    TGameData data(files);
    ASSERT_EQ(data.OpenPacks("GameData\\"), 1);
    EXPECT_EQ(Text(data.LoadData("notes.txt")), "loose notes");

    std::vector<std::string> asked;
    // The first hook tells whether a virtual name exists, and the second loads it.
    data.SetVirtualFileHooks(
        [&](std::string_view name) {
            asked.emplace_back(name);
            return name.substr(0, 3) == "$$$";
        },
        [](std::string_view name) -> std::optional<TMemoryStream> {
            if (name.substr(0, 3) != "$$$") return std::nullopt;
            return TMemoryStream(std::string("virtual ") + std::string(name));
        });
    EXPECT_EQ(Text(data.LoadData("$$$saveimage,1.bmp")), "virtual $$$saveimage,1.bmp");
    EXPECT_EQ(Text(data.LoadData("only0.txt")), "only");
    // Set up, a loose file still resolves but no longer loads.
    EXPECT_EQ(data.ResolveName("shared.txt"), "shared.txt");
    // With the hooks set, loose files still resolve but no longer load.
    EXPECT_EQ(Text(data.LoadData("shared.txt")), "(null)");
    EXPECT_EQ(Text(data.LoadData("nothing.txt")), "(null)");
    // The hook is asked only for names nothing else has.
    EXPECT_EQ(asked, (std::vector<std::string>{"$$$saveimage,1.bmp", "nothing.txt"}));

    data.ClearVirtualFileHooks();
    EXPECT_EQ(Text(data.LoadData("notes.txt")), "loose notes");
    // Without hooks, a virtual name no longer resolves.
    EXPECT_EQ(data.ResolveName("$$$saveimage,1.bmp"), "");
}

TEST(GameData, RepeatedNameReusesThePreviousResolution)
{
    FakeFileSystem files;
    TGameData data(files);
    bool present = true;
    // No loader is given; only the existence hook is used here.
    data.SetVirtualFileHooks([&](std::string_view) { return present; }, nullptr);
    EXPECT_EQ(data.ResolveName("$$$memsaveimage,a"), "$$$memsaveimage,a");
    present = false;
    // The same name and pack as the last call reuse that answer, even though the hook now says no.
    EXPECT_EQ(data.ResolveName("$$$memsaveimage,a"), "$$$memsaveimage,a");
    EXPECT_EQ(data.ResolveName("$$$memsaveimage,a", 2), ""); // another pack number
    // The call with pack 2 replaced the remembered resolution, so the plain name is asked again
    // and now fails.
    EXPECT_EQ(data.ResolveName("$$$memsaveimage,a"), "");
}

TEST(GameData, OutOfRangeIndexValueFallsThroughToLowerPacks)
{
    FakeFileSystem files;
    PutPack(files, 3);
    PutPack(files, 5);
    // data5.hash claims "shared.txt" is entry 9999 of a 3-entry pack.
    THashTable index(512);
    const uint16_t wild = 9999, first = 1;
    // Entry 9999 does not exist in this 3-entry pack, while entry 1 is only5.txt.
    index.Add("shared.txt", &wild, 2);
    index.Add("only5.txt", &first, 2);
    TMemoryStream saved;
    index.SaveToStream(saved);
    // The .hash file next to data5.pack serves as that pack's external index.
    files.Put("GameData\\data5.hash",
              std::vector<uint8_t>(saved.Bytes().begin(), saved.Bytes().end()));
    TGameData data(files);
    ASSERT_EQ(data.OpenPacks("GameData\\"), 2) << data.LastError();
    // The out-of-range value makes pack 5 miss, so the search falls through to pack 3.
    EXPECT_EQ(Text(data.LoadData("shared.txt")), "pack 3");
    EXPECT_EQ(Text(data.LoadData("only5.txt")), "only");
}

TEST(GameData, BadPackFailsTheOpenWithTheFileName)
{
    FakeFileSystem files;
    PutPack(files, 0);
    // One bad pack makes the whole open return 0, and the good pack 0 is left unopened too.
    files.Put("GameData\\data4.pack", "not a pack at all, just some text");
    TGameData data(files);
    EXPECT_EQ(data.OpenPacks("GameData\\"), 0);
    EXPECT_NE(data.LastError().find("GameData\\data4.pack"), std::string::npos) << data.LastError();
    EXPECT_FALSE(data.PackExists(0));

    FakeFileSystem empty;
    TGameData none(empty);
    // No packs at all also counts as a failure and leaves an error message.
    EXPECT_EQ(none.OpenPacks("GameData\\"), 0);
    EXPECT_FALSE(none.LastError().empty());
}

TEST(GameData, CachesPackEntriesAndReportsChecksumFailures)
{
    FakeFileSystem files;
    std::vector<uint8_t> pack =
        BuildPack({{{"a.txt", Bytes("first entry")}, {"b.txt", Bytes("second entry")}}},
                  TPackWriteOptions{3, PackCompression::None, 0, false})
            .pack;
    pack[12] ^= 1; // inside "b.txt"
    files.Put("GameData\\data0.pack", pack);
    TGameData data(files);
    std::vector<std::string> failed;
    data.SetCrcFailure([&](const std::string& name) { failed.push_back(name); });
    ASSERT_EQ(data.OpenPacks("GameData\\"), 1);
    // A 1 MiB limit keeps both small entries cached. The two later spellings and the pack number
    // hit the same cache entry.
    data.Cache().SetLimit(1 << 20);

    EXPECT_EQ(Text(data.LoadData("a.txt")), "first entry");
    EXPECT_EQ(data.Cache().Count(), 1u);
    EXPECT_EQ(Text(data.LoadData("A.TXT")), "first entry");
    EXPECT_EQ(Text(data.LoadData("a.txt", 0)), "first entry");
    EXPECT_EQ(data.Cache().Count(), 1u);
    // A cached entry is handed out as it is kept, and outlives the cache.
    const std::shared_ptr<const TMemoryStream> shared = data.LoadShared("a.txt");
    ASSERT_TRUE(shared);
    // Both spellings share one kept stream.
    EXPECT_EQ(shared.get(), data.LoadShared("A.TXT").get());

    EXPECT_EQ(Text(data.LoadData("b.txt")), "(null)");
    EXPECT_EQ(failed, std::vector<std::string>{"b.txt"});
    data.SetCrcCheck(false);
    // With the check off, the damaged 12 bytes of "second entry" load.
    EXPECT_EQ(Text(data.LoadData("b.txt")).size(), 12u);

    // Closing empties the cache and stops loads, but a shared stream still holds its bytes.
    data.ClosePacks();
    EXPECT_EQ(data.Cache().Count(), 0u);
    EXPECT_EQ(Text(data.LoadData("a.txt")), "(null)");
    EXPECT_EQ(std::string(shared->Bytes().begin(), shared->Bytes().end()), "first entry");
}

TEST(GameData, OpensAGameFolderOnDisk)
{
    const auto root =
        std::filesystem::temp_directory_path() /
        ("tsukimi-gamedata-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "gamedata");
    {
        const std::vector<uint8_t> pack =
            BuildPack({{{"system\\etc\\game.dat", Bytes("GameTitle=x")}}}, TPackWriteOptions{})
                .pack;
        // The file is written as "DATA0.pack" in "gamedata", yet OpenPacks("GameData\\") is
        // expected to find it, so on disk the name is matched without regard to case.
        std::ofstream(root / "gamedata" / "DATA0.pack", std::ios::binary)
            .write(reinterpret_cast<const char*>(pack.data()),
                   static_cast<std::streamsize>(pack.size()));
        std::ofstream(root / "loose.txt") << "on disk";
    }
    auto files = platform::CreateNativeFileSystem(root.string());
    TGameData data(*files);
    EXPECT_EQ(data.OpenPacks("GameData\\"), 1) << data.LastError();
    EXPECT_EQ(Text(data.LoadData("System\\etc\\Game.dat")), "GameTitle=x");
    EXPECT_EQ(Text(data.LoadData("LOOSE.TXT")), "on disk");
    data.ClosePacks();
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace tsukimi
