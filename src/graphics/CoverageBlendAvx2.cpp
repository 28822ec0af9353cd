// The glyph blend's AVX2 form: eight pixels a step, the same bytes as the
// scalar definition in CoverageBlend.cpp. Built with -mavx2 (this file only)
// and entered only at the AVX2 kernel level.
#include "graphics/CoverageBlend.h"
#include "graphics/KernelLevels.h"

#include <cstring>

#if TSUKIMI_SIMD_KERNELS
#include <immintrin.h>
#endif

namespace tsukimi::kernels {

#if TSUKIMI_SIMD_KERNELS
namespace {

struct TAvx2Colour
{
    __m256i zero, c128, l16, la, rgb, alphaMask, all;
    explicit TAvx2Colour(uint32_t colour)
        : zero(_mm256_setzero_si256()), c128(_mm256_set1_epi16(128)),
          l16(_mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)),
                                   _mm256_setzero_si256())),
          la(_mm256_set1_epi32(static_cast<int>(colour >> 24))),
          rgb(_mm256_set1_epi32(static_cast<int>(colour & 0xFFFFFF))),
          alphaMask(_mm256_set1_epi32(static_cast<int>(0xFF000000u))),
          all(_mm256_set1_epi32(static_cast<int>(colour)))
    {}
};

// k * (128 - k) mixes of one 128-bit half's pixel pairs: the unpacks work
// inside each half, so kk's pairs line up with the unpacked pixels.
inline __m256i Mix(__m256i l16, __m256i d16, __m256i k16, __m256i c128)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(l16, k16),
                                              _mm256_mullo_epi16(d16, _mm256_sub_epi16(c128, k16))),
                             7);
}

// Eight pixels; returns whether a written pixel's alpha is below 255.
inline bool Eight(uint32_t* d, uint64_t eight, const TAvx2Colour& c)
{
    const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    // One 32-bit lane per pixel, in pixel order: v, vv = v + (v >> 7), k.
    const __m256i v = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(eight)));
    const __m256i vv = _mm256_add_epi32(v, _mm256_srli_epi32(v, 7));
    const __m256i k = _mm256_srli_epi32(vv, 1);
    const __m256i kk = _mm256_or_si256(k, _mm256_slli_epi32(k, 16));
    const __m256i mixLow =
        Mix(c.l16, _mm256_unpacklo_epi8(dst, c.zero), _mm256_unpacklo_epi32(kk, kk), c.c128);
    const __m256i mixHigh =
        Mix(c.l16, _mm256_unpackhi_epi8(dst, c.zero), _mm256_unpackhi_epi32(kk, kk), c.c128);
    const __m256i mixed = _mm256_packus_epi16(mixLow, mixHigh);
    // Into transparent pixels: the colour with alpha La * vv >> 8.
    const __m256i alpha = _mm256_srli_epi32(_mm256_mullo_epi16(c.la, vv), 8);
    const __m256i fresh = _mm256_or_si256(c.rgb, _mm256_slli_epi32(alpha, 24));
    const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(dst, c.alphaMask), c.zero);
    __m256i out = _mm256_blendv_epi8(mixed, fresh, clear);
    // Mask bytes of 0 leave their pixels as they are.
    const __m256i untouched = _mm256_cmpeq_epi32(v, c.zero);
    out = _mm256_blendv_epi8(out, dst, untouched);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out);
    const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(out, c.alphaMask), c.alphaMask);
    return _mm256_movemask_epi8(_mm256_or_si256(opaque, untouched)) != -1;
}

// Eight pixels a step, empty runs skipped; the rest at the level below.
bool Avx2Row(uint32_t* d, const uint8_t* m, int count, uint32_t colour)
{
    bool partial = false;
    const TAvx2Colour c(colour);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t eight = 0;
        std::memcpy(&eight, m + i, 8);
        if (eight == 0) continue; // most of a glyph's box is empty
        if (eight == ~uint64_t{0}) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), c.all);
            partial |= (colour >> 24) < 255;
            continue;
        }
        partial |= Eight(d + i, eight, c);
    }
    _mm256_zeroupper();
    const auto below = KernelsOf<TCoverageKernelTable>(TKernelLevel::Sse2).row;
    return below(d + i, m + i, count - i, colour) || partial;
}

} // namespace

template <>
void InstallKernels<TCoverageKernelTable, TKernelLevel::Avx2>(TCoverageKernelTable& table)
{
    table.row = &Avx2Row;
}

#endif

} // namespace tsukimi::kernels
