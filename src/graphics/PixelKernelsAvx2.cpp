// The AVX2 level: every kernel of the family (PixelKernelsSimd.h) on
// 256-bit registers, eight pixels per step. Stepped sources are read by
// single loads, or from a 16-pixel window by permutes when the step allows
// (the gather instructions are slower on the machines measured). Built with -mavx2 (this file only)
// and entered only when the CPU reports AVX2; every kernel ends with _mm256_zeroupper().
#include "graphics/KernelLevels.h"

#if TSUKIMI_SIMD_KERNELS
#include <immintrin.h>

#include "graphics/PixelKernelsSimd.h"
#endif

namespace tsukimi::kernels {

#if TSUKIMI_SIMD_KERNELS
namespace {

struct TAvx2
{
    using R = __m256i;
    static constexpr int N = 8;
    static constexpr bool HasMaddUbs = true;
    static constexpr bool HasQuadHalves = true;
    static constexpr bool StepsFractions = true;

    static R Zero() { return _mm256_setzero_si256(); }
    static R Set32(uint32_t x) { return _mm256_set1_epi32(static_cast<int32_t>(x)); }
    static R Set16(int16_t x) { return _mm256_set1_epi16(x); }
    static R Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const R*>(p)); }
    static R LoadAligned(const uint32_t* p)
    {
        return _mm256_load_si256(reinterpret_cast<const R*>(p));
    }
    static void Store(uint32_t* p, R x) { _mm256_storeu_si256(reinterpret_cast<R*>(p), x); }
    static void StoreAligned(uint32_t* p, R x) { _mm256_store_si256(reinterpret_cast<R*>(p), x); }
    static void Prefetch(uintptr_t address)
    {
        _mm_prefetch(reinterpret_cast<const char*>(address), _MM_HINT_T0);
    }
    static void End() { _mm256_zeroupper(); }

    // Unpack and pack work inside each 128-bit half, so a pack of the two
    // unpacked halves restores the pixel order.
    static R Lo(R x) { return _mm256_unpacklo_epi8(x, _mm256_setzero_si256()); }
    static R Hi(R x) { return _mm256_unpackhi_epi8(x, _mm256_setzero_si256()); }
    // The bytes into the high bytes of the lanes (c << 8).
    static R LoHigh(R x) { return _mm256_unpacklo_epi8(_mm256_setzero_si256(), x); }
    static R HiHigh(R x) { return _mm256_unpackhi_epi8(_mm256_setzero_si256(), x); }
    static R MulHiU16(R a, R b) { return _mm256_mulhi_epu16(a, b); }
    // Bytes of a and b interleaved (a first), in each 128-bit half.
    static R UnpackLo8(R a, R b) { return _mm256_unpacklo_epi8(a, b); }
    static R UnpackHi8(R a, R b) { return _mm256_unpackhi_epi8(a, b); }
    // Unsigned bytes of a times signed bytes of b, pairs added (16-bit lanes).
    static R MaddUbs(R a, R b) { return _mm256_maddubs_epi16(a, b); }
    static R SubsU8(R a, R b) { return _mm256_subs_epu8(a, b); }
    static R Pack(R lo, R hi) { return _mm256_packus_epi16(lo, hi); }

    static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
    static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
    static R Mul16(R a, R b) { return _mm256_mullo_epi16(a, b); }
    static R Min16(R a, R b) { return _mm256_min_epi16(a, b); }
    static R Max16(R a, R b) { return _mm256_max_epi16(a, b); }
    template <int n> static R Srl16(R a) { return _mm256_srli_epi16(a, n); }
    template <int n> static R Sra16(R a) { return _mm256_srai_epi16(a, n); }
    static R Alpha16(R x) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF); }

    static R And(R a, R b) { return _mm256_and_si256(a, b); }
    static R Or(R a, R b) { return _mm256_or_si256(a, b); }
    static R Add32(R a, R b) { return _mm256_add_epi32(a, b); }
    static R Sub32(R a, R b) { return _mm256_sub_epi32(a, b); }
    template <int n> static R Srl32(R a) { return _mm256_srli_epi32(a, n); }
    template <int n> static R Sra32(R a) { return _mm256_srai_epi32(a, n); }
    template <int n> static R Sll32(R a) { return _mm256_slli_epi32(a, n); }
    static R UnpackLo32(R a, R b) { return _mm256_unpacklo_epi32(a, b); }
    static R UnpackHi32(R a, R b) { return _mm256_unpackhi_epi32(a, b); }
    static R MulLo32(R a, R b) { return _mm256_mullo_epi32(a, b); }

    static bool AllZero(R x) { return _mm256_testz_si256(x, x) != 0; }
    static bool AllEqual32(R a, R b)
    {
        return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1;
    }
    // Every bit of `bits` set in x.
    static bool AllSet(R x, R bits) { return _mm256_testc_si256(x, bits) != 0; }

    // base[i] for the eight indices, by single loads (faster than the
    // gather instructions here).
    static R GatherIndices(const uint32_t* base, const int32_t* i)
    {
        auto at = [base](int32_t k) { return static_cast<int>(base[k]); };
        __m128i lo = _mm_cvtsi32_si128(at(i[0]));
        lo = _mm_insert_epi32(lo, at(i[1]), 1);
        lo = _mm_insert_epi32(lo, at(i[2]), 2);
        lo = _mm_insert_epi32(lo, at(i[3]), 3);
        __m128i hi = _mm_cvtsi32_si128(at(i[4]));
        hi = _mm_insert_epi32(hi, at(i[5]), 1);
        hi = _mm_insert_epi32(hi, at(i[6]), 2);
        hi = _mm_insert_epi32(hi, at(i[7]), 3);
        return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    }
    static R Gather(const uint32_t* base, R index)
    {
        alignas(32) int32_t i[8];
        _mm256_store_si256(reinterpret_cast<R*>(i), index);
        return GatherIndices(base, i);
    }
    // The pixels at rel (0 .. 15) of the 16 pixels from p.
    static R Pick(const uint32_t* p, R rel)
    {
        const R a0 = Load(p), a1 = Load(p + 8);
        return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(a0, rel),
                                  _mm256_permutevar8x32_epi32(a1, rel),
                                  _mm256_cmpgt_epi32(rel, _mm256_set1_epi32(7)));
    }
    // Gather from one row: when the eight indices lie within 16 readable
    // pixels they are picked from two loads.
    static R GatherRow(const uint32_t* row, int width, R index)
    {
        const int32_t i0 = _mm256_cvtsi256_si32(index), i7 = _mm256_extract_epi32(index, 7);
        const int32_t lo = i0 < i7 ? i0 : i7, hi = i0 < i7 ? i7 : i0;
        if (width > 0 && hi - lo <= 15 && lo + 15 <= width + 1)
            return Pick(row + lo, _mm256_sub_epi32(index, _mm256_set1_epi32(lo)));
        return Gather(row, index);
    }
    // first = base[i], second = base[i + 1] for the eight indices, by
    // 64-bit loads (faster than the gather instructions here).
    static void Pairs(const uint32_t* base, const int32_t* i, R& first, R& second)
    {
        auto q = [base](int32_t k) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + k));
        };
        const __m128i t01 = _mm_unpacklo_epi32(q(i[0]), q(i[1])),
                      t23 = _mm_unpacklo_epi32(q(i[2]), q(i[3]));
        const __m128i t45 = _mm_unpacklo_epi32(q(i[4]), q(i[5])),
                      t67 = _mm_unpacklo_epi32(q(i[6]), q(i[7]));
        first = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(t01, t23)),
                                        _mm_unpacklo_epi64(t45, t67), 1);
        second = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpackhi_epi64(t01, t23)),
                                         _mm_unpackhi_epi64(t45, t67), 1);
    }
    static void GatherPairs(const uint32_t* base, R index, R& first, R& second)
    {
        alignas(32) int32_t i[8];
        _mm256_store_si256(reinterpret_cast<R*>(i), index);
        Pairs(base, i, first, second);
    }
    // The pixels at rel and rel + 1 of the 16 pixels from p (rel 0 .. 14).
    [[gnu::always_inline]] static void Window(const uint32_t* p, R rel, R rel1, R upper, R upper1,
                                              R& first, R& second)
    {
        const R a0 = Load(p), a1 = Load(p + 8);
        first = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(a0, rel),
                                   _mm256_permutevar8x32_epi32(a1, rel), upper);
        second = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(a0, rel1),
                                    _mm256_permutevar8x32_epi32(a1, rel1), upper1);
    }
    // The columns' offsets from the first of a 16-pixel window, when the
    // eight indices (stepped evenly, so the ends are the extremes) lie
    // within 15 readable pixels (scales down to about half size, mirrored
    // too): the pairs are then picked from two loads per row.
    struct TWindow
    {
        int32_t lo;
        R rel, rel1, upper, upper1;
    };
    [[gnu::always_inline]] static bool WindowOf(int width, R index, TWindow& w)
    {
        const int32_t i0 = _mm256_cvtsi256_si32(index), i7 = _mm256_extract_epi32(index, 7);
        const int32_t lo = i0 < i7 ? i0 : i7, hi = i0 < i7 ? i7 : i0;
        if (width <= 0 || hi - lo > 14 || lo + 15 > width + 1) return false;
        const R seven = _mm256_set1_epi32(7);
        w.lo = lo;
        w.rel = _mm256_sub_epi32(index, _mm256_set1_epi32(lo));
        w.rel1 = _mm256_add_epi32(w.rel, _mm256_set1_epi32(1));
        w.upper = _mm256_cmpgt_epi32(w.rel, seven);
        w.upper1 = _mm256_cmpgt_epi32(w.rel1, seven);
        return true;
    }
    static void RowPairs(const uint32_t* row, int width, R index, R& first, R& second)
    {
        TWindow w;
        if (WindowOf(width, index, w))
            return Window(row + w.lo, w.rel, w.rel1, w.upper, w.upper1, first, second);
        GatherPairs(row, index, first, second);
    }
    // The pairs of a row (p00, p01) and of the row below (p10, p11).
    static void GatherRowPairs(const uint32_t* top, ptrdiff_t stride, int width, R index, R& p00,
                               R& p01, R& p10, R& p11)
    {
        TWindow w;
        if (WindowOf(width, index, w)) {
            Window(top + w.lo, w.rel, w.rel1, w.upper, w.upper1, p00, p01);
            Window(top + stride + w.lo, w.rel, w.rel1, w.upper, w.upper1, p10, p11);
            return;
        }
        alignas(32) int32_t i[8];
        _mm256_store_si256(reinterpret_cast<R*>(i), index);
        Pairs(top, i, p00, p01);
        Pairs(top + stride, i, p10, p11);
    }
    // The pairs at (column, row) and at the row below, unpacked only as far
    // as BilinearHalves needs: in each 128-bit half, two pixels with their
    // right neighbours (pixels 0, 1 | 4, 5 in top01, 2, 3 | 6, 7 in top23).
    [[gnu::always_inline]] static void GatherQuadHalves(const uint32_t* base, ptrdiff_t stride,
                                                        R column, R row, R& top01, R& top23,
                                                        R& bottom01, R& bottom23)
    {
        alignas(32) int32_t i[8];
        _mm256_store_si256(
            reinterpret_cast<R*>(i),
            _mm256_add_epi32(column,
                             _mm256_mullo_epi32(row, Set32(static_cast<uint32_t>(stride)))));
        auto q = [](const uint32_t* p) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        };
        auto halves = [&q](const uint32_t* p, int a, int b, int c, int d) {
            return _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_unpacklo_epi32(q(p + a), q(p + b))),
                _mm_unpacklo_epi32(q(p + c), q(p + d)), 1);
        };
        const uint32_t* below = base + stride;
        top01 = halves(base, i[0], i[1], i[4], i[5]);
        top23 = halves(base, i[2], i[3], i[6], i[7]);
        bottom01 = halves(below, i[0], i[1], i[4], i[5]);
        bottom23 = halves(below, i[2], i[3], i[6], i[7]);
    }
    // The pairs at (column, row) and at the row below. When the eight
    // pixels lie in at most two rows (a turned layer) and their columns in
    // one window, the pairs are picked from the windows of three rows.
    [[gnu::always_inline]] static void GatherQuads(const uint32_t* base, ptrdiff_t stride,
                                                   int width, R column, R row, R& p00, R& p01,
                                                   R& p10, R& p11)
    {
        const int32_t j0 = _mm256_cvtsi256_si32(row), j7 = _mm256_extract_epi32(row, 7);
        const int32_t top = j0 < j7 ? j0 : j7, bottom = j0 < j7 ? j7 : j0;
        TWindow w;
        if (bottom - top <= 1 && WindowOf(width, column, w)) {
            const uint32_t* p = base + static_cast<ptrdiff_t>(top) * stride + w.lo;
            R a0, a1, b0, b1;
            Window(p, w.rel, w.rel1, w.upper, w.upper1, a0, a1);
            Window(p + stride, w.rel, w.rel1, w.upper, w.upper1, b0, b1);
            if (bottom == top) {
                p00 = a0, p01 = a1, p10 = b0, p11 = b1;
                return;
            }
            R c0, c1;
            Window(p + 2 * stride, w.rel, w.rel1, w.upper, w.upper1, c0, c1);
            const R lower = _mm256_cmpeq_epi32(row, _mm256_set1_epi32(bottom));
            p00 = _mm256_blendv_epi8(a0, b0, lower);
            p01 = _mm256_blendv_epi8(a1, b1, lower);
            p10 = _mm256_blendv_epi8(b0, c0, lower);
            p11 = _mm256_blendv_epi8(b1, c1, lower);
            return;
        }
        const R index =
            _mm256_add_epi32(column, _mm256_mullo_epi32(row, Set32(static_cast<uint32_t>(stride))));
        alignas(32) int32_t i[8];
        _mm256_store_si256(reinterpret_cast<R*>(i), index);
        Pairs(base, i, p00, p01);
        Pairs(base + stride, i, p10, p11);
    }
};

} // namespace

template <> void InstallKernels<TKernelTable, TKernelLevel::Avx2>(TKernelTable& table)
{
    InstallAll<TAvx2>(table);
}

#endif

} // namespace tsukimi::kernels
