// The AVX2 level of the filter kernels (FilterKernelsSimd.h): eight pixels
// per register. Built with -mavx2 (this file only) and entered only when
// the CPU reports AVX2; every kernel ends with _mm256_zeroupper().
#include "graphics/FilterKernels.h"
#include "graphics/KernelLevels.h"

#if TSUKIMI_SIMD_KERNELS
#include <immintrin.h>

#include "graphics/FilterKernelsSimd.h"
#endif

namespace tsukimi::kernels {

#if TSUKIMI_SIMD_KERNELS
namespace {

// Vector policy for the shared SIMD templates: 256-bit registers of eight pixels. TFilter128
// supplies the 128-bit column-sum, divisor and box-average helpers. ColumnPixels is the number of
// columns one AddColumns call updates inside BlurColumnsSimd.
struct TAvx2Filters : TFilter128
{
    using R = __m256i;
    static constexpr int N = 8;
    static constexpr int ColumnPixels = 4;

    static R Zero() { return _mm256_setzero_si256(); }
    static R Set32(uint32_t x) { return _mm256_set1_epi32(static_cast<int32_t>(x)); }
    static R Set16(int16_t x) { return _mm256_set1_epi16(x); }
    static R Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const R*>(p)); }
    // Used only on the alignas(32) blocks of LoadSome and StoreSome.
    static R LoadAligned(const uint32_t* p)
    {
        return _mm256_load_si256(reinterpret_cast<const R*>(p));
    }
    static void Store(uint32_t* p, R x) { _mm256_storeu_si256(reinterpret_cast<R*>(p), x); }
    static void StoreAligned(uint32_t* p, R x) { _mm256_store_si256(reinterpret_cast<R*>(p), x); }
    // Each SIMD kernel template calls this once before returning, clearing the upper register
    // halves.
    static void End() { _mm256_zeroupper(); }

    // Unpacks and packs work inside each 128-bit half, so every kernel
    // built from them keeps the pixel order.
    static R Lo8(R x) { return _mm256_unpacklo_epi8(x, _mm256_setzero_si256()); }
    static R Hi8(R x) { return _mm256_unpackhi_epi8(x, _mm256_setzero_si256()); }
    static R UnpackLo16(R a, R b) { return _mm256_unpacklo_epi16(a, b); }
    static R UnpackHi16(R a, R b) { return _mm256_unpackhi_epi16(a, b); }
    static R UnpackLo32(R a, R b) { return _mm256_unpacklo_epi32(a, b); }
    static R UnpackHi32(R a, R b) { return _mm256_unpackhi_epi32(a, b); }
    static R PackU16(R a, R b) { return _mm256_packus_epi16(a, b); }
    static R PackS32(R a, R b) { return _mm256_packs_epi32(a, b); }
    static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
    static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
    static R Mul16(R a, R b) { return _mm256_mullo_epi16(a, b); }
    static R MulAdd16(R a, R b) { return _mm256_madd_epi16(a, b); }
    template <int n> static R Srl16(R a) { return _mm256_srli_epi16(a, n); }
    template <int n> static R Sra32(R a) { return _mm256_srai_epi32(a, n); }
    template <int n> static R Sll32(R a) { return _mm256_slli_epi32(a, n); }
    static R And(R a, R b) { return _mm256_and_si256(a, b); }
    static R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }
    static R Or(R a, R b) { return _mm256_or_si256(a, b); }
    // Sums eight bytes per 64-bit lane. When each lane holds one pixel's RGB next to zero, the
    // result is R + G + B.
    static R SumBytes(R x) { return _mm256_sad_epu8(x, _mm256_setzero_si256()); }
    // Copies the low 16-bit word of each 64-bit quarter into all four words of that quarter.
    static R SpreadLow16(R x) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0), 0); }
    static R Reverse(R x)
    {
        // Unlike the unpacks, this permute crosses the two 128-bit halves, so the whole register
        // is mirrored.
        return _mm256_permutevar8x32_epi32(x, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    }

    // first = row[i], second = row[i + 1] for the eight indices.
    static void GatherPairs(const uint32_t* row, const int32_t* i, R& first, R& second)
    {
        // Each load reads row[i] and row[i + 1] as one 64-bit value. The 32-bit and 64-bit unpacks
        // then separate the first words from the second words, indices 0..3 going to the low half.
        const auto pair = [&](int k) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i[k]));
        };
        const __m128i t01 = _mm_unpacklo_epi32(pair(0), pair(1)),
                      t23 = _mm_unpacklo_epi32(pair(2), pair(3));
        const __m128i t45 = _mm_unpacklo_epi32(pair(4), pair(5)),
                      t67 = _mm_unpacklo_epi32(pair(6), pair(7));
        first = _mm256_set_m128i(_mm_unpacklo_epi64(t45, t67), _mm_unpacklo_epi64(t01, t23));
        second = _mm256_set_m128i(_mm_unpackhi_epi64(t45, t67), _mm_unpackhi_epi64(t01, t23));
    }

    static void AddColumns(uint32_t* sums, const uint32_t* add, const uint32_t* sub)
    {
        // Each pass widens the eight bytes of two pixels into eight 32-bit channel sums. The two
        // passes cover four columns with the same modular add and subtract as the scalar kernel.
        for (int k = 0; k < 4; k += 2) {
            const R a =
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(add + k)));
            const R s =
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(sub + k)));
            uint32_t* target = sums + 4 * k;
            Store(target, _mm256_sub_epi32(_mm256_add_epi32(Load(target), a), s));
        }
    }
};

} // namespace

template <> void InstallKernels<TFilterKernelTable, TKernelLevel::Avx2>(TFilterKernelTable& table)
{
    // InstallFilters replaces seven entries and leaves applyTables as it already was in the table
    // passed in.
    InstallFilters<TAvx2Filters>(table);
}

#endif

} // namespace tsukimi::kernels
