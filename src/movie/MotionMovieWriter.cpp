/*
 * Builds motion-movie bytes. MotionFramePayload turns a bitmap into the payload of one frame type,
 * TMotionMovieWriter collects pictures and links in display order, and Write lays out the file
 * header, an empty sound section, the frame records and a sparse index. Write sizes every record
 * (the 28-byte record header plus its payload) before writing anything. That lets each record's
 * next step, previous step and link be written as relative byte distances inside the frames
 * region.
 */
#include "movie/MotionMovieWriter.h"

#include "data/MemoryStream.h"
#include "graphics/JpegCodec.h"

#include <algorithm>

namespace tsukimi {
namespace {

// Only the 8 characters are written; the ninth array element is the literal's terminator. Shorter
// tags carry embedded NULs in the literal to fill the 8 bytes.
void WriteTag(TMemoryStream& s, const char (&tag)[9])
{
    s.WriteBytes(tag, 8);
}

uint16_t To565(uint32_t p)
{
    // Keeps the top 5 bits of bits 23..16, the top 6 of bits 15..8 and the top 5 of bits 7..0; for
    // example 0x00FF8040 gives 0xF800 | 0x0400 | 0x0008 = 0xFC08.
    return static_cast<uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
}

uint16_t To4444(uint32_t p)
{
    // Keeps the top nibble of each of the four bytes, highest byte first; for example 0x80FF8040
    // gives 0x8F84.
    return static_cast<uint16_t>(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) |
                                 ((p >> 4) & 0x000F));
}

std::vector<uint8_t> RawPayload(const TALSGBitmap& bitmap, MotionFrameType type)
{
    TMemoryStream s;
    const int w = bitmap.Width(), h = bitmap.Height();
    // A raw payload starts with width and height as two 32-bit words, then the pixels row by row
    // from the top.
    s.WriteU32(static_cast<uint32_t>(w));
    s.WriteU32(static_cast<uint32_t>(h));
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = bitmap.Row(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            switch (type) {
            // Low byte first, then bits 15..8, then bits 23..16; the top byte is dropped.
            case MotionFrameType::Bgr24:
                s.WriteU8(static_cast<uint8_t>(p));
                s.WriteU8(static_cast<uint8_t>(p >> 8));
                s.WriteU8(static_cast<uint8_t>(p >> 16));
                break;
            case MotionFrameType::Argb32:
                s.WriteU32(p);
                break;
            case MotionFrameType::Rgb565:
                s.WriteU16(To565(p));
                break;
            // Reached for Argb4444; MotionFramePayload only calls this function with the four raw
            // types.
            default:
                s.WriteU16(To4444(p));
                break;
            }
        }
    }
    return s.TakeBytes();
}

// One byte per pixel: the alpha, or the luminance of the colour.
std::vector<uint8_t> Channel(const TALSGBitmap& bitmap, bool alpha)
{
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* row = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const uint32_t p = row[x];
            // The weights add up to 256, so the shift keeps the result in 0..255; a pure 0xFF in
            // bits 23..16 gives 255 * 77 >> 8 = 76.
            const uint32_t grey =
                (((p >> 16) & 0xFF) * 77 + ((p >> 8) & 0xFF) * 150 + (p & 0xFF) * 29) >> 8;
            out.push_back(static_cast<uint8_t>(alpha ? p >> 24 : grey));
        }
    }
    return out;
}

} // namespace

std::optional<std::vector<uint8_t>> MotionFramePayload(const TALSGBitmap& bitmap,
                                                       MotionFrameType type, int quality)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    switch (type) {
    case MotionFrameType::Jpeg:
        return EncodeJpeg(bitmap, quality);
    case MotionFrameType::GreyJpeg:
        return EncodeGreyJpeg(Channel(bitmap, false), w, h, quality);
    // The payload is the colour JPEG's size, the colour JPEG, the alpha JPEG's size and the alpha
    // JPEG. The alpha JPEG is the top byte of each pixel encoded as grey. If either encoding
    // fails, nothing is returned.
    case MotionFrameType::JpegWithAlpha: {
        const auto colour = EncodeJpeg(bitmap, quality);
        const auto alpha = EncodeGreyJpeg(Channel(bitmap, true), w, h, quality);
        if (!colour || !alpha) return std::nullopt;
        TMemoryStream s;
        s.WriteU32(static_cast<uint32_t>(colour->size()));
        s.WriteBytes(*colour);
        s.WriteU32(static_cast<uint32_t>(alpha->size()));
        s.WriteBytes(*alpha);
        return s.TakeBytes();
    }
    case MotionFrameType::Bgr24:
    case MotionFrameType::Argb32:
    case MotionFrameType::Rgb565:
    case MotionFrameType::Argb4444:
        return RawPayload(bitmap, type);
    }
    // Reached only for a type value that matches no case above.
    return std::nullopt;
}

void TMotionMovieWriter::AddPicture(MotionFrameType type, std::vector<uint8_t> payload)
{
    // Its source is its own index, so Write sees no link and writes the frame's own number as the
    // id.
    frames_.push_back({static_cast<uint32_t>(type), std::move(payload), frames_.size()});
}

void TMotionMovieWriter::AddLink(size_t frame)
{
    // A link to a link takes that frame's source, so every link record points straight at a
    // picture record. An index not yet added makes the source the new frame itself, which is then
    // written as an ordinary type-0 record with an empty payload.
    const size_t source = frame < frames_.size() ? frames_[frame].source : frames_.size();
    frames_.push_back({0, {}, source});
}

std::vector<uint8_t> TMotionMovieWriter::Write(uint32_t lengthMs, size_t indexEvery) const
{
    // An index interval of 0 is treated as 1.
    indexEvery = std::max<size_t>(indexEvery, 1);
    std::vector<uint32_t> offsets, sizes;
    // Offsets count from the start of the frames region; payloads of 100 and 50 bytes give sizes
    // 128 and 78, offsets 0 and 128, and a region of 206.
    uint64_t region = 0;
    for (const TFrame& f : frames_) {
        offsets.push_back(static_cast<uint32_t>(region));
        sizes.push_back(static_cast<uint32_t>(TMotionMovie::RecordHeader + f.payload.size()));
        region += sizes.back();
    }
    TMemoryStream s;
    WriteTag(s, "TSKMOVIE");
    s.WriteU32(1);
    // A sound section with length 0 and no bytes follows the tag.
    WriteTag(s, "SOUND\0\0\0");
    s.WriteU32(0);
    s.WriteU32(0); // no sound
    s.WriteU32(0);
    WriteTag(s, "FRAMES\0\0");
    s.WriteU32(0);
    s.WriteU32(lengthMs);
    s.WriteU32(static_cast<uint32_t>(frames_.size()));
    s.WriteU32(0);
    s.WriteU32(0);
    s.WriteU32(static_cast<uint32_t>(region));
    for (size_t i = 0; i < frames_.size(); ++i) {
        const TFrame& f = frames_[i];
        const bool last = i + 1 == frames_.size();
        // The next step is the record's own size (0 on the last record); the previous step is
        // minus the previous record's size (0 on the first). With sizes 128 and 78, record 1's
        // previous step is -128.
        s.WriteI32(last ? 0 : static_cast<int32_t>(sizes[i]));
        s.WriteI32(i == 0 ? 0 : -static_cast<int32_t>(sizes[i - 1]));
        // The id is the source frame's number, so a link frame carries the same id as the picture
        // it repeats.
        s.WriteU32(static_cast<uint32_t>(f.source));
        s.WriteU32(0);
        const bool link = f.source != i;
        // A link is the negative distance back to the source record; for a frame at 206 repeating
        // frame 0 at 0, the link is -206.
        s.WriteI32(link ? static_cast<int32_t>(offsets[f.source]) - static_cast<int32_t>(offsets[i])
                        : 0);
        s.WriteU32(static_cast<uint32_t>(f.payload.size()));
        s.WriteU32(f.type);
        s.WriteBytes(f.payload);
    }
    WriteTag(s, "INDEX\0\0\0");
    s.WriteU32(0);
    // This equals the number of multiples of indexEvery below the frame count: 10 frames with
    // every 4 gives 9 / 4 + 1 = 3 entries, for frames 0, 4 and 8, matching the loop below.
    const size_t entries = frames_.empty() ? 0 : (frames_.size() - 1) / indexEvery + 1;
    s.WriteU32(static_cast<uint32_t>(entries));
    for (size_t i = 0; i < frames_.size(); i += indexEvery) {
        s.WriteU32(static_cast<uint32_t>(i));
        s.WriteU32(offsets[i]);
    }
    return s.TakeBytes();
}

} // namespace tsukimi
