/*
 * Encodes an image's current buffer as an uncompressed Windows bitmap file for a save thumbnail,
 * and decodes such a file back into an image. The encoder writes the 14-byte file header and the
 * 40-byte info header by hand, then the pixel rows bottom-up, each padded to a multiple of four
 * bytes. The decoder hands the bytes to DecodeBmp under ThumbnailLimits and wraps the bitmap it
 * returns in a TARGB8888.
 */
#include "script/SaveThumbnail.h"

#include "graphics/BmpCodec.h"

#include <exception>

namespace tsukimi {

namespace {

constexpr size_t FileHeaderSize = 14;
constexpr size_t InfoHeaderSize = 40;

void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint16_t Pixel555(uint32_t argb)
{
    // Keeps the top five bits of each channel: for 0xFFFF8000, red 0x1F, green 0x10 and blue 0
    // pack to 0x7E00.
    const uint32_t r = (argb >> 19) & 0x1F, g = (argb >> 11) & 0x1F, b = (argb >> 3) & 0x1F;
    return static_cast<uint16_t>(r << 10 | g << 5 | b);
}

} // namespace

std::vector<uint8_t> EncodeThumbnailBmp(const TARGB8888& image, int bitsPerPixel)
{
    const TALSGBitmap* bitmap = image.Buffer();
    if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) return {};
    // Any depth but 24 is written as 16-bit 5-5-5.
    const bool full = bitsPerPixel == 24;
    const uint32_t pixelSize = full ? 3 : 2;
    const uint32_t width = static_cast<uint32_t>(bitmap->Width());
    const uint32_t height = static_cast<uint32_t>(bitmap->Height());
    // Rounds each row up to a multiple of four bytes: width 5 at 16 bits is 10 bytes, stored as 12
    // with 2 padding bytes.
    const uint32_t rowSize = (width * pixelSize + 3) / 4 * 4;
    const uint32_t pixelBytes = rowSize * height;
    const uint32_t offset = FileHeaderSize + InfoHeaderSize;

    std::vector<uint8_t> out;
    out.reserve(offset + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    // The file size is both headers plus the padded pixel rows; for a 5 x 2 image at 16 bits, 54 +
    // 24 = 78.
    PutU32(out, offset + pixelBytes);
    PutU32(out, 0);
    PutU32(out, offset);
    PutU32(out, InfoHeaderSize);
    PutU32(out, width);
    PutU32(out, height);
    PutU16(out, 1); // planes
    PutU16(out, pixelSize * 8);
    PutU32(out, 0); // BI_RGB (5-5-5 at 16 bits)
    PutU32(out, pixelBytes);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    // A positive height in the header means bottom-up rows, so the bitmap's last row is written
    // first.
    for (int y = bitmap->Height() - 1; y >= 0; --y) {
        const uint32_t* row = bitmap->Row(y);
        for (uint32_t x = 0; x < width; ++x) {
            if (full) {
                // Emits the pixel's low byte first, giving blue, green, red order; the alpha byte
                // is dropped.
                for (int shift : {0, 8, 16})
                    out.push_back(static_cast<uint8_t>(row[x] >> shift));
            } else {
                PutU16(out, Pixel555(row[x]));
            }
        }
        for (uint32_t pad = width * pixelSize; pad < rowSize; ++pad)
            out.push_back(0);
    }
    return out;
}

std::unique_ptr<TARGB8888> DecodeThumbnailBmp(std::span<const uint8_t> file)
{
    std::unique_ptr<TALSGBitmap> decoded;
    try {
        decoded = DecodeBmp(file, 0xFF, ThumbnailLimits);
    } catch (const std::exception&) {
        // ImageDecodeError, or an allocation the limits allowed but the
        // machine did not.
        return nullptr;
    }
    if (!decoded) return nullptr;
    decoded->UpdateBorder();
    auto image = std::make_unique<TARGB8888>();
    image->AdoptBuffer(std::move(decoded));
    image->UpdateTransparency();
    return image;
}

} // namespace tsukimi
