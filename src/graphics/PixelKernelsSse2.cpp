// The SSE2 level: every kernel of the family (PixelKernelsSimd.h) on
// 128-bit registers, four pixels per step.
#include "graphics/KernelLevels.h"

#if TSUKIMI_SIMD_KERNELS
#include <emmintrin.h>

#include "graphics/PixelKernelsSimd.h"
#endif

namespace tsukimi::kernels {

#if TSUKIMI_SIMD_KERNELS
namespace {

// Trait type that the shared kernel templates are instantiated with. R holds four 32-bit pixels in
// one 128-bit register, and each member maps one kernel operation onto one or a few SSE2
// intrinsics.
struct TSse2
{
    using R = __m128i;
    static constexpr int N = 4;
    // SSE2 has no instruction that multiplies unsigned bytes by signed bytes and adds the pairs
    // (that instruction arrives with SSSE3), so this level reports false.
    static constexpr bool HasMaddUbs = false;
    static constexpr bool HasQuadHalves = true;
    static constexpr bool StepsFractions = true;

    static R Zero() { return _mm_setzero_si128(); }
    // The cast only reinterprets the value for the intrinsic's int parameter. The bit pattern is
    // unchanged, so 0xFF000000 stays 0xFF000000 in each lane.
    static R Set32(uint32_t x) { return _mm_set1_epi32(static_cast<int32_t>(x)); }
    static R Set16(int16_t x) { return _mm_set1_epi16(x); }
    static R Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const R*>(p)); }
    // p must be 16-byte aligned, because the aligned load faults otherwise. The same holds for
    // StoreAligned.
    static R LoadAligned(const uint32_t* p)
    {
        return _mm_load_si128(reinterpret_cast<const R*>(p));
    }
    static void Store(uint32_t* p, R x) { _mm_storeu_si128(reinterpret_cast<R*>(p), x); }
    static void StoreAligned(uint32_t* p, R x) { _mm_store_si128(reinterpret_cast<R*>(p), x); }
    static void Prefetch(uintptr_t address)
    {
        _mm_prefetch(reinterpret_cast<const char*>(address), _MM_HINT_T0);
    }
    // This level has no register state to reset when a kernel finishes.
    static void End() {}

    // Interleaving with zero widens the low eight bytes (pixels 0 and 1) to 16-bit lanes, so a
    // byte 0xC8 becomes 0x00C8. Hi does the same for pixels 2 and 3.
    static R Lo(R x) { return _mm_unpacklo_epi8(x, _mm_setzero_si128()); }
    static R Hi(R x) { return _mm_unpackhi_epi8(x, _mm_setzero_si128()); }
    // The bytes into the high bytes of the lanes (c << 8).
    static R LoHigh(R x) { return _mm_unpacklo_epi8(_mm_setzero_si128(), x); }
    static R HiHigh(R x) { return _mm_unpackhi_epi8(_mm_setzero_si128(), x); }
    // Keeps the top 16 bits of the unsigned 32-bit product. With LoHigh inputs, (200<<8) times
    // (128<<8), shifted right by 16, gives 25600, which is 200*128.
    static R MulHiU16(R a, R b) { return _mm_mulhi_epu16(a, b); }
    // Saturates signed 16-bit lanes to 0..255, so -5 becomes 0 and 300 becomes 255. The lanes of
    // lo come first.
    static R Pack(R lo, R hi) { return _mm_packus_epi16(lo, hi); }

    static R Add16(R a, R b) { return _mm_add_epi16(a, b); }
    static R Sub16(R a, R b) { return _mm_sub_epi16(a, b); }
    static R Mul16(R a, R b) { return _mm_mullo_epi16(a, b); }
    static R Min16(R a, R b) { return _mm_min_epi16(a, b); }
    static R Max16(R a, R b) { return _mm_max_epi16(a, b); }
    template <int n> static R Srl16(R a) { return _mm_srli_epi16(a, n); }
    template <int n> static R Sra16(R a) { return _mm_srai_epi16(a, n); }
    // Shuffle mask 0xFF copies word 3 of each four-word group into all four words. Each pixel's
    // channels therefore all become the value taken from byte 3 of the source pixel.
    static R Alpha16(R x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF); }

    static R And(R a, R b) { return _mm_and_si128(a, b); }
    static R Or(R a, R b) { return _mm_or_si128(a, b); }
    static R Add32(R a, R b) { return _mm_add_epi32(a, b); }
    static R Sub32(R a, R b) { return _mm_sub_epi32(a, b); }
    template <int n> static R Srl32(R a) { return _mm_srli_epi32(a, n); }
    template <int n> static R Sra32(R a) { return _mm_srai_epi32(a, n); }
    template <int n> static R Sll32(R a) { return _mm_slli_epi32(a, n); }
    static R UnpackLo32(R a, R b) { return _mm_unpacklo_epi32(a, b); }
    static R UnpackHi32(R a, R b) { return _mm_unpackhi_epi32(a, b); }
    // Low 32 bits of each product (the same for signed and unsigned).
    static R MulLo32(R a, R b)
    {
        // _mm_mul_epu32 multiplies only lanes 0 and 2 into 64-bit products. The 4-byte shift
        // brings lanes 1 and 3 into those positions. Mask 0x08 then moves each product's low half
        // into lanes 0 and 1, and the unpack interleaves them back into the order 0,1,2,3.
        const R even = _mm_mul_epu32(a, b);
        const R odd = _mm_mul_epu32(_mm_srli_si128(a, 4), _mm_srli_si128(b, 4));
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
    }

    static bool AllZero(R x)
    {
        // A lane that compares equal becomes all ones, and movemask collects the 16 byte sign
        // bits. The result is 0xFFFF only when all four lanes match.
        return _mm_movemask_epi8(_mm_cmpeq_epi32(x, _mm_setzero_si128())) == 0xFFFF;
    }
    static bool AllEqual32(R a, R b) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xFFFF; }
    // Every bit of `bits` set in x.
    static bool AllSet(R x, R bits) { return AllEqual32(_mm_and_si128(x, bits), bits); }

    // base[index] of each lane.
    static R Gather(const uint32_t* base, R index)
    {
        // SSE2 has no gather instruction, so the indices go through memory and each lane is loaded
        // on its own. The indices are signed and unchecked, so each one must address a readable
        // element of base.
        alignas(16) int32_t i[4];
        _mm_store_si128(reinterpret_cast<R*>(i), index);
        return _mm_set_epi32(static_cast<int32_t>(base[i[3]]), static_cast<int32_t>(base[i[2]]),
                             static_cast<int32_t>(base[i[1]]), static_cast<int32_t>(base[i[0]]));
    }
    static R GatherRow(const uint32_t* row, int, R index) { return Gather(row, index); }
    // first = base[i], second = base[i + 1] for the four indices.
    static void Pairs(const uint32_t* base, const int32_t* i, R& first, R& second)
    {
        // Each 8-byte load reads base[i] and base[i+1], so the element after every index must be
        // readable too. Unpacking gives t01 = {q0[0], q1[0], q0[1], q1[1]}, and the 64-bit unpacks
        // then split it into the left and right pixels.
        const R q0 = _mm_loadl_epi64(reinterpret_cast<const R*>(base + i[0]));
        const R q1 = _mm_loadl_epi64(reinterpret_cast<const R*>(base + i[1]));
        const R q2 = _mm_loadl_epi64(reinterpret_cast<const R*>(base + i[2]));
        const R q3 = _mm_loadl_epi64(reinterpret_cast<const R*>(base + i[3]));
        const R t01 = _mm_unpacklo_epi32(q0, q1), t23 = _mm_unpacklo_epi32(q2, q3);
        first = _mm_unpacklo_epi64(t01, t23);
        second = _mm_unpackhi_epi64(t01, t23);
    }
    static void GatherPairs(const uint32_t* base, R index, R& first, R& second)
    {
        alignas(16) int32_t i[4];
        _mm_store_si128(reinterpret_cast<R*>(i), index);
        Pairs(base, i, first, second);
    }
    static void RowPairs(const uint32_t* row, int, R index, R& first, R& second)
    {
        GatherPairs(row, index, first, second);
    }
    // The pairs at (column, row) and at the row below.
    static void GatherQuads(const uint32_t* base, ptrdiff_t stride, int, R column, R row, R& p00,
                            R& p01, R& p10, R& p11)
    {
        // The index is computed in 32-bit lanes with the stride truncated to 32 bits, so column +
        // row*stride must fit. For example, column 3, row 2 and stride 640 give 1283.
        const R index = _mm_add_epi32(column, MulLo32(row, Set32(static_cast<uint32_t>(stride))));
        GatherPairs(base, index, p00, p01);
        GatherPairs(base + stride, index, p10, p11);
    }
    // The pairs at (column, row) and at the row below, unpacked only as far
    // as BilinearHalves needs: pixels 0 and 1 with their right neighbours,
    // then pixels 2 and 3, of each row.
    static void GatherQuadHalves(const uint32_t* base, ptrdiff_t stride, R column, R row, R& top01,
                                 R& top23, R& bottom01, R& bottom23)
    {
        alignas(16) int32_t i[4];
        _mm_store_si128(reinterpret_cast<R*>(i),
                        _mm_add_epi32(column, MulLo32(row, Set32(static_cast<uint32_t>(stride)))));
        auto q = [](const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const R*>(p)); };
        const uint32_t* below = base + stride;
        // Each register holds {left a, left b, right a, right b} for its two pixels, which is the
        // low half of what Pairs would produce.
        top01 = _mm_unpacklo_epi32(q(base + i[0]), q(base + i[1]));
        top23 = _mm_unpacklo_epi32(q(base + i[2]), q(base + i[3]));
        bottom01 = _mm_unpacklo_epi32(q(below + i[0]), q(below + i[1]));
        bottom23 = _mm_unpacklo_epi32(q(below + i[2]), q(below + i[3]));
    }
    // The pairs of a row (p00, p01) and of the row below (p10, p11).
    static void GatherRowPairs(const uint32_t* top, ptrdiff_t stride, int, R index, R& p00, R& p01,
                               R& p10, R& p11)
    {
        // index is already relative to top, so no row multiply is needed, and top + stride
        // addresses the same columns one row down.
        alignas(16) int32_t i[4];
        _mm_store_si128(reinterpret_cast<R*>(i), index);
        Pairs(top, i, p00, p01);
        Pairs(top + stride, i, p10, p11);
    }
};

} // namespace

// Compiled only when SIMD kernels are enabled. It fills the table for the SSE2 level from
// InstallAll instantiated with the trait type above.
template <> void InstallKernels<TKernelTable, TKernelLevel::Sse2>(TKernelTable& table)
{
    InstallAll<TSse2>(table);
}

#endif

} // namespace tsukimi::kernels
