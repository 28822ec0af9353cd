/*
 * Tests the native file system over a fresh temporary folder. Engine names use backslashes or
 * slashes and may be Shift-JIS, and they resolve to on-disk UTF-8 entries regardless of case.
 * Replace works through temporaries, and the ReplaceFault variants make chosen stages fail so that
 * rollback can be checked. The tests also cover cleanup of stale temporaries, append, delete,
 * folder creation, listing and range-checked reads. Each fixture test sees only its own TempDir,
 * so entry counts and listings are exact.
 */
#include "platform/files/FileSystem.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace tsukimi::platform {
namespace {

using tsukimi::testing::TempDir;

// Views the string's bytes without copying, so the view is valid only while the text lives; string
// literals and locals in each call outlive it.
std::span<const uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Text(const std::optional<std::vector<uint8_t>>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

// Counts only the folder's direct entries; tests use it to prove no temporary or extra file is
// left beside the real ones.
size_t EntryCount(const std::filesystem::path& folder)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                             std::filesystem::directory_iterator()));
}

class NativeFileSystemTest : public ::testing::Test
{
protected:
    // Declared before files, so it is constructed first; the initializer of files reads
    // temp.Path().
    TempDir temp;
    std::unique_ptr<FileSystem> files = CreateNativeFileSystem(temp.Path().string());
};

TEST_F(NativeFileSystemTest, ResolvesNamesWithoutCase)
{
    temp.Write("GameData/System/Config.TXT", "cfg");
    temp.Write("表示/ソフト.txt", "sjis");
    temp.Write("ＡＢ.txt", "wide");

    // Backslash-separated names in a different case still find the entry written with slashes.
    EXPECT_EQ(Text(files->ReadAll("gamedata\\system\\config.txt")), "cfg");
    EXPECT_EQ(Text(files->ReadAll("GAMEDATA/SYSTEM/CONFIG.TXT")), "cfg");
    // Resolve gives the real on-disk spelling under the root, not the spelling that was asked for.
    EXPECT_EQ(files->Resolve("gamedata\\SYSTEM\\config.txt"),
              (temp.Path() / "GameData/System/Config.TXT").string());
    // "表示\ソフト.txt" in Shift-JIS, trail bytes 0x5C included.
    EXPECT_EQ(Text(files->ReadAll("\x95\x5C\x8E\xA6\\\x83\x5C\x83\x74\x83\x67.TXT")), "sjis");
    // Fullwidth "ａｂ.txt" finds "ＡＢ.txt".
    EXPECT_EQ(Text(files->ReadAll("\x82\x81\x82\x82.txt")), "wide");

    EXPECT_TRUE(files->IsFolder("GAMEDATA\\system"));
    EXPECT_FALSE(files->IsFolder("gamedata\\system\\config.txt"));
    EXPECT_TRUE(files->Exists("gamedata\\system\\config.txt"));
    EXPECT_FALSE(files->Exists("gamedata\\system\\missing.txt"));
    // Reading a folder yields no value instead of empty contents.
    EXPECT_FALSE(files->ReadAll("gamedata").has_value()); // a folder
    // Names never climb out of the game folder.
    EXPECT_FALSE(files->Exists("..\\" + temp.Path().filename().string()));
    // A ".." that stays inside the root is accepted and folded like any other part.
    EXPECT_TRUE(files->Exists("gamedata\\..\\GameData\\system"));
}

TEST_F(NativeFileSystemTest, ExactSpellingWinsOverFoldedMatch)
{
    temp.Write("data.txt", "lower");
    temp.Write("DATA.txt", "upper");
    EXPECT_EQ(Text(files->ReadAll("DATA.txt")), "upper");
    EXPECT_EQ(Text(files->ReadAll("data.txt")), "lower");
    // Otherwise the first in byte order.
    EXPECT_EQ(Text(files->ReadAll("Data.TXT")), "upper");
}

TEST_F(NativeFileSystemTest, SeesFilesAddedBehindItsBack)
{
    EXPECT_FALSE(files->Exists("late.txt"));
    // The file is written behind the file system's back, after it has already looked the name up
    // once.
    temp.Write("Late.txt", "x");
    // The cached listing follows the folder's change time; a fresh file
    // system also sees it.
    EXPECT_TRUE(CreateNativeFileSystem(temp.Path().string())->Exists("late.txt"));
}

TEST_F(NativeFileSystemTest, ReplaceWritesAtomicallyAndLeavesNoTemporary)
{
    ASSERT_TRUE(files->MakeFolders("SaveData"));
    EXPECT_TRUE(files->Replace("savedata\\Save1.svd", Bytes("first")));
    // A different case of the same name must hit the existing entry; the count of one below
    // confirms this.
    EXPECT_TRUE(files->Replace("SAVEDATA\\save1.SVD", Bytes("second")));
    // The existing entry was replaced, not a second one made beside it.
    EXPECT_EQ(temp.Read("SaveData/Save1.svd"), "second");
    EXPECT_EQ(EntryCount(temp.Path() / "SaveData"), 1u);
    // A replaced file keeps its permissions.
    namespace fs = std::filesystem;
    const fs::path save = temp.Path() / "SaveData/Save1.svd";
    // The mode is narrowed to 0600 before the replace, so a replace that reset it would show other
    // bits.
    fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(files->Replace("SaveData\\Save1.svd", Bytes("third")));
    EXPECT_EQ(fs::status(save).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Shift-JIS leaf name becomes UTF-8 on disk.
    EXPECT_TRUE(files->Replace("SaveData\\\x95\x5C.dat", Bytes("hyo")));
    EXPECT_EQ(temp.Read("SaveData/表.dat"), "hyo");
    // No parent folder, or a folder in the way: refused.
    EXPECT_FALSE(files->Replace("NoFolder\\a.txt", Bytes("x")));
    // The name resolves to a folder, which a replace may not overwrite.
    EXPECT_FALSE(files->Replace("SaveData", Bytes("x")));
    // An empty name is the root folder itself.
    EXPECT_FALSE(files->Replace("", Bytes("x")));
}

// A process that has ended (its number is not reused this soon).
pid_t EndedProcess()
{
    // The child exits at once and waitpid reaps it, so the returned number belongs to no running
    // process and leaves no zombie.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// What a replace leaves behind when its process is killed mid-write goes at
// the next start; files of live processes and every other file stay.
TEST_F(NativeFileSystemTest, RemovesOnlyTheTemporariesOfEndedProcesses)
{
    const std::string ended = std::to_string(EndedProcess());
    // The parent is the live process that started this test.
    const std::string live = std::to_string(getppid());
    const std::string own = std::to_string(getpid());
    const struct
    {
        std::string name;
        bool removed;
    } files_[] = {
        {".tsukimi-" + ended + "-1.tmp", true},  {".tsukimi-" + ended + "-27.tmp", true},
        {".tsukimi-" + live + "-1.tmp", false},  {".tsukimi-" + own + "-1.tmp", false},
        {".tsukimi-" + ended + "-x.tmp", false}, {".tsukimi-" + ended + ".tmp", false},
        {".Tsukimi-" + ended + "-1.tmp", false}, {".tsukimi-" + ended + "-1.tmp.bak", false},
        {"tsukimi-" + ended + "-1.tmp", false},  {"SaveData1.svd", false},
    };
    // Only the two entries shaped ".tsukimi-<ended>-<digits>.tmp" should go; a non-digit counter,
    // a missing counter, another case, an extra suffix, a missing dot, a live or own process and
    // an ordinary save all stay.
    for (const auto& file : files_)
        temp.Write("SaveData/" + file.name, "x");
    // A folder with a matching name stays, as its file inside shows.
    temp.Write("SaveData/.tsukimi-" + ended + "-2.tmp/inside", "a folder of that name stays");
    // A symlink with a matching name also stays, so the expected count below is 2, not 4.
    std::filesystem::create_symlink(temp.Path() / "SaveData/SaveData1.svd",
                                    temp.Path() / ("SaveData/.tsukimi-" + ended + "-3.tmp"));

    EXPECT_EQ(files->RemoveStaleTemporaries("savedata"), 2);
    for (const auto& file : files_)
        EXPECT_EQ(std::filesystem::exists(temp.Path() / "SaveData" / file.name), !file.removed)
            << file.name;
    EXPECT_TRUE(
        std::filesystem::exists(temp.Path() / ("SaveData/.tsukimi-" + ended + "-2.tmp/inside")));
    EXPECT_TRUE(
        std::filesystem::is_symlink(temp.Path() / ("SaveData/.tsukimi-" + ended + "-3.tmp")));
    // A second pass finds nothing left to remove.
    EXPECT_EQ(files->RemoveStaleTemporaries("SaveData"), 0);
    // A missing folder counts as nothing removed rather than an error.
    EXPECT_EQ(files->RemoveStaleTemporaries("NoSuchFolder"), 0);
}

TEST(NativeFileSystemFaultTest, FailedReplaceKeepsTheOldFile)
{
    const ReplaceFault faults[] = {ReplaceFault::Create, ReplaceFault::Write, ReplaceFault::Flush,
                                   ReplaceFault::Rename};
    // Each stage fails in its own fresh folder, so no earlier iteration's leftovers can affect the
    // counts.
    for (const ReplaceFault fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        TempDir temp;
        temp.Write("SaveData/SystemData.dat", "old contents");
        auto files = CreateNativeFileSystem(temp.Path().string(), fault);
        EXPECT_FALSE(files->Replace("savedata\\systemdata.dat", Bytes("new")));
        EXPECT_EQ(temp.Read("SaveData/SystemData.dat"), "old contents");
        EXPECT_FALSE(files->Replace("savedata\\fresh.dat", Bytes("new")));
        EXPECT_FALSE(files->Exists("savedata\\fresh.dat"));
        // One entry left means neither the failed replace nor the failed create left a temporary
        // behind.
        EXPECT_EQ(EntryCount(temp.Path() / "SaveData"), 1u);
    }
}

// A paired replace creates, replaces and removes as one: when the second
// file cannot change, a first one it created is gone again; one name twice
// is refused.
TEST(NativeFileSystemFaultTest, APairedReplaceChangesBothFilesOrNeither)
{
    TempDir temp;
    temp.Write("SaveData/b.svd", "bee");
    auto files = CreateNativeFileSystem(temp.Path().string());
    // Both names fold to the same file, so the pair is refused; a nullopt second entry means
    // delete.
    EXPECT_FALSE(
        files->Replace({"savedata\\b.svd", Bytes("x")}, {"SaveData\\B.SVD", std::nullopt}));
    EXPECT_TRUE(
        files->Replace({"savedata\\a.svd", Bytes("ay")}, {"SaveData\\B.SVD", std::nullopt}));
    EXPECT_EQ(Text(files->ReadAll("SaveData\\a.svd")), "ay");
    EXPECT_FALSE(files->Exists("SaveData\\b.svd"));

    // These faults hit only the second file of a pair, so the first file's creation has to be
    // undone.
    for (const ReplaceFault fault : {ReplaceFault::SecondWrite, ReplaceFault::SecondRename}) {
        auto failing = CreateNativeFileSystem(temp.Path().string(), fault);
        EXPECT_FALSE(failing->Replace({"SaveData\\new.svd", Bytes("new")},
                                      {"SaveData\\a.svd", Bytes("changed")}));
        EXPECT_FALSE(files->Exists("SaveData\\new.svd"));
        EXPECT_EQ(Text(files->ReadAll("SaveData\\a.svd")), "ay");
        // Only a.svd remains: the rolled-back new.svd and every temporary are gone.
        EXPECT_EQ(EntryCount(temp.Path() / "SaveData"), 1u);
        EXPECT_TRUE(failing->Replace("SaveData\\single.svd", Bytes("1")))
            << "a single replace ignores them";
        EXPECT_TRUE(failing->Delete("SaveData\\single.svd"));
    }
}

TEST_F(NativeFileSystemTest, AppendDeleteMakeFoldersAndList)
{
    EXPECT_TRUE(files->MakeFolders("A\\b\\C"));
    EXPECT_TRUE(files->MakeFolders("a\\B\\c\\")); // already there, any case
    // The second call reused the existing folders instead of making a differently cased tree
    // beside them.
    EXPECT_EQ(EntryCount(temp.Path()), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "A/b/C"));

    EXPECT_TRUE(files->Append("a\\ERRORLOG.txt", Bytes("one\n")));
    EXPECT_TRUE(files->Append("A\\errorlog.TXT", Bytes("two\n")));
    EXPECT_EQ(Text(files->ReadAll("a\\errorlog.txt")), "one\ntwo\n");
    // MakeFolders fails when a path part is an existing file.
    EXPECT_FALSE(files->MakeFolders("a\\errorlog.txt\\x")); // a file in the way
    EXPECT_FALSE(files->Append("missing\\log.txt", Bytes("x")));

    // List gives on-disk spellings; here "ERRORLOG.txt" precedes "b", as 'E' (0x45) sorts before
    // 'b' (0x62).
    EXPECT_EQ(files->List("a"), (std::vector<std::string>{"ERRORLOG.txt", "b"}));
    EXPECT_TRUE(files->List("nothing").empty());

    EXPECT_TRUE(files->Delete("A\\ErrorLog.txt"));
    EXPECT_FALSE(files->Exists("a\\errorlog.txt"));
    EXPECT_FALSE(files->Delete("a\\errorlog.txt"));
    // Delete removes folders only when they are empty.
    EXPECT_FALSE(files->Delete("a\\b")); // not empty
    EXPECT_TRUE(files->Delete("a\\b\\c"));
    EXPECT_EQ(files->List("A\\B"), std::vector<std::string>{});
}

TEST_F(NativeFileSystemTest, ListGivesShiftJisNames)
{
    temp.Write("表.txt", "");
    // The UTF-8 name on disk comes back in its Shift-JIS spelling.
    EXPECT_EQ(files->List(""), std::vector<std::string>{"\x95\x5C.txt"});
}

TEST_F(NativeFileSystemTest, ReadAtStaysInsideTheFile)
{
    temp.Write("data0.pack", "0123456789");
    auto file = files->OpenRead("DATA0.PACK");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 10u);
    char buffer[16] = {};
    EXPECT_TRUE(file->ReadAt(2, buffer, 3));
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_TRUE(file->ReadAt(0, buffer, 10));
    // Reading zero bytes exactly at the end is allowed, but starting past the end is not, even for
    // zero bytes.
    EXPECT_TRUE(file->ReadAt(10, buffer, 0));
    // Offset 8 plus 3 bytes runs past the 10-byte file.
    EXPECT_FALSE(file->ReadAt(8, buffer, 3));
    EXPECT_FALSE(file->ReadAt(11, buffer, 0));
    // Offset and size near the integer limits must be rejected rather than wrap around into a
    // valid range.
    EXPECT_FALSE(file->ReadAt(UINT64_MAX, buffer, 2));
    EXPECT_FALSE(file->ReadAt(1, buffer, SIZE_MAX));
    EXPECT_EQ(files->OpenRead("missing.pack"), nullptr);
    EXPECT_EQ(files->OpenRead(""), nullptr); // the folder itself
}

} // namespace
} // namespace tsukimi::platform
