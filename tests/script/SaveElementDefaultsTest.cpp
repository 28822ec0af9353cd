/*
 * Checks the save-element helpers that write each element's reset state block and skip over a
 * stored block. A table pairs every element's writer with its skipper and its block size. The
 * tests write a reset block, then truncate it, change single fields or build other valid layouts.
 * Each skipper must consume exactly one block, or refuse it and leave the stream position where it
 * was. Put and Get treat multi-byte fields as least significant byte first.
 */
#include "script/SaveElementDefaults.h"

#include "data/TextHelpers.h"
#include "scene/ZanLogData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tsukimi {
namespace {

// Ties an element's reset writer to its skipper; the skipper returns false when it refuses a
// block.
struct ElementCase
{
    const char* name;
    void (*write)(TMemoryStream&);
    bool (*skip)(TMemoryStream&);
    size_t size; // of the reset block
};

// The backlog's block is read by its owner; a cut one throws.
bool SkipBacklogState(TMemoryStream& stream)
{
    // ReadRing reports a cut block by throwing, so the position is put back to keep the same
    // refusal rule as the other skippers.
    const size_t at = stream.Position();
    try {
        TZanLogData::ReadRing(stream);
        return true;
    } catch (const StreamError&) {
        stream.Seek(at);
        return false;
    }
}

// The values index Elements, so their order must match the rows of that table.
enum Element : size_t { Backlog, Sound, Image, Graphics, Camera, Movie, TextInput, Flash };

// Reset block sizes in bytes: backlog 5640, sound 25118, image element 5384,
// graphics 7593, camera 161, movie 424, text input 50, flash 2198.
const ElementCase Elements[] = {
    {"backlog", WriteResetBacklogState, SkipBacklogState, 5640},
    {"sound", WriteResetSoundState, SkipSoundState, 25118},
    {"image element", WriteResetImageElementState, SkipImageElementState, 5384},
    {"graphics", WriteResetGraphicsState, SkipGraphicsState, 7593},
    {"camera", WriteResetCameraState, SkipCameraState, 161},
    {"movie", WriteResetMovieState, SkipMovieState, 424},
    {"text input", WriteResetTextInputState, SkipTextInputState, 50},
    {"flash", WriteResetFlashState, SkipFlashState, 2198},
};

std::vector<uint8_t> ResetBytes(Element element)
{
    TMemoryStream stream;
    Elements[element].write(stream);
    return stream.TakeBytes();
}

// Writes the low width bytes of value, starting at at. For example, Put(bytes, 151, 2, 0x0E0B)
// stores 0x0B at 151 and 0x0E at 152; at() throws if an offset is past the end.
void Put(std::vector<uint8_t>& bytes, size_t at, int width, uint32_t value)
{
    for (int i = 0; i < width; ++i)
        bytes.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
}

// The reverse of Put: joins width bytes, lowest first, into one value.
uint32_t Get(const std::vector<uint8_t>& bytes, size_t at, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= uint32_t{bytes.at(at + static_cast<size_t>(i))} << (8 * i);
    return value;
}

// Skips one element at the start of `bytes`; the consumed length, or -1 when refused.
long SkipLength(Element element, const std::vector<uint8_t>& bytes)
{
    TMemoryStream stream(bytes);
    if (!Elements[element].skip(stream)) {
        // A refusal that moved the position also fails the test here.
        EXPECT_EQ(stream.Position(), 0u) << "a refused element leaves the position";
        return -1;
    }
    return static_cast<long>(stream.Position());
}

TEST(SaveElementDefaults, ResetBlocksHaveTheirSizeAndSkipExactly)
{
    for (const ElementCase& e : Elements) {
        SCOPED_TRACE(e.name);
        TMemoryStream stream;
        e.write(stream);
        ASSERT_EQ(stream.Size(), e.size);
        // The trailing bytes catch a skipper that reads past its block.
        stream.WriteChars("tail"); // the next element must stay unread
        stream.Rewind();
        ASSERT_TRUE(e.skip(stream));
        EXPECT_EQ(stream.Position(), e.size);
    }
}

TEST(SaveElementDefaults, EveryTruncationOfAResetBlockIsRefused)
{
    for (const ElementCase& e : Elements) {
        SCOPED_TRACE(e.name);
        TMemoryStream stream;
        e.write(stream);
        size_t accepted = 0;
        // Tries every shorter length on the same stream, from size minus one down to zero. A
        // length counts as accepted if the skipper returns true or leaves the position moved.
        for (size_t length = e.size; length-- > 0;) {
            stream.SetSize(length);
            stream.Rewind();
            if (e.skip(stream) || stream.Position() != 0) ++accepted;
        }
        EXPECT_EQ(accepted, 0u);
    }
}

struct FieldCase
{
    Element element;
    size_t at;
    int width;
    uint32_t value;
};

TEST(SaveElementDefaults, ResetBlocksHoldTheDefaultsAtTheirOffsets)
{
    constexpr size_t ImageTail = 4776;          // the image element's record size
    // 15 effect records of 274 bytes come before the first stream record, so FirstStream is 4110.
    constexpr size_t FirstStream = 15 * 274;    // after the effect records
    // After the 4776-byte image record come 16 empty option strings of 2 bytes each, then 32 slots
    // of a two-byte name length and a four-byte size, so slot 31's size lies at 4776 + 32 + 186 +
    // 2. With 64 empty strings (128 bytes) and the 256 bytes a nonzero version adds, the block is
    // 5384 bytes, so 5383 is its last byte.
    const FieldCase fields[] = {
        {Backlog, 22, 4, 255},                 // slot 0 volume
        {Sound, 128, 4, 256},                  // effect 0 volume
        {Sound, FirstStream + 128, 4, 256},    // stream 0 volume
        {Sound, FirstStream + 145, 4, 0x3F800000}, // stream 0 band 0 = 1.0
        {Image, 2, 4, 256},                    // sound volume
        {Image, 2070, 4, 255},                 // alpha
        {Image, 2074, 4, 14},                  // streamed-sound channel
        {Image, 2078, 4, 11},                  // effect channel base
        {Image, 2354, 4, 0xFFFFD8F0},          // last mouse x = -10000
        {Image, 2426, 1, 1},                   // easing type
        {Image, 3142, 4, 3},                   // sound type 2, plus 1
        {Image, 3162 + 8, 4, 2000},            // zoom y target
        {Image, 3570, 1, 1},                   // slot-data flag
        {Image, 3571, 1, 3},                   // version
        {Image, 3577 + 60, 4, 0x3F800000},     // transform [15] = 1.0
        {Image, 3653, 1, 1},                   // round-half
        {Image, 3686 + 31, 1, 255},            // jump register 31 unset
        {Image, 3722 + 8, 4, 0xFFFFFF},        // tone colour target
        {Image, ImageTail + 32 + 31 * 6 + 2, 4, 0}, // slot 31 size
        {Image, 5383, 1, 1},                   // layer 255 visible
        {Graphics, 0, 4, 0xFF000000},
        {Graphics, 151, 2, 0x0E0B},            // channels 11 and 14
        {Graphics, 153, 4, 0xFFFF},
        {Graphics, 157, 4, 0},                 // no saved images
        {Graphics, 161, 4, 3},
        {Graphics, 173, 4, 1},
        {Graphics, 2209 + 3571, 1, 3},         // transition element version
        {Camera, 32, 1, 1},
        {Camera, 33, 4, 1000},
        {Camera, 53, 4, 1000},
        {Movie, 0, 4, 0xFE863265},
        {Movie, 4 + 8, 4, 10000},
        {Movie, 4 + 160, 4, 3},
        {Movie, 4 + 164, 4, 15},
        {TextInput, 0, 2, 22},                 // caption length
        {TextInput, 46, 4, 0xFFFFFFFF},        // limit -1
        {Flash, 137, 4, 320},
        {Flash, 141, 4, 240},
    };
    for (const FieldCase& f : fields) {
        SCOPED_TRACE(std::string(Elements[f.element].name) + " @" + std::to_string(f.at));
        // Each row reads its field from a fresh reset block.
        EXPECT_EQ(Get(ResetBytes(f.element), f.at, f.width), f.value);
    }
}

TEST(SaveElementDefaults, InflatedCountsLengthsAndBadStatesAreRefused)
{
    // The first slot's size field follows the record, the 16 empty option strings and slot 0's
    // two-byte name length.
    constexpr size_t FirstSlotSize = 4776 + 32 + 2;
    // Each row overwrites one field with a count, length or state that no valid block holds, and
    // the skipper must refuse the result.
    const FieldCase corruptions[] = {
        {Backlog, 8, 2, 0xFFFF},        // slot 0 name length
        {Sound, 132, 1, 4},             // effect play state
        {Sound, 15 * 274 + 144, 1, 9},  // stream play state
        {Image, 4776, 2, 0xFFFF},       // default option text 0 length
        {Image, FirstSlotSize, 4, 0xFFFFFFFF},
        {Graphics, 158, 1, 1},          // a back buffer that is not there
        {Movie, 4 + 148, 4, 3},
        {TextInput, 0, 2, 0xFFFF},
        {Flash, 0, 1, 3},
    };
    for (const FieldCase& c : corruptions) {
        SCOPED_TRACE(std::string(Elements[c.element].name) + " @" + std::to_string(c.at));
        std::vector<uint8_t> bytes = ResetBytes(c.element);
        Put(bytes, c.at, c.width, c.value);
        EXPECT_EQ(SkipLength(c.element, bytes), -1);
    }
}

// --- Valid blocks other than the reset ones ------------------------------------------------

std::vector<uint8_t> ImageElementBlock(bool runtimeImage, bool slotData, uint8_t version)
{
    // Keeps only the 4776-byte record and sets the runtime-image flag at 3114, the slot-data flag
    // at 3570 and the version at 3571. What follows depends on them: the 16 option strings always
    // come. A runtime image adds its name and bytes, slot data adds 32 slots and 64 strings, and a
    // nonzero version adds 256 bytes.
    const std::vector<uint8_t> reset = ResetBytes(Image);
    TMemoryStream s;
    s.WriteBytes(reset.data(), 4776);
    s.Data()[3112 + 2] = runtimeImage ? 1 : 0;
    s.Data()[3570] = slotData ? 1 : 0;
    s.Data()[3571] = version;
    for (int i = 0; i < 16; ++i) WriteString(s, "opt" + std::to_string(i));
    if (runtimeImage) {
        WriteString(s, "$$$shot.jpg");
        s.WriteU32(3);
        s.WriteChars("jpg");
    }
    if (slotData) {
        for (int slot = 0; slot < 32; ++slot) {
            // Slot 5 carries a name and four bytes of data; the other slots carry "@" and a zero
            // size.
            WriteString(s, slot == 5 ? "face.jpg" : "@");
            s.WriteU32(slot == 5 ? 4 : 0);
            if (slot == 5) s.WriteChars("data");
        }
        for (int i = 0; i < 64; ++i) WriteString(s, i == 0 ? "voice.ogg" : "");
    }
    if (version != 0) s.SetSize(s.Size() + 256);
    return s.TakeBytes();
}

TEST(SaveElementDefaults, ImageElementLayoutFollowsItsFlagsAndVersion)
{
    struct { bool runtime, slots; uint8_t version; } cases[] = {
        {true, true, 3}, {false, false, 3}, {false, true, 0}, {true, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.runtime) + std::to_string(c.slots) + std::to_string(c.version));
        std::vector<uint8_t> bytes = ImageElementBlock(c.runtime, c.slots, c.version);
        const long size = static_cast<long>(bytes.size());
        // The extra byte stands for the next element, which the skipper must not consume.
        bytes.push_back(0x7F); // next element
        EXPECT_EQ(SkipLength(Image, bytes), size);
    }
}

TEST(SaveElementDefaults, OtherValidBlocksAreSkippedExactly)
{
    struct VariantCase
    {
        const char* what;
        Element element;
        std::vector<uint8_t> bytes;
    };
    std::vector<VariantCase> cases;

    {   // A backlog with one entry.
        TMemoryStream s;
        // Two counts lead the block, followed by 256 slots of three strings and four integers.
        // With every string empty, this layout is 8 + 256 × 22 = 5640 bytes, the reset size.
        s.WriteU32(1);
        s.WriteU32(1);
        for (int slot = 0; slot < 256; ++slot) {
            WriteString(s, slot == 0 ? "name" : "");
            WriteString(s, slot == 0 ? "text of the entry" : "");
            WriteString(s, slot == 0 ? "v001.ogg" : "");
            for (int i = 0; i < 4; ++i) s.WriteI32(slot == 0 ? 7 : 0);
        }
        cases.push_back({"backlog entry", Backlog, s.TakeBytes()});
    }
    {   // A transition with both saved images.
        std::vector<uint8_t> bytes = ResetBytes(Graphics);
        // Byte 133 and the flags at 157 and 158 are changed, so the skipper must read both saved
        // images that are appended after the block.
        Put(bytes, 133, 1, 5);
        Put(bytes, 157, 2, 0x0101);
        TMemoryStream s(bytes);
        s.Seek(s.Size());
        for (const char* name : {"Capture.jpg", "Buffer.jpg"}) {
            WriteString(s, name);
            s.WriteU32(5);
            s.WriteChars("JPEG!");
        }
        cases.push_back({"graphics images", Graphics, s.TakeBytes()});
    }
    {   // The older movie form: no marker, 156 bytes.
        // With no marker at offset 0, the block is read in its 156-byte form.
        std::vector<uint8_t> bytes(156, 0);
        Put(bytes, 0, 4, 40);  // x
        Put(bytes, 16, 1, 5);  // name length
        Put(bytes, 144, 4, 2); // running
        cases.push_back({"old movie", Movie, bytes});
    }
    {   // A text input with a text and a limit.
        TMemoryStream s;
        // A caption, an empty string and a text are followed by the four-byte limit.
        WriteString(s, "caption");
        WriteString(s, "");
        WriteString(s, "abc");
        s.WriteI32(16);
        cases.push_back({"text input", TextInput, s.TakeBytes()});
    }

    for (VariantCase& c : cases) {
        SCOPED_TRACE(c.what);
        const long size = static_cast<long>(c.bytes.size());
        c.bytes.push_back(0x7F);
        EXPECT_EQ(SkipLength(c.element, c.bytes), size);
        // Dropping the extra byte and the block's own last byte leaves the block one byte short.
        c.bytes.resize(static_cast<size_t>(size - 1));
        EXPECT_EQ(SkipLength(c.element, c.bytes), -1) << "one byte short";
    }
}

} // namespace
} // namespace tsukimi
