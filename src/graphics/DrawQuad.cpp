/*
 * Turns pixel-space vertex lists and rectangle arguments into rasteriser calls on images and on
 * bare buffers. The image overloads set the destination's line parity, return if a buffer is
 * missing, then forward to the bare-buffer overloads or to the raster functions. The int-argument
 * forms pack their arguments into TDrawParams and reuse the params form. Texture coordinates
 * arrive in source pixels and ToBlock divides them by the source size before raster::DrawTextured
 * or CoverTextured, while the fills copy only X and Y. Parity is set even on calls that then draw
 * nothing.
 */
#include "graphics/DrawQuad.h"

#include "graphics/BlendHalfLine.h"
#include "graphics/BlendOps.h"

#include <algorithm>

namespace tsukimi {
namespace {

// Accepts null because the image overloads call it with destination.Buffer() before checking that
// pointer.
void SetParity(TALSGBitmap* buffer)
{
    if (buffer) buffer->SetLineParity(THalfLineMode::DrawParity());
}

// Copies all four corners whatever the count, keeps positions as they are and normalises U, V by
// the source size: u = 32 on a 64-pixel-wide source becomes 0.5. Both callers return on a zero or
// negative size first, so these divisions never see zero. u2 and v2 are not carried over.
TVertexBlock ToBlock(const TVertexList& list, int width, int height)
{
    TVertexBlock b;
    b.count = list.count;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (int i = 0; i < 4; ++i) {
        b.x[i] = list.x[i];
        b.y[i] = list.y[i];
        b.u[i] = list.u[i] / w;
        b.v[i] = list.v[i] / h;
    }
    return b;
}

} // namespace

TVertexList RectangleVertices(float left, float top, float right, float bottom, float u0, float v0,
                              float u1, float v1)
{
    TVertexList l;
    l.count = 4;
    // Each corner pairs its x side with the u on the same side, so u0 lands on left and u1 on
    // right. With the default texture corners every U, V is 0, which the fills never read.
    const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        l.x[i] = xs[i];
        l.y[i] = ys[i];
        l.u[i] = us[i];
        l.v[i] = vs[i];
    }
    return l;
}

void DrawQuad(const TALSGBitmap& source, bool sourceOpaque, TALSGBitmap& destination,
              const TVertexList& vertices, const TDrawParams& params)
{
    SetParity(&destination);
    // The check comes before ToBlock is evaluated, so an empty source returns here instead of
    // dividing by zero.
    if (source.Width() <= 0 || source.Height() <= 0 || params.opacity <= 0) return;
    raster::DrawTextured(destination, source, sourceOpaque,
                         ToBlock(vertices, source.Width(), source.Height()), params);
}

void DrawQuad(const TARGB8888& source, TARGB8888& destination, const TVertexList& vertices,
              const TDrawParams& params)
{
    SetParity(destination.Buffer());
    if (!source.Buffer() || !destination.Buffer()) return;
    // Opaqueness comes from the image's IsTransparent flag and becomes the bare-buffer overload's
    // promise that every source alpha is 255.
    DrawQuad(*source.Buffer(), !source.IsTransparent(), *destination.Buffer(), vertices, params);
}

void CoverQuad(const TARGB8888& source, TARGB8888& destination, const TVertexList& vertices,
               const TDrawParams& params, THiddenRows& hidden)
{
    SetParity(destination.Buffer());
    const TALSGBitmap* from = source.Buffer();
    // Unlike DrawQuad, opacity is not checked here. A missing buffer or an empty source leaves
    // `hidden` unchanged.
    if (!from || !destination.Buffer() || from->Width() <= 0 || from->Height() <= 0) return;
    raster::CoverTextured(*destination.Buffer(), *from,
                          ToBlock(vertices, from->Width(), from->Height()), params, hidden);
}

void DrawQuad(const TARGB8888& source, TARGB8888& destination, const TVertexList& vertices,
              int clipTop, int clipBottom, int filter, int blendMode, int opacity,
              uint32_t multiply, uint32_t add)
{
    DrawQuad(source, destination, vertices,
             TDrawParams{clipTop, clipBottom, filter, blendMode, opacity, multiply, add});
}

void DrawRect(const TARGB8888& source, TARGB8888& destination, int x, int y, int sourceLeft,
              int sourceTop, int sourceRight, int sourceBottom, int clipTop, int clipBottom,
              int blendMode, int opacity, uint32_t multiply, uint32_t add)
{
    const float left = static_cast<float>(x), top = static_cast<float>(y);
    // The edges are subtracted in 64 bits, so extreme int values cannot overflow before the
    // conversion. Source 10..30 drawn at x = 100 spans 100..120 with U 10..30, one destination
    // pixel per source pixel.
    const float w = static_cast<float>(int64_t{sourceRight} - sourceLeft);
    const float h = static_cast<float>(int64_t{sourceBottom} - sourceTop);
    const TVertexList quad = RectangleVertices(
        left, top, left + w, top + h, static_cast<float>(sourceLeft), static_cast<float>(sourceTop),
        static_cast<float>(sourceRight), static_cast<float>(sourceBottom));
    DrawQuad(source, destination, quad,
             TDrawParams{clipTop, clipBottom, 0, blendMode, opacity, multiply, add});
}

void FillPolygon(TALSGBitmap& destination, const TVertexList& vertices, int clipTop, int clipBottom,
                 int blendMode, uint32_t colour)
{
    SetParity(&destination);
    // Only X and Y are copied; the block's U and V keep TVertexBlock's defaults.
    TVertexBlock b;
    b.count = vertices.count;
    std::copy(vertices.x, vertices.x + 4, b.x);
    std::copy(vertices.y, vertices.y + 4, b.y);
    raster::FillPolygon(destination, b, clipTop, clipBottom, blendMode, colour);
}

void FillPolygon(TARGB8888& destination, const TVertexList& vertices, int clipTop, int clipBottom,
                 int blendMode, int alpha, uint32_t colour, uint32_t add)
{
    SetParity(destination.Buffer());
    if (!destination.Buffer()) return;
    // Alpha is clamped before SumColour, so alpha 300 becomes 255 and -5 becomes 0.
    FillPolygon(*destination.Buffer(), vertices, clipTop, clipBottom, blendMode,
                blend::SumColour(colour, add, std::clamp(alpha, 0, 255)));
}

void FillQuad(TARGB8888& destination, uint32_t colour, int blendMode, float left, float top,
              float right, float bottom, int clipTop, int clipBottom)
{
    SetParity(destination.Buffer());
    if (!destination.Buffer()) return;
    FillPolygon(*destination.Buffer(), RectangleVertices(left, top, right, bottom), clipTop,
                clipBottom, blendMode, colour);
}

void FillQuadSum(TARGB8888& destination, uint32_t a, uint32_t b, int alpha, int blendMode,
                 float left, float top, float right, float bottom, int clipTop, int clipBottom)
{
    FillQuad(destination, blend::SumColour(a, b, std::clamp(alpha, 0, 255)), blendMode, left, top,
             right, bottom, clipTop, clipBottom);
}

} // namespace tsukimi
