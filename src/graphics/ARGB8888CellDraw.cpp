/*
 * Records draw commands (image rectangles, fills, textured and transition quads, mask levels and
 * transform pushes) into a log, and Render turns that log into one frame drawn in horizontal bands
 * of BandRows rows. Render scales the log, appends an opaque background, sorts by priority, depth
 * and recording order, and runs the transform stack. It then projects and culls each record and
 * copies it into every band its rows span, emptying a band's list first when an opaque record
 * covers the whole band. A band is redrawn only when its list differs from the one it drew last
 * frame, when it was invalidated, or while an afterimage is running, and pixels hidden under
 * opaque images are skipped. The log and pushed transforms are cleared at the end of each Render,
 * so the Add calls must be repeated every frame.
 */
#include "graphics/ARGB8888CellDraw.h"

#include "graphics/BlendHalfLine.h"
#include "graphics/BlendOps.h"
#include "graphics/BlendTransitions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace tsukimi {
namespace {

// Depth of the plane that needs no perspective: a vertex at exactly this z keeps its x and y in
// ProjectAndCull, which is why AddQuad puts its 2D vertices here.
constexpr float ScreenPlane = 1000.0f;
// Mask state meaning nothing is masked; a mask level of 255 also ends masking, because it equals
// this value.
constexpr int NoMask = 255;
// Mask state after a mask-drawing entry; it lies outside 0..255, so it never equals a recorded
// level.
constexpr int MaskDrawing = 4095;
// Sort key for the background fill that Render appends, far below any ordinary priority so that
// the background sorts first and is drawn beneath everything.
constexpr double BackgroundPriority = -65530;

// Normalises a vertex count: below 3 means a four-vertex quad, and anything above 4 is capped, so
// 0 gives 4, 3 gives 3 and 7 gives 4.
int VertexCount(int count)
{
    return count < 3 ? 4 : std::min(count, 4);
}

// Only the low 32 bits of the millisecond count are kept, so the value wraps around.
uint32_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Bilinear mix of four corner values ordered 0 top-left, 1 top-right, 2 bottom-right, 3
// bottom-left; s runs across and t runs down, so s = 0.5, t = 0 gives the midpoint of p[0] and
// p[1].
float Mix(const float (&p)[4], double s, double t)
{
    const double top = (1 - s) * p[0] + s * p[1];
    const double bottom = (1 - s) * p[3] + s * p[2];
    return static_cast<float>((1 - t) * top + t * bottom);
}

// The grid cell (c, r) of a quad, every value mixed bilinearly from the corners.
TCellVertices GridCell(const TCellVertices& q, int c, int r, int columns, int rows, bool third)
{
    // Starting from a copy keeps fields that are not mixed, such as count, and also keeps u2 and
    // v2 unchanged when no third image is used.
    TCellVertices out = q;
    // For columns = 2 and c = 1 this gives s0 = 0.5 and s1 = 1; the four corner parameters below
    // follow the same corner order as Mix.
    const double s0 = static_cast<double>(c) / columns, s1 = static_cast<double>(c + 1) / columns;
    const double t0 = static_cast<double>(r) / rows, t1 = static_cast<double>(r + 1) / rows;
    const double ss[4] = {s0, s1, s1, s0}, ts[4] = {t0, t0, t1, t1};
    for (int i = 0; i < 4; ++i) {
        out.x[i] = Mix(q.x, ss[i], ts[i]);
        out.y[i] = Mix(q.y, ss[i], ts[i]);
        out.z[i] = Mix(q.z, ss[i], ts[i]);
        out.u[i] = Mix(q.u, ss[i], ts[i]);
        out.v[i] = Mix(q.v, ss[i], ts[i]);
        if (third) {
            out.u2[i] = Mix(q.u2, ss[i], ts[i]);
            out.v2[i] = Mix(q.v2, ss[i], ts[i]);
        }
    }
    return out;
}

bool IsTransition(TCellKind kind)
{
    return kind == TCellKind::CrossFade || kind == TCellKind::SoftWipe ||
           kind == TCellKind::RuleMask || kind == TCellKind::MaskCrossFade ||
           kind == TCellKind::MaskSoftWipe || kind == TCellKind::MaskRuleMask;
}

bool IsMaskDraw(TCellKind kind)
{
    return kind == TCellKind::MaskQuad || kind == TCellKind::MaskCrossFade ||
           kind == TCellKind::MaskSoftWipe || kind == TCellKind::MaskRuleMask;
}

bool IsScreenDraw(TCellKind kind)
{
    // True for kinds whose enumerator value lies in 0..4; only these get the off-screen,
    // degenerate and covering checks in Render.
    return static_cast<int>(kind) >= 0 && static_cast<int>(kind) <= 4;
}

// Kinds whose vertices the render-wide scale and offset move.
bool IsScalable(TCellKind kind)
{
    return kind == TCellKind::Quad || kind == TCellKind::CrossFade || kind == TCellKind::SoftWipe ||
           kind == TCellKind::RuleMask || IsMaskDraw(kind);
}

// Perspective onto the screen plane; true when the record is culled.
bool ProjectAndCull(TCellRecord& r, int width, int height)
{
    // Vertices are changed in place, so a caller that keeps the record sees projected positions
    // even when it ends up culled.
    TCellVertices& v = r.vertices;
    const int n = VertexCount(v.count);
    bool allNear = true;
    // A NaN depth fails the test, so only a record whose every vertex is truly nearer than 10 is
    // dropped outright.
    for (int i = 0; i < n; ++i)
        if (!(v.z[i] < 10)) allNear = false;
    if (allNear) return true;
    const double cx = width / 2.0, cy = height / 2.0;
    for (int i = 0; i < n; ++i) {
        if (v.z[i] == ScreenPlane) continue;
        // Scales the distance from the screen centre by 1000 / z, with z held at 10 or more: a
        // vertex at z = 2000 moves halfway toward the centre, and one at z = 500 moves twice as
        // far out.
        const double f = 1000.0 / std::max(static_cast<double>(v.z[i]), 10.0);
        v.x[i] = static_cast<float>(cx + (v.x[i] - cx) * f);
        v.y[i] = static_cast<float>(cy + (v.y[i] - cy) * f);
    }
    auto cross = [&v](int a, int b, int c) {
        return (static_cast<double>(v.x[b]) - v.x[a]) * (static_cast<double>(v.y[c]) - v.y[a]) -
               (static_cast<double>(v.y[b]) - v.y[a]) * (static_cast<double>(v.x[c]) - v.x[a]);
    };
    // Signed areas of triangles 0-1-2 and 0-2-3; their signs give the winding, and for a triangle
    // the second one is left at 0.
    const double c1 = cross(0, 1, 2);
    const double c2 = n == 4 ? cross(0, 2, 3) : 0;
    // Mode 1 culls a quad unless both halves are non-negative (NaN culls as well); mode 2 culls if
    // either half is positive. Every other mode never culls.
    if (r.cullMode == 1) return n == 3 ? c1 < 0 : !(c1 >= 0 && c2 >= 0);
    if (r.cullMode == 2) return c1 > 0 || (n == 4 && c2 > 0);
    return false;
}

bool CoversByMode(int mode, int opacity, uint32_t add, uint32_t multiply, bool fill)
{
    // Only a fully opaque record can replace what lies below it.
    if (opacity != 255) return false;
    switch (mode) {
    case 1:
    case 2:
    case 3:
        return true;
    case 4:
    case 7:
    case 9:
    case 10:
        // For a fill the colour that ends up drawn is AddColours(multiply, add); for an image only
        // add is checked, and it must be pure white.
        return (fill ? AddColours(multiply, add) : add) == 0xFFFFFF;
    case 5:
    case 8:
        return fill ? AddColours(multiply, add) == 0 : multiply == 0 && add == 0;
    default:
        return false;
    }
}

TVertexList ToVertexList(const TCellVertices& v, bool snap)
{
    TVertexList l;
    l.count = v.count;
    // Rounding is floor(f + 0.5), so 2.5 becomes 3 and -2.5 becomes -2.
    auto fix = [snap](float f) { return snap ? std::floor(f + 0.5f) : f; };
    for (int i = 0; i < 4; ++i) {
        // Positions are also moved up and left by half a pixel, so a snapped x of 3.4 becomes 2.5;
        // texture coordinates are only snapped.
        l.x[i] = fix(v.x[i]) - 0.5f;
        l.y[i] = fix(v.y[i]) - 0.5f;
        l.u[i] = fix(v.u[i]);
        l.v[i] = fix(v.v[i]);
        l.u2[i] = fix(v.u2[i]);
        l.v2[i] = fix(v.v2[i]);
    }
    return l;
}

TDrawParams ParamsOf(const TCellRecord& e, int clipTop, int filter)
{
    TDrawParams p;
    p.clipTop = clipTop;
    // The clip window is always exactly one band, starting at clipTop.
    p.clipBottom = clipTop + TARGB8888CellDraw::BandRows;
    p.filter = filter;
    p.blendMode = e.blendMode;
    p.opacity = e.opacity;
    p.multiply = e.multiply;
    p.add = e.add;
    return p;
}

// Whether an entry's opaque pixels replace what lies below (a normal blend
// at full opacity and white multiply of an image), and it is large enough
// for looking into its pixels to pay.
bool Occludes(const TCellRecord& e)
{
    // Only plain image quads qualify: a fill, a transition or a masked draw never records covered
    // rows.
    if (e.kind != TCellKind::Quad || !e.image || !e.image->Buffer() || e.opacity < 255 ||
        (e.multiply & 0xFFFFFF) != 0xFFFFFF || blend::BlendOperator(e.blendMode) != 0)
        return false;
    const int n = VertexCount(e.vertices.count);
    const auto [left, right] = std::minmax_element(e.vertices.x, e.vertices.x + n);
    const auto [top, bottom] = std::minmax_element(e.vertices.y, e.vertices.y + n);
    // The bounding box must be at least 64 pixels wide and 16 tall; a 63 by 100 image is not worth
    // the per-pixel scan.
    return *right - *left >= 64 && *bottom - *top >= 16;
}

} // namespace

int TruncateToInt(double value)
{
    // Saturating conversion: NaN gives 0, 3e9 gives INT_MAX, and values in range truncate toward
    // zero, so -2.7 gives -2.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

TARGB8888CellDraw::TARGB8888CellDraw() : clock_(SteadyMilliseconds)
{
    // Gives a usable 128 by 128 target, bands and mask before any explicit SetSize.
    SetSize(128, 128);
}

bool TARGB8888CellDraw::SetSize(int width, int height)
{
    // Sizes of zero or below, or sizes the image limits refuse, change nothing and return false.
    if (width < 1 || height < 1 || !TImageLimits{}.Allows(width, height)) return false;
    if (!target_.SetSize(width, height) || !secondary_.SetSize(width, height) ||
        !mask_.SetSize(width, height))
        return false;
    // An all-white mask is the unmasked state; FillMaskBand restores this white after every masked
    // band.
    mask_.FillRect(0, 0, 0xFFFFFFFF, height, width);
    width_ = width;
    height_ = height;
    // Band count is the row count rounded up, so a height of 2 * BandRows + 1 gives three bands,
    // the last one partly outside the image.
    const int count = (height + BandRows - 1) / BandRows;
    bands_.assign(static_cast<size_t>(count), TBand{});
    redrawCounts_.assign(static_cast<size_t>(count), 0);
    stack_.SetScreenSize(width, height);
    // Recorded commands were placed for the old size, so they are dropped along with the pushed
    // transforms.
    log_.clear();
    transforms_.clear();
    return true;
}

void TARGB8888CellDraw::Invalidate(int /*left*/, int top, int /*right*/, int bottom)
{
    // Only top and bottom matter, and they may come in either order; the bands are clamped, so
    // rows past the screen mark the last band.
    if (bands_.empty()) return;
    const int last = BandCount() - 1;
    const int first = std::clamp(std::min(top, bottom) / BandRows, 0, last);
    const int end = std::clamp(std::max(top, bottom) / BandRows, 0, last);
    // A forced band is reported as changed and its redraw count refreshed at the next Render, even
    // if its entries match the last frame.
    for (int i = first; i <= end; ++i)
        bands_[static_cast<size_t>(i)].forced = true;
}

void TARGB8888CellDraw::InvalidateAll()
{
    Invalidate(0, 0, width_, height_);
}

void TARGB8888CellDraw::StopAfterimage()
{
    // Cancels a requested start as well as every band's running afterimage count.
    afterimageRequest_ = false;
    for (TBand& b : bands_)
        b.afterimage = 0;
}

void TARGB8888CellDraw::Reset()
{
    log_.clear();
    transforms_.clear();
    for (TBand& b : bands_) {
        // Emptying previous makes every band that draws something next frame compare as different,
        // and InvalidateAll forces the empty ones too.
        b.previous.clear();
        b.current.clear();
    }
    StopAfterimage();
    InvalidateAll();
}

bool TARGB8888CellDraw::SaveBmp(TMemoryStream* stream)
{
    if (TALSGBitmap* buffer = target_.Buffer()) {
        for (int y = 0; y < buffer->Height(); ++y) {
            uint32_t* row = buffer->Row(y);
            for (int x = 0; x < buffer->Width(); ++x)
                row[x] |= 0xFF000000u;
        }
    }
    return target_.SaveBmp(stream);
}

// Runs the same projection and culling as Render on a lone set of vertices, writing the projected
// positions back even when the result is culled.
bool TARGB8888CellDraw::ProjectAndCullQuad(TCellVertices& vertices, int cullMode) const
{
    TCellRecord record;
    record.vertices = vertices;
    record.cullMode = cullMode;
    const bool culled = ProjectAndCull(record, width_, height_);
    vertices = record.vertices;
    return culled;
}

bool TARGB8888CellDraw::BandChanged(int band) const
{
    // changed is set by RedrawBand or by an invalidation during the last Render, and is false for
    // an out-of-range band.
    return band >= 0 && band < BandCount() && bands_[static_cast<size_t>(band)].changed;
}

const std::vector<TCellRecord>& TARGB8888CellDraw::BandEntries(int band) const
{
    // A shared empty list is returned for an out-of-range band, so callers always get a valid
    // reference.
    static const std::vector<TCellRecord> none;
    if (band < 0 || band >= BandCount()) return none;
    // After Render swaps the lists, previous holds the entries that the last frame drew in this
    // band.
    return bands_[static_cast<size_t>(band)].previous;
}

int TARGB8888CellDraw::AfterimageCount(int band) const
{
    return band >= 0 && band < BandCount() ? bands_[static_cast<size_t>(band)].afterimage : 0;
}

// --- Recording.

TCellRecord& TARGB8888CellDraw::Append(TCellKind kind, double priority, double depth)
{
    // Grows in steps of 256 records. Any growth moves the records, so the returned reference is
    // valid only until the next Append.
    if (log_.size() == log_.capacity()) log_.reserve(log_.size() + 256);
    TCellRecord& r = log_.emplace_back();
    r.kind = kind;
    r.priority = TruncateToInt(priority);
    // Depth is stored in 1/128 steps, so 0.5 becomes 64 and anything below 1/128 becomes 0.
    r.depth = TruncateToInt(depth * 128);
    // Sequence is the record's log index, the last tie-breaker when sorting.
    r.sequence = static_cast<int>(log_.size() - 1);
    return r;
}

void TARGB8888CellDraw::AddImageRect(const TARGB8888* image, int frame, int filter, int blendMode,
                                     uint32_t multiply, uint32_t add, int opacity, double priority,
                                     int sourceLeft, int sourceTop, int sourceRight,
                                     int sourceBottom, int x, int y)
{
    // A fully transparent image is not recorded at all.
    if (opacity == 0) return;
    TCellRecord& r = Append(TCellKind::Quad, priority, 0);
    r.image = image;
    r.imageFrame = frame;
    r.serial = image ? image->Serial() : 0;
    r.filter = filter;
    r.blendMode = blendMode;
    r.multiply = multiply;
    r.add = add;
    r.opacity = opacity;
    // Width and height are taken in double so that the difference of two large ints cannot
    // overflow.
    const double w = static_cast<double>(sourceRight) - sourceLeft;
    const double h = static_cast<double>(sourceBottom) - sourceTop;
    // The screen rectangle starts at (x, y) with the source rectangle's size, and the source
    // rectangle itself becomes the texture coordinates.
    r.vertices = RectangleCell(static_cast<float>(x), static_cast<float>(y),
                               static_cast<float>(x + w), static_cast<float>(y + h),
                               static_cast<float>(sourceLeft), static_cast<float>(sourceTop),
                               static_cast<float>(sourceRight), static_cast<float>(sourceBottom));
}

void TARGB8888CellDraw::AddFill(int alpha, int blendMode, uint32_t colour, double priority,
                                float left, float top, float right, float bottom)
{
    TCellRecord& r = Append(TCellKind::Quad, priority, 0);
    // With no image the record is drawn as a polygon fill whose colour is the low 24 bits in
    // multiply, and add is zeroed.
    r.filter = 1;
    r.blendMode = blendMode;
    r.multiply = colour & 0xFFFFFF;
    r.add = 0;
    r.opacity = alpha;
    r.vertices = RectangleCell(left, top, right, bottom);
}

void TARGB8888CellDraw::AddFillColour(uint32_t argb, int blendMode, double priority, float left,
                                      float top, float right, float bottom)
{
    // The alpha byte of the colour becomes the fill's opacity; the RGB part becomes the fill
    // colour in AddFill.
    AddFill(static_cast<int>(argb >> 24), blendMode, argb, priority, left, top, right, bottom);
}

void TARGB8888CellDraw::AddAlphaWipe(const TARGB8888* image, int threshold, int softness,
                                     int blendMode, uint32_t multiply, uint32_t add,
                                     double priority, int sourceLeft, int sourceTop,
                                     int sourceRight, int sourceBottom, int x, int y)
{
    // An alpha wipe is neither scaled by ScaleLog nor moved by the transform stack, so its
    // rectangle stays where it was recorded.
    TCellRecord& r = Append(TCellKind::AlphaWipe, priority, 0);
    r.image = image;
    r.serial = image ? image->Serial() : 0;
    r.blendMode = blendMode;
    r.multiply = multiply;
    r.add = add;
    // The wipe borrows opacity for its threshold and h for its softness, as DrawEntry passes them
    // on to DrawAlphaWipe.
    r.opacity = threshold;
    r.h = softness;
    const double w = static_cast<double>(sourceRight) - sourceLeft;
    const double h = static_cast<double>(sourceBottom) - sourceTop;
    r.vertices = RectangleCell(static_cast<float>(x), static_cast<float>(y),
                               static_cast<float>(x + w), static_cast<float>(y + h),
                               static_cast<float>(sourceLeft), static_cast<float>(sourceTop),
                               static_cast<float>(sourceRight), static_cast<float>(sourceBottom));
}

void TARGB8888CellDraw::AddStyled(TCellKind kind, const TCellVertices& vertices,
                                  const TCellStyle& s)
{
    TCellRecord base;
    base.kind = kind;
    base.blendMode = s.blendMode;
    base.filter = s.filter;
    base.image = s.image;
    // A third image is kept only for the transition kinds; others always drop it.
    base.third = IsTransition(kind) ? s.third : nullptr;
    base.cullMode = s.cullMode;
    base.opacity = s.opacity;
    base.add = s.add;
    base.multiply = s.multiply;
    // The two serials are combined with a bitwise OR into the one value that represents the
    // images' state.
    base.serial = (s.image ? s.image->Serial() : 0) | (base.third ? base.third->Serial() : 0);
    base.h = s.h;
    base.g = s.g;
    base.imageFrame = s.imageFrame;
    base.thirdFrame = s.thirdFrame;
    base.noCull = s.noCull;
    TCellVertices v = vertices;
    // Same normalisation as VertexCount, stored back so the count itself is in 3..4.
    v.count = v.count < 3 ? 4 : std::min(v.count, 4);
    const int cells = s.columns * s.rows;
    // A quad is split only into 2 to 16 cells: 3 columns by 2 rows gives six records, while 5 by 4
    // (20 cells) or 1 by 1 stays one record.
    const bool grid = s.columns > 0 && s.rows > 0 && cells >= 2 && cells <= 16 && v.count == 4;
    const int columns = grid ? s.columns : 1, rows = grid ? s.rows : 1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            TCellRecord& rec = Append(kind, s.priority, s.depth);
            const int sequence = rec.sequence, priority = rec.priority, depth = rec.depth;
            // Overwriting with the template would lose the keys Append just set, so they are saved
            // first and put back.
            rec = base;
            rec.sequence = sequence;
            rec.priority = priority;
            rec.depth = depth;
            // The reference is finished with before the next Append, which may move the log.
            rec.vertices = grid ? GridCell(v, c, r, columns, rows, base.third != nullptr) : v;
        }
    }
}

void TARGB8888CellDraw::AddImageQuad(const TCellVertices& v, const TCellStyle& s)
{
    AddStyled(TCellKind::Quad, v, s);
}
void TARGB8888CellDraw::AddMaskQuad(const TCellVertices& v, const TCellStyle& s)
{
    AddStyled(TCellKind::MaskQuad, v, s);
}
void TARGB8888CellDraw::AddCrossFade(const TCellVertices& v, const TCellStyle& s)
{
    AddStyled(TCellKind::CrossFade, v, s);
}
void TARGB8888CellDraw::AddSoftWipe(const TCellVertices& v, const TCellStyle& s)
{
    AddStyled(TCellKind::SoftWipe, v, s);
}
void TARGB8888CellDraw::AddRuleMask(const TCellVertices& v, const TCellStyle& s)
{
    AddStyled(TCellKind::RuleMask, v, s);
}
void TARGB8888CellDraw::AddMaskCrossFade(const TCellVertices& v, const TCellStyle& s)
{
    AddStyled(TCellKind::MaskCrossFade, v, s);
}
void TARGB8888CellDraw::AddMaskSoftWipe(const TCellVertices& v, const TCellStyle& s)
{
    AddStyled(TCellKind::MaskSoftWipe, v, s);
}
void TARGB8888CellDraw::AddMaskRuleMask(const TCellVertices& v, const TCellStyle& s)
{
    AddStyled(TCellKind::MaskRuleMask, v, s);
}

void TARGB8888CellDraw::AddQuad(const TVertexList& list, const TCellStyle& s)
{
    TCellVertices v;
    v.count = list.count;
    for (int i = 0; i < 4; ++i) {
        v.x[i] = list.x[i];
        v.y[i] = list.y[i];
        // 2D vertices sit on the screen plane, so projection leaves them as they are; u2 and v2
        // keep their defaults.
        v.z[i] = ScreenPlane;
        v.u[i] = list.u[i];
        v.v[i] = list.v[i];
    }
    TCellStyle single = s;
    // A vertex list is always recorded as one record, never split into a grid.
    single.columns = single.rows = 1;
    AddStyled(TCellKind::Quad, v, single);
}

void TARGB8888CellDraw::AddMaskLevel(int level, double depth, double priority)
{
    TCellRecord& r = Append(TCellKind::MaskLevel, priority, depth);
    // A level of 255 equals NoMask and so ends masking.
    r.opacity = std::clamp(level, 0, 255);
}

void TARGB8888CellDraw::PushTransform(const TCellTransform& transform, double depth,
                                      double priority)
{
    TCellRecord& r = Append(TCellKind::PushTransform, priority, depth);
    // h holds the transform's index in transforms_; ProcessTransform looks it up when the sorted
    // log reaches the record.
    r.h = static_cast<int>(transforms_.size());
    transforms_.push_back(transform);
}

void TARGB8888CellDraw::PopTransform(double depth, double priority)
{
    Append(TCellKind::PopTransform, priority, depth);
}

void TARGB8888CellDraw::ResetTransform(double depth, double priority)
{
    Append(TCellKind::ResetTransform, priority, depth);
}

// --- Render.

void TARGB8888CellDraw::ScaleLog(const TCellRenderParams& p)
{
    // The identity case leaves every vertex as it is.
    if (p.scaleX == 1 && p.scaleY == 1 && p.offsetX == 0 && p.offsetY == 0) return;
    const double cx = p.centreX == TCellRenderParams::ScreenCentre ? width_ / 2.0 : p.centreX;
    const double cy = p.centreY == TCellRenderParams::ScreenCentre ? height_ / 2.0 : p.centreY;
    for (TCellRecord& r : log_) {
        if (!IsScalable(r.kind)) continue;
        for (int i = 0; i < 4; ++i) {
            // The offset is added before scaling about the centre: with scale 2, centre 320 and
            // offset 10, x = 100 becomes 320 + (110 - 320) * 2 = -100.
            r.vertices.x[i] =
                static_cast<float>(cx + (r.vertices.x[i] + p.offsetX - cx) * p.scaleX);
            r.vertices.y[i] =
                static_cast<float>(cy + (r.vertices.y[i] + p.offsetY - cy) * p.scaleY);
        }
    }
}

// The log's order by priority, depth and sequence: only the keys move, so
// the records stay where they were recorded.
void TARGB8888CellDraw::SortLog()
{
    order_.resize(log_.size());
    for (size_t i = 0; i < log_.size(); ++i)
        order_[i] = {log_[i].priority, log_[i].depth, log_[i].sequence, i};
    const auto before = [](const TSortKey& a, const TSortKey& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        // Larger depth comes first, so farther records are drawn before nearer ones at equal
        // priority.
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.sequence < b.sequence;
    };
    if (order_.empty()) return;
    // Usually everything but the background, recorded last, is in order
    // already: it is put in its place.
    const auto last = order_.end() - 1;
    if (std::is_sorted(order_.begin(), last, before))
        std::rotate(std::upper_bound(order_.begin(), last, *last, before), last, order_.end());
    else
        std::sort(order_.begin(), order_.end(), before);
}

bool TARGB8888CellDraw::ProcessTransform(const TCellRecord& r)
{
    switch (r.kind) {
    case TCellKind::ResetTransform:
        // Returning true tells Render that the record only changed the transform stack and draws
        // nothing.
        stack_.Reset();
        return true;
    case TCellKind::PopTransform:
        stack_.Pop();
        return true;
    case TCellKind::PushTransform:
        // A push whose index is outside transforms_ still counts as handled but pushes nothing.
        if (r.h >= 0 && static_cast<size_t>(r.h) < transforms_.size())
            stack_.Push(transforms_[static_cast<size_t>(r.h)]);
        return true;
    default:
        return false;
    }
}

bool TARGB8888CellDraw::OffScreenOrDegenerate(const TCellRecord& r) const
{
    const TCellVertices& v = r.vertices;
    const int n = VertexCount(v.count);
    bool same = true;
    float minX = v.x[0], maxX = v.x[0], minY = v.y[0], maxY = v.y[0];
    for (int i = 1; i < n; ++i) {
        // same stays true only when every vertex equals the first, a zero-size shape; a collinear
        // quad is not caught here.
        if (v.x[i] != v.x[0] || v.y[i] != v.y[0]) same = false;
        minX = std::min(minX, v.x[i]);
        maxX = std::max(maxX, v.x[i]);
        minY = std::min(minY, v.y[i]);
        maxY = std::max(maxY, v.y[i]);
    }
    // Written so that NaN positions count as off screen.
    const bool inX = maxX >= 0 && minX <= static_cast<float>(width_ - 1);
    const bool inY = maxY >= 0 && minY <= static_cast<float>(height_ - 1);
    return same || !inX || !inY;
}

TARGB8888CellDraw::TCover TARGB8888CellDraw::Classify(const TCellRecord& r) const
{
    if (r.opacity == 0) return TCover::Invisible;
    // Only plain quads can cover, and a transparent image never does.
    if (r.kind != TCellKind::Quad) return TCover::NotCovering;
    const bool fill = r.image == nullptr;
    if (!fill && r.image->IsTransparent()) return TCover::NotCovering;
    return CoversByMode(r.blendMode, r.opacity, r.add, r.multiply, fill) ? TCover::Covering
                                                                         : TCover::NotCovering;
}

bool TARGB8888CellDraw::CoversBand(const TCellRecord& r, int band) const
{
    const TCellVertices& v = r.vertices;
    const int n = VertexCount(v.count);
    const double y0 = static_cast<double>(band) * BandRows;
    // The band's last row is clipped to the screen, so a partial last band is tested only over its
    // real rows.
    const double y1 = std::min((band + 1) * BandRows, height_) - 1;
    const double x1 = width_ - 1;
    double minX = v.x[0], maxX = v.x[0], minY = v.y[0], maxY = v.y[0];
    for (int i = 1; i < n; ++i) {
        minX = std::min<double>(minX, v.x[i]);
        maxX = std::max<double>(maxX, v.x[i]);
        minY = std::min<double>(minY, v.y[i]);
        maxY = std::max<double>(maxY, v.y[i]);
    }
    // A cheap early reject: the bounding box must span at least 80% of the band's height and of
    // the screen width.
    if ((y1 - y0) * 0.8 > maxY - minY || x1 * 0.8 > maxX - minX) return false;
    const double px[4] = {0, x1, x1, 0}, py[4] = {y0, y0, y1, y1};
    // Every band corner, from column 0 to width - 1, must lie on the inner side of every edge; a
    // NaN, or a quad wound the other way, fails and nothing is cleared.
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < n; ++i) {
            const int p = (i + n - 1) % n;
            const double e = (px[c] - v.x[i]) * (static_cast<double>(v.y[i]) - v.y[p]) +
                             (py[c] - v.y[i]) * (static_cast<double>(v.x[p]) - v.x[i]);
            if (!(e <= 0)) return false;
        }
    }
    return true;
}

void TARGB8888CellDraw::AddToEveryBand(const TCellRecord& entry)
{
    // Mask levels go into each band so that every band replays the same mask state at the same
    // point in its list.
    for (TBand& b : bands_)
        b.current.push_back(entry);
}

void TARGB8888CellDraw::Distribute(const TCellRecord& r, TCover cover, int maskLevel)
{
    const TCellVertices& v = r.vertices;
    const int n = VertexCount(v.count);
    // maxRow starts at 0, so a record entirely above the screen still reaches band 0; first and
    // end are then clamped to real bands.
    int minRow = 100000, maxRow = 0;
    for (int i = 0; i < n; ++i) {
        const int row = TruncateToInt(v.y[i]);
        minRow = std::min(minRow, row);
        maxRow = std::max(maxRow, row);
    }
    const int last = BandCount() - 1;
    const int first = std::clamp(minRow / BandRows, 0, last);
    const int end = std::clamp(maxRow / BandRows, 0, last);
    // Frame hooks run once per record per frame, before the serial is read.
    if (r.image) r.image->CallFrameHook(r.imageFrame);
    if (r.third) r.third->CallFrameHook(r.thirdFrame);
    TCellRecord entry = r;
    // A hooked image (a movie) brings its pixels and serial up to date only
    // now: compare the bands with the picture that will be drawn.
    const bool hooked =
        (r.image && r.image->HasFrameHook()) || (r.third && r.third->HasFrameHook());
    if (hooked)
        entry.serial = (r.image ? r.image->Serial() : 0) | (r.third ? r.third->Serial() : 0);
    // The sort keys are zeroed in the band copy; the band list's order already holds the drawing
    // order.
    entry.priority = entry.depth = entry.sequence = 0;
    for (int band = first; band <= end; ++band) {
        TBand& b = bands_[static_cast<size_t>(band)];
        // Clearing is allowed only for an unmasked, cullable, covering record whose shape fills
        // the whole band, since everything below it would be hidden.
        if (cover == TCover::Covering && !r.noCull && maskLevel == NoMask && CoversBand(r, band))
            b.current.clear();
        b.current.push_back(entry);
    }
}

void TARGB8888CellDraw::Render(const TCellRenderParams& params)
{
    if (bands_.empty()) return;
    // The half-line setting is global, so it is saved here and restored when the frame is done.
    const bool savedHalfLine = THalfLineMode::Enabled();
    THalfLineMode::SetEnabled(params.halfLine);
    // The afterimage request is latched and cleared, so it starts the afterimage in the bands
    // redrawn by this frame only.
    const bool startAfterimage = afterimageRequest_;
    afterimageRequest_ = false;
    for (TBand& b : bands_) {
        b.current.clear();
        b.changed = false;
    }
    stack_.Reset();

    // Scaling runs before the background is appended, so the background always fills the exact
    // screen.
    ScaleLog(params);
    // Blend mode 3 at full alpha is a covering mode in CoversByMode, so the background can clear
    // band lists like any covering quad.
    AddFillColour(params.background | 0xFF000000u, 3, BackgroundPriority, 0, 0,
                  static_cast<float>(width_), static_cast<float>(height_));
    SortLog();

    int maskLevel = NoMask;
    for (const TSortKey& key : order_) {
        const TCellRecord& logged = log_[key.index];
        // Records at or above the priority limit are skipped, transforms included.
        if (!(logged.priority < params.priorityLimit)) continue;
        if (logged.kind == TCellKind::MaskLevel) {
            maskLevel = logged.opacity;
            TCellRecord entry;
            entry.kind = TCellKind::MaskLevel;
            entry.opacity = maskLevel;
            AddToEveryBand(entry);
            continue;
        }
        if (IsMaskDraw(logged.kind)) {
            // The first mask draw after unmasked drawing first adds a level-0 marker, so
            // RedrawBand fills the band's mask with black before the mask shape is drawn.
            if (maskLevel == NoMask) {
                TCellRecord entry;
                entry.kind = TCellKind::MaskLevel;
                entry.opacity = 0;
                AddToEveryBand(entry);
            }
            // While the state is not NoMask, Distribute never clears a band list.
            maskLevel = MaskDrawing;
        }
        if (ProcessTransform(logged)) continue;
        TCellRecord r = logged;
        if (r.kind != TCellKind::AlphaWipe) stack_.Apply(r);
        if (ProjectAndCull(r, width_, height_)) continue;
        TCover cover = TCover::NotCovering;
        // noCull records and non-screen kinds skip the off-screen test and keep NotCovering.
        if (IsScreenDraw(r.kind) && !r.noCull) {
            if (OffScreenOrDegenerate(r)) continue;
            cover = Classify(r);
            if (cover == TCover::Invisible) continue;
        }
        Distribute(r, cover, maskLevel);
    }

    for (TBand& b : bands_) {
        if (b.forced) b.changed = true;
        b.forced = false;
    }
    for (int i = 0; i < BandCount() && i * BandRows < target_.Height(); ++i) {
        TBand& b = bands_[static_cast<size_t>(i)];
        uint8_t& count = redrawCounts_[static_cast<size_t>(i)];
        const bool same =
            b.current.size() == b.previous.size() &&
            std::equal(b.current.begin(), b.current.end(), b.previous.begin(), SameCell);
        // Half-line mode redraws one more frame: a changed band gets 3, so it is drawn now (2) and
        // on the next frame (1); otherwise 2 gives just this frame.
        if (b.changed || b.afterimage > 0 || !same) count = params.halfLine ? 3 : 2;
        if (count > 0) --count;
        // The count is only decremented here; when nothing changes, a band still redraws until the
        // count left by its last change runs out.
        if (count > 0) RedrawBand(i, startAfterimage, params.filterOverride);
    }

    // Mask links are always off once the frame is done, whatever state the last band left.
    SetMaskLinks(false);
    if (debugOverlay_) DrawOverlay();
    for (TBand& b : bands_) {
        // The list just drawn becomes previous for the next frame's comparison, and the old list
        // is reused for the next frame's current list.
        std::swap(b.current, b.previous);
        b.current.clear();
    }
    log_.clear();
    transforms_.clear();
    THalfLineMode::SetEnabled(savedHalfLine);
}

void TARGB8888CellDraw::SetMaskLinks(bool on)
{
    // One mask buffer is linked to both drawing buffers at once, or unlinked from both.
    TALSGBitmap* link = on ? mask_.Buffer() : nullptr;
    if (target_.Buffer()) target_.Buffer()->SetMaskLink(link);
    if (secondary_.Buffer()) secondary_.Buffer()->SetMaskLink(link);
}

void TARGB8888CellDraw::FillMaskBand(int band, uint32_t colour)
{
    const int r0 = band * BandRows;
    // Fills every column of the band's rows in the mask with blend mode 2, offset by half a pixel
    // like ToVertexList.
    FillQuad(mask_, colour, 2, -0.5f, static_cast<float>(r0) - 0.5f,
             static_cast<float>(width_) - 0.5f, static_cast<float>(r0 + BandRows) - 0.5f, r0,
             r0 + BandRows);
}

void TARGB8888CellDraw::RedrawBand(int band, bool startAfterimage, int filterOverride)
{
    TBand& b = bands_[static_cast<size_t>(band)];
    b.changed = true;
    if (b.afterimage > 0) --b.afterimage;
    // A new start overrides any running count; while the count is above zero the band is drawn
    // into secondary_ and blended into the target.
    if (startAfterimage) b.afterimage = AfterimageFrames;
    TARGB8888& buffer = b.afterimage > 0 ? secondary_ : target_;
    const int r0 = band * BandRows;
    SetMaskLinks(false);
    std::vector<THiddenRows> covers;
    // Covers are computed once per band; hidden[k] indexes covers, or is -1 when entry k has none.
    const std::vector<int> hidden = CoverBand(b.current, buffer, r0, filterOverride, covers);
    int m = NoMask;
    for (size_t k = 0; k < b.current.size(); ++k) {
        const TCellRecord& e = b.current[k];
        // The link follows the mask state left by the entries before this one, matching the masked
        // flags in CoverBand.
        SetMaskLinks(m != NoMask);
        const int filter = filterOverride != 0 ? filterOverride : e.filter;
        if (e.kind == TCellKind::MaskLevel) {
            // A marker at the level already in the mask skips the refill.
            if (e.opacity != m)
                FillMaskBand(band, 0xFF000000u | (static_cast<uint32_t>(e.opacity) * 0x010101u));
            m = e.opacity;
        } else if (IsMaskDraw(e.kind)) {
            DrawEntry(e, mask_, r0, filter, nullptr);
            m = MaskDrawing;
        } else {
            DrawEntry(e, buffer, r0, filter,
                      hidden[k] >= 0 ? &covers[static_cast<size_t>(hidden[k])] : nullptr);
        }
    }
    if (m != NoMask) {
        SetMaskLinks(false);
        // A band that used the mask restores it to white, so the next band or frame starts
        // unmasked.
        FillMaskBand(band, 0xFFFFFFFFu);
    }
    if (b.afterimage > 0) AverageBand(band);
}

std::vector<int> TARGB8888CellDraw::CoverBand(const std::vector<TCellRecord>& entries,
                                              TARGB8888& buffer, int clipTop, int filterOverride,
                                              std::vector<THiddenRows>& covers) const
{
    // Whether each entry is drawn with the mask linked (as RedrawBand does).
    std::vector<char> masked(entries.size());
    int m = NoMask;
    size_t lowestImage = entries.size(); // the first entry that can skip pixels
    for (size_t k = 0; k < entries.size(); ++k) {
        // Records the state before entry k, since RedrawBand links the mask for an entry from the
        // entries before it.
        masked[k] = m != NoMask;
        if (entries[k].kind == TCellKind::Quad && entries[k].image)
            lowestImage = std::min(lowestImage, k);
        if (entries[k].kind == TCellKind::MaskLevel) m = entries[k].opacity;
        if (IsMaskDraw(entries[k].kind)) m = MaskDrawing;
    }
    // Front to back: each entry gets the covers of the entries above it.
    std::vector<int> hidden(entries.size(), -1);
    int latest = -1;
    // Walks from the top entry down to just above the first image quad; each entry first receives
    // the covers gathered from the entries above it.
    for (size_t k = entries.size(); k-- > lowestImage + 1;) {
        hidden[k] = latest;
        const TCellRecord& e = entries[k];
        // Masked or non-occluding entries pass on their covers unchanged and add none of their
        // own.
        if (masked[k] || !Occludes(e)) continue;
        THiddenRows next =
            latest >= 0 ? covers[static_cast<size_t>(latest)] : THiddenRows(clipTop, BandRows);
        const int filter = filterOverride != 0 ? filterOverride : e.filter;
        CoverQuad(*e.image, buffer, ToVertexList(e.vertices, pixelSnap_),
                  ParamsOf(e, clipTop, filter), next);
        // An occluder that hides no pixels adds no new cover, and latest stays as it was.
        if (next.Empty()) continue;
        covers.push_back(std::move(next));
        latest = static_cast<int>(covers.size()) - 1;
    }
    // The lowest image quad gets every cover but is not itself scanned, since no image quad lies
    // below it to use its rows.
    if (lowestImage < entries.size()) hidden[lowestImage] = latest;
    return hidden;
}

void TARGB8888CellDraw::DrawEntry(const TCellRecord& e, TARGB8888& buffer, int clipTop, int filter,
                                  const THiddenRows* hidden)
{
    const TVertexList list = ToVertexList(e.vertices, pixelSnap_);
    TDrawParams p = ParamsOf(e, clipTop, filter);
    p.hidden = hidden;
    switch (e.kind) {
    case TCellKind::Quad:
    case TCellKind::MaskQuad:
        // A quad without an image is a flat fill clipped to the band; the covered rows in p are
        // passed only to the image and transition draws.
        if (e.image)
            DrawQuad(*e.image, buffer, list, p);
        else
            FillPolygon(buffer, list, p.clipTop, p.clipBottom, e.blendMode, e.opacity, e.multiply,
                        e.add);
        break;
    case TCellKind::AlphaWipe:
        if (e.image)
            DrawAlphaWipe(*e.image, buffer, RoundCoordinate(e.vertices.x[0]),
                          RoundCoordinate(e.vertices.y[0]), RoundCoordinate(e.vertices.u[0]),
                          RoundCoordinate(e.vertices.v[0]), RoundCoordinate(e.vertices.u[2]),
                          RoundCoordinate(e.vertices.v[2]), p.clipTop, p.clipBottom, e.opacity,
                          e.h);
        break;
    case TCellKind::CrossFade:
    case TCellKind::MaskCrossFade:
        // Each transition needs both its images; if either is missing nothing is drawn.
        if (e.image && e.third) DrawCrossFade(*e.image, buffer, *e.third, list, p, e.h);
        break;
    case TCellKind::SoftWipe:
    case TCellKind::MaskSoftWipe:
        if (e.image && e.third) DrawSoftWipe(*e.image, buffer, *e.third, list, p, e.h, e.g);
        break;
    case TCellKind::RuleMask:
    case TCellKind::MaskRuleMask:
        if (e.image && e.third) DrawRuleMask(*e.image, buffer, *e.third, list, p, e.h);
        break;
    default:
        break;
    }
}

void TARGB8888CellDraw::AverageBand(int band)
{
    TALSGBitmap* t = target_.Buffer();
    const TALSGBitmap* s = secondary_.Buffer();
    if (!t || !s) return;
    // In half-line mode rows of the current drawing parity are skipped; a negative parity averages
    // every row.
    const int parity = THalfLineMode::DrawParity();
    const int r0 = band * BandRows;
    const int r1 = std::min({r0 + BandRows, t->Height(), s->Height()});
    // Only an even number of columns is averaged, so with a width of 5 the last column is left as
    // it was.
    const int pairs = (std::min(t->Width(), s->Width()) / 2) * 2;
    for (int y = r0; y < r1; ++y) {
        if (parity >= 0 && (y & 1) == parity) continue;
        uint32_t* tr = t->Row(y);
        const uint32_t* sr = s->Row(y);
        for (int x = 0; x < pairs; ++x)
            tr[x] = ((tr[x] >> 1) & 0x7F7F7F7Fu) + ((sr[x] >> 1) & 0x7F7F7F7Fu);
    }
}

void TARGB8888CellDraw::DrawOverlay()
{
    // The grey changes with the clock, so repeated redraws show as flicker; without a clock it is
    // black.
    const uint32_t grey = (clock_ ? clock_() : 0) % 250;
    const uint32_t colour = 0xFF000000u | grey * 0x010101u;
    for (int i = 0; i < BandCount(); ++i) {
        const TBand& b = bands_[static_cast<size_t>(i)];
        const float r0 = static_cast<float>(i * BandRows);
        // Clears a small patch at the left of every band to transparent black, so a stale bar does
        // not stay in a band that is not redrawn.
        FillQuad(target_, 0x00000000u, 3, -0.5f, r0 - 0.5f, 19.5f, r0 + 8.5f, 0, height_);
        if (!b.changed) continue;
        // current still holds this frame's entries, since the swap happens after the overlay; the
        // bar grows with the entry count, up to 8 entries.
        const int entries = static_cast<int>(std::min<size_t>(b.current.size(), 8));
        FillQuad(target_, colour, 3, -0.5f, r0 + 1.5f, 2.0f * entries + 1.5f, r0 + 7.5f, 0,
                 height_);
    }
}

} // namespace tsukimi
