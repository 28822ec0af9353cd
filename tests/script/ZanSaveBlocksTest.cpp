/*
 * Tests the fixed-size save blocks and the stream helpers they share. The blocks covered are the
 * 1199-byte interpreter block, the file-log filter block in its wide and narrow forms, the
 * length-prefixed short strings with the eight description texts, and the named byte slots of the
 * stack save data. Each block is written to a TMemoryStream, checked at fixed byte offsets, then
 * read back. Reads that fail must leave both the object and the stream position as they were.
 * Multi-byte fields are little-endian, which GetU32 relies on when it rebuilds them.
 */
#include "data/TextHelpers.h"
#include "script/FileLogFilterBlock.h"
#include "script/SaveStreamHelpers.h"
#include "script/ZanInterpreterBlock.h"
#include "script/ZanStackSaveData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tsukimi {
namespace {

// Rebuilds a little-endian 32-bit value from four bytes starting at at; the caller must keep at +
// 3 inside bytes.
uint32_t GetU32(std::span<const uint8_t> bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t{bytes[at + static_cast<size_t>(i)]} << (8 * i);
    return value;
}

std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Gives every field a distinct value so that a misplaced offset shows up. The fourth description
// has exactly 63 characters, the full width of its field, and Reserved969 counts 1, 2, ... 230.
TZanInterpreterBlock SampleBlock()
{
    TZanInterpreterBlock b;
    b.Clock = 123456;
    b.LockFlags = 0x0000ABCD;
    b.CustomMask = 0x11223344;
    b.CustomCheckMask = 0x55667788;
    b.PlayMode = 3;
    b.CommandsPerFrame = 777;
    b.OldDescriptions = {"d0", "", "d2", std::string(63, 'x')};
    b.UpdateGroupMask = 0x0A0B0C0D;
    b.DrawGroupMask = 0x01020304;
    b.Labels = {"l0", "l1", "", "l3", "@@return"};
    b.SceneReturnEnabled = 1;
    b.InputMode = 2;
    b.Reserved927 = 0xDEADBEEF;
    b.InputMask = 0xFFFFFFFBu;
    b.DrawMask = 99;
    b.ActOnPartner = 1;
    b.FrameEventLabelPresent = 1;
    b.FormatLevel = 4;
    b.ThumbnailGroupMask = 0x1234;
    b.MusicSettings = {1, 2, 3, 4, 5};
    for (size_t i = 0; i < b.Reserved969.size(); ++i)
        b.Reserved969[i] = static_cast<uint8_t>(i + 1);
    return b;
}

TEST(ZanInterpreterBlock, IsExactly1199BytesWithTheFieldsInPlace)
{
    TMemoryStream stream;
    TZanInterpreterBlock().Write(stream);
    EXPECT_EQ(stream.Size(), TZanInterpreterBlock::Size);
    EXPECT_EQ(TZanInterpreterBlock::Size, 1199u);

    // Clearing the stream lets the sample be measured from offset zero again.
    stream.Clear();
    SampleBlock().Write(stream);
    ASSERT_EQ(stream.Size(), 1199u);
    // The checks trace this layout: four u32s at 0-15, PlayMode at 16 and CommandsPerFrame at 17.
    // Four 64-byte description fields (length byte plus 63) run from 21 to 276, then two masks sit
    // at 277 and 281. Five 128-byte label fields run from 285 to 924, followed by the byte and u32
    // fields up to 948. Twenty bytes of MusicSettings start at 949, and the 230 reserved bytes end
    // at 1198.
    const std::span<const uint8_t> b = stream.Bytes();
    EXPECT_EQ(GetU32(b, 0), 123456u);
    EXPECT_EQ(GetU32(b, 4), 0x0000ABCDu);
    EXPECT_EQ(GetU32(b, 8), 0x11223344u);
    EXPECT_EQ(GetU32(b, 12), 0x55667788u);
    EXPECT_EQ(b[16], 3);
    EXPECT_EQ(GetU32(b, 17), 777u);
    EXPECT_EQ(b[21], 2);
    EXPECT_EQ(b[22], 'd');
    // The length byte of the fourth description, at 21 + 3 × 64 = 213, holds 63.
    EXPECT_EQ(b[21 + 3 * 64], 63);
    EXPECT_EQ(GetU32(b, 277), 0x0A0B0C0Du);
    EXPECT_EQ(GetU32(b, 281), 0x01020304u);
    EXPECT_EQ(b[285], 2);
    // The fifth label "@@return" has its length byte at 285 + 4 × 128 = 797, holding 8, with the
    // text from 798.
    EXPECT_EQ(b[285 + 4 * 128], 8);
    EXPECT_EQ(b[285 + 4 * 128 + 1], '@');
    EXPECT_EQ(b[925], 1);
    EXPECT_EQ(b[926], 2);
    EXPECT_EQ(GetU32(b, 927), 0xDEADBEEFu);
    // InputMask 0xFFFFFFFB is written unchanged, so it reads back as -5 cast to 32 bits.
    EXPECT_EQ(GetU32(b, 931), static_cast<uint32_t>(-5));
    EXPECT_EQ(GetU32(b, 935), 99u);
    EXPECT_EQ(GetU32(b, 939), 1u);
    EXPECT_EQ(b[943], 1);
    EXPECT_EQ(b[944], 4);
    EXPECT_EQ(GetU32(b, 945), 0x1234u);
    EXPECT_EQ(GetU32(b, 949), 1u);
    EXPECT_EQ(GetU32(b, 965), 5u);
    EXPECT_EQ(b[969], 1);
    // The last reserved byte is Reserved969[229] = 229 + 1 = 230, which shows the block ends
    // exactly at byte 1198.
    EXPECT_EQ(b[1198], 230);
}

TEST(ZanInterpreterBlock, RoundTripsAndRefusesShortInput)
{
    const TZanInterpreterBlock original = SampleBlock();
    TMemoryStream stream;
    original.Write(stream);
    // The extra byte checks that Read stops at 1199 and does not consume what follows.
    stream.WriteU8(0x77); // the next element
    stream.Rewind();
    TZanInterpreterBlock loaded;
    ASSERT_TRUE(loaded.Read(stream));
    EXPECT_EQ(loaded, original);
    EXPECT_EQ(stream.Position(), 1199u);

    // This stream is one byte short of a whole block, so Read must fail without touching the
    // object and must leave the stream at its start.
    TMemoryStream shortStream(
        std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().begin() + 1198));
    TZanInterpreterBlock untouched;
    EXPECT_FALSE(untouched.Read(shortStream));
    EXPECT_EQ(untouched, TZanInterpreterBlock());
    EXPECT_EQ(shortStream.Position(), 0u);
}

TEST(ZanInterpreterBlock, TextsAreCutAndClampedToTheirFields)
{
    TZanInterpreterBlock block;
    block.OldDescriptions[0] = std::string(100, 'a');
    block.Labels[0] = std::string(200, 'b');
    TMemoryStream stream;
    block.Write(stream);
    ASSERT_EQ(stream.Size(), 1199u);
    // These length bytes are larger than their fields: 255 for a 63-byte description and 200 for a
    // 127-byte label. Reading clamps them to the field width instead of running into the next
    // field.
    stream.Data()[21 + 64] = 255;   // OldDescriptions[1] claims 255 bytes
    stream.Data()[285 + 128] = 200; // Labels[1] claims 200
    stream.Rewind();
    TZanInterpreterBlock loaded;
    ASSERT_TRUE(loaded.Read(stream));
    // On write, texts longer than their fields are cut: 100 characters become 63 and 200 become
    // 127.
    EXPECT_EQ(loaded.OldDescriptions[0], std::string(63, 'a'));
    EXPECT_EQ(loaded.Labels[0], std::string(127, 'b'));
    EXPECT_EQ(loaded.OldDescriptions[1].size(), 63u);
    EXPECT_EQ(loaded.Labels[1].size(), 127u);
}

TEST(ZanInterpreterBlock, ResetValuesAndHelpers)
{
    TZanInterpreterBlock block = SampleBlock();
    // Reset puts the masks back to values with the top four bits clear and zeroes the reserved
    // fields, whatever the sample held.
    block.Reset();
    EXPECT_EQ(block.LockFlags, 0x0FFFFFFFu);
    EXPECT_EQ(block.CustomMask, 0x0FFFFFFFu);
    EXPECT_EQ(block.UpdateGroupMask, 0x0FFFFFFFu);
    EXPECT_EQ(block.DrawGroupMask, 0x0FFFFFFFu);
    EXPECT_EQ(block.ThumbnailGroupMask, 0xFFFFu);
    EXPECT_EQ(block.InputMode, 1);
    EXPECT_EQ(block.Reserved927, 0u);
    EXPECT_EQ(block.CommandsPerFrame, 65536);
    EXPECT_EQ(block.Reserved969, (std::array<uint8_t, 230>{}));

    // For these inputs, the zero and -5 in the first two slots read as 32767 and the zero in the
    // last slot reads as 44100. MusicSettings itself keeps what was stored.
    block.MusicSettings = {0, -5, 1, 700, 0};
    EXPECT_EQ(block.EffectiveMusicSettings(),
              (std::array<int32_t, 5>{32767, 32767, 1, 700, 44100}));
    EXPECT_EQ(block.MusicSettings[0], 0) << "kept as held";

    block.FormatLevel = 0;
    block.FrameEventLabelPresent = 0;
    EXPECT_FALSE(block.HasFlashState());
    block.MarkCurrentFormat();
    EXPECT_EQ(block.FormatLevel, 4);
    EXPECT_EQ(block.FrameEventLabelPresent, 1);
    // What a body holds by level.
    const bool expected[5][4] = {{false, false, false, false},
                                 {true, false, false, false},
                                 {true, true, false, false},
                                 {true, true, true, false},
                                 {true, true, true, true}};
    // Each feature switches on at one level and stays on above it: flash state from level 1,
    // memory save slots from 2, the wide log filter from 3 and save descriptions only at 4.
    for (uint8_t level = 0; level < 5; ++level) {
        block.FormatLevel = level;
        EXPECT_EQ(block.HasFlashState(), expected[level][0]) << int{level};
        EXPECT_EQ(block.HasMemorySaveSlots(), expected[level][1]) << int{level};
        EXPECT_EQ(block.HasWideFileLogFilter(), expected[level][2]) << int{level};
        EXPECT_EQ(block.HasSaveDescriptions(), expected[level][3]) << int{level};
    }
    block.OldDescriptions = {"a", "b", "c", "d"};
    // The four old descriptions are padded with empty texts to the eight that TSaveDescriptions
    // holds.
    EXPECT_EQ(block.LegacyDescriptions(), (TSaveDescriptions{"a", "b", "c", "d", "", "", "", ""}));
    // The scene return label comes from the fifth label slot.
    EXPECT_EQ(SampleBlock().SceneReturnLabel(), "@@return");
}

TEST(FileLogFilterBlock, WideRoundTripAndNarrowOldForm)
{
    TFileLogFilterBlock block;
    block.LoggingOff = 1;
    block.Patterns[0] = "cg\\";
    block.Patterns[63] = std::string(80, 'p');
    TMemoryStream stream;
    // The wide form is one LoggingOff byte plus 64 pattern fields of 64 bytes, 1 + 64 × 64 = 4097.
    // The 80-character pattern is cut to 63 on write.
    block.Write(stream);
    ASSERT_EQ(stream.Size(), TFileLogFilterBlock::Size);
    EXPECT_EQ(stream.Size(), 4097u);
    stream.Rewind();
    TFileLogFilterBlock loaded;
    // The second argument is the format level, and level 4 selects the wide form.
    ASSERT_TRUE(loaded.Read(stream, 4));
    EXPECT_EQ(loaded.LoggingOff, 1);
    EXPECT_EQ(loaded.Patterns[0], "cg\\");
    EXPECT_EQ(loaded.Patterns[63], std::string(63, 'p'));
    EXPECT_EQ(stream.Position(), 4097u);

    // Level 2: 1 byte and 64 fields of 16 bytes.
    TMemoryStream narrow;
    narrow.WriteU8(0);
    for (int i = 0; i < 64; ++i)
        WriteShortString(narrow, i == 5 ? "event\\" : "", 15);
    // Pattern 7's length byte sits at 1 + 16 × 7 = 113.
    narrow.Data()[1 + 16 * 7] = 200; // clamped to 15
    ASSERT_EQ(narrow.Size(), 1025u);
    // The trailing byte checks that the narrow read stops at 1 + 64 × 16 = 1025.
    narrow.WriteU8(0xEE);
    narrow.Rewind();
    ASSERT_TRUE(loaded.Read(narrow, 2));
    EXPECT_EQ(loaded.LoggingOff, 0);
    EXPECT_EQ(loaded.Patterns[5], "event\\");
    EXPECT_EQ(loaded.Patterns[7].size(), 15u);
    EXPECT_EQ(loaded.Patterns[63], "");
    EXPECT_EQ(narrow.Position(), 1025u);

    // Short input: nothing changes.
    narrow.Rewind();
    const TFileLogFilterBlock before = loaded;
    // Level 3 asks for the 4097-byte wide form, but only 1026 bytes are present. The read fails,
    // and position 0 and the earlier values are kept.
    EXPECT_FALSE(loaded.Read(narrow, 3));
    EXPECT_EQ(loaded, before);
    EXPECT_EQ(narrow.Position(), 0u);
}

TEST(SaveStreamHelpers, ShortStringsAndDescriptionTexts)
{
    TMemoryStream stream;
    // A short string takes its maximum plus one byte: a length byte, then a field padded to the
    // maximum. So "abc" with a maximum of 63 takes 64 bytes.
    WriteShortString(stream, "abc", 63);
    EXPECT_EQ(stream.Size(), 64u);
    // 300 characters with a maximum of 255 are cut to 255 and still take 256 bytes.
    WriteShortString(stream, std::string(300, 'q'), 255);
    EXPECT_EQ(stream.Size(), 64u + 256u);
    stream.Rewind();
    EXPECT_EQ(ReadShortString(stream, 63), "abc");
    EXPECT_EQ(ReadShortString(stream, 255), std::string(255, 'q'));
    // Once all 320 bytes are consumed, a further read throws StreamError rather than returning an
    // empty text.
    EXPECT_THROW(ReadShortString(stream, 0), StreamError);

    // Eight texts, including empty ones and a two-byte character, must come back unchanged and use
    // up the stream exactly.
    TSaveDescriptions texts = {"one", "", "three", "\x82\xA0", "", "", "", "eight"};
    TMemoryStream d;
    WriteSaveDescriptions(d, texts);
    d.Rewind();
    EXPECT_EQ(ReadSaveDescriptions(d), texts);
    EXPECT_TRUE(d.AtEnd());
    // Dropping the final byte leaves the last text incomplete, which throws.
    TMemoryStream cut(std::vector<uint8_t>(d.Bytes().begin(), d.Bytes().end() - 1));
    EXPECT_THROW(ReadSaveDescriptions(cut), StreamError);
}

TEST(ZanStackSaveData, StoreReplacesByNameWithoutCase)
{
    TZanStackSaveData slots;
    slots.Store("Slot1", Bytes("a"));
    slots.Store("slot2", Bytes("b"));
    // Store matches names without case, so "SLOT1" replaces the bytes of "Slot1" while the first
    // spelling of the name stays.
    slots.Store("SLOT1", Bytes("c"));
    ASSERT_EQ(slots.Count(), 2);
    EXPECT_EQ(slots.Item(0)->Name, "Slot1");
    EXPECT_EQ(slots.Item(0)->Bytes, Bytes("c"));
    // Item returns null for any index outside 0 to Count() - 1 rather than throwing.
    EXPECT_EQ(slots.Item(2), nullptr);
    EXPECT_EQ(slots.Item(-1), nullptr);
    EXPECT_EQ(slots.IndexOf("SLOT2"), 1);
    EXPECT_EQ(slots.Find("none"), nullptr);
    // The engine's lower-casing: full-width "Ａ" matches "ａ", but the
    // trail byte "A" of "ア" (0x83 0x41) is not a letter.
    slots.Store("\x82\x60X", Bytes("wide"));
    slots.Store("\x83\x41", Bytes("a"));
    // Both the two-byte letter and the ASCII letter after it fold, so this query finds the slot
    // stored at index 2.
    EXPECT_EQ(slots.IndexOf("\x82\x81x"), 2);
    EXPECT_EQ(slots.IndexOf("\x83\x61"), -1);
    // The exact bytes still find the slot.
    EXPECT_EQ(slots.IndexOf("\x83\x41"), 3);

    // Remove reports whether it found a slot, and later slots move up one index.
    EXPECT_TRUE(slots.Remove("slot1"));
    EXPECT_FALSE(slots.Remove("slot1"));
    EXPECT_EQ(slots.Item(0)->Name, "slot2");
    slots.Clear();
    EXPECT_EQ(slots.Count(), 0);
}

TEST(ZanStackSaveData, StreamRoundTrip)
{
    TZanStackSaveData slots;
    slots.Store("first", Bytes("body one"));
    slots.Store("", Bytes(""));
    slots.Store("third", std::vector<uint8_t>(70000, 0x5A));
    TMemoryStream stream;
    // The list is written as a u32 count. Each slot follows as a 2-byte name length, the name, a
    // 4-byte body size and the body. The 70000-byte body needs more than 16 bits for its size.
    slots.SaveToStream(stream);
    EXPECT_EQ(GetU32(stream.Bytes(), 0), 3u);
    // Worked: 4 bytes for the count, then 19, 6 and 70011 for the three slots.
    EXPECT_EQ(stream.Size(), 4u + (2 + 5 + 4 + 8) + (2 + 4) + (2 + 5 + 4 + 70000));
    stream.WriteU8(0x99);
    stream.Rewind();
    TZanStackSaveData loaded;
    // This slot must vanish, because a successful load replaces the whole list.
    loaded.Store("old", Bytes("x"));
    ASSERT_TRUE(loaded.LoadFromStream(stream));
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.Item(0)->Bytes, Bytes("body one"));
    EXPECT_EQ(loaded.Item(1)->Name, "");
    EXPECT_EQ(loaded.Item(2)->Bytes.size(), 70000u);
    EXPECT_EQ(loaded.Find("old"), nullptr) << "loading replaces the slots";
    // The load stops after the last slot, leaving the trailing byte unread.
    EXPECT_EQ(stream.ReadU8(), 0x99);
}

TEST(ZanStackSaveData, HostileStreamsFailCleanly)
{
    TZanStackSaveData good;
    good.Store("a", Bytes("12345"));
    good.Store("b", Bytes("678"));
    TMemoryStream written;
    good.SaveToStream(written);
    // valid is 26 bytes long. The count is at 0, and slot "a" has its name length at 4, its size
    // at 7 and its body at 11. Slot "b" starts at 16.
    const std::vector<uint8_t> valid(written.Bytes().begin(), written.Bytes().end());

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Overwrites bytes of a copy of valid from offset at onward, giving one damaged input per
    // case.
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> bytes = valid;
        std::copy(with.begin(), with.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
        return bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"count only part", {3, 0}},
        {"huge count", patched(0, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"count one too many", patched(0, {3, 0, 0, 0})},
        {"name longer than the rest", patched(4, {0xFF, 0xFF})},
        {"size larger than the rest", patched(7, {0xF0, 0xFF, 0xFF, 0xFF})},
        {"size just one too large", patched(7, {6, 0, 0, 0})},
        {"second entry cut", std::vector<uint8_t>(valid.begin(), valid.end() - 1)},
    };
    // Every case must fail as a whole. The earlier slot list and the stream position stay
    // unchanged, even when some entries parse before the damage.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZanStackSaveData slots;
        slots.Store("kept", Bytes("kept"));
        TMemoryStream stream(c.bytes);
        EXPECT_FALSE(slots.LoadFromStream(stream));
        EXPECT_EQ(stream.Position(), 0u);
        ASSERT_EQ(slots.Count(), 1);
        EXPECT_EQ(slots.Item(0)->Name, "kept");
    }
    // A zero count is a valid, empty list.
    TZanStackSaveData slots;
    slots.Store("x", Bytes("y"));
    TMemoryStream zero(std::vector<uint8_t>{0, 0, 0, 0});
    EXPECT_TRUE(slots.LoadFromStream(zero));
    EXPECT_EQ(slots.Count(), 0);
}

} // namespace
} // namespace tsukimi
