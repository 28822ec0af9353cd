// The backlog's ring: what it keeps, how it strips, finds characters and
// travels in saves.
#include "scene/ZanLogData.h"

#include "data/TextHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tsukimi {
namespace {

// Builds a backlog entry from text, name and voice file; every other field keeps the value
// TBacklogEntry gives it by default.
TBacklogEntry Entry(std::string text, std::string name = "", std::string voice = "")
{
    TBacklogEntry entry;
    entry.text = std::move(text);
    entry.name = std::move(name);
    entry.voiceFile = std::move(voice);
    return entry;
}

TEST(ZanLogData, KeepsTheLast256ByAge)
{
    TZanLogData log;
    for (int i = 1; i <= 300; ++i)
        log.AddEntry(Entry("line " + std::to_string(i), "n" + std::to_string(i)));
    EXPECT_EQ(log.Count(), 256);
    EXPECT_EQ(log.WritePosition(), 300 % 256);
    EXPECT_EQ(log.EntryText(0), "line 300");
    EXPECT_EQ(log.EntryName(0), "n300");
    EXPECT_EQ(log.EntryText(255), "line 45");
    // An age below zero, equal to the count or far past it reads as absent: a null entry, empty
    // strings and zero numbers.
    for (int age : {-1, 256, 1000}) {
        SCOPED_TRACE(age);
        EXPECT_EQ(log.Entry(age), nullptr);
        EXPECT_EQ(log.EntryText(age), "");
        EXPECT_EQ(log.EntryVoice(age), "");
        EXPECT_EQ(log.EntryVolume(age), 0);
        EXPECT_EQ(log.EntryGain(age), 0);
    }
    log.Clear();
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(log.Entry(0), nullptr);
}

// Only new-line tags at the very end are removed, including the [n,20], [N] and [nn] forms. A new
// line between texts, other tags and a new line nested in a ruby tag all stay. In the last case a
// double-byte character whose trail byte equals ']' still lets the [n] after it be stripped.
TEST(ZanLogData, EmptyTextIsIgnoredAndTrailingNewLinesGo)
{
    struct Case
    {
        const char* text;
        const char* kept;
    };
    const Case cases[] = {
        {"x[n][n]", "x"},
        {"x[n,20][N]", "x"},
        {"x[nn]", "x"},
        {"a[n]b", "a[n]b"},
        {"x[c,$ff]", "x[c,$ff]"},
        {"x[rb,a,[n]]", "x[rb,a,[n]]"},
        // "ー" is 0x81 0x5B: its trail byte opens no tag.
        {"x\x81[n]", "x\x81[n]"},
        {"\x83\x5d[n]", "\x83\x5d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TZanLogData::StripTrailingNewLines(c.text), c.kept);
    }
    // An empty text adds nothing, and a stored text loses its trailing new line.
    TZanLogData log;
    log.AddEntry(Entry(""));
    EXPECT_EQ(log.Count(), 0);
    log.AddEntry(Entry("hello[n]"));
    EXPECT_EQ(log.EntryText(0), "hello");
}

// Names match without regard to case, for ASCII and full-width letters alike. A name nobody
// claims, or an empty name, gives 31.
TEST(ZanLogData, CharacterLookup)
{
    TZanLogData log;
    log.SetCharacterNames(0, {"Tsuki", "\x82\x60\x82\x61"}); // full-width "ＡＢ"
    log.SetCharacterNames(1, {"Hana"});
    log.SetCharacterNames(40, {"ignored"});
    struct Case
    {
        const char* name;
        int index;
    };
    const Case cases[] = {
        {"tsuki", 0}, {"TSUKI", 0},   {"\x82\x81\x82\x82", 0}, // "ａｂ"
        {"hana", 1},  {"nobody", 31}, {"", 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(log.CharacterIndex(c.name), c.index);
    }
    // Once slot 1 holds "*", an unclaimed non-empty name lands on it, but the empty name still
    // gives 31.
    log.SetCharacterNames(1, {"*"});
    EXPECT_EQ(log.CharacterIndex("nobody"), 1) << "\"*\" matches any name";
    EXPECT_EQ(log.CharacterIndex(""), 31);
}

// Saves the ring and rewinds, so the returned stream reads from its first byte.
TMemoryStream Saved(const TZanLogData& log)
{
    TMemoryStream stream;
    log.SaveToStream(stream);
    stream.Seek(0);
    return stream;
}

// The 260 entries wrap the ring, and each one has its own volume, offset, quiet level and gain. A
// field that failed to round-trip would therefore show in the byte comparison of the two saves.
TEST(ZanLogData, RingsTravelInSavesByteForByte)
{
    TZanLogData log;
    for (int i = 0; i < 260; ++i) {
        TBacklogEntry entry = Entry("text " + std::to_string(i), "name", i % 2 ? "v.ogg" : "");
        entry.volume = i % 256;
        entry.startOffset = i;
        entry.quietLevel = -i;
        entry.gain = 3 * i;
        log.AddEntry(entry);
    }
    TMemoryStream first = Saved(log);
    TZanLogData loaded;
    loaded.SetRing(TZanLogData::ReadRing(first));
    EXPECT_TRUE(first.AtEnd());
    EXPECT_EQ(loaded.EntryText(0), "text 259");
    EXPECT_EQ(loaded.EntryStartOffset(1), 258);
    EXPECT_EQ(loaded.EntryQuietLevel(1), -258);
    const TMemoryStream second = Saved(loaded);
    EXPECT_TRUE(std::equal(first.Bytes().begin(), first.Bytes().end(), second.Bytes().begin(),
                           second.Bytes().end()));

    // An empty ring still writes a block of fixed size, and that block reads back with no entries.
    TMemoryStream empty = Saved(TZanLogData{});
    EXPECT_EQ(empty.Size(), 5640u) << "the reset form";
    EXPECT_EQ(TZanLogData::ReadRing(empty).count, 0);
}

// The block starts with two 32-bit words: the count at offset 0 and the write position at offset
// 4. The test patches both in a copy of a one-entry save.
TEST(ZanLogData, OutOfRangeCountsAreClampedAndCutBlocksThrow)
{
    TZanLogData log;
    log.AddEntry(Entry("only"));
    const TMemoryStream saved = Saved(log);
    std::vector<uint8_t> bytes(saved.Bytes().begin(), saved.Bytes().end());
    // Writes a 32-bit value little-endian, low byte first, at the given offset.
    auto put = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    // A count of 1000 is clamped to 256, and a write position of 300 wraps to 44.
    put(0, 1000);
    put(4, 300);
    TMemoryStream wide(bytes);
    const TZanLogData::TRing ring = TZanLogData::ReadRing(wide);
    EXPECT_EQ(ring.count, 256);
    EXPECT_EQ(ring.writePosition, 300 % 256);
    // 0xFFFFFFFF reads as a negative count and is clamped to zero.
    put(0, 0xFFFFFFFF);
    TMemoryStream negative(bytes);
    EXPECT_EQ(TZanLogData::ReadRing(negative).count, 0);

    // Cut inside the first slot's text.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 8 + 2 + 2 + 2);
    TMemoryStream shortStream(cut);
    // A block that ends before its slots are complete throws StreamError rather than returning a
    // partial ring.
    EXPECT_THROW(TZanLogData::ReadRing(shortStream), StreamError);
}

} // namespace
} // namespace tsukimi
