/*
 * Produces the exact bytes each save-body element has right after a reset, and reads past a saved
 * element of the same layout without keeping anything. Writers build zero-filled fixed records
 * with TFixedRecord, set only the non-zero defaults by offset, then append any variable parts.
 * Each skipper walks the same layout: it reads a fixed record, checks its play-state bytes and
 * follows the record's flags and version into the variable parts. The public Skip functions run a
 * skipper through Guarded, so a StreamError thrown by a short read or by Malformed becomes false
 * with the position restored.
 */
#include "script/SaveElementDefaults.h"

#include "scene/ZanLogData.h"

#include "data/TextHelpers.h"
#include "script/TextInputSettings.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tsukimi {

namespace {

// --- Shared pieces --------------------------------------------------------------

// A fixed-size record filled by offset, zero elsewhere.
class TFixedRecord
{
public:
    // Every byte starts at zero, so a writer sets only the fields whose reset value is not zero.
    explicit TFixedRecord(size_t size) : bytes_(size, 0) {}

    // at() throws std::out_of_range for an offset past the record, so a wrong offset stops the
    // write instead of touching memory outside the buffer.
    void U8(size_t at, uint8_t value) { bytes_.at(at) = value; }
    // Little-endian: byte i takes bits 8i to 8i+7, so 256 is stored as 00 01 00 00.
    void U32(size_t at, uint32_t value)
    {
        for (size_t i = 0; i < 4; ++i)
            bytes_.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
    }
    void I32(size_t at, int32_t value) { U32(at, static_cast<uint32_t>(value)); }
    // Stores the float's IEEE bit pattern through U32, so 1.0f is stored as 00 00 80 3F.
    void Float(size_t at, float value) { U32(at, std::bit_cast<uint32_t>(value)); }
    // `count` consecutive 32-bit values.
    void I32Run(size_t at, size_t count, int32_t value)
    {
        for (size_t i = 0; i < count; ++i) I32(at + 4 * i, value);
    }
    void U8Run(size_t at, size_t count, uint8_t value)
    {
        for (size_t i = 0; i < count; ++i) U8(at + i, value);
    }
    void WriteTo(TMemoryStream& stream) const { stream.WriteBytes(bytes_.data(), bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
};

template <size_t N>
std::array<uint8_t, N> ReadRecord(TMemoryStream& stream)
{
    // The array is filled whole by ReadBytes, so offsets into the record can be inspected without
    // further reads from the stream.
    std::array<uint8_t, N> record;
    stream.ReadBytes(record.data(), N);
    return record;
}

// Reassembles a little-endian 32-bit value starting at `at`, the inverse of TFixedRecord::I32;
// bytes FF FF FF FF read back as -1.
template <size_t N>
int32_t RecordI32(const std::array<uint8_t, N>& record, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t{record[at + i]} << (8 * i);
    return static_cast<int32_t>(value);
}

// Throws the same StreamError type that Guarded catches, so a bad enumerated value and a truncated
// element end the same way: false, position restored.
[[noreturn]] void Malformed(const char* what)
{
    throw StreamError(what);
}

// Steps over the 16-bit length's worth of bytes without allocating anything, whatever the length
// says.
void SkipString(TMemoryStream& stream)
{
    const uint16_t length = stream.ReadU16();
    stream.Skip(length);
}

void SkipStrings(TMemoryStream& stream, size_t count)
{
    for (size_t i = 0; i < count; ++i) SkipString(stream);
}

// A u32 size and that many bytes.
void SkipSizedBytes(TMemoryStream& stream)
{
    const uint32_t size = stream.ReadU32();
    stream.Skip(size); // throws when fewer remain
}

void WriteEmptyStrings(TMemoryStream& stream, size_t count)
{
    for (size_t i = 0; i < count; ++i) WriteString(stream, "");
}

// Runs a throwing skipper; false (position restored) on a short or bad element.
bool Guarded(TMemoryStream& stream, void (*skip)(TMemoryStream&))
{
    // The start is taken before the skipper runs, so a failure anywhere inside it, even deep in a
    // variable part, rewinds to the element's first byte.
    const size_t start = stream.Position();
    try {
        skip(stream);
        return true;
    } catch (const StreamError&) {
        stream.Seek(start);
        return false;
    }
}

// The sound services' channel counts: 16 stream slots ("snd") and one effect
// slot per DirectSound channel but the last (15 "dsnd").
constexpr int32_t StreamChannelCount = 16;
constexpr int32_t EffectChannelCount = 15;
// Defaults of an element's sound channels.
constexpr int32_t DefaultStreamChannel = StreamChannelCount - 2;
// With the counts above, the element defaults are stream channel 16 - 2 = 14 and effect channel
// base 15 - 4 = 11.
constexpr int32_t DefaultEffectChannelBase = EffectChannelCount - 4;

// --- Sound ----------------------------------------------------------------------------

constexpr size_t EffectRecordSize = 274;
// These two sizes fix the reset sound size: 15 x 274 + 16 x 1313 = 4110 + 21008 = 25118 bytes,
// ResetSoundStateSize.
constexpr size_t StreamRecordSize = 1313;
constexpr size_t EffectStateAt = 132;
constexpr size_t StreamStateAt = 144;
// A play-state byte above this value makes the sound element malformed.
constexpr uint8_t MaxPlayState = 3; // looping
constexpr int32_t FullVolume = 256;
constexpr size_t BandCount = 256;

// Only the volume at offset 128 is non-zero; the name field, the play state and everything else
// stay 0.
void WriteResetEffectRecord(TMemoryStream& stream)
{
    TFixedRecord r(EffectRecordSize);
    r.I32(128, FullVolume);
    r.WriteTo(stream);
}

void WriteResetStreamRecord(TMemoryStream& stream)
{
    TFixedRecord r(StreamRecordSize);
    r.I32(128, FullVolume);
    // Bands start at 145 and step 4 bytes, so band 255 ends at 145 + 1024 = 1169, where the
    // category field begins.
    for (size_t band = 0; band < BandCount; ++band) r.Float(145 + 4 * band, 1.0f);
    r.WriteTo(stream);
}

// Effect records come before stream records, the order WriteResetSoundState writes. Each record is
// read whole and only its play-state byte is checked.
void SkipSound(TMemoryStream& stream)
{
    for (int32_t i = 0; i < EffectChannelCount; ++i) {
        const auto record = ReadRecord<EffectRecordSize>(stream);
        if (record[EffectStateAt] > MaxPlayState) Malformed("sound: bad effect state");
    }
    for (int32_t i = 0; i < StreamChannelCount; ++i) {
        const auto record = ReadRecord<StreamRecordSize>(stream);
        if (record[StreamStateAt] > MaxPlayState) Malformed("sound: bad stream state");
    }
}

// --- Image element ------------------------------------------------------------------

namespace image {

// Offsets into the 4776-byte state record. WriteResetImageRecord and SkipImageElement must agree
// on them, or a reset element would not skip back to its own length.
constexpr size_t RecordSize = 4776;
constexpr size_t SoundVolume = 2;
constexpr size_t Alpha = 2070;
constexpr size_t StreamChannel = 2074;
constexpr size_t EffectChannelBase = 2078;
constexpr size_t LastMouse = 2354;
constexpr size_t FadeStartAlpha = 2410;
constexpr size_t FadeTargetAlpha = 2414;
constexpr size_t EasingType = 2426;
constexpr size_t InputMask = 2707;
constexpr size_t DrawMask = 2711;
constexpr size_t RuntimeImageFlags = 3112;
constexpr size_t PlaybackSpeed = 3120;
constexpr size_t LipSyncGain = 3133;
constexpr size_t SoundTypePlusOne = 3142;
constexpr size_t EasingParameter = 3146;
constexpr size_t ZoomX = 3150; // current, start, target
constexpr size_t ZoomY = 3162;
constexpr size_t SlotDataFlag = 3570;
constexpr size_t Version = 3571;
constexpr size_t Transform = 3577; // 16 floats
constexpr size_t RoundHalf = 3653;
constexpr size_t JumpRegisters = 3686; // 32 bytes
constexpr size_t ToneColour = 3722;    // current, start, target

constexpr size_t RuntimeImageCount = 8;
constexpr size_t DefaultOptionCount = 16;
constexpr size_t SlotCount = 32;
constexpr size_t LayerCount = 256;
constexpr uint8_t CurrentVersion = 3;

} // namespace image

// Setting SlotDataFlag to 1 and Version to 3 commits the rest of the reset element to carry the 32
// slots, the 64 slot strings and the 256 layer bytes that SkipImageElement will then expect.
void WriteResetImageRecord(TMemoryStream& stream)
{
    using namespace image;
    TFixedRecord r(RecordSize);
    r.I32(SoundVolume, FullVolume);
    r.I32(Alpha, 255);
    r.I32(StreamChannel, DefaultStreamChannel);
    r.I32(EffectChannelBase, DefaultEffectChannelBase);
    r.I32Run(LastMouse, 2, -10000);
    r.I32(FadeStartAlpha, 255);
    r.I32(FadeTargetAlpha, 255);
    r.U8(EasingType, 1);
    r.I32(InputMask, 255);
    r.I32(DrawMask, 255);
    r.I32(PlaybackSpeed, 100);
    r.I32(LipSyncGain, 100);
    r.I32(SoundTypePlusOne, 2 + 1);
    r.I32(EasingParameter, 100);
    r.I32Run(ZoomX, 3, 2000);
    r.I32Run(ZoomY, 3, 2000);
    r.U8(SlotDataFlag, 1);
    r.U8(Version, CurrentVersion);
    // Floats at indices 0, 5, 10 and 15 of the 16 form the diagonal of a 4 x 4 matrix, at offsets
    // 3577, 3597, 3617 and 3637.
    for (size_t i = 0; i < 4; ++i) r.Float(Transform + 4 * (5 * i), 1.0f); // identity
    r.U8(RoundHalf, 1);
    r.U8Run(JumpRegisters, 32, 255); // unset
    r.I32Run(ToneColour, 3, 0xFFFFFF);
    r.WriteTo(stream);
}

// Follows the record's own flags. Each non-zero byte among 3112..3119 adds a name and sized data.
// A non-zero slot-data flag adds 32 named slots and 64 strings. A non-zero version adds 256 layer
// bytes. For the reset element this totals 4776 + 32 + 32 x 6 + 64 x 2 + 256 = 5384 bytes.
void SkipImageElement(TMemoryStream& stream)
{
    using namespace image;
    const auto record = ReadRecord<RecordSize>(stream);
    SkipStrings(stream, DefaultOptionCount);
    for (size_t i = 0; i < RuntimeImageCount; ++i) {
        if (record[RuntimeImageFlags + i] == 0) continue;
        SkipString(stream); // name
        SkipSizedBytes(stream);
    }
    if (record[SlotDataFlag] != 0) {
        for (size_t slot = 0; slot < SlotCount; ++slot) {
            SkipString(stream); // name
            SkipSizedBytes(stream);
        }
        SkipStrings(stream, 2 * SlotCount); // sound slot names, slot option texts
    }
    if (record[Version] != 0) stream.Skip(LayerCount);
}

// --- Graphics -------------------------------------------------------------------------

namespace graphics {

// Offsets into the graphics block; the two image flags at 157 and 158 decide which saved images
// follow the transition element.
constexpr size_t BlockSize = 2209;
constexpr size_t Background = 0;
constexpr size_t EffectChannelBase = 151; // u8
constexpr size_t StreamChannel = 152;     // u8
constexpr size_t Priority = 153;
constexpr size_t ImageFlags = 157; // [0] captured image, [1] back buffer
constexpr size_t Softness = 161;
constexpr size_t SoundVolume = 165;
constexpr size_t SoundType = 169;
constexpr size_t Version = 173;
constexpr size_t SavedImageCount = 2;

} // namespace graphics

void SkipGraphics(TMemoryStream& stream)
{
    using namespace graphics;
    // The block is read whole before the transition element, so its image flags are still at hand
    // once the element has been passed.
    const auto block = ReadRecord<BlockSize>(stream);
    SkipImageElement(stream); // the transition element
    for (size_t i = 0; i < SavedImageCount; ++i) {
        if (block[ImageFlags + i] == 0) continue;
        SkipString(stream); // "Capture.jpg" / "Buffer.jpg"
        SkipSizedBytes(stream);
    }
}

// --- Camera -------------------------------------------------------------------------------

constexpr size_t CameraRecordSize = 161;

// Any 161 bytes pass: no field of the camera record is checked.
void SkipCamera(TMemoryStream& stream)
{
    stream.Skip(CameraRecordSize);
}

// --- Movie player -------------------------------------------------------------------------

constexpr uint32_t MovieMarker = 0xFE863265;
// The new form follows a 4-byte marker; the old form starts directly with its fields.
constexpr size_t MovieBlockSize = 420;   // after the marker
constexpr size_t OldMovieBlockSize = 156; // no marker
constexpr size_t MovieStateAt = 148;
constexpr size_t OldMovieStateAt = 144;
constexpr int32_t MaxMovieState = 2; // running

// Reads four bytes. If they equal the marker, the 420-byte form follows; otherwise it rewinds and
// reads the 156-byte form. The play state lies at 148 in the new form, after five ints and a
// 128-byte name field, and at 144 in the old form, after four ints and the name field. A state
// outside 0..2 is malformed.
void SkipMovie(TMemoryStream& stream)
{
    const size_t start = stream.Position();
    int32_t state = 0;
    if (stream.ReadU32() == MovieMarker) {
        state = RecordI32(ReadRecord<MovieBlockSize>(stream), MovieStateAt);
    } else {
        stream.Seek(start);
        state = RecordI32(ReadRecord<OldMovieBlockSize>(stream), OldMovieStateAt);
    }
    if (state < 0 || state > MaxMovieState) Malformed("movie: bad play state");
}

// --- Text input dialog ----------------------------------------------------------------

void SkipTextInput(TMemoryStream& stream)
{
    SkipStrings(stream, 3); // caption, prompt, text
    stream.Skip(4);         // limit
}

// --- Flash player ---------------------------------------------------------------------------

constexpr size_t FlashBlockSize = 2198;
constexpr uint8_t MaxFlashState = 2; // playing

void SkipFlash(TMemoryStream& stream)
{
    // Only the first byte, the state, is checked; the rest of the block is passed over as it is.
    const auto block = ReadRecord<FlashBlockSize>(stream);
    if (block[0] > MaxFlashState) Malformed("flash: bad state");
}

} // namespace

void WriteResetBacklogState(TMemoryStream& stream)
{
    // A default-constructed TZanLogData saved as itself; the header gives this as 5640 bytes.
    TZanLogData().SaveToStream(stream);
}

void WriteResetSoundState(TMemoryStream& stream)
{
    // Same order as SkipSound reads: all effect records, then all stream records.
    for (int32_t i = 0; i < EffectChannelCount; ++i) WriteResetEffectRecord(stream);
    for (int32_t i = 0; i < StreamChannelCount; ++i) WriteResetStreamRecord(stream);
}

bool SkipSoundState(TMemoryStream& stream)
{
    // Each public Skip goes through Guarded, so it answers false and rewinds instead of letting a
    // StreamError out.
    return Guarded(stream, SkipSound);
}

void WriteResetImageElementState(TMemoryStream& stream)
{
    using namespace image;
    // Writes the layout SkipImageElement reads. It writes the record, then 16 empty option texts
    // and no run-time image, since their flags stay 0. Then come 32 slots, each with an empty name
    // and size 0, then 64 empty strings and 256 visible layers.
    WriteResetImageRecord(stream);
    WriteEmptyStrings(stream, DefaultOptionCount);
    // No run-time images. Each image slot: empty name and size 0.
    for (size_t slot = 0; slot < SlotCount; ++slot) {
        WriteString(stream, "");
        stream.WriteU32(0);
    }
    WriteEmptyStrings(stream, 2 * SlotCount);
    // One byte of 1 per layer; this part must be present because the record's version is 3, not 0.
    for (size_t layer = 0; layer < LayerCount; ++layer) stream.WriteU8(1);
}

bool SkipImageElementState(TMemoryStream& stream)
{
    return Guarded(stream, SkipImageElement);
}

void WriteResetGraphicsState(TMemoryStream& stream)
{
    using namespace graphics;
    // The transition element follows this 2209-byte block, giving 2209 + 5384 = 7593 bytes. No
    // saved image follows, since the flags at 157 and 158 are left at 0.
    TFixedRecord r(BlockSize);
    r.U32(Background, 0xFF000000);
    // The graphics block keeps both channels as single bytes; the defaults 11 and 14 fit without
    // loss.
    r.U8(EffectChannelBase, static_cast<uint8_t>(DefaultEffectChannelBase));
    r.U8(StreamChannel, static_cast<uint8_t>(DefaultStreamChannel));
    r.I32(Priority, 0xFFFF);
    r.I32(Softness, 3);
    r.U32(SoundVolume, 255);
    r.U32(SoundType, 2);
    r.I32(Version, 1);
    r.WriteTo(stream);
    WriteResetImageElementState(stream); // the transition element
    // No saved images: image flags stay 0.
}

bool SkipGraphicsState(TMemoryStream& stream)
{
    return Guarded(stream, SkipGraphics);
}

void WriteResetCameraState(TMemoryStream& stream)
{
    // Offsets follow the header's camera layout. Six position ints and two time ints fill bytes
    // 0..31, the easing byte sits at 32, and the six zoom ints run from 33 to 56.
    TFixedRecord r(CameraRecordSize);
    r.U8(32, 1);           // easing type
    r.I32Run(33, 6, 1000); // zooms current, start, target (x, y each)
    r.WriteTo(stream);
}

bool SkipCameraState(TMemoryStream& stream)
{
    return Guarded(stream, SkipCamera);
}

void WriteResetMovieState(TMemoryStream& stream)
{
    // Writes only the new form, marker first, so SkipMovie takes its 420-byte branch: 4 + 420 =
    // 424 bytes.
    stream.WriteU32(MovieMarker);
    TFixedRecord r(MovieBlockSize);
    r.I32(8, 10000); // priority
    r.I32(12, 200);  // width
    r.I32(16, 200);  // height
    r.I32(152, 255); // volume
    // The play state at 148 and the position at 156 stay 0. The version and sound type sit after
    // them.
    r.I32(160, 3);   // block version
    r.I32(164, 15);  // sound type
    r.WriteTo(stream);
}

bool SkipMovieState(TMemoryStream& stream)
{
    return Guarded(stream, SkipMovie);
}

void WriteResetTextInputState(TMemoryStream& stream)
{
    // The default dialog settings saved as themselves, 50 bytes per the header.
    TTextInputSettings{}.SaveToStream(stream);
}

bool SkipTextInputState(TMemoryStream& stream)
{
    return Guarded(stream, SkipTextInput);
}

void WriteResetFlashState(TMemoryStream& stream)
{
    TFixedRecord r(FlashBlockSize);
    // State 0 and an empty name field (bytes 1..128); x and y at 129 and 133 stay 0, so width and
    // height land at 137 and 141.
    r.I32(137, 320); // width
    r.I32(141, 240); // height
    r.WriteTo(stream);
}

bool SkipFlashState(TMemoryStream& stream)
{
    return Guarded(stream, SkipFlash);
}

} // namespace tsukimi
