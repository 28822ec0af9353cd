#pragma once
// The row kernels of the image filters (ARGB8888Filters.cpp): resampling,
// box blur, saturation, mirroring, area-average downscale and lookup
// tables.
//
// As with the blending kernels, the scalar kernels (FilterKernels.cpp) are
// the definition and the SSE2 and AVX2 levels (FilterKernelsSimd.h) must
// give the same bits. The level is the blending kernels' level
// (ActiveKernelLevel, capped by TSUKIMI_KERNELS). Pixels are 0xAARRGGBB
// words; "channel" below means each of the four bytes, alpha included.
#include "graphics/PixelKernels.h"

#include <cstdint>

namespace tsukimi {

struct TFilterKernelTable
{
    // Horizontal resampling: out[x] = per channel
    // (p[i] * (127 - f) + p[i + 1] * f) >> 7 with i = index[x], f =
    // weight[x] (0 .. 127); p[i + 1] is read even when f is 0.
    void (*resampleRow)(const uint32_t* row, const int32_t* index, const uint8_t* weight, int count,
                        uint32_t* out) = nullptr;
    // Vertical resampling of two resampled rows: per channel
    // (top * (127 - w) + bottom * w) >> 7, w 0 .. 127.
    void (*resampleMix)(const uint32_t* top, const uint32_t* bottom, int weight, int count,
                        uint32_t* out) = nullptr;

    // Box blur, column sums: sums holds four 32-bit sums per column (the
    // bytes of a pixel in memory order); each gains the channel of add[x]
    // and loses that of sub[x].
    void (*blurColumns)(uint32_t* sums, const uint32_t* add, const uint32_t* sub,
                        int count) = nullptr;
    // Box blur, one row: out[x] = per channel (sum of the column sums
    // clamp(x - radius .. x + radius, 0, width - 1)) / n, truncated. The
    // caller guarantees every window sum stays below 2^31.
    void (*blurRow)(const uint32_t* sums, int width, int radius, uint32_t n,
                    uint32_t* out) = nullptr;

    // Saturation: R' = (R * d + a * (G + B)) >> 8 (likewise G and B) clamped
    // to 0 .. 255 with d = 255 - 2a, alpha kept; |a| <= SaturationLimit.
    void (*saturate)(uint32_t* pixels, int count, int a) = nullptr;

    // out[x] = in[count - 1 - x]; the two must not overlap.
    void (*reverseRow)(const uint32_t* in, int count, uint32_t* out) = nullptr;

    // Area average of one destination row: out[x] = per channel
    // (sum of the box * factor) >> 12, the box being `rows` rows (from
    // rowStarts) by `boxWidth` columns from starts[x]. The caller keeps
    // boxWidth * rows <= DownscaleBoxLimit.
    void (*downscaleRow)(const uint32_t* const* rowStarts, int rows, const int32_t* starts,
                         int boxWidth, int count, uint32_t factor, uint32_t* out) = nullptr;

    // Red, green and blue through their tables; alpha kept.
    void (*applyTables)(uint32_t* pixels, int count, const uint8_t* red, const uint8_t* green,
                        const uint8_t* blue) = nullptr;
};

inline constexpr int SaturationLimit = 10000;
inline constexpr int DownscaleBoxLimit = 257;

// The table of one level (a level that is not available gives the best one
// below it), and the one the filters use by default (the blending kernels'
// level).
const TFilterKernelTable& FilterKernelsForLevel(TKernelLevel level);
const TFilterKernelTable& ActiveFilterKernels();

namespace kernels {
template <> TFilterKernelTable ScalarKernels<TFilterKernelTable>();
template <> void InstallKernels<TFilterKernelTable, TKernelLevel::Sse2>(TFilterKernelTable& table);
template <> void InstallKernels<TFilterKernelTable, TKernelLevel::Avx2>(TFilterKernelTable& table);
// FilterKernelsForLevel(Scalar).
const TFilterKernelTable& ScalarFilterTable();
} // namespace kernels

} // namespace tsukimi
