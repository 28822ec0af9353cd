/*
 * Rasterises convex polygons of 3 or 4 vertices into a destination bitmap. A textured draw checks
 * its inputs, scales the normalised texture coordinates to source pixels and classifies the quad.
 * ScanPolygon then fills the destination's shared edge table with each row's x extent and the
 * texture coordinates at both ends. GeneralSpans or AxisSpans turns each row into 16.16 start
 * positions and steps, and RunSpan hands the span to a kernel picked by geometry, filter and
 * composition. The edge table is reset only for the rows the current polygon may touch, so each
 * draw must scan before it walks its rows. A cover pass takes the same path but records runs of
 * pixels it would make opaque into THiddenRows; later DrawTextured calls skip those pixels.
 */
#include "graphics/BlendRasterizer.h"

#include "graphics/BlendOps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tsukimi::raster {
namespace {

// Reset values of an edge table row; also the largest position accepted.
constexpr float EdgeReset = 16777215.0f;
// Largest gap Near accepts when testing whether two corners share an axis (1/16384 pixel).
constexpr float AxisTolerance = 1.0f / 16384.0f;

// The default, first 0 and last -1, is the empty range; callers test last < first.
struct TRows
{
    int first = 0, last = -1; // inclusive
};

// A negative parity skips nothing; otherwise rows whose low bit equals parity are left out, e.g.
// parity 1 skips every odd row.
bool Excluded(int row, int parity)
{
    return parity >= 0 && (row & 1) == parity;
}

// A count below 3 becomes 4, and one above 4 is capped at 4, so indexing the 4-entry arrays stays
// in bounds.
int VertexCount(const TVertexBlock& b)
{
    return b.count < 3 ? 4 : std::min<int>(b.count, 4);
}

bool FiniteIn(const float* values, int n, float limit)
{
    // Written as !(fabs <= limit) so a NaN, which fails every comparison, is rejected along with
    // values over the limit.
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(values[i]) <= limit)) return false; // NaN fails too
    return true;
}

// Positions beyond the edge table's range, NaN or infinite values draw
// nothing.
bool Acceptable(const TVertexBlock& b, int n, bool textured, bool third)
{
    // Texture coordinates only need to be finite: infinity exceeds the largest float.
    constexpr float any = std::numeric_limits<float>::max();
    if (!FiniteIn(b.x, n, EdgeReset) || !FiniteIn(b.y, n, EdgeReset)) return false;
    if (textured && (!FiniteIn(b.u, n, any) || !FiniteIn(b.v, n, any))) return false;
    if (third && (!FiniteIn(b.u2, n, any) || !FiniteIn(b.v2, n, any))) return false;
    return true;
}

bool Near(float a, float b)
{
    return std::fabs(a - b) <= AxisTolerance;
}

bool HalfFraction(float x)
{
    const float f = std::fabs(x - std::trunc(x));
    return f >= 0.49f && f <= 0.51f;
}

struct TEdgeCursor
{
    float x, u, v, u2, v2;
};

// Puts xMin above and xMax below every accepted x, so the first Record on a row sets both ends. A
// row no edge reaches keeps xMax < xMin and reads as empty.
void ResetRows(std::vector<TEdgeEntry>& table, TRows rows)
{
    for (int r = rows.first; r <= rows.last; ++r) {
        table[static_cast<size_t>(r)].xMin = EdgeReset;
        table[static_cast<size_t>(r)].xMax = -EdgeReset;
    }
}

// Widens the row's span; the texture coordinates are stored from the same edge sample that gave
// the new extreme x. A tie keeps the earlier edge's values.
void Record(TEdgeEntry& e, const TEdgeCursor& c)
{
    if (c.x < e.xMin) {
        e.xMin = c.x;
        e.uMin = c.u;
        e.vMin = c.v;
        e.u2Min = c.u2;
        e.v2Min = c.v2;
    }
    if (c.x > e.xMax) {
        e.xMax = c.x;
        e.uMax = c.u;
        e.vMax = c.v;
        e.u2Max = c.u2;
        e.v2Max = c.v2;
    }
}

// Adds the edge from vertex a to vertex b (a above b) to the rows.
void ScanEdge(std::vector<TEdgeEntry>& table, const TVertexBlock& blk, int a, int b, TRows rows,
              int parity)
{
    const float height = blk.y[b] - blk.y[a];
    // Edges under 0.001 high, or with a NaN height, add nothing. The rows at a horizontal edge's
    // height are reached by the edges that meet it.
    if (!(height >= 0.001f)) return;
    // Roughly ceil: the first whole row at or below the upper vertex. For an edge from y 2.3 to
    // 5.0 this gives row 3, and the next line gives row 4 (5.0 - 0.0001 truncates to 4), so the
    // rows are 3 .. 4.
    const int start = std::max(rows.first, TruncSaturate(double{blk.y[a]} + 0.9999));
    const int end = std::min(rows.last, TruncSaturate(double{blk.y[b]} - 0.0001));
    if (end < start) return;
    const TEdgeCursor step{(blk.x[b] - blk.x[a]) / height, (blk.u[b] - blk.u[a]) / height,
                           (blk.v[b] - blk.v[a]) / height, (blk.u2[b] - blk.u2[a]) / height,
                           (blk.v2[b] - blk.v2[a]) / height};
    // When y[a] lies within 0.0001 above a whole row, start rounds down to that row; the clamp
    // keeps t from going negative there.
    const float t = std::max(0.0f, static_cast<float>(start) - blk.y[a]);
    TEdgeCursor c{blk.x[a] + step.x * t, blk.u[a] + step.u * t, blk.v[a] + step.v * t,
                  blk.u2[a] + step.u2 * t, blk.v2[a] + step.v2 * t};
    // Excluded rows still advance the cursor, so every recorded row keeps the position of its own
    // y.
    for (int r = start; r <= end; ++r) {
        if (!Excluded(r, parity)) Record(table[static_cast<size_t>(r)], c);
        c.x += step.x;
        c.u += step.u;
        c.v += step.v;
        c.u2 += step.u2;
        c.v2 += step.v2;
    }
}

// Builds the edge table of the rows the polygon may touch.
TRows ScanPolygon(TALSGBitmap& dst, const TVertexBlock& blk, int n, int clipTop, int clipBottom)
{
    const int lo = std::max(0, clipTop);
    // clipBottom is exclusive, hence the - 1.
    const int hi = std::min(dst.Height(), clipBottom) - 1;
    if (hi < lo) return {};
    float minY = blk.y[0], maxY = blk.y[0];
    for (int i = 1; i < n; ++i) {
        minY = std::min(minY, blk.y[i]);
        maxY = std::max(maxY, blk.y[i]);
    }
    // The polygon's y range is widened by two rows each side and clipped. Reset covers every row
    // ScanEdge may write and every row the span walk reads, so stale entries from earlier draws
    // are never used.
    const TRows rows{std::max(lo, TruncSaturate(double{minY} - 2.0)),
                     std::min(hi, TruncSaturate(double{maxY} + 2.0))};
    if (rows.last < rows.first) return {};
    std::vector<TEdgeEntry>& table = dst.EdgeTable();
    ResetRows(table, rows);
    for (int i = 0; i < n; ++i) {
        int a = i, b = (i + 1) % n;
        // ScanEdge needs vertex a above vertex b.
        if (blk.y[a] > blk.y[b]) std::swap(a, b);
        ScanEdge(table, blk, a, b, rows, dst.LineParity());
    }
    return rows;
}

// First and last pixel of a row's span; last < first when empty.
struct TSpanRange
{
    int first, last;
};

// Same rounding as the rows: the first pixel is ceil(xMin) and the last is the last whole x below
// xMax, clipped to 0 .. width - 1. xMin 1.2 and xMax 4.0 give pixels 2 .. 3.
TSpanRange SpanOf(const TEdgeEntry& e, int width)
{
    return {std::max(0, TruncSaturate(double{e.xMin} + 0.9999)),
            std::min(width - 1, TruncSaturate(double{e.xMax} - 0.0001))};
}

bool Outside(const TEdgeEntry& e, int width)
{
    // A row no edge reached still holds xMax = -EdgeReset, so it counts as outside as well.
    return e.xMax < 0.0f || e.xMin > static_cast<float>(width - 1);
}

// Whether every position start + i * step (i < count) reads inside the
// source and its one-pixel border, for both filters.
bool Readable(int32_t start, int32_t step, int count, int size)
{
    // The last position is computed in 64 bits, so step * count cannot overflow.
    const int64_t end = int64_t{start} + int64_t{step} * (count - 1);
    const int64_t lo = std::min<int64_t>(start, end), hi = std::max<int64_t>(start, end);
    // Positions are 16.16. They may run from -1.0 up to one unit short of size + 1, a one-pixel
    // border on each side; for size 100 the highest allowed is 101 * 65536 - 1.
    return lo >= -65536 && hi <= (int64_t{size} + 1) * 65536 - 1;
}

// Per-draw set-up shared by the span functions. args is rewritten for each row and each piece of a
// row.
struct TDraw
{
    const TKernelTable* kernels;
    // Pixels to skip (null: none); or, for a cover pass, where the covered
    // pixels go (then nothing is drawn) and the source's opaque blocks.
    const THiddenRows* hidden;
    THiddenRows* cover;
    const TOpaqueBlocks* opaque;
    TKernelFilter filter;
    TKernelComposition composition;
    const TTransition* transition;
    int sourceWidth, sourceHeight, thirdWidth, thirdHeight;
    const TALSGBitmap* mask;
    TSpanArgs args;
};

TSpanKernel Pick(const TDraw& d, TKernelGeometry g)
{
    // Transition kernels come first. The scaled-rows kernel is used only while AxisSpans has set
    // args.scaled, and only for Row geometry.
    if (d.transition) return d.kernels->Transition(g, d.filter, d.transition->kind);
    if (d.args.scaled && g == TKernelGeometry::Row)
        return d.kernels->scaledRows[static_cast<int>(d.composition)];
    return d.kernels->Span(g, d.filter, d.composition);
}

// Effective steps of a geometry.
struct TSteps
{
    int32_t du, dv, du2, dv2;
};

// Unscaled geometry steps exactly one source pixel per destination pixel (0x10000). Only General
// geometry keeps the vertical steps, so V is constant along Row and Unscaled spans.
TSteps StepsOf(const TSpanArgs& a, TKernelGeometry g)
{
    const bool general = g == TKernelGeometry::General;
    return {g == TKernelGeometry::Unscaled ? 0x10000 : a.du, general ? a.dv : 0, a.du2,
            general ? a.dv2 : 0};
}

// floor(a / b) and ceil(a / b), b != 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    // Division truncates towards zero, so a remainder with mixed signs needs one less: -7 / 2
    // gives q = -3, floored to -4.
    return a % b != 0 && (a < 0) != (b < 0) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    // A remainder with matching signs needs one more: 7 / 2 gives 3, raised to 4.
    return a % b != 0 && (a < 0) == (b < 0) ? q + 1 : q;
}

// The i in 0 .. count - 1 with lo <= p + i * dp <= hi.
TPixelRun Solve(int64_t p, int64_t dp, int64_t lo, int64_t hi, int count)
{
    if (dp == 0) return lo <= p && p <= hi ? TPixelRun{0, count - 1} : TPixelRun{};
    // Dividing by a negative step flips the inequality, so lo and hi swap roles. For p 0, dp
    // 0x8000, lo 0x10000, hi 0x2FFFF and count 10: first = ceil(65536 / 32768) = 2 and last =
    // floor(196607 / 32768) = 5.
    const int64_t first = dp > 0 ? CeilDiv(lo - p, dp) : CeilDiv(hi - p, dp);
    const int64_t last = dp > 0 ? FloorDiv(hi - p, dp) : FloorDiv(lo - p, dp);
    // The result is clipped to 0 .. count - 1 and is empty (first > last) when no index fits.
    return {static_cast<int>(std::max<int64_t>(first, 0)),
            static_cast<int>(std::min<int64_t>(last, count - 1))};
}

TPixelRun Intersect(TPixelRun a, TPixelRun b)
{
    return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

// The pixels of a span whose samples read only pixels of the source's
// opaque blocks: for each block the span crosses, the pixels whose taps lie
// in its rows (with the next block's for the lower bilinear taps) and its
// columns; the longest run of touching pieces.
TPixelRun OpaqueSamples(const TDraw& d, TKernelGeometry g)
{
    const TSpanArgs& a = d.args;
    const TSteps s = StepsOf(a, g);
    const bool bilinear = d.filter == TKernelFilter::Bilinear;
    // Bilinear taps start half a pixel back (0x8000) and read one more column and one more row
    // (tap 1).
    const int64_t off = bilinear ? 0x8000 : 0, tap = bilinear ? 1 : 0;
    const int64_t v0 = int64_t{a.v} - off, v1 = v0 + int64_t{s.dv} * (a.count - 1);
    const std::vector<TPixelRun>& blocks = d.opaque->blocks;
    const int rows = TOpaqueBlocks::BlockRows, height = d.opaque->height;
    const int64_t lastBlock = static_cast<int64_t>(blocks.size()) - 1;
    // k0 .. k1 are the opaque blocks that the span's V range touches, clipped to the existing
    // blocks.
    const int64_t k0 = std::max<int64_t>(0, (std::min(v0, v1) >> 16) / rows);
    const int64_t k1 = std::min(lastBlock, (std::max(v0, v1) >> 16) / rows);
    TPixelRun best, current;
    // At most 16 blocks are examined per span.
    for (int64_t k = k0; k <= k1 && k - k0 < 16; ++k) {
        TPixelRun columns = blocks[static_cast<size_t>(k)];
        const int64_t top = k * rows;
        // The last block is cut short at the source height.
        int64_t bottom = std::min<int64_t>(top + rows, height) - 1;
        if (bilinear) {
            // The lower taps of the block's last row lie in the next block.
            const TPixelRun joined = k < lastBlock
                                         ? Intersect(columns, blocks[static_cast<size_t>(k + 1)])
                                         : TPixelRun{};
            if (joined.Length() > 1)
                columns = joined;
            else
                --bottom;
        }
        // A block needs more than tap opaque columns, so that both horizontal taps can fall inside
        // it.
        if (columns.Length() <= tap || bottom < top) continue;
        const TPixelRun byRow = Solve(v0, s.dv, top << 16, (bottom << 16) + 0xFFFF, a.count);
        const TPixelRun byColumn =
            Solve(int64_t{a.u} - off, s.du, int64_t{columns.first} << 16,
                  (int64_t{columns.last - static_cast<int>(tap)} << 16) + 0xFFFF, a.count);
        const TPixelRun piece = Intersect(byRow, byColumn);
        if (piece.Empty()) continue;
        // Pieces that overlap or touch are merged; a gap starts a new run, and best keeps the
        // longest run seen.
        if (!current.Empty() && piece.first <= current.last + 1 && current.first <= piece.last + 1)
            current = {std::min(current.first, piece.first), std::max(current.last, piece.last)};
        else
            current = piece;
        if (current.Length() > best.Length()) best = current;
    }
    return best;
}

// Moves the args' start positions `n` pixels along the span.
void Advance(TSpanArgs& a, TKernelGeometry g, int n)
{
    // Unsigned arithmetic makes the wrap-around defined. The start lands where n steps of the
    // kernel would have taken it, so a split span gives the same bits as an unsplit one.
    const TSteps s = StepsOf(a, g);
    const uint32_t k = static_cast<uint32_t>(n);
    a.u = static_cast<int32_t>(static_cast<uint32_t>(a.u) + k * static_cast<uint32_t>(s.du));
    a.v = static_cast<int32_t>(static_cast<uint32_t>(a.v) + k * static_cast<uint32_t>(s.dv));
    a.u2 = static_cast<int32_t>(static_cast<uint32_t>(a.u2) + k * static_cast<uint32_t>(s.du2));
    a.v2 = static_cast<int32_t>(static_cast<uint32_t>(a.v2) + k * static_cast<uint32_t>(s.dv2));
}

void RunKernel(TDraw& d, TALSGBitmap& dst, int r, int first, int count, TKernelGeometry g)
{
    // The start positions are whatever args already holds; only the count, the destination pointer
    // and the mask pointer are set here.
    TSpanArgs& a = d.args;
    a.count = count;
    a.destination = dst.Row(r) + first;
    a.mask = d.mask ? d.mask->Row(r) + first : nullptr;
    Pick(d, g)(a);
}

// Calls the kernel for pixels first .. last of row r with the args' start
// positions, when every read stays inside the sources; the row's hidden
// pixels are left out (the pieces on either side are drawn with their
// positions moved along, so every pixel drawn gets the same bits). A cover
// pass records the pixels the span would make opaque instead.
void RunSpan(TDraw& d, TALSGBitmap& dst, int r, TSpanRange span, TKernelGeometry g)
{
    TSpanArgs& a = d.args;
    // A start more than one pixel before the source drops the whole span.
    if (a.u < -65536 || a.v < -65536) return;
    a.count = span.last - span.first + 1;
    const TSteps s = StepsOf(a, g);
    if (!Readable(a.u, s.du, a.count, d.sourceWidth) ||
        !Readable(a.v, s.dv, a.count, d.sourceHeight))
        return;
    if (d.transition) {
        if (!Readable(a.u2, s.du2, a.count, d.thirdWidth) ||
            !Readable(a.v2, s.dv2, a.count, d.thirdHeight))
            return;
    }
    if (d.cover) {
        // A cover pass records row-relative runs into the THiddenRows and draws nothing.
        const TPixelRun covered = OpaqueSamples(d, g);
        if (!covered.Empty())
            d.cover->Add(r, {span.first + covered.first, span.first + covered.last});
        return;
    }
    const TPixelRun hidden =
        d.hidden && !a.scaled ? Intersect(d.hidden->Row(r), {span.first, span.last}) : TPixelRun{};
    if (hidden.Empty()) return RunKernel(d, dst, r, span.first, a.count, g);
    // The piece left of the hidden run uses the span's own start; the piece to the right starts
    // from a restored copy moved past the hidden run.
    const TSpanArgs whole = a;
    if (hidden.first > span.first) RunKernel(d, dst, r, span.first, hidden.first - span.first, g);
    if (hidden.last < span.last) {
        a = whole;
        Advance(a, g, hidden.last + 1 - span.first);
        RunKernel(d, dst, r, hidden.last + 1, span.last - hidden.last, g);
    }
    // args ends as the whole span set it.
    a = whole;
}

void GeneralSpans(TDraw& d, TALSGBitmap& dst, TRows rows)
{
    const std::vector<TEdgeEntry>& table = dst.EdgeTable();
    const int parity = dst.LineParity();
    for (int r = rows.first; r <= rows.last; ++r) {
        if (Excluded(r, parity)) continue;
        const TEdgeEntry& e = table[static_cast<size_t>(r)];
        if (Outside(e, dst.Width())) continue;
        const float w = e.xMax - e.xMin;
        // A row narrower than 0.001 gets zero steps, so all of its pixels take the xMin end's
        // coordinates.
        const bool stepped = w > 0.001f;
        const float du = stepped ? (e.uMax - e.uMin) / w : 0.0f;
        const float dv = stepped ? (e.vMax - e.vMin) / w : 0.0f;
        const float du2 = stepped ? (e.u2Max - e.u2Min) / w : 0.0f;
        const float dv2 = stepped ? (e.v2Max - e.v2Min) / w : 0.0f;
        const TSpanRange span = SpanOf(e, dst.Width());
        if (span.last < span.first) continue;
        // Distance from xMin to the first pixel, used to move the start coordinates along the row.
        const float off = std::max(0.0f, static_cast<float>(span.first) - e.xMin);
        TSpanArgs& a = d.args;
        a.u = ToFixed(e.uMin + du * off);
        a.v = ToFixed(e.vMin + dv * off);
        a.u2 = ToFixed(e.u2Min + du2 * off);
        a.v2 = ToFixed(e.v2Min + dv2 * off);
        a.du = ToFixed(du);
        a.dv = ToFixed(dv);
        a.du2 = ToFixed(du2);
        a.dv2 = ToFixed(dv2);
        // When V (and V2 for a transition) changes by at most one 16.16 unit per pixel, the row
        // kernel is used and V is held at its start value.
        const bool constantV =
            a.dv >= -1 && a.dv <= 1 && (!d.transition || (a.dv2 >= -1 && a.dv2 <= 1));
        RunSpan(d, dst, r, span, constantV ? TKernelGeometry::Row : TKernelGeometry::General);
    }
}

// Classes 0 and 1: the x and U range of the first scanned row for every
// row, V at each row's x minimum.
void AxisSpans(TDraw& d, TALSGBitmap& dst, TRows rows, TKernelGeometry g)
{
    const std::vector<TEdgeEntry>& table = dst.EdgeTable();
    const int parity = dst.LineParity();
    // The first row that is neither excluded nor empty provides the x span and U range used for
    // every row.
    int first = rows.first;
    while (first <= rows.last &&
           (Excluded(first, parity) ||
            table[static_cast<size_t>(first)].xMax < table[static_cast<size_t>(first)].xMin))
        ++first;
    if (first > rows.last) return;
    const TEdgeEntry& e0 = table[static_cast<size_t>(first)];
    const float w = e0.xMax - e0.xMin;
    // A first row narrower than 0.001 pixel, or off the destination, draws nothing for the whole
    // quad.
    if (w < 0.001f || Outside(e0, dst.Width())) return;
    const TSpanRange span = SpanOf(e0, dst.Width());
    if (span.last < span.first) return;
    const float du = (e0.uMax - e0.uMin) / w, du2 = (e0.u2Max - e0.u2Min) / w;
    const float off = std::max(0.0f, static_cast<float>(span.first) - e0.xMin);
    const int32_t u = ToFixed(e0.uMin + du * off), u2 = ToFixed(e0.u2Min + du2 * off);
    // Every row samples the same columns: a bilinear draw makes their
    // tables once and each source row's horizontal pass once.
    TScaledRows scaled;
    if (g == TKernelGeometry::Row && d.filter == TKernelFilter::Bilinear && !d.transition &&
        !d.cover && d.kernels->scaledRows[static_cast<int>(d.composition)]) {
        scaled.Prepare(span.last - span.first + 1, u, ToFixed(du));
        // args.scaled points at a local, and it is cleared at the end of the function before that
        // local goes out of scope.
        d.args.scaled = &scaled;
    }
    for (int r = first; r <= rows.last; ++r) {
        if (Excluded(r, parity)) continue;
        const TEdgeEntry& e = table[static_cast<size_t>(r)];
        // Empty rows are skipped; every other row reuses the first row's span, and only V comes
        // from its own row.
        if (e.xMax < e.xMin) continue;
        TSpanArgs& a = d.args;
        a.u = u;
        a.u2 = u2;
        a.du = ToFixed(du);
        a.du2 = ToFixed(du2);
        a.dv = a.dv2 = 0;
        a.v = ToFixed(e.vMin);
        a.v2 = ToFixed(e.v2Min);
        RunSpan(d, dst, r, span, g);
    }
    d.args.scaled = nullptr;
}

const TALSGBitmap* UsableMask(const TALSGBitmap& dst)
{
    const TALSGBitmap* m = dst.MaskLink();
    // A linked mask of a different size from the destination is ignored.
    return m && m->Width() == dst.Width() && m->Height() == dst.Height() ? m : nullptr;
}

TKernelComposition ChooseComposition(bool mask, int op, int opacity, bool sourceOpaque,
                                     uint32_t multiply, uint32_t add)
{
    // No mask and normal blend, opacity 255, an opaque source, multiply 0xFFFFFF and add 0 give
    // Copy. A non-zero add gives Opaque, lower opacity or a non-opaque source gives Alpha, and a
    // mask or an operator gives General.
    if (mask || op != 0) return TKernelComposition::General;
    if (opacity != 255 || !sourceOpaque) return TKernelComposition::Alpha;
    return multiply == 0xFFFFFF && add == 0 ? TKernelComposition::Copy : TKernelComposition::Opaque;
}

void ScaleTexture(float* values, float size)
{
    // Coordinates are clamped to 0 .. 1 before scaling, so 0.5 on a 64-wide source becomes 32 and
    // 1.7 becomes 64.
    for (int i = 0; i < 4; ++i)
        values[i] = std::clamp(values[i], 0.0f, 1.0f) * size;
}

} // namespace

int32_t TruncSaturate(double x)
{
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

int32_t ToFixed(double x)
{
    // The 8192 bias keeps the value positive for x above -8192, so truncation acts as floor there,
    // and 0.51 rounds. x = 1.5 gives 8193.5 * 65536 + 0.51 = 536969216.51, truncated and less
    // 0x20000000 = 98304 (0x18000).
    const double scaled = (x + 8192.0) * 65536.0 + 0.51;
    if (std::isnan(scaled)) return 0;
    constexpr double limit = 4611686018427387904.0; // 2^62
    // The 2^62 clamp keeps the conversion to int64 in range for very large inputs.
    const int64_t t = static_cast<int64_t>(std::clamp(scaled, -limit, limit)) - 0x20000000;
    return static_cast<int32_t>(std::clamp<int64_t>(t, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

TQuadClass Classify(const TVertexBlock& b)
{
    // Triangles are always General.
    if (VertexCount(b) != 4) return TQuadClass::General;
    // In the order top-left, top-right, bottom-right, bottom-left: left and right sides vertical,
    // top and bottom horizontal, U shared per column and V shared per row.
    const bool aligned = Near(b.x[0], b.x[3]) && Near(b.x[1], b.x[2]) && Near(b.y[0], b.y[1]) &&
                         Near(b.y[3], b.y[2]) && Near(b.u[0], b.u[3]) && Near(b.u[1], b.u[2]) &&
                         Near(b.v[0], b.v[1]) && Near(b.v[3], b.v[2]);
    if (!aligned) return TQuadClass::General;
    const float w = b.x[2] - b.x[0], h = b.y[2] - b.y[0];
    const float tw = b.u[2] - b.u[0], th = b.v[2] - b.v[0];
    // Unscaled means not flipped and the same size as its texture area to within 0.1 pixel.
    const bool unscaled = w >= 0 && h >= 0 && tw >= 0 && th >= 0 && std::fabs(w - tw) < 0.1f &&
                          std::fabs(h - th) < 0.1f;
    return unscaled ? TQuadClass::Unscaled : TQuadClass::AxisAligned;
}

namespace {

// A textured draw (or its cover pass, `cover` set) through d: its set-up
// and its scan.
void Textured(TDraw& d, TALSGBitmap& destination, const TALSGBitmap& source, bool sourceOpaque,
              TVertexBlock block, const TDrawParams& params, const TTransition* transition)
{
    if (params.opacity <= 0) return;
    if (source.Width() <= 0 || source.Height() <= 0) return;
    if (destination.Width() <= 0 || destination.Height() <= 0) return;
    const TALSGBitmap* third = transition ? transition->third : nullptr;
    if (transition && (!third || third->Width() <= 0 || third->Height() <= 0)) return;
    const int n = VertexCount(block);
    // The count is normalised so every later step sees the same vertex count.
    block.count = n;
    // Validation runs on the normalised values, before scaling.
    if (!Acceptable(block, n, true, third != nullptr)) return;
    ScaleTexture(block.u, static_cast<float>(source.Width()));
    ScaleTexture(block.v, static_cast<float>(source.Height()));
    if (third) {
        ScaleTexture(block.u2, static_cast<float>(third->Width()));
        ScaleTexture(block.v2, static_cast<float>(third->Height()));
    }
    const TQuadClass cls = Classify(block);
    bool bilinear = params.filter == 2;
    // An unscaled quad whose position and texture start both lie on half pixels is drawn with the
    // nearest filter even when bilinear was asked for.
    if (cls == TQuadClass::Unscaled && HalfFraction(block.x[0]) && HalfFraction(block.y[0]) &&
        HalfFraction(block.u[0]) && HalfFraction(block.v[0]))
        bilinear = false;

    d.filter = bilinear ? TKernelFilter::Bilinear : TKernelFilter::Nearest;
    d.transition = transition;
    d.sourceWidth = source.Width();
    d.sourceHeight = source.Height();
    d.thirdWidth = third ? third->Width() : 0;
    d.thirdHeight = third ? third->Height() : 0;
    d.mask = UsableMask(destination);
    const int opacity = std::min(255, params.opacity);
    const uint32_t multiply = params.multiply & 0xFFFFFF, add = params.add & 0xFFFFFF;
    const int op = blend::BlendOperator(params.blendMode);
    d.composition = ChooseComposition(d.mask != nullptr, op, opacity, sourceOpaque, multiply, add);
    // Only a draw whose opaque samples replace the destination covers it.
    if (d.cover && (d.mask || op != 0 || opacity != 255 || multiply != 0xFFFFFF || transition))
        return;
    TSpanArgs& a = d.args;
    a.source = {source.Origin(), source.StridePixels(), source.Width()};
    a.opaqueSource = sourceOpaque;
    if (third) {
        a.third = {third->Origin(), third->StridePixels(), third->Width()};
        a.h = std::clamp(transition->h, 0, 255);
        const TSoftWipeParameters wipe = SoftWipeParameters(a.h, transition->softness);
        a.wipeThreshold = wipe.threshold;
        a.wipeScale = wipe.scale;
    }
    // The same layout that ApplyModulation reads: opacity in the top byte, multiply below it.
    a.modulation = static_cast<uint32_t>(opacity) << 24 | multiply;
    a.add = add;
    a.op = op;

    // Scanning comes after the args are set, because the span walk calls the kernels straight
    // away.
    const TRows rows = ScanPolygon(destination, block, n, params.clipTop, params.clipBottom);
    if (rows.last < rows.first) return;
    if (cls == TQuadClass::General)
        GeneralSpans(d, destination, rows);
    else
        AxisSpans(d, destination, rows,
                  cls == TQuadClass::Unscaled ? TKernelGeometry::Unscaled : TKernelGeometry::Row);
}

} // namespace

void DrawTextured(TALSGBitmap& destination, const TALSGBitmap& source, bool sourceOpaque,
                  TVertexBlock block, const TDrawParams& params, const TTransition* transition,
                  const TKernelTable& kernels)
{
    // A fresh TDraw per call; params.hidden decides which pixels are skipped.
    TDraw d{};
    d.kernels = &kernels;
    d.hidden = params.hidden;
    Textured(d, destination, source, sourceOpaque, block, params, transition);
}

void CoverTextured(TALSGBitmap& destination, const TALSGBitmap& source, TVertexBlock block,
                   const TDrawParams& params, THiddenRows& hidden)
{
    const TOpaqueBlocks& opaque = source.OpaqueBlocks();
    // A source without opaque blocks covers nothing.
    if (opaque.Empty()) return;
    TDraw d{};
    d.kernels = &ActiveKernels();
    d.cover = &hidden;
    d.opaque = &opaque;
    // The false sourceOpaque only affects the composition, and no kernel runs in a cover pass.
    Textured(d, destination, source, false, block, params, nullptr);
}

void FillPolygon(TALSGBitmap& destination, const TVertexBlock& block, int clipTop, int clipBottom,
                 int blendMode, uint32_t colour, const TKernelTable& kernels)
{
    if (destination.Width() <= 0 || destination.Height() <= 0) return;
    const int n = VertexCount(block);
    if (!Acceptable(block, n, false, false)) return;
    // Only X and Y are copied; the texture fields keep their defaults.
    TVertexBlock shape;
    std::copy(block.x, block.x + 4, shape.x);
    std::copy(block.y, block.y + 4, shape.y);
    shape.count = n;
    const TRows rows = ScanPolygon(destination, shape, n, clipTop, clipBottom);
    const TALSGBitmap* mask = UsableMask(destination);
    const int op = blend::BlendOperator(blendMode);
    // The opaque fill kernel is used only for a normal blend with no mask and alpha 255.
    const bool opaque = !mask && op == 0 && (colour >> 24) == 0xFF;
    const TFillKernel fill = opaque ? kernels.fillOpaque : kernels.fillGeneral;
    const std::vector<TEdgeEntry>& table = destination.EdgeTable();
    for (int r = rows.first; r <= rows.last; ++r) {
        if (Excluded(r, destination.LineParity())) continue;
        const TEdgeEntry& e = table[static_cast<size_t>(r)];
        if (Outside(e, destination.Width())) continue;
        const TSpanRange span = SpanOf(e, destination.Width());
        if (span.last < span.first) continue;
        fill(destination.Row(r) + span.first, span.last - span.first + 1, colour, op,
             mask ? mask->Row(r) + span.first : nullptr);
    }
}

} // namespace tsukimi::raster
