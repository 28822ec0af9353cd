// The SSE2 level of the filter kernels (FilterKernelsSimd.h): four pixels
// per register.
#include "graphics/FilterKernels.h"
#include "graphics/KernelLevels.h"

#if TSUKIMI_SIMD_KERNELS
#include <emmintrin.h>

#include "graphics/FilterKernelsSimd.h"
#endif

namespace tsukimi::kernels {

#if TSUKIMI_SIMD_KERNELS
namespace {

// TSse2Filters gives InstallFilters one register type R of 128 bits that holds four 32-bit pixels,
// plus static primitives over it; the shared filter code is written against these names, so each
// member here must keep the lane layout its SSE2 intrinsic gives.
struct TSse2Filters : TFilter128
{
    using R = __m128i;
    static constexpr int N = 4;
    static constexpr int ColumnPixels = 4;

    static R Zero() { return _mm_setzero_si128(); }
    static R Set32(uint32_t x) { return _mm_set1_epi32(static_cast<int32_t>(x)); }
    static R Set16(int16_t x) { return _mm_set1_epi16(x); }
    static R Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const R*>(p)); }
    // p must be 16-byte aligned, or _mm_load_si128 faults; Load has no such rule.
    static R LoadAligned(const uint32_t* p)
    {
        return _mm_load_si128(reinterpret_cast<const R*>(p));
    }
    static void Store(uint32_t* p, R x) { _mm_storeu_si128(reinterpret_cast<R*>(p), x); }
    static void StoreAligned(uint32_t* p, R x) { _mm_store_si128(reinterpret_cast<R*>(p), x); }
    // SSE2 needs no register cleanup after a kernel, so this does nothing at this level.
    static void End() {}

    // Zero-extends the low eight bytes (pixels 0 and 1) to 16-bit lanes, one channel per lane; Hi8
    // does the same for pixels 2 and 3.
    static R Lo8(R x) { return _mm_unpacklo_epi8(x, _mm_setzero_si128()); }
    static R Hi8(R x) { return _mm_unpackhi_epi8(x, _mm_setzero_si128()); }
    static R UnpackLo16(R a, R b) { return _mm_unpacklo_epi16(a, b); }
    static R UnpackHi16(R a, R b) { return _mm_unpackhi_epi16(a, b); }
    static R UnpackLo32(R a, R b) { return _mm_unpacklo_epi32(a, b); }
    static R UnpackHi32(R a, R b) { return _mm_unpackhi_epi32(a, b); }
    // Saturates signed 16-bit lanes to 0..255, so a negative intermediate gives 0 and 300 gives
    // 255; PackS32 saturates 32-bit lanes to the signed 16-bit range.
    static R PackU16(R a, R b) { return _mm_packus_epi16(a, b); }
    static R PackS32(R a, R b) { return _mm_packs_epi32(a, b); }
    static R Add16(R a, R b) { return _mm_add_epi16(a, b); }
    static R Sub16(R a, R b) { return _mm_sub_epi16(a, b); }
    static R Mul16(R a, R b) { return _mm_mullo_epi16(a, b); }
    // Multiplies 16-bit lanes and adds each adjacent pair of products into one 32-bit lane.
    static R MulAdd16(R a, R b) { return _mm_madd_epi16(a, b); }
    template <int n> static R Srl16(R a) { return _mm_srli_epi16(a, n); }
    template <int n> static R Sra32(R a) { return _mm_srai_epi32(a, n); }
    template <int n> static R Sll32(R a) { return _mm_slli_epi32(a, n); }
    static R And(R a, R b) { return _mm_and_si128(a, b); }
    static R AndNot(R a, R b) { return _mm_andnot_si128(a, b); }
    static R Or(R a, R b) { return _mm_or_si128(a, b); }
    // Each 64-bit half gets the sum of its eight bytes in its low 16 bits.
    static R SumBytes(R x) { return _mm_sad_epu8(x, _mm_setzero_si128()); }
    // Fills each 64-bit half with that half's first 16-bit word.
    static R SpreadLow16(R x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0), 0); }
    // Control 0x1B selects lanes 3, 2, 1, 0, which reverses the order of the four pixels.
    static R Reverse(R x) { return _mm_shuffle_epi32(x, 0x1B); }

    // first = row[i], second = row[i + 1] for the four indices.
    static void GatherPairs(const uint32_t* row, const int32_t* i, R& first, R& second)
    {
        // Each 8-byte load reads row[i[k]] and row[i[k] + 1], so row[i[k] + 1] must be readable
        // for every index.
        const R q0 = _mm_loadl_epi64(reinterpret_cast<const R*>(row + i[0]));
        const R q1 = _mm_loadl_epi64(reinterpret_cast<const R*>(row + i[1]));
        const R q2 = _mm_loadl_epi64(reinterpret_cast<const R*>(row + i[2]));
        const R q3 = _mm_loadl_epi64(reinterpret_cast<const R*>(row + i[3]));
        // t01 is {q0.p0, q1.p0, q0.p1, q1.p1}; the low halves of t01 and t23 give the four first
        // pixels and the high halves give the four second pixels.
        const R t01 = _mm_unpacklo_epi32(q0, q1), t23 = _mm_unpacklo_epi32(q2, q3);
        first = _mm_unpacklo_epi64(t01, t23);
        second = _mm_unpackhi_epi64(t01, t23);
    }

    // Widens each byte of the four pixels at add and at sub to 32 bits, then adds and subtracts
    // them into 16 running sums: one per channel byte, in memory order.
    static void AddColumns(uint32_t* sums, const uint32_t* add, const uint32_t* sub)
    {
        const R a = Load(add), s = Load(sub);
        const R aLo = Lo8(a), aHi = Hi8(a), sLo = Lo8(s), sHi = Hi8(s);
        const R zero = Zero();
        // Row k holds the four channels of pixel k, for add and for sub, which is why sums + 4 * k
        // is the matching target.
        const R parts[4][2] = {{_mm_unpacklo_epi16(aLo, zero), _mm_unpacklo_epi16(sLo, zero)},
                               {_mm_unpackhi_epi16(aLo, zero), _mm_unpackhi_epi16(sLo, zero)},
                               {_mm_unpacklo_epi16(aHi, zero), _mm_unpacklo_epi16(sHi, zero)},
                               {_mm_unpackhi_epi16(aHi, zero), _mm_unpackhi_epi16(sHi, zero)}};
        for (int k = 0; k < 4; ++k) {
            uint32_t* target = sums + 4 * k;
            Store(target, _mm_sub_epi32(_mm_add_epi32(Load(target), parts[k][0]), parts[k][1]));
        }
    }
};

} // namespace

// The SSE2 entry of the kernel table, filled with the generic filters built over TSse2Filters; it
// exists only when TSUKIMI_SIMD_KERNELS is on.
template <> void InstallKernels<TFilterKernelTable, TKernelLevel::Sse2>(TFilterKernelTable& table)
{
    InstallFilters<TSse2Filters>(table);
}

#endif

} // namespace tsukimi::kernels
