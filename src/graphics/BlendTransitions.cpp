/*
 * Draws a textured quad that mixes a source bitmap with a second bitmap through a rule-mask,
 * soft-wipe or cross-fade kernel, and copies an unscaled rectangle through an alpha-wipe row
 * kernel. Each public entry first stamps the destination with the current half-line draw parity.
 * The quad transitions send the end values of their 0..255 control to a plain DrawQuad and the
 * rest through DrawTransition, which normalises texture coordinates and passes the second bitmap
 * inside the transition record. TAlphaWipe turns a threshold and softness into per-alpha weights
 * and into the kernel's threshold and shift.
 */
#include "graphics/BlendTransitions.h"

#include "graphics/BlendHalfLine.h"
#include "graphics/BlendOps.h"

#include <algorithm>
#include <bit>

namespace tsukimi {
namespace {

void SetParity(TALSGBitmap* buffer)
{
    // A null buffer is skipped, so callers may stamp parity before checking their own buffers.
    if (buffer) buffer->SetLineParity(THalfLineMode::DrawParity());
}

TVertexBlock ToBlock(const TVertexList& l, const TALSGBitmap& source, const TALSGBitmap& third)
{
    TVertexBlock b;
    b.count = l.count;
    // u and v are divided by the source's size and u2, v2 by the second bitmap's, giving 0..1
    // coordinates: u = 320 on a 640-wide source becomes 0.5. All four slots are copied whatever
    // count holds.
    const float w = static_cast<float>(source.Width()), h = static_cast<float>(source.Height());
    const float w2 = static_cast<float>(third.Width()), h2 = static_cast<float>(third.Height());
    for (int i = 0; i < 4; ++i) {
        b.x[i] = l.x[i];
        b.y[i] = l.y[i];
        b.u[i] = l.u[i] / w;
        b.v[i] = l.v[i] / h;
        b.u2[i] = l.u2[i] / w2;
        b.v2[i] = l.v2[i] / h2;
    }
    return b;
}

// The vertex list with U2, V2 as its texture coordinates.
TVertexList ThirdAsTexture(const TVertexList& l)
{
    TVertexList t = l;
    std::copy(l.u2, l.u2 + 4, t.u);
    std::copy(l.v2, l.v2 + 4, t.v);
    return t;
}

void DrawTransition(const TARGB8888& source, TARGB8888& destination, const TARGB8888& third,
                    const TVertexList& vertices, const TDrawParams& params,
                    const TTransition& transition)
{
    const TALSGBitmap *src = source.Buffer(), *thr = third.Buffer();
    TALSGBitmap* dst = destination.Buffer();
    // Nothing is drawn when a buffer is missing or opacity is not positive.
    if (!src || !thr || !dst || params.opacity <= 0) return;
    // Zero-sized bitmaps must stop here because ToBlock divides by their width and height.
    if (src->Width() <= 0 || src->Height() <= 0 || thr->Width() <= 0 || thr->Height() <= 0) return;
    TTransition t = transition;
    // Callers pass a record with a null third; the bitmap pointer is filled into this copy.
    t.third = thr;
    raster::DrawTextured(*dst, *src, !source.IsTransparent(), ToBlock(vertices, *src, *thr), params,
                         &t);
}

struct TAlphaWipe
{
    int64_t threshold;
    int64_t scale;

    TAlphaWipe(int t, uint32_t softness)
    {
        // scale is 2 to the power softness mod 32, and step = 256 / scale, which is 0 once scale
        // passes 256. threshold maps t onto -step..255: with softness 0, t = 0 gives -256 and t =
        // 255 gives 255; with softness 3 (scale 8, step 32), t = 128 gives 36736 / 255 - 32 = 112.
        scale = int64_t{1} << (softness % 32);
        const int64_t step = 256 / scale;
        threshold = ((step + 255) * t) / 255 - step;
    }

    int Weight(int alpha) const
    {
        // The alpha's distance past the threshold, times scale, clamped to 0..255 and halved to
        // 0..127: with threshold 112 and scale 8, alpha 120 gives 64 >> 1 = 32 and alpha 150
        // clamps to 127.
        return static_cast<int>(std::clamp<int64_t>((alpha - threshold) * scale, 0, 255) >> 1);
    }

    // The same weights for every alpha from a threshold and shift in the
    // kernel's range: beyond them every weight is already 0 or 127.
    int KernelThreshold() const
    {
        return static_cast<int>(std::clamp<int64_t>(threshold, -256, 256));
    }
    // log2 of scale, since scale is a power of two; capped at 8 because at scale 256 any alpha
    // above the threshold already clamps to 255.
    int KernelShift() const { return std::min(std::countr_zero(static_cast<uint64_t>(scale)), 8); }
};

} // namespace

int AlphaWipeWeight(int alpha, int threshold, uint32_t softness)
{
    return TAlphaWipe(threshold, softness).Weight(alpha);
}

void DrawRuleMask(const TARGB8888& source, TARGB8888& destination, const TARGB8888& rule,
                  const TVertexList& vertices, const TDrawParams& params, int strength)
{
    // Parity is stamped even when the draw then falls back to a plain quad.
    SetParity(destination.Buffer());
    // Strength is clamped to 0..255; at 0 no mask is applied and the source is drawn as a plain
    // quad.
    const int h = std::clamp(strength, 0, 255);
    if (h == 0) return DrawQuad(source, destination, vertices, params);
    DrawTransition(source, destination, rule, vertices, params,
                   {nullptr, TKernelTransition::RuleMask, h, 0});
}

void DrawSoftWipe(const TARGB8888& source, TARGB8888& destination, const TARGB8888& rule,
                  const TVertexList& vertices, const TDrawParams& params, int progress,
                  int softness)
{
    SetParity(destination.Buffer());
    const int h = std::clamp(progress, 0, 255);
    // At full progress the wipe is complete and only the source is drawn; softness reaches the
    // kernel unclamped.
    if (h == 255) return DrawQuad(source, destination, vertices, params);
    DrawTransition(source, destination, rule, vertices, params,
                   {nullptr, TKernelTransition::SoftWipe, h, softness});
}

void DrawCrossFade(const TARGB8888& source, TARGB8888& destination, const TARGB8888& third,
                   const TVertexList& vertices, const TDrawParams& params, int mix)
{
    SetParity(destination.Buffer());
    const int h = std::clamp(mix, 0, 255);
    // Neither end of the mix needs a blend: 0 shows only the source, 255 only the third bitmap,
    // drawn with u2, v2 as its coordinates.
    if (h == 0) return DrawQuad(source, destination, vertices, params);
    if (h == 255) return DrawQuad(third, destination, ThirdAsTexture(vertices), params);
    DrawTransition(source, destination, third, vertices, params,
                   {nullptr, TKernelTransition::CrossFade, h, 0});
}

void DrawAlphaWipe(const TARGB8888& source, TARGB8888& destination, int x, int y, int sourceLeft,
                   int sourceTop, int sourceRight, int sourceBottom, int clipTop, int clipBottom,
                   int threshold, int softness)
{
    TALSGBitmap* dst = destination.Buffer();
    SetParity(dst);
    const TALSGBitmap* src = source.Buffer();
    // A threshold of 0 or below draws nothing.
    if (!dst || !src || threshold <= 0) return;
    const auto clip = ClipUnscaledCopy(src->Width(), src->Height(), dst->Width(), dst->Height(), x,
                                       y, sourceLeft, sourceTop, sourceRight, sourceBottom);
    // Clipping may leave no rectangle, and fewer than two columns leaves no pixel pair for the
    // kernel.
    if (!clip || clip->width < 2) return;
    const TAlphaWipe wipe(threshold, static_cast<uint32_t>(softness));
    const int wipeThreshold = wipe.KernelThreshold(), wipeShift = wipe.KernelShift();
    const TAlphaWipeKernel kernel = ActiveKernels().alphaWipe;
    // The kernel works in pixel pairs, so an odd last column is left as it is: a clipped width of
    // 7 writes 6 pixels.
    const int pairs = clip->width / 2;
    const int parity = dst->LineParity();
    for (int i = 0; i < clip->height; ++i) {
        const int row = clip->destinationY + i;
        // Rows outside clipTop..clipBottom are skipped, and so are rows of the destination's
        // parity when that parity is 0 or above.
        if (row < clipTop || row >= clipBottom) continue;
        if (parity >= 0 && (row & 1) == parity) continue;
        kernel(dst->Row(row) + clip->destinationX, src->Row(clip->sourceY + i) + clip->sourceX,
               2 * pairs, wipeThreshold, wipeShift);
    }
}

} // namespace tsukimi
