/*
 * Builds packs in memory with BuildPack and reads them back through TFilePack over a TMemoryFile.
 * The checks cover every combination of format 1 to 3, scramble type 0 to 3 and compression mode,
 * the exact bytes the entry scramblers produce, name matching per version, checksum handling, and
 * the rejection of damaged structure. The damage cases find fields from the end of the file: the
 * trailer and footer are fixed-size blocks at the tail, and the entry records start at the index
 * position read from the trailer. THashFilePack is tried with an external index, and PackWriter
 * with inputs it must refuse.
 */
#include "data/FilePack.h"
#include "data/BlockTransforms.h"
#include "data/HashFilePack.h"
#include "data/MemoryFile.h"
#include "data/PackScrambler.h"
#include "data/PackWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace tsukimi {
namespace {

std::vector<uint8_t> Bytes(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Values cycle with period 13 and shift every 64 bytes, so the data compresses but is not uniform.
// With seed 3, byte 0 is (0+3)%13+0 = 3, and byte 64 is (448+3)%13+1 = 9+1 = 10.
std::vector<uint8_t> Patterned(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + seed) % 13 + (i / 64) % 5);
    return bytes;
}

std::vector<TPackSource> SampleEntries()
{
    return {
        {"startup.s", Bytes("@@top\r\n\\wait 100\r\n")},
        {"system\\etc\\game.dat", Bytes("GameTitle=demo\r\nScreenWidth=800\r\n")},
        {"tiny.bin", Bytes("1234567")},         // shorter than one block
        {"image\\bg.png", Patterned(20000, 3)}, // compresses
        {"empty.txt", {}},
    };
}

TFilePack Open(std::vector<uint8_t> bytes)
{
    return TFilePack(std::make_unique<TMemoryFile>(std::move(bytes)));
}

// A missing name gives {'?'} and a failed load gives {'!'}, so a failed comparison shows which
// step went wrong.
std::vector<uint8_t> Load(TFilePack& pack, std::string_view name)
{
    const int index = pack.IndexOf(name);
    if (index < 0) return {'?'};
    auto stream = pack.LoadEntry(static_cast<size_t>(index));
    if (!stream) return {'!'};
    // A freshly loaded entry stream must start at position 0.
    EXPECT_EQ(stream->Position(), 0u);
    return std::vector<uint8_t>(stream->Bytes().begin(), stream->Bytes().end());
}

// Little-endian: 0x01020304 is written as the bytes 04 03 02 01 from `at` on.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads the same little-endian order back, taking the highest byte first and shifting each later
// byte in below it.
uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[at + i];
    return value;
}

TEST(FilePack, EveryFormatScrambleAndCompressionReadsBack)
{
    const std::vector<TPackSource> entries = SampleEntries();
    for (int format : {1, 2, 3}) {
        for (uint32_t scramble : {0u, 1u, 2u, 3u}) {
            for (PackCompression compression :
                 {PackCompression::None, PackCompression::Auto, PackCompression::All}) {
                SCOPED_TRACE(testing::Message() << "format " << format << " scramble " << scramble
                                                << " compression " << int(compression));
                TPackWriteOptions options{format, compression, scramble, false};
                TFilePack pack = Open(BuildPack(entries, options).pack);
                ASSERT_FALSE(pack.Bad()) << pack.Error();
                // The reported version is the format times ten, e.g. format 2 reads as 20.
                EXPECT_EQ(pack.Version(), format * 10);
                // Only formats 2 and 3 carry the embedded name index.
                EXPECT_EQ(pack.HasNameIndex(), format >= 2);
                ASSERT_EQ(pack.Count(), entries.size());
                for (const TPackSource& entry : entries)
                    EXPECT_EQ(Load(pack, entry.name), entry.data) << entry.name;
                // An upper-case query finds the entry in every format, because the stored name is
                // already lower case and the query is folded before comparison.
                EXPECT_EQ(Load(pack, "STARTUP.S"), entries[0].data);
                EXPECT_EQ(pack.IndexOf("absent.txt"), -1);
            }
        }
    }
}

TEST(FilePack, StoredBytesFollowTheScrambleTypeAndKey)
{
    const std::vector<uint8_t> plain = Patterned(64, 9);
    for (int format : {2, 3}) {
        // Scramble type 1 without compression leaves the entry's scrambled bytes at the very start
        // of the file, so the first 64 bytes can be unscrambled directly.
        TPackWriteOptions options{format, PackCompression::None, 1, false};
        const std::vector<uint8_t> file = BuildPack({{{"a.bin", plain}}}, options).pack;
        TFilePack pack = Open(file);
        ASSERT_FALSE(pack.Bad());
        // Only a format 3 pack has a nonzero key.
        EXPECT_EQ(pack.Key() != 0, format == 3);
        // Type 1 is the block scrambler seeded with the pack key (0 below version 3).
        std::vector<uint8_t> stored(file.begin(), file.begin() + 64);
        BlockScramble(stored, true, pack.Key());
        EXPECT_EQ(stored, plain) << "format " << format;
    }
    // Types 2 and 3 leave an entry shorter than one block and any tail alone,
    // and key the stream by name.
    for (uint32_t type : {2u, 3u}) {
        // One generator serves every call below, yet the final round trip still restores the data,
        // so the result does not depend on how the generator was used before.
        TMTRandom random(PackRandomStateSize, PackRandomShift);
        std::vector<uint8_t> tiny = Patterned(7, 1);
        // Seven bytes are less than one block, so the entry stays as it was.
        PackScramble(tiny, type, "n", 0, false, random);
        EXPECT_EQ(tiny, Patterned(7, 1));
        std::vector<uint8_t> a = Patterned(21, 1), b = Patterned(21, 1);
        PackScramble(a, type, "name1", 0, false, random);
        PackScramble(b, type, "name2", 0, false, random);
        EXPECT_NE(a, b);
        // With 21 bytes, only the first 16 form a whole block. The remaining 5 bytes are the tail
        // and come through unchanged.
        EXPECT_TRUE(std::equal(a.begin() + 16, a.end(), Patterned(21, 1).begin() + 16));
        // Decoding with the same name, the same key and the same type restores the plain bytes.
        PackScramble(a, type, "name1", 0, true, random);
        EXPECT_EQ(a, Patterned(21, 1));
    }
}

// Packs already made must keep reading: the streams of types 2 and 3 are
// pinned at the first and the last whole block of a 1 KiB entry, both ways
// (decoding chains on the output, encoding on the input).
TEST(FilePack, EntryScramblersKeepTheirKnownStreams)
{
    struct Case
    {
        uint32_t type;
        bool decode;
        const char *head, *tail;
    };
    const Case cases[] = {
        {2, false, "5F5631EAE684A2B9", "8A5BAD4129BCB2AF"},
        {2, true, "5F5631EAE684A2B9", "6AE8E767EB59B18D"},
        {3, false, "CEBD5C44C0CB7E9C", "6E332B24BAD5066B"},
        {3, true, "CEBD5C44C0CB7E9C", "5B42CF44353B44ED"},
    };
    const auto hex = [](const uint8_t* p) {
        std::string text;
        for (int i = 0; i < 8; ++i) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02X", p[i]);
            text += pair;
        }
        return text;
    };
    for (const Case& c : cases) {
        // 1027 bytes are 64 whole blocks of 16 plus a 3-byte tail. The 8 bytes at 1016 are
        // therefore the second half of the last whole block, which spans 1008 to 1023.
        std::vector<uint8_t> data(1027);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 131 + (i >> 7) * 17 + 3);
        TMTRandom random(PackRandomStateSize, PackRandomShift);
        PackScramble(data, c.type, "image\\bg\\stage.png", 0x12345678u, c.decode, random);
        EXPECT_EQ(hex(data.data()), c.head) << c.type << (c.decode ? " decode" : " encode");
        EXPECT_EQ(hex(data.data() + 1016), c.tail) << c.type << (c.decode ? " decode" : " encode");
    }
}

TEST(FilePack, Version1ComparesTheStoredNameExactly)
{
    const std::vector<TPackSource> entries = {{"Data\\Upper.TXT", Bytes("upper")},
                                              {"data\\lower.txt", Bytes("lower")}};
    TFilePack v1 = Open(BuildPack(entries, {1, PackCompression::None, 0, false}).pack);
    // Version 1 folds the query to lower case and compares it to the stored name as stored, so a
    // mixed-case stored name is never found, not even by its exact spelling.
    EXPECT_EQ(v1.IndexOf("Data\\Upper.TXT"), -1);
    EXPECT_EQ(v1.IndexOf("DATA\\LOWER.TXT"), 1);
    // The embedded index of version 2 holds lower-cased names.
    TFilePack v2 = Open(BuildPack(entries, {2, PackCompression::None, 0, false}).pack);
    // The version 2 index holds the lower-cased name, so the same entry is found through it.
    EXPECT_EQ(v2.IndexOf("data\\upper.txt"), 0);
}

TEST(FilePack, ChecksumFailureCallsBackUnlessSwitchedOff)
{
    const std::vector<uint8_t> plain = Patterned(40, 2);
    std::vector<uint8_t> file =
        BuildPack({{{"voice\\a.ogg", plain}}}, {3, PackCompression::None, 0, false}).pack;
    // The entry is neither compressed nor scrambled and starts at offset 0, so this flips one byte
    // of its data.
    file[9] ^= 0x55;
    TFilePack pack = Open(file);
    std::vector<std::string> failed;
    pack.SetCrcFailure([&](const std::string& name) { failed.push_back(name); });
    // While the check is on, a wrong checksum yields no stream, and the callback receives the
    // stored name.
    EXPECT_FALSE(pack.LoadEntry(0).has_value());
    EXPECT_EQ(failed, std::vector<std::string>{"voice\\a.ogg"});

    pack.SetCrcCheck(false);
    // With the check off, the damaged bytes come back exactly as stored, and the callback is not
    // called again.
    auto asRead = pack.LoadEntry(0);
    ASSERT_TRUE(asRead.has_value());
    EXPECT_EQ(asRead->Data()[9], plain[9] ^ 0x55);
    EXPECT_EQ(failed.size(), 1u);
}

TEST(FilePack, EntriesOf16MiBAreNotChecksummed)
{
    // 0x1000000 bytes is exactly 16 MiB. At this size no checksum is checked, so the changed byte
    // 100 passes through without a callback.
    std::vector<uint8_t> file = BuildPack({{{"big.bin", std::vector<uint8_t>(0x1000000, 1)}}},
                                          {3, PackCompression::None, 0, false})
                                    .pack;
    file[100] = 2;
    TFilePack pack = Open(std::move(file));
    bool failed = false;
    pack.SetCrcFailure([&](const std::string&) { failed = true; });
    auto stream = pack.LoadEntry(0);
    ASSERT_TRUE(stream.has_value());
    EXPECT_EQ(stream->Data()[100], 2);
    EXPECT_FALSE(failed);
}

// Offsets into a built version-3 pack of `SampleEntries()`.
struct Layout
{
    std::vector<uint8_t> file;
    // Offset of the trailer, which is the last TrailerSize bytes of the file.
    size_t trailer;
    // Offset of the footer, which is the last FooterSize bytes of the file.
    size_t footer;
    // Only the low 32 bits are read, from the trailer at offset 20, and they give the start of the
    // entry records.
    uint64_t indexPosition;
};

Layout SampleLayout(int format = 3)
{
    Layout layout;
    // Auto compression and scramble type 3, so the damage cases apply to a fully featured pack.
    layout.file = BuildPack(SampleEntries(), {format, PackCompression::Auto, 3, false}).pack;
    layout.trailer = layout.file.size() - pack::TrailerSize;
    layout.footer = layout.file.size() - pack::FooterSize;
    layout.indexPosition = GetU32(layout.file, layout.trailer + 20);
    return layout;
}

TEST(FilePack, InconsistentStructureMakesABadPackWithAReason)
{
    // Each case damages one field. The pack must then be bad, give a reason containing the
    // expected text, hold no entries and find no names.
    struct Case
    {
        const char* what;
        int format;
        void (*damage)(Layout&);
        const char* reason;
    };
    const Case cases[] = {
        {"empty file", 3, [](Layout& l) { l.file.clear(); }, "too short"},
        {"truncated", 3, [](Layout& l) { l.file.erase(l.file.begin(), l.file.end() - 500); },
         "too short for a pack footer"},
        {"cut at the end", 3, [](Layout& l) { l.file.resize(l.file.size() - 1); }, "signature"},
        {"unknown signature", 3, [](Layout& l) { l.file[l.trailer + 11] = '9'; }, "signature"},
        {"check text", 3, [](Layout& l) { l.file[l.footer + 3] ^= 1; }, "check text"},
        {"key material", 3, [](Layout& l) { l.file[l.footer + 40] ^= 1; }, "check text"},
        {"inflated count", 3, [](Layout& l) { PutU32(l.file, l.trailer + 16, 0x40000000); },
         "entry count"},
        {"count one too many", 3,
         [](Layout& l) { PutU32(l.file, l.trailer + 16, GetU32(l.file, l.trailer + 16) + 1); },
         "entry records"},
        {"index beyond the file", 3, [](Layout& l) { PutU32(l.file, l.trailer + 24, 1); },
         "index position"},
        {"name index size", 3, [](Layout& l) { PutU32(l.file, l.footer + 32, 0xFFFFFF00); },
         "name index size"},
        {"name index damaged", 3, [](Layout& l) { l.file[l.footer - 20] ^= 0xFF; }, "name index"},
        {"v1 inflated count", 1, [](Layout& l) { PutU32(l.file, l.trailer + 16, 0xFFFFFFFF); },
         "entry count"},
    };
    for (const Case& c : cases) {
        Layout layout = SampleLayout(c.format);
        c.damage(layout);
        TFilePack pack = Open(std::move(layout.file));
        EXPECT_TRUE(pack.Bad()) << c.what;
        EXPECT_NE(pack.Error().find(c.reason), std::string::npos) << c.what << ": " << pack.Error();
        EXPECT_EQ(pack.Count(), 0u) << c.what;
        EXPECT_EQ(pack.IndexOf("startup.s"), -1) << c.what;
    }
}

TEST(FilePack, EntryOutsideTheFileGivesNull)
{
    for (uint32_t storedSize : {0xFFFFFFF0u, 0x10000u}) {
        Layout layout = SampleLayout();
        // The first record follows the first name ("startup.s": 2 + 9 bytes).
        const size_t record = layout.indexPosition + 2 + 9;
        // The stored size sits 8 bytes into a record. Both values reach past the end of this pack,
        // and the first one would also overflow the entry's position plus its size in 32 bits.
        PutU32(layout.file, record + 8, storedSize);
        TFilePack pack = Open(std::move(layout.file));
        ASSERT_FALSE(pack.Bad()) << pack.Error();
        EXPECT_FALSE(pack.LoadEntry(0).has_value()) << storedSize;
        // The damage stays within record 0: entry 1 still loads, and an index beyond the count
        // gives no stream.
        EXPECT_TRUE(pack.LoadEntry(1).has_value());
        EXPECT_FALSE(pack.LoadEntry(99).has_value());
    }
    Layout layout = SampleLayout();
    PutU32(layout.file, layout.indexPosition + 2 + 9 + 4, 0x7FFFFFFF); // position high word
    TFilePack pack = Open(std::move(layout.file));
    EXPECT_FALSE(pack.LoadEntry(0).has_value());
}

// The external index alone decides lookups, and the name is folded, so "B.TXT" finds "b.txt".
TEST(HashFilePack, ExternalIndexDecidesAndOutOfRangeMeansAbsent)
{
    const std::vector<TPackSource> entries = {
        {"a.txt", Bytes("first")}, {"b.txt", Bytes("second")}, {"c.txt", Bytes("third")}};
    TBuiltPack built = BuildPack(entries, {3, PackCompression::Auto, 3, true});
    ASSERT_TRUE(built.index.has_value());
    {
        THashFilePack pack(std::make_unique<TMemoryFile>(built.pack), *built.index);
        ASSERT_FALSE(pack.Bad()) << pack.Error();
        EXPECT_TRUE(pack.HasExternalIndex());
        auto b = pack.Load("B.TXT");
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->Data()), b->Size()), "second");
    }
    // An index whose value for "b.txt" is 9999 in a 3-entry pack.
    THashTable wild(pack::ExternalIndexBuckets);
    // Each index value is a 2-byte entry number.
    const uint16_t values[] = {0, 9999, 2};
    for (size_t i = 0; i < entries.size(); ++i)
        wild.Add(entries[i].name, &values[i], 2);
    TMemoryStream saved;
    wild.SaveToStream(saved);
    THashFilePack pack(std::make_unique<TMemoryFile>(built.pack), saved.Bytes());
    ASSERT_FALSE(pack.Bad());
    // 9999 is at least the count of 3, so the name counts as absent, while "c.txt" keeps its valid
    // value.
    EXPECT_FALSE(pack.Exists("b.txt"));
    EXPECT_FALSE(pack.Load("b.txt").has_value());
    EXPECT_TRUE(pack.Exists("c.txt"));

    // A ".hash" file that is not a 512-bucket index makes the pack bad.
    THashTable small(256);
    small.Add("a.txt", &values[0], 2);
    TMemoryStream smallSaved;
    small.SaveToStream(smallSaved);
    THashFilePack wrong(std::make_unique<TMemoryFile>(built.pack), smallSaved.Bytes());
    // A pack with a wrong index is bad as a whole, so even names the index does hold are absent.
    EXPECT_TRUE(wrong.Bad());
    EXPECT_FALSE(wrong.Exists("a.txt"));
}

TEST(FilePack, EmbeddedIndexValueOutOfRangeMeansAbsent)
{
    const std::vector<TPackSource> entries = {{"a.txt", Bytes("first")}, {"b.txt", Bytes("x")}};
    std::vector<uint8_t> file = BuildPack(entries, {2, PackCompression::None, 0, false}).pack;
    // Rebuild the embedded index with a wild value and splice it in.
    THashTable wild(pack::EmbeddedIndexBuckets);
    const uint16_t values[] = {0, 9999};
    wild.Add("a.txt", &values[0], 2);
    wild.Add("b.txt", &values[1], 2);
    TMemoryStream saved;
    wild.SaveToStream(saved);
    const size_t footer = file.size() - pack::FooterSize;
    const uint32_t oldSize = GetU32(file, footer + 32);
    // The embedded index sits just before the footer, and its size is at footer offset 32. The old
    // index is cut out here, the new one put in its place, and the size rewritten in the moved
    // footer.
    std::vector<uint8_t> spliced(file.begin(), file.begin() + (footer - oldSize));
    spliced.insert(spliced.end(), saved.Bytes().begin(), saved.Bytes().end());
    spliced.insert(spliced.end(), file.begin() + footer, file.end());
    PutU32(spliced, spliced.size() - pack::FooterSize + 32, static_cast<uint32_t>(saved.Size()));
    TFilePack pack = Open(std::move(spliced));
    ASSERT_FALSE(pack.Bad()) << pack.Error();
    EXPECT_EQ(pack.IndexOf("a.txt"), 0);
    // The out-of-range value hides "b.txt" only; "a.txt" keeps entry 0.
    EXPECT_EQ(pack.IndexOf("b.txt"), -1);
}

TEST(PackWriter, RefusesWhatAPackCannotHold)
{
    const TPackWriteOptions defaults;
    // Refused inputs: names that differ only in case, an empty name, format 4 and scramble type 4.
    EXPECT_THROW(BuildPack({{{"a", {}}, {"A", {}}}}, defaults), PackWriteError);
    EXPECT_THROW(BuildPack({{{"", {}}}}, defaults), PackWriteError);
    EXPECT_THROW(BuildPack({}, TPackWriteOptions{4, PackCompression::Auto, 3, false}),
                 PackWriteError);
    EXPECT_THROW(BuildPack({}, TPackWriteOptions{3, PackCompression::Auto, 4, false}),
                 PackWriteError);
    // An empty pack is fine.
    TFilePack empty = Open(BuildPack({}, defaults).pack);
    // A pack with no entries opens cleanly and reports a count of zero.
    EXPECT_FALSE(empty.Bad()) << empty.Error();
    EXPECT_EQ(empty.Count(), 0u);
}

} // namespace
} // namespace tsukimi
