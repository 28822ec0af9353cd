#pragma once
// The SIMD filter kernels, written once over a vector type V and
// instantiated by FilterKernelsSse2.cpp (4 pixels per register) and
// FilterKernelsAvx2.cpp (8), each compiled with its own flags. As in
// PixelKernelsSimd.h everything lives in an unnamed namespace, so each
// level's file keeps a private copy built with its own instruction set.
//
// The arithmetic is that of the scalar kernels (FilterKernels.cpp) on
// 16-bit or 32-bit lanes; the comment of each kernel says why its products
// stay inside the lanes. Pixels past the last whole register go through
// the same vector code from a small block.
#include "graphics/FilterKernels.h"

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace tsukimi::kernels {
namespace {

// What both levels do on 128 bits: one pixel's four channels as 32-bit
// sums, and the area average of one box.
struct TFilter128
{
    using Sum = __m128i;
    // S div n as (S * m) >> shift, exact for every S below 2^31 with
    // l = ceil(log2 n), shift = 31 + l, m = ceil(2^shift / n) (which fits
    // in 32 bits; the product stays below 2^63).
    struct Divisor
    {
        __m128i m, shift;
    };

    static Sum LoadSum(const uint32_t* p)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static Sum AddSum(Sum a, Sum b) { return _mm_add_epi32(a, b); }
    static Sum SubSum(Sum a, Sum b) { return _mm_sub_epi32(a, b); }
    static Sum Scale(Sum s, uint32_t k)
    {
        alignas(16) uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), s);
        for (uint32_t& lane : lanes)
            lane *= k;
        return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
    }
    static Divisor MakeDivisor(uint32_t n)
    {
        int l = 0;
        while ((uint64_t{1} << l) < n)
            ++l;
        const int shift = 31 + l;
        const uint64_t m = ((uint64_t{1} << shift) + n - 1) / n;
        return {_mm_set1_epi64x(static_cast<long long>(m)), _mm_cvtsi32_si128(shift)};
    }
    // Four 32-bit quotients (0 .. 255) packed into one pixel.
    static uint32_t PackQuotients(__m128i q)
    {
        const __m128i words = _mm_packs_epi32(q, q);
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
    static uint32_t Quotient(Sum s, const Divisor& d)
    {
        const __m128i even = _mm_srl_epi64(_mm_mul_epu32(s, d.m), d.shift);
        const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(s, 32), d.m), d.shift);
        return PackQuotients(_mm_or_si128(even, _mm_slli_epi64(odd, 32)));
    }
    static void AddColumn(uint32_t* sums, uint32_t add, uint32_t sub)
    {
        const __m128i zero = _mm_setzero_si128();
        const auto widen = [&](uint32_t p) {
            return _mm_unpacklo_epi16(
                _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), zero), zero);
        };
        __m128i* target = reinterpret_cast<__m128i*>(sums);
        _mm_storeu_si128(
            target, _mm_sub_epi32(_mm_add_epi32(_mm_loadu_si128(target), widen(add)), widen(sub)));
    }
    static uint32_t BoxAverage(const uint32_t* const* rowStarts, int rows, int start, int boxWidth,
                               uint16_t factor)
    {
        const __m128i zero = _mm_setzero_si128();
        __m128i acc = zero; // two pixels' channels, 16-bit
        for (int r = 0; r < rows; ++r) {
            const uint32_t* p = rowStarts[r] + start;
            int i = 0;
            for (; i + 2 <= boxWidth; i += 2)
                acc = _mm_add_epi16(
                    acc, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i)),
                                           zero));
            if (i < boxWidth)
                acc = _mm_add_epi16(
                    acc, _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p[i])), zero));
        }
        const __m128i sum = _mm_add_epi16(acc, _mm_srli_si128(acc, 8));
        const __m128i f = _mm_set1_epi16(static_cast<int16_t>(factor));
        const __m128i hi = _mm_mulhi_epu16(sum, f), lo = _mm_mullo_epi16(sum, f);
        const __m128i q = _mm_or_si128(_mm_slli_epi16(hi, 4), _mm_srli_epi16(lo, 12));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(q, q)));
    }
};

// Runs `body` (first pixel, pixel count) on every whole register of `count`
// pixels and once more on the remaining ones.
template <class V, class Body> inline void ForRegisters(int count, Body body)
{
    int x = 0;
    for (; x + V::N <= count; x += V::N)
        body(x, V::N);
    if (x < count) body(x, count - x);
}

// Registers of n <= N pixels: whole ones load and store directly, the last
// goes through a block.
template <class V> inline typename V::R LoadSome(const uint32_t* p, int n)
{
    if (n == V::N) return V::Load(p);
    alignas(32) uint32_t block[V::N] = {};
    std::memcpy(block, p, sizeof(uint32_t) * static_cast<size_t>(n));
    return V::LoadAligned(block);
}

template <class V> inline void StoreSome(uint32_t* p, int n, typename V::R x)
{
    if (n == V::N) return V::Store(p, x);
    alignas(32) uint32_t block[V::N];
    V::StoreAligned(block, x);
    std::memcpy(p, block, sizeof(uint32_t) * static_cast<size_t>(n));
}

// --- Resampling. Every product c * w is at most 255 * 127, so 16-bit
// lanes hold the sum of two (weights sum to 127).

template <class V>
inline typename V::R Mix127Lanes(typename V::R a, typename V::R b, typename V::R wb)
{
    using R = typename V::R;
    const R wa = V::Sub16(V::Set16(127), wb);
    return V::template Srl16<7>(V::Add16(V::Mul16(a, wa), V::Mul16(b, wb)));
}

// Per pixel of `a` and `b`: the channels mixed with the pixel's weight in
// the low byte of its lane of `w` (32-bit lanes).
template <class V>
inline typename V::R Mix127Pixels(typename V::R a, typename V::R b, typename V::R w)
{
    using R = typename V::R;
    const R spread = V::Or(w, V::template Sll32<16>(w)); // w . w per pixel in 16-bit lanes
    const R lo = Mix127Lanes<V>(V::Lo8(a), V::Lo8(b), V::UnpackLo32(spread, spread));
    const R hi = Mix127Lanes<V>(V::Hi8(a), V::Hi8(b), V::UnpackHi32(spread, spread));
    return V::PackU16(lo, hi);
}

template <class V>
void ResampleRowSimd(const uint32_t* row, const int32_t* index, const uint8_t* weight, int count,
                     uint32_t* out)
{
    using R = typename V::R;
    ForRegisters<V>(count, [&](int x, int n) {
        R first, second, w;
        if (n == V::N) {
            V::GatherPairs(row, index + x, first, second);
            w = V::LoadWeights(weight + x);
        } else {
            alignas(32) int32_t idx[V::N] = {};
            alignas(32) uint32_t lastWeights[V::N] = {};
            for (int k = 0; k < n; ++k) {
                idx[k] = index[x + k];
                lastWeights[k] = weight[x + k];
            }
            V::GatherPairs(row, idx, first, second);
            w = V::LoadAligned(lastWeights);
        }
        StoreSome<V>(out + x, n, Mix127Pixels<V>(first, second, w));
    });
    V::End();
}

template <class V>
void ResampleMixSimd(const uint32_t* top, const uint32_t* bottom, int weight, int count,
                     uint32_t* out)
{
    using R = typename V::R;
    const R w = V::Set16(static_cast<int16_t>(weight));
    ForRegisters<V>(count, [&](int x, int n) {
        const R a = LoadSome<V>(top + x, n), b = LoadSome<V>(bottom + x, n);
        StoreSome<V>(out + x, n,
                     V::PackU16(Mix127Lanes<V>(V::Lo8(a), V::Lo8(b), w),
                                Mix127Lanes<V>(V::Hi8(a), V::Hi8(b), w)));
    });
    V::End();
}

// --- Box blur. Column sums are 32-bit lanes, one pixel's four channels
// per 128 bits; the caller keeps every sum below 2^31.

template <class V>
void BlurColumnsSimd(uint32_t* sums, const uint32_t* add, const uint32_t* sub, int count)
{
    int x = 0;
    for (; x + V::ColumnPixels <= count; x += V::ColumnPixels)
        V::AddColumns(sums + 4 * x, add + x, sub + x);
    for (; x < count; ++x)
        V::AddColumn(sums + 4 * x, add[x], sub[x]);
    V::End();
}

// The window sum moves one column a step; the quotients come from a
// multiplication by the divisor's reciprocal (TFilter128::Divisor).
template <class V>
void BlurRowSimd(const uint32_t* sums, int width, int radius, uint32_t n, uint32_t* out)
{
    const auto column = [&](int64_t x) {
        return sums + 4 * (x < 0 ? 0 : (x >= width ? width - 1 : x));
    };
    const int inside = radius < width - 1 ? radius : width - 1;
    typename V::Sum s = V::Scale(V::LoadSum(sums), static_cast<uint32_t>(radius) + 1);
    s = V::AddSum(s,
                  V::Scale(V::LoadSum(column(width - 1)), static_cast<uint32_t>(radius - inside)));
    for (int k = 1; k <= inside; ++k)
        s = V::AddSum(s, V::LoadSum(column(k)));
    const typename V::Divisor divisor = V::MakeDivisor(n);
    const auto step = [&](int x, const uint32_t* entering, const uint32_t* leaving) {
        out[x] = V::Quotient(s, divisor);
        s = V::SubSum(V::AddSum(s, V::LoadSum(entering)), V::LoadSum(leaving));
    };
    // Both ends of the window inside the row from x = radius to
    // width - radius - 2: no clamping there.
    const int64_t first = radius, last = int64_t{width} - radius - 1;
    int x = 0;
    for (; x < width && x < first; ++x)
        step(x, column(int64_t{x} + radius + 1), sums);
    for (; x < last; ++x)
        step(x, sums + 4 * (int64_t{x} + radius + 1), sums + 4 * (int64_t{x} - radius));
    for (; x < width; ++x)
        step(x, column(int64_t{x} + radius + 1), column(int64_t{x} - radius));
    V::End();
}

// --- Saturation. With e = d - a = 255 - 3a and T = R + G + B, each
// channel is (c * e + a * T) >> 8: one multiply-add of 16-bit pairs
// (c, T) . (e, a) into 32 bits. |a| <= SaturationLimit keeps e and a in
// 16 bits; the 32-bit results are clamped by the saturating packs.

template <class V> inline typename V::R SaturatePixels(typename V::R p, typename V::R coefficients)
{
    using R = typename V::R;
    const R colour = V::And(p, V::Set32(0x00FFFFFFu));
    // T of each pixel in the low 16 bits of its 64-bit half, then spread
    // over the pixel's four 16-bit lanes.
    const R tLo = V::SumBytes(V::UnpackLo32(colour, V::Zero()));
    const R tHi = V::SumBytes(V::UnpackHi32(colour, V::Zero()));
    const auto half = [&](R channels, R t) {
        const R spread = V::SpreadLow16(t);
        const R first =
            V::template Sra32<8>(V::MulAdd16(V::UnpackLo16(channels, spread), coefficients));
        const R second =
            V::template Sra32<8>(V::MulAdd16(V::UnpackHi16(channels, spread), coefficients));
        return V::PackS32(first, second);
    };
    const R result = V::PackU16(half(V::Lo8(colour), tLo), half(V::Hi8(colour), tHi));
    const R alpha = V::Set32(0xFF000000u);
    return V::Or(V::And(p, alpha), V::AndNot(alpha, result));
}

template <class V> void SaturateSimd(uint32_t* pixels, int count, int a)
{
    using R = typename V::R;
    const int e = 255 - 3 * a;
    const R coefficients = V::Set32(static_cast<uint32_t>(static_cast<uint16_t>(e)) |
                                    static_cast<uint32_t>(static_cast<uint16_t>(a)) << 16);
    ForRegisters<V>(count, [&](int x, int n) {
        StoreSome<V>(pixels + x, n, SaturatePixels<V>(LoadSome<V>(pixels + x, n), coefficients));
    });
    V::End();
}

// --- Mirroring.

template <class V> void ReverseRowSimd(const uint32_t* in, int count, uint32_t* out)
{
    int x = 0;
    for (; x + V::N <= count; x += V::N)
        V::Store(out + x, V::Reverse(V::Load(in + count - V::N - x)));
    for (; x < count; ++x)
        out[x] = in[count - 1 - x];
    V::End();
}

// --- Area average. A box of at most DownscaleBoxLimit pixels sums to at
// most 65535 per channel: 16-bit lanes. (sum * factor) >> 12 comes from the
// high and low halves of the 16 x 16-bit product.

template <class V>
void DownscaleRowSimd(const uint32_t* const* rowStarts, int rows, const int32_t* starts,
                      int boxWidth, int count, uint32_t factor, uint32_t* out)
{
    for (int x = 0; x < count; ++x)
        out[x] = V::BoxAverage(rowStarts, rows, starts[x], boxWidth, static_cast<uint16_t>(factor));
    V::End();
}

template <class V> void InstallFilters(TFilterKernelTable& t)
{
    t.resampleRow = &ResampleRowSimd<V>;
    t.resampleMix = &ResampleMixSimd<V>;
    t.blurColumns = &BlurColumnsSimd<V>;
    t.blurRow = &BlurRowSimd<V>;
    t.saturate = &SaturateSimd<V>;
    t.reverseRow = &ReverseRowSimd<V>;
    t.downscaleRow = &DownscaleRowSimd<V>;
}

} // namespace
} // namespace tsukimi::kernels
