/*
 * Exercises the system-data file container: Build turns a payload of three byte sections into a
 * checked file, and Parse reverses it, returning nothing for anything it refuses. Unwrap and Wrap
 * remove or add the outer check layer with ReadChecked and WriteChecked, so the tests can inspect
 * and damage the inner body directly. The tests read that body as a 16-byte magic, a check field
 * from byte 16, zeros up to byte 304, then three sections, each with a little-endian 32-bit size.
 * The on-disk fixture adds ReadFromFile and WriteToFile. A failed read there marks the existing
 * file to be backed up before the next write replaces it.
 */
#include "script/ZanSystemDataFile.h"

#include "data/BlockTransforms.h"
#include "script/ZanSaveData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tsukimi {
namespace {

// Key shared by every engine here; the refusal test derives other keys from it.
constexpr uint32_t Key = 0x13579B;

std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

TSystemDataPayload SamplePayload()
{
    TSystemDataPayload payload;
    // 2000 bytes of an 11-byte repeating text: regular enough that compression visibly shrinks it,
    // and with a 15-byte run that can be searched for afterwards.
    for (int i = 0; i < 2000; ++i)
        payload.SystemStore.push_back(static_cast<uint8_t>("svar store "[i % 11]));
    payload.FileLog = Bytes("file log bytes");
    payload.ReadTextLog = Bytes("read-text log bytes");
    return payload;
}

// Compares field by field, so the test needs no equality operator on the payload type.
bool Same(const TSystemDataPayload& a, const TSystemDataPayload& b)
{
    return a.SystemStore == b.SystemStore && a.FileLog == b.FileLog &&
           a.ReadTextLog == b.ReadTextLog;
}

// On failure it records a test failure but returns an empty body, so later size assertions fail
// instead of reading out of range.
std::vector<uint8_t> Unwrap(const std::vector<uint8_t>& file)
{
    TMemoryStream stream(file);
    std::optional<TMemoryStream> payload = ReadChecked(stream);
    EXPECT_TRUE(payload.has_value());
    return payload ? payload->TakeBytes() : std::vector<uint8_t>{};
}

std::vector<uint8_t> Wrap(const std::vector<uint8_t>& payload)
{
    TMemoryStream stream;
    WriteChecked(payload, stream);
    return stream.TakeBytes();
}

// Reads a little-endian 32-bit value at offset at; bytes {0x0E, 0, 0, 0} give 14. The caller must
// leave four bytes in range.
uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t{bytes[at + static_cast<size_t>(i)]} << (8 * i);
    return value;
}

TEST(ZanSystemDataFile, RoundTripAndLayout)
{
    const TZanSystemDataFile data(Key);
    const std::vector<uint8_t> file = data.Build(SamplePayload());
    std::optional<TSystemDataPayload> parsed = data.Parse(file);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(Same(*parsed, SamplePayload()));

    const std::vector<uint8_t> body = Unwrap(file);
    // The body must reach past 304 because the first section's size starts there and its bytes
    // start at 308.
    ASSERT_GT(body.size(), 304u);
    EXPECT_EQ(std::string(body.begin(), body.begin() + 16),
              std::string("ZANSYSDATA12\0\0\0\0", 16));
    // The check field depends on the key alone, so the test can predict it with the same key the
    // engine was given.
    const auto check = MakeSaveCheckField(Key);
    EXPECT_TRUE(std::equal(check.begin(), check.end(), body.begin() + 16));
    EXPECT_TRUE(
        std::all_of(body.begin() + 48, body.begin() + 304, [](uint8_t b) { return b == 0; }));
    // Section 1 is compressed and scrambled: smaller, and the text is gone.
    const uint32_t storeSize = GetU32(body, 304);
    EXPECT_LT(storeSize, 2000u);
    const std::string_view marker = "svar store svar";
    EXPECT_EQ(std::search(body.begin(), body.end(), marker.begin(), marker.end()), body.end());
    // Sections 2 and 3 as given.
    const size_t fileLogAt = 308 + storeSize;
    // The store takes storeSize bytes after its 4-byte size at 304, so the file log's size starts
    // at 308 + storeSize and holds 14, the length of its text.
    EXPECT_EQ(GetU32(body, fileLogAt), 14u);
    EXPECT_EQ(std::string(body.begin() + static_cast<ptrdiff_t>(fileLogAt) + 4,
                          body.begin() + static_cast<ptrdiff_t>(fileLogAt) + 18),
              "file log bytes");

    // Empty payloads round-trip too.
    parsed = data.Parse(data.Build({}));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(Same(*parsed, {}));
}

TEST(ZanSystemDataFile, RefusesForeignAndDamagedFiles)
{
    const TZanSystemDataFile data(Key);
    // Each case damages this unwrapped body and rewraps it with Wrap, so the outer check passes
    // and only Parse's own body checks can refuse it.
    const std::vector<uint8_t> good = Unwrap(data.Build(SamplePayload()));
    const uint32_t storeSize = GetU32(good, 304);
    const size_t fileLogAt = 308 + storeSize;
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        bool loads;
    };
    // Byte 11 is inside the magic; byte 14 lies past the zero that ends it, so it is not compared.
    // Byte 40 is in the check field, and byte 307 is the top byte of the store size, so 0x7F makes
    // that size far larger than the file. Setting fileLogAt + 2 to 1 adds 65536 to the file log's
    // size of 14. Cutting to fileLogAt + 18 keeps the file log but drops section 3's size. Bytes
    // after section 3 are ignored.
    const Case cases[] = {
        {"unchanged", [](auto&) {}, true},
        {"wrong magic", [](auto& b) { b[11] = '3'; }, false},
        {"save magic", [](auto& b) { std::copy_n("ZANSAVE110\0\0", 12, b.begin()); }, false},
        {"magic ends at its zero", [](auto& b) { b[14] = 'q'; }, true},
        {"check field changed", [](auto& b) { b[40] ^= 0x80; }, false},
        {"header cut", [](auto& b) { b.resize(300); }, false},
        {"store size past the end", [](auto& b) { b[304 + 3] = 0x7F; }, false},
        {"file log size past the end", [&](auto& b) { b[fileLogAt + 2] = 1; }, false},
        {"read-text log cut", [](auto& b) { b.pop_back(); }, false},
        {"no read-text log section", [&](auto& b) { b.resize(fileLogAt + 4 + 14); }, false},
        {"bytes after section 3", [](auto& b) { b.push_back(0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so one change never leaks into the next.
        std::vector<uint8_t> body = good;
        c.change(body);
        EXPECT_EQ(data.Parse(Wrap(body)).has_value(), c.loads);
    }
    const std::vector<uint8_t> file = data.Build(SamplePayload());
    // Flipping a low bit of the key makes the check field differ; the test expects setting only
    // the top eight bits to leave the file readable.
    EXPECT_FALSE(TZanSystemDataFile(Key ^ 0x10).Parse(file).has_value());
    EXPECT_TRUE(TZanSystemDataFile(Key | 0xFF000000).Parse(file).has_value());
    EXPECT_FALSE(data.Parse({}).has_value());
    std::vector<uint8_t> damaged = file;
    // A single flipped bit in the wrapped file, here at byte 100, makes Parse fail.
    damaged[100] ^= 1;
    EXPECT_FALSE(data.Parse(damaged).has_value());
    // The store's expansion is capped.
    EXPECT_FALSE(TZanSystemDataFile(Key, 1999).Parse(file).has_value());
    EXPECT_TRUE(TZanSystemDataFile(Key, 2000).Parse(file).has_value());
}

class SystemDataFileOnDisk : public ::testing::Test
{
protected:
    // Each test starts from an empty temporary folder with only the SaveData folder made, so every
    // file there is one the test wrote itself.
    void SetUp() override { ASSERT_TRUE(files->MakeFolders("SaveData")); }

    testing::TempDir temp;
    // Members are built in declaration order, so temp already exists when the file system is
    // rooted at it.
    std::unique_ptr<platform::FileSystem> files = platform::CreateNativeFileSystem(temp.Str());
    TZanSystemDataFile data{Key};
};

TEST_F(SystemDataFileOnDisk, WritesAndReadsBack)
{
    // A missing file reads as nothing but, unlike an unloadable one, leaves no backup pending, so
    // the first write creates no .bak.
    EXPECT_FALSE(data.ReadFromFile(*files, SystemDataFileName).has_value());
    EXPECT_FALSE(data.BackupPending()) << "nothing to keep when there is no file";
    ASSERT_TRUE(data.WriteToFile(*files, SystemDataFileName, SamplePayload()));
    EXPECT_FALSE(files->Exists("SaveData\\SystemData.dat.bak"));
    // The name is given in different letter case, and the test expects it to find the same file.
    std::optional<TSystemDataPayload> read = data.ReadFromFile(*files, "savedata\\systemdata.DAT");
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(Same(*read, SamplePayload()));
}

TEST_F(SystemDataFileOnDisk, KeepsAnUnloadableFileBeforeTheFirstReplace)
{
    // Content that is not a system-data file makes the read fail and sets the pending flag.
    temp.Write("SaveData/SystemData.dat", "written by another build");
    EXPECT_FALSE(data.ReadFromFile(*files, SystemDataFileName).has_value());
    EXPECT_TRUE(data.BackupPending());

    // The first write after a failed read keeps the old content as .bak before replacing it, then
    // clears the pending flag.
    ASSERT_TRUE(data.WriteToFile(*files, SystemDataFileName, SamplePayload()));
    EXPECT_EQ(temp.Read("SaveData/SystemData.dat.bak"), "written by another build");
    EXPECT_FALSE(data.BackupPending());
    EXPECT_TRUE(data.ReadFromFile(*files, SystemDataFileName).has_value());

    // Later writes leave the backup alone.
    TSystemDataPayload changed = SamplePayload();
    changed.FileLog = Bytes("changed");
    ASSERT_TRUE(data.WriteToFile(*files, SystemDataFileName, changed));
    EXPECT_EQ(temp.Read("SaveData/SystemData.dat.bak"), "written by another build");
}

// Run after run an unloadable file is kept, and no backup is ever
// replaced: the player's last good data stays somewhere.
TEST_F(SystemDataFileOnDisk, EveryUnloadableFileGetsABackupOfItsOwn)
{
    const struct
    {
        const char* file; // what the run finds
        const char* backup; // where it is kept (null: loads, or kept already)
    } runs[] = {
        {"first damage", "SaveData/SystemData.dat.bak"},
        {"second damage", "SaveData/SystemData.dat.bak2"},
        {nullptr, nullptr}, // a good file
        {"first damage", nullptr},
        {"third damage", "SaveData/SystemData.dat.bak3"},
    };
    // Each run uses a new engine, so only the files on disk carry over between runs. A null file
    // means the run finds what the previous run wrote, which loads. The fourth run finds content
    // already kept in .bak, so it takes no name, and the third damage gets .bak3; .bak4 is never
    // made.
    for (const auto& run : runs) {
        if (run.file) temp.Write("SaveData/SystemData.dat", run.file);
        TZanSystemDataFile engine(Key);
        EXPECT_EQ(engine.ReadFromFile(*files, SystemDataFileName).has_value(), run.file == nullptr);
        ASSERT_TRUE(engine.WriteToFile(*files, SystemDataFileName, SamplePayload()));
        if (run.backup) {
            EXPECT_EQ(temp.Read(run.backup), run.file);
        }
    }
    EXPECT_EQ(temp.Read("SaveData/SystemData.dat.bak"), "first damage");
    EXPECT_EQ(temp.Read("SaveData/SystemData.dat.bak2"), "second damage");
    EXPECT_FALSE(files->Exists("SaveData\\SystemData.dat.bak4"));

    // With every backup name taken, the unloadable file stays where it is.
    for (int n = 4; n <= SystemDataBackupLimit; ++n)
        temp.Write("SaveData/SystemData.dat.bak" + std::to_string(n), "taken");
    temp.Write("SaveData/SystemData.dat", "last damage");
    TZanSystemDataFile engine(Key);
    EXPECT_FALSE(engine.ReadFromFile(*files, SystemDataFileName).has_value());
    // With .bak through .bak3 used and .bak4 up to SystemDataBackupLimit filled, no backup name is
    // free, so WriteToFile returns false rather than replace the file.
    EXPECT_FALSE(engine.WriteToFile(*files, SystemDataFileName, SamplePayload()));
    EXPECT_EQ(temp.Read("SaveData/SystemData.dat"), "last damage");
}

TEST_F(SystemDataFileOnDisk, FailedBackupOrWriteKeepsTheOldFile)
{
    temp.Write("SaveData/SystemData.dat", "unloadable");
    // A file system on the same folder whose rename step fails; the test expects both the backup
    // and the replace to fail through it.
    auto failing = platform::CreateNativeFileSystem(temp.Str(), platform::ReplaceFault::Rename);
    EXPECT_FALSE(data.ReadFromFile(*failing, SystemDataFileName).has_value());
    // The backup step comes before the replace, so when it fails the write stops with the file
    // untouched and the flag still set for a later attempt.
    EXPECT_FALSE(data.WriteToFile(*failing, SystemDataFileName, SamplePayload()));
    EXPECT_EQ(temp.Read("SaveData/SystemData.dat"), "unloadable");
    EXPECT_FALSE(files->Exists("SaveData\\SystemData.dat.bak"));
    EXPECT_TRUE(data.BackupPending()) << "still to be kept";

    // A good file and a failing replace: false, the old file untouched.
    TZanSystemDataFile fresh(Key);
    ASSERT_TRUE(fresh.WriteToFile(*files, "SaveData\\Other.dat", SamplePayload()));
    const std::string before = temp.Read("SaveData/Other.dat");
    EXPECT_FALSE(fresh.WriteToFile(*failing, "SaveData\\Other.dat", {}));
    EXPECT_EQ(temp.Read("SaveData/Other.dat"), before);

    // Called directly, the backup takes the first free name, here .bak since the failed attempt
    // left none; a missing source gives false.
    EXPECT_TRUE(BackUpSystemDataFile(*files, SystemDataFileName));
    EXPECT_EQ(temp.Read("SaveData/SystemData.dat.bak"), "unloadable");
    EXPECT_FALSE(BackUpSystemDataFile(*files, "SaveData\\Missing.dat"));
}

} // namespace
} // namespace tsukimi
