/*
 * Defines the scalar blending kernels as templates over geometry, filter and composition or
 * transition, and fills the scalar table with every combination. It also decides which level's
 * table draws use: the CPU and the TSUKIMI_KERNELS cap are read once, the table is cached, and a
 * TKernelLevelScope can swap in another table while it lives. It also builds the column tables of
 * TScaledRows and the soft-wipe threshold.
 */
#include "graphics/PixelKernels.h"

#include "graphics/BlendOps.h"
#include "graphics/KernelLevels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tsukimi {
namespace {

using namespace blend;

// Pixel (x, y) of a source; x and y may be -1 .. size.
inline uint32_t At(const TKernelSource& s, int32_t x, int32_t y)
{
    // The cast to ptrdiff_t makes y * stride a wide product, and y = -1 reaches the margin row
    // above.
    return s.origin[static_cast<ptrdiff_t>(y) * s.stride + x];
}

// Nearest: pixel (U >> 16, V >> 16). Bilinear: half a pixel up and left,
// 7-bit fractions.
template <TKernelFilter F> inline uint32_t Sample(const TKernelSource& s, int32_t u, int32_t v)
{
    if constexpr (F == TKernelFilter::Nearest) {
        return At(s, u >> 16, v >> 16);
    } else {
        // Moving back half a pixel (0x8000) centres the filter; the arithmetic shift floors, and
        // >> 9 keeps 7 bits of fraction (0 .. 127). With u = 0x2C000, uu = 0x24000, so i = 2 and
        // fx = 0x4000 >> 9 = 32.
        const int32_t uu = u - 0x8000, vv = v - 0x8000;
        const int32_t i = uu >> 16, j = vv >> 16;
        const int fx = static_cast<int>((uu & 0xFFFF) >> 9);
        const int fy = static_cast<int>((vv & 0xFFFF) >> 9);
        const uint32_t* p = s.origin + static_cast<ptrdiff_t>(j) * s.stride + i;
        // The four neighbours i .. i + 1 and j .. j + 1 lie in the source's readable margin.
        return Bilinear(p[0], p[1], p[s.stride], p[s.stride + 1], fx, fy);
    }
}

// Copy stores the sample as is; the others apply modulation and then the add colour. Opaque stores
// that result, Alpha blends it normally, and General also applies the mask first and blends
// through a.op. Only General reads the mask.
template <TKernelComposition C>
inline uint32_t Compose(uint32_t s, uint32_t d, const TSpanArgs& a, const uint32_t* mask)
{
    if constexpr (C == TKernelComposition::Copy) {
        return s;
    } else {
        if constexpr (C == TKernelComposition::General) {
            if (mask) s = ApplyMask(s, static_cast<int>(*mask & 0xFF));
        }
        s = ApplyAddColour(ApplyModulation(s, a.modulation), a.add);
        if constexpr (C == TKernelComposition::Opaque) return s;
        if constexpr (C == TKernelComposition::Alpha) return NormalBlend(s, d);
        return BlendPixel(a.op, s, d);
    }
}

template <TKernelTransition X> inline uint32_t Combine(uint32_t s, uint32_t r, const TSpanArgs& a)
{
    const TChannels cs = Split(s), cr = Split(r);
    if constexpr (X == TKernelTransition::RuleMask) {
        // The rule image's blue byte scales the source alpha, and the result is mixed back toward
        // the source alpha by the 7-bit weight (255 - h) >> 1.
        const int kept = (cs.a * cr.b) >> 8;
        const int alpha = Lerp7(kept, cs.a, (255 - a.h) >> 1);
        return static_cast<uint32_t>(Clamp255(alpha)) << 24 | (s & 0xFFFFFF);
    } else if constexpr (X == TKernelTransition::SoftWipe) {
        // The factor grows by wipeScale per step of blue above the threshold and is clamped to 0
        // .. 255; alpha is scaled by f / 256.
        const int f = Clamp255((cr.b - a.wipeThreshold) * a.wipeScale);
        return Pack({(cs.a * f) >> 8, (cs.r * 255) >> 8, (cs.g * 255) >> 8, (cs.b * 255) >> 8});
    } else {
        // This is r + (((s - r) * w) >> 7): h = 0 gives w = 127 (nearly all s), and h = 255 gives
        // w = 0 (r).
        return LerpPixel(r, s, (255 - a.h) >> 1);
    }
}

// Effective steps of a geometry: unscaled steps one whole pixel, row
// kernels keep V.
template <TKernelGeometry G> inline void Steps(const TSpanArgs& a, int32_t& du, int32_t& dv)
{
    // Unscaled ignores a.du and moves one whole pixel; only General steps V.
    du = G == TKernelGeometry::Unscaled ? 0x10000 : a.du;
    dv = G == TKernelGeometry::General ? a.dv : 0;
}

template <TKernelGeometry G, TKernelFilter F, TKernelComposition C>
void SpanKernel(const TSpanArgs& a)
{
    int32_t du, dv;
    Steps<G>(a, du, dv);
    // The positions are unsigned, so adding the steps wraps with defined results; they are read
    // back as signed when sampled.
    uint32_t u = static_cast<uint32_t>(a.u), v = static_cast<uint32_t>(a.v);
    uint32_t* d = a.destination;
    const uint32_t* m = a.mask;
    for (int i = 0; i < a.count; ++i) {
        const uint32_t s = Sample<F>(a.source, static_cast<int32_t>(u), static_cast<int32_t>(v));
        d[i] = Compose<C>(s, d[i], a, m ? m + i : nullptr);
        u += static_cast<uint32_t>(du);
        v += static_cast<uint32_t>(dv);
    }
}

template <TKernelGeometry G, TKernelFilter F, TKernelTransition X>
void TransitionKernel(const TSpanArgs& a)
{
    int32_t du, dv;
    Steps<G>(a, du, dv);
    // The third image always steps by its own steps; V2 is fixed on rows.
    const int32_t du2 = a.du2, dv2 = G == TKernelGeometry::General ? a.dv2 : 0;
    uint32_t u = static_cast<uint32_t>(a.u), v = static_cast<uint32_t>(a.v);
    uint32_t u2 = static_cast<uint32_t>(a.u2), v2 = static_cast<uint32_t>(a.v2);
    uint32_t* d = a.destination;
    const uint32_t* m = a.mask;
    for (int i = 0; i < a.count; ++i) {
        const uint32_t s = Sample<F>(a.source, static_cast<int32_t>(u), static_cast<int32_t>(v));
        const uint32_t r = Sample<F>(a.third, static_cast<int32_t>(u2), static_cast<int32_t>(v2));
        // Combining first means that the mask, modulation, add colour and operator of the general
        // rule also apply to transitions.
        d[i] =
            Compose<TKernelComposition::General>(Combine<X>(s, r, a), d[i], a, m ? m + i : nullptr);
        u += static_cast<uint32_t>(du);
        v += static_cast<uint32_t>(dv);
        u2 += static_cast<uint32_t>(du2);
        v2 += static_cast<uint32_t>(dv2);
    }
}

// op and mask are ignored; they stay only to match TFillKernel.
void FillOpaque(uint32_t* d, int count, uint32_t colour, int, const uint32_t*)
{
    for (int i = 0; i < count; ++i)
        d[i] = colour;
}

void FillGeneral(uint32_t* d, int count, uint32_t colour, int op, const uint32_t* mask)
{
    for (int i = 0; i < count; ++i) {
        // The mask's blue byte scales the colour before the blend.
        const uint32_t s = mask ? ApplyMask(colour, static_cast<int>(mask[i] & 0xFF)) : colour;
        d[i] = BlendPixel(op, s, d[i]);
    }
}

void AlphaWipe(uint32_t* d, const uint32_t* s, int count, const int32_t* weights)
{
    for (int i = 0; i < count; ++i)
        d[i] = LerpPixel(s[i], d[i], weights[s[i] >> 24]);
}

// The slot indices must equal the enum values, because TKernelTable::Span and Transition index by
// them.
template <TKernelGeometry G, TKernelFilter F> void FillCell(TKernelTable& t)
{
    const int g = static_cast<int>(G), f = static_cast<int>(F);
    t.span[g][f][0] = &SpanKernel<G, F, TKernelComposition::General>;
    t.span[g][f][1] = &SpanKernel<G, F, TKernelComposition::Alpha>;
    t.span[g][f][2] = &SpanKernel<G, F, TKernelComposition::Opaque>;
    t.span[g][f][3] = &SpanKernel<G, F, TKernelComposition::Copy>;
    t.transition[g][f][0] = &TransitionKernel<G, F, TKernelTransition::RuleMask>;
    t.transition[g][f][1] = &TransitionKernel<G, F, TKernelTransition::SoftWipe>;
    t.transition[g][f][2] = &TransitionKernel<G, F, TKernelTransition::CrossFade>;
}

bool LevelAvailable(TKernelLevel level)
{
    switch (level) {
    case TKernelLevel::Scalar:
        return true;
    case TKernelLevel::Sse2:
        // SSE2 needs both the build's SIMD files and the CPU flag; AVX2 also needs SSE2.
        return TSUKIMI_SIMD_KERNELS && kernels::CpuHasSse2();
    case TKernelLevel::Avx2:
        return TSUKIMI_SIMD_KERNELS && kernels::CpuHasSse2() && kernels::CpuHasAvx2();
    }
    return false;
}

} // namespace

namespace kernels {

// scaledRows stays null here, so at scalar level axis-aligned bilinear draws use the row kernel.
template <> TKernelTable ScalarKernels<TKernelTable>()
{
    TKernelTable t;
    FillCell<TKernelGeometry::Unscaled, TKernelFilter::Nearest>(t);
    FillCell<TKernelGeometry::Unscaled, TKernelFilter::Bilinear>(t);
    FillCell<TKernelGeometry::Row, TKernelFilter::Nearest>(t);
    FillCell<TKernelGeometry::Row, TKernelFilter::Bilinear>(t);
    FillCell<TKernelGeometry::General, TKernelFilter::Nearest>(t);
    FillCell<TKernelGeometry::General, TKernelFilter::Bilinear>(t);
    t.fillOpaque = &FillOpaque;
    t.fillGeneral = &FillGeneral;
    t.alphaWipe = &AlphaWipe;
    return t;
}

const TKernelTable& ScalarTable()
{
    return KernelsOf<TKernelTable>(TKernelLevel::Scalar);
}

bool CpuHasSse2()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init(); // safe to call again; needed before main
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}

bool CpuHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace kernels

std::vector<TKernelLevel> AvailableKernelLevels()
{
    // Scalar is always first, so the list stays ordered lowest first.
    std::vector<TKernelLevel> levels{TKernelLevel::Scalar};
    if (LevelAvailable(TKernelLevel::Sse2)) levels.push_back(TKernelLevel::Sse2);
    if (LevelAvailable(TKernelLevel::Avx2)) levels.push_back(TKernelLevel::Avx2);
    return levels;
}

const TKernelTable& KernelsForLevel(TKernelLevel level)
{
    return kernels::KernelsOf<TKernelTable>(level);
}

TKernelLevel ChooseKernelLevel(const char* cap)
{
    TKernelLevel limit = TKernelLevel::Avx2;
    if (cap) {
        const std::string_view name(cap);
        if (name == "scalar")
            limit = TKernelLevel::Scalar;
        else if (name == "sse2")
            limit = TKernelLevel::Sse2;
    }
    // Counts down from the cap and stops at 1, since Scalar always runs. With cap "sse2" on an
    // AVX2 CPU the answer is Sse2; an unknown name leaves the cap at Avx2.
    for (int l = static_cast<int>(limit); l > 0; --l)
        if (LevelAvailable(static_cast<TKernelLevel>(l))) return static_cast<TKernelLevel>(l);
    return TKernelLevel::Scalar;
}

TKernelLevel ActiveKernelLevel()
{
    // The variable is read only on the first call; later changes to it are not seen.
    static const TKernelLevel level = ChooseKernelLevel(std::getenv("TSUKIMI_KERNELS"));
    return level;
}

namespace {
// The table of the innermost TKernelLevelScope; null: none.
const TKernelTable* scopedTable = nullptr;
} // namespace

const TKernelTable& ActiveKernels()
{
    // The process table is bound once, but scopedTable is checked on every call, so a live scope
    // wins.
    static const TKernelTable& table = KernelsForLevel(ActiveKernelLevel());
    return scopedTable ? *scopedTable : table;
}

// Saving the previous pointer lets nested scopes restore it in reverse order.
TKernelLevelScope::TKernelLevelScope(TKernelLevel level) : previous_(scopedTable)
{
    scopedTable = &KernelsForLevel(level);
}

TKernelLevelScope::~TKernelLevelScope()
{
    scopedTable = previous_;
}

std::string_view KernelLevelName(TKernelLevel level)
{
    switch (level) {
    case TKernelLevel::Scalar:
        return "scalar";
    case TKernelLevel::Sse2:
        return "sse2";
    case TKernelLevel::Avx2:
        return "avx2";
    }
    // Reached only for a value outside the enum.
    return "scalar";
}

void TScaledRows::Prepare(int count, int32_t u, int32_t du)
{
    const size_t n = static_cast<size_t>(std::max(count, 0));
    column.resize(n);
    weight.resize(n);
    // Uses the same half-pixel shift, floor and 7-bit fraction as Sample, with the fraction copied
    // into all four bytes. With u = 0x18000 and du = 0x8000, the columns are 1 and 1 and the
    // weights are 0 and 0x40404040.
    uint32_t position = static_cast<uint32_t>(u) - 0x8000u;
    for (size_t k = 0; k < n; ++k) {
        column[k] = static_cast<int32_t>(position) >> 16;
        weight[k] = ((position & 0xFFFFu) >> 9) * 0x01010101u;
        position += static_cast<uint32_t>(du);
    }
    // Clearing the keys stops rows cached for an earlier span from being reused.
    keys[0] = keys[1] = INT32_MIN;
}

TSoftWipeParameters SoftWipeParameters(int progress, int softness)
{
    // Softness outside 0 .. 7 uses scale 16. With softness 4 and progress 0 the step is 16 and the
    // threshold (271 * 255) / 255 - 16 = 255; with progress 255 the threshold is -16.
    const int scale = softness >= 0 && softness <= 7 ? 1 << softness : 16;
    const int step = 256 / scale;
    return {((step + 255) * (255 - progress)) / 255 - step, scale};
}

} // namespace tsukimi
