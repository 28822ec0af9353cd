#pragma once
// JPEG decoding and encoding through libjpeg: accurate integer DCT, no
// block smoothing, no progressive display. libjpeg's errors return here
// (they never end the process) and its warnings are silent.
#include "graphics/ALSGBitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tsukimi {

enum class JpegOutput : uint8_t {
    Colour, // 24-bit colour, alpha 255
    Grey,   // 8-bit grey g widened to 0xFFgggggg
};

// Throws ImageDecodeError for data libjpeg rejects, a size over `limits`
// or more scans than a real file has. The border is not updated.
std::unique_ptr<TALSGBitmap> DecodeJpeg(std::span<const uint8_t> bytes, JpegOutput output,
                                        const TImageLimits& limits = {});

enum class JpegRows : uint8_t {
    Colour,    // every pixel := 0xFFRRGGBB (a grey JPEG gives 0xFFgggggg)
    AlphaOnly, // only the alpha bytes take the grey values
};

// Called once the header is read, with the picture's size: the bitmap to
// decode into, or null to stop there.
using JpegTarget = std::function<TALSGBitmap*(int width, int height)>;

// Decodes row by row straight into the bitmap the target gives (1:1, fancy
// upsampling on, block smoothing off); rows and columns are written only
// where the picture and the bitmap overlap. Data cut short decodes what is
// there. False for data libjpeg rejects or a size over `limits` (the
// bitmap may then hold part of the rows). The border is not updated.
bool DecodeJpegInto(std::span<const uint8_t> bytes, JpegRows rows, const JpegTarget& target,
                    const TImageLimits& limits = {});

// A baseline JPEG of the bitmap's colours (alpha dropped); quality is
// clamped to 0 .. 100. Null on failure or for an empty bitmap.
std::optional<std::vector<uint8_t>> EncodeJpeg(const TALSGBitmap& bitmap, int quality);
// A one-component (grey) baseline JPEG of width x height samples, row by
// row. Null on failure, for an empty size or too few samples.
std::optional<std::vector<uint8_t>> EncodeGreyJpeg(std::span<const uint8_t> samples, int width,
                                                   int height, int quality);

} // namespace tsukimi
