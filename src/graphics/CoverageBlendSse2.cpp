// The glyph blend's SSE2 form: four pixels a step, the same bytes as the
// scalar definition in CoverageBlend.cpp.
#include "graphics/CoverageBlend.h"
#include "graphics/KernelLevels.h"

#include <cstring>

#if TSUKIMI_SIMD_KERNELS
#include <emmintrin.h>
#endif

namespace tsukimi::kernels {

#if TSUKIMI_SIMD_KERNELS
namespace {

struct TSse2Colour
{
    __m128i zero, c128, l16, la, rgb, alphaMask;
    explicit TSse2Colour(uint32_t colour)
        : zero(_mm_setzero_si128()), c128(_mm_set1_epi16(128)),
          l16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), _mm_setzero_si128())),
          la(_mm_set1_epi16(static_cast<short>(colour >> 24))),
          rgb(_mm_set1_epi32(static_cast<int>(colour & 0xFFFFFF))),
          alphaMask(_mm_set1_epi32(static_cast<int>(0xFF000000u)))
    {}
};

// Four pixels: both forms are computed and chosen per pixel. Returns the
// movemask of the written pixels whose alpha is below 255.
inline int Sse2Four(uint32_t* d, uint32_t four, const TSse2Colour& c)
{
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    // v and v + (v >> 7) as 16-bit lanes v0..v3.
    const __m128i v16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), c.zero);
    const __m128i vv = _mm_add_epi16(v16, _mm_srli_epi16(v16, 7));
    const __m128i k = _mm_srli_epi16(vv, 1);
    // k spread over each pixel's four channels.
    const __m128i kk = _mm_unpacklo_epi16(k, k);
    const __m128i kLow = _mm_unpacklo_epi32(kk, kk), kHigh = _mm_unpackhi_epi32(kk, kk);
    const __m128i dLow = _mm_unpacklo_epi8(dst, c.zero), dHigh = _mm_unpackhi_epi8(dst, c.zero);
    const __m128i mixLow =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c.l16, kLow),
                                     _mm_mullo_epi16(dLow, _mm_sub_epi16(c.c128, kLow))),
                       7);
    const __m128i mixHigh =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c.l16, kHigh),
                                     _mm_mullo_epi16(dHigh, _mm_sub_epi16(c.c128, kHigh))),
                       7);
    const __m128i mixed = _mm_packus_epi16(mixLow, mixHigh);
    // Into transparent pixels: the colour with alpha La * vv >> 8.
    const __m128i alpha16 = _mm_srli_epi16(_mm_mullo_epi16(c.la, vv), 8);
    const __m128i fresh =
        _mm_or_si128(c.rgb, _mm_slli_epi32(_mm_unpacklo_epi16(alpha16, c.zero), 24));
    const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(dst, c.alphaMask), c.zero);
    __m128i out = _mm_or_si128(_mm_and_si128(clear, fresh), _mm_andnot_si128(clear, mixed));
    // Mask bytes of 0 leave their pixels as they are.
    const __m128i untouched = _mm_cmpeq_epi32(_mm_unpacklo_epi16(v16, c.zero), c.zero);
    out = _mm_or_si128(_mm_and_si128(untouched, dst), _mm_andnot_si128(untouched, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
    const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(out, c.alphaMask), c.alphaMask);
    return ~_mm_movemask_epi8(_mm_or_si128(opaque, untouched)) & 0xFFFF;
}

// Eight pixels a step (the two halves independent), empty runs skipped.
bool Sse2Row(uint32_t* d, const uint8_t* m, int count, uint32_t colour)
{
    const TSse2Colour c(colour);
    int partial = 0;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t eight = 0;
        std::memcpy(&eight, m + i, 8);
        if (eight == 0) continue;
        const auto low = static_cast<uint32_t>(eight), high = static_cast<uint32_t>(eight >> 32);
        // A run of full coverage takes the colour as it is.
        if (eight == ~uint64_t{0}) {
            const __m128i all = _mm_set1_epi32(static_cast<int>(colour));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), all);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), all);
            partial |= (colour >> 24) < 255;
            continue;
        }
        if (low != 0) partial |= Sse2Four(d + i, low, c);
        if (high != 0) partial |= Sse2Four(d + i + 4, high, c);
    }
    if (i + 4 <= count) {
        uint32_t four = 0;
        std::memcpy(&four, m + i, 4);
        if (four != 0) partial |= Sse2Four(d + i, four, c);
        i += 4;
    }
    const auto below = KernelsOf<TCoverageKernelTable>(TKernelLevel::Scalar).row;
    return below(d + i, m + i, count - i, colour) || partial != 0;
}

} // namespace

template <>
void InstallKernels<TCoverageKernelTable, TKernelLevel::Sse2>(TCoverageKernelTable& table)
{
    table.row = &Sse2Row;
}

#endif

} // namespace tsukimi::kernels
