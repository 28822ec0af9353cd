// The screen's save block: the 2209-byte state record, the transition
// element and the pictures as JPEG entries.
//
// Record (little-endian): 0 background u32, 4 afterimage u8, 5 rule file
// name (length byte, 127 bytes), 133 type u8, 134 elapsed, 138 duration,
// 142 target colour u32, 146 start colour u32, 150 colour fade kind u8,
// 151 effect channel base u8, 152 stream channel u8, 153 priority,
// 157 picture flags [4] (captured image, back buffer), 161 softness,
// 165 volume u32, 169 sound type u32, 173 version (1), 177 reserved.
#include "scene/ZanGraphic.h"

#include "data/RecordFields.h"
#include "data/TextHelpers.h"
#include "graphics/JpegCodec.h"

#include <algorithm>
#include <array>

namespace tsukimi {
namespace {

constexpr size_t RuleField = 5, RuleCapacity = 127;
constexpr size_t FlagsAt = 157;
constexpr int32_t BlockVersion = 1;
constexpr const char* PictureNames[2] = {"Capture.jpg", "Buffer.jpg"};
constexpr int JpegQuality = 95;

void WriteEntry(TMemoryStream& out, const char* name, const std::vector<uint8_t>& jpeg)
{
    WriteString(out, name);
    out.WriteU32(static_cast<uint32_t>(jpeg.size()));
    out.WriteBytes(jpeg);
}

} // namespace

void TZanGraphic::WriteBlock(TMemoryStream& stream, const uint8_t (&flags)[4]) const
{
    std::array<uint8_t, BlockSize> bytes{};
    TRecordWriter r(bytes);
    r.U32(0, background_);
    r.U8(4, afterimage_ ? 1 : 0);
    r.Short(RuleField, rule_, RuleCapacity);
    r.U8(133, type_);
    r.I32(134, elapsed_);
    r.I32(138, duration_);
    r.U32(142, target_);
    r.U32(146, start_);
    r.U8(150, kind_);
    r.U8(151, effectBase_);
    r.U8(152, streamChannel_);
    r.I32(153, priority_);
    for (size_t i = 0; i < 4; ++i) r.U8(FlagsAt + i, flags[i]);
    r.I32(161, softness_);
    r.U32(165, volume_);
    r.U32(169, soundType_);
    r.I32(173, BlockVersion);
    stream.WriteBytes(bytes.data(), bytes.size());
}

void TZanGraphic::ReadBlock(TMemoryStream& stream, uint8_t (&flags)[4])
{
    std::array<uint8_t, BlockSize> bytes{};
    stream.ReadBytes(bytes.data(), bytes.size());
    const TRecordReader r(bytes);
    background_ = r.U32(0) | 0xFF000000u;
    afterimage_ = r.U8(4) != 0;
    rule_ = r.Short(RuleField, RuleCapacity);
    // A type this screen does not know shows nothing.
    type_ = r.U8(133) <= 9 ? r.U8(133) : 0;
    elapsed_ = r.I32(134);
    duration_ = r.I32(138);
    target_ = r.U32(142);
    start_ = r.U32(146);
    kind_ = r.U8(150);
    effectBase_ = r.U8(151);
    streamChannel_ = r.U8(152);
    priority_ = r.I32(153);
    for (size_t i = 0; i < 4; ++i) flags[i] = r.U8(FlagsAt + i);
    const int32_t softness = r.I32(161);
    softness_ = softness >= 0 && softness <= 7 ? softness : DefaultSoftness;
    volume_ = r.U32(165);
    soundType_ = r.U32(169);
    if (r.I32(173) < 1) {
        volume_ = 255;
        soundType_ = 2;
    }
}

void TZanGraphic::SaveState(TMemoryStream& stream)
{
    uint8_t flags[4] = {0, 0, 0, 0};
    TMemoryStream pictures;
    // JPEG drops the alpha: the captured image's, which a rule wipe still
    // reads, is left as it is.
    const TScreenTransition type = Type();
    if (type != TScreenTransition::None && type != TScreenTransition::ColourFade && captured_.Buffer()) {
        if (auto jpeg = EncodeJpeg(*captured_.Buffer(), JpegQuality)) {
            WriteEntry(pictures, PictureNames[0], *jpeg);
            flags[0] = 1;
        }
    }
    if (const TALSGBitmap* back = draw_.Target().Buffer()) {
        if (auto jpeg = EncodeJpeg(*back, JpegQuality)) {
            WriteEntry(pictures, PictureNames[1], *jpeg);
            flags[1] = 1;
        }
    }
    WriteBlock(stream, flags);
    element_->SaveToStream(stream);
    if (pictures.Size() > 0) stream.WriteBytes(pictures.Bytes());
}

bool TZanGraphic::ReadPicture(TMemoryStream& stream, TARGB8888& image)
{
    const std::string name = ReadString(stream);
    const uint32_t length = stream.ReadU32();
    if (length > stream.Remaining() || length > SavedPictureLimit) throw StreamError("screen picture cut short");
    const std::span<const uint8_t> bytes = stream.RemainingBytes().first(length);
    stream.Skip(length);
    TImageLimits limits;
    // Nothing larger than twice the screen each way is worth decoding.
    limits.maxSide = std::clamp<int64_t>(2 * int64_t{std::max(Width(), Height())}, 2, 16384);
    limits.maxPixels = limits.maxSide * limits.maxSide;
    try {
        TARGB8888 picture;
        if (LowerText(name, LowerMode::Ascii).ends_with(".jpg")) {
            auto decoded = DecodeJpeg(bytes, JpegOutput::Colour, limits);
            decoded->UpdateBorder();
            decoded->SetTransparent(false);
            // A JPEG of the screen's size becomes the picture as it is.
            if (decoded->Width() == image.Width() && decoded->Height() == image.Height()) {
                image.AdoptBuffer(std::move(decoded));
                return true;
            }
            picture.AdoptBuffer(std::move(decoded));
        } else {
            TImageLoadOptions options;
            options.limits = limits;
            if (!picture.LoadFromBytes(bytes, name, options)) return false;
        }
        image.FillRect(0, 0, 0xFF000000u, image.Height(), image.Width());
        picture.CopyTo(image, 0, 0, 0, 0, picture.Width(), picture.Height(), 0xFF000000u);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TZanGraphic::LoadState(TMemoryStream& stream)
{
    Reset();
    uint8_t flags[4] = {0, 0, 0, 0};
    ReadBlock(stream, flags);
    element_->LoadFromStream(stream);
    TARGB8888* images[2] = {&captured_, &draw_.MutableTarget()};
    for (size_t i = 0; i < 2; ++i) {
        TARGB8888& image = *images[i];
        // Opaque black unless a picture is read.
        if (!flags[i] || !ReadPicture(stream, image)) image.FillRect(0, 0, 0xFF000000u, image.Height(), image.Width());
        image.Touch();
    }
    if (type_ == 4 || type_ == 5) LoadRule(rule_);
    if (type_ == 9) GiveElementTheCapture();
    draw_.InvalidateAll();
    fresh_ = true;
}

} // namespace tsukimi
