// The camera's cost on the typical frame (FrameScene.h) at 1280 x 720 and
// 1920 x 1080, every kernel level in one run, pixman as the reference of
// the transformed layers. The elements place themselves through the
// element view matrix (TImageLib::ViewTransform) and a turned view adds
// one transform-stack entry about the screen centre, as the object
// manager draws them.
//   Frame/NoCamera/<size>/<level>   every band redrawn, no camera
//   Frame/Shifted/<size>/<level>    the pan's picture without the camera:
//                                   each element moved by the pan instead
//   Frame/Pan/<size>/<level>        the camera panned by whole pixels (a new
//                                   pan each frame), every band redrawn;
//                                   goal <= 1.1 x Shifted. The counter
//                                   quads_off_unscaled must stay 0: the
//                                   image quads keep the unscaled kernels.
//   Frame/Zoom/<size>/<level>       a moving camera about 150 %, bilinear
//   Frame/ZoomTurn/<size>/<level>   the same turned by 10 degrees; goal for
//                                   a moving camera: <= 3 ms at 720p,
//                                   <= 6 ms at 1080p
//   Frame/AtRest/<size>/<level>     the camera still at 150 % and 10
//                                   degrees: no band redrawn, near zero
//   Layer/<view>/<layer>/<size>/<level> and Pixman/<view>/<layer>/<size>:
//                                   one layer of the frame over an opaque
//                                   screen, bilinear, through the view
//                                   Zoom150 (goal <= 1.2 x pixman) or
//                                   Zoom150Turn10 (goal <= 0.5 x pixman);
//                                   every SIMD level >= 10 x scalar
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.
#include "FrameScene.h"
#include "PixmanImage.h"
#include "graphics/BlendRasterizer.h"
#include "graphics/CellDrawTransformStack.h"
#include "graphics/DrawQuad.h"
#include "graphics/PixelKernels.h"
#include "scene/AnimationQuad.h"
#include "scene/ImageLib.h"
#include "scene/Matrix4.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tsukimi {
namespace {

using namespace bench;

struct TSize
{
    const char* name;
    int width, height;
};
constexpr TSize Sizes[] = {{"720p", 1280, 720}, {"1080p", 1920, 1080}};
constexpr TKernelLevel Levels[] = {TKernelLevel::Scalar, TKernelLevel::Sse2, TKernelLevel::Avx2};

// Where the object manager puts the turn of a view: right after the
// compositor's background fill, ending before the screen-fixed cells.
constexpr double BackgroundPriority = -65530, FixedPriority = 1000;
constexpr double BelowEveryDepth = -1e9, AboveEveryDepth = 1e9;

constexpr double Zoom = 1.5, Turn = 10.0 / 360;

// The camera: the scene point at the screen's top-left when unzoomed,
// the zoom about the screen centre and the angle in turns.
struct TView
{
    double x = 0, y = 0, zoom = 1, turns = 0;
};

// The placement's quad through the element view matrix.
TCellVertices Corners(const TPlacement& p, const TMatrix4& view)
{
    const double w = p.right - p.left, h = p.bottom - p.top;
    TCellVertices v = QuadCorners(TMatrix4::Translate(p.x, p.y) * view, w, h);
    const float l = static_cast<float>(p.left), r = static_cast<float>(p.right);
    const float t = static_cast<float>(p.top), b = static_cast<float>(p.bottom);
    const float us[4] = {l, r, r, l}, vs[4] = {t, t, b, b};
    std::copy(us, us + 4, v.u);
    std::copy(vs, vs + 4, v.v);
    return v;
}

TCellTransform TurnOf(const TView& view)
{
    TCellTransform turn;
    turn.rotation = static_cast<float>(-view.turns);
    return turn;
}

// The scene recorded as the elements draw it under a view, through the
// engine's element view matrix.
struct TCameraScene
{
    TScene scene;

    TCameraScene(int w, int h) : scene(w, h) {}

    TMatrix4 ViewMatrix(const TView& view) const
    {
        const float zoom = static_cast<float>(view.zoom);
        return TImageLib::ViewTransform(scene.draw, zoom, zoom, static_cast<float>(-view.y),
                                     static_cast<float>(-view.x));
    }

    // Each element moved by (shiftX, shiftY) besides the view.
    void Record(const TView& view, int filter, int shiftX = 0, int shiftY = 0)
    {
        TARGB8888CellDraw& draw = scene.draw;
        const TMatrix4 matrix = ViewMatrix(view);
        if (view.turns != 0) draw.PushTransform(TurnOf(view), BelowEveryDepth, BackgroundPriority);
        scene.Place(true, [&](TPlacement p) {
            p.x += shiftX;
            p.y += shiftY;
            TCellStyle style;
            style.image = p.image;
            style.filter = p.image ? filter : 1;
            style.blendMode = 1;
            style.multiply = p.image ? 0xFFFFFF : p.colour;
            style.opacity = p.opacity;
            style.priority = p.priority;
            draw.AddImageQuad(Corners(p, matrix), style);
        });
        if (view.turns != 0) draw.PopTransform(AboveEveryDepth, FixedPriority);
    }
};

// Image cells of the last Render whose geometry the rasteriser does not
// take as unscaled (one count per band a cell is drawn in).
int QuadsOffUnscaled(const TARGB8888CellDraw& draw)
{
    int off = 0;
    for (int band = 0; band < draw.BandCount(); ++band)
        for (const TCellRecord& e : draw.BandEntries(band)) {
            if (e.kind != TCellKind::Quad || !e.image) continue;
            TVertexBlock b;
            b.count = e.vertices.count;
            std::copy(e.vertices.x, e.vertices.x + 4, b.x);
            std::copy(e.vertices.y, e.vertices.y + 4, b.y);
            std::copy(e.vertices.u, e.vertices.u + 4, b.u);
            std::copy(e.vertices.v, e.vertices.v + 4, b.v);
            off += raster::Classify(b) != TQuadClass::Unscaled;
        }
    return off;
}

enum class TMotion { NoCamera, Shifted, Pan, Zoom, ZoomTurn, AtRest };
constexpr const char* MotionNames[] = {"NoCamera", "Shifted", "Pan", "Zoom", "ZoomTurn", "AtRest"};

// The whole-pixel pan of frame n.
int PanX(int n)
{
    return 8 + n % 64;
}
int PanY(int n)
{
    return 4 + n % 64 / 2;
}

// The camera of frame n.
TView ViewOf(TMotion motion, int n)
{
    const int k = n % 64;
    switch (motion) {
    case TMotion::NoCamera:
    case TMotion::Shifted:
        return {};
    case TMotion::Pan:
        return {static_cast<double>(PanX(n)), static_cast<double>(PanY(n)), 1, 0};
    case TMotion::Zoom:
        return {0.37 * k, 0.21 * k, Zoom + 0.002 * k, 0};
    case TMotion::ZoomTurn:
        return {0.37 * k, 0.21 * k, Zoom + 0.002 * k, Turn};
    case TMotion::AtRest:
        return {12.5, 7.25, Zoom, Turn};
    }
    return {};
}

bool Unavailable(benchmark::State& state, TKernelLevel level)
{
    if (level <= AvailableKernelLevels().back()) return false;
    state.SkipWithError("level not available");
    return true;
}

void Frame(benchmark::State& state, TSize size, TKernelLevel level, TMotion motion)
{
    if (Unavailable(state, level)) return;
    const TKernelLevelScope scope(level);
    auto camera = std::make_unique<TCameraScene>(size.width, size.height);
    // The unscaled frames keep the typical frame's nearest filter.
    const bool unscaled = motion == TMotion::NoCamera || motion == TMotion::Shifted || motion == TMotion::Pan;
    const bool shifted = motion == TMotion::Shifted;
    int n = 0;
    RenderFrames(state, camera->scene.draw, [&] {
        camera->Record(ViewOf(motion, n), unscaled ? 0 : 2, shifted ? -PanX(n) : 0, shifted ? -PanY(n) : 0);
        ++n;
        if (unscaled) camera->scene.draw.InvalidateAll();
    });
    state.counters["quads_off_unscaled"] = QuadsOffUnscaled(camera->scene.draw);
    state.SetLabel(std::string(KernelLevelName(level)));
}

// --- One layer through the view.

enum class TLayer { Background, Sprite, Window };
constexpr const char* LayerNames[] = {"Background", "Sprite", "Window"};

// The layer's placement in the frame, its quad through the camera (turn
// included) and an opaque screen to draw it on.
struct TLayerCase
{
    TCameraScene camera;
    TPlacement placement{nullptr, 0, 0, 0, 0, 0, 0, 0};
    TCellVertices vertices;
    TARGB8888 screen;

    TLayerCase(TSize size, TLayer layer, const TView& view) : camera(size.width, size.height)
    {
        const TScene& scene = camera.scene;
        const TARGB8888* wanted = layer == TLayer::Background ? &scene.background
                                  : layer == TLayer::Sprite   ? &scene.figures[1]
                                                              : &scene.window;
        scene.Place(false, [&](const TPlacement& p) {
            if (p.image == wanted) placement = p;
        });
        TCellRecord record;
        record.vertices = Corners(placement, camera.ViewMatrix(view));
        TCellDrawTransformStack stack;
        stack.SetScreenSize(size.width, size.height);
        stack.Push(TurnOf(view));
        stack.Apply(record);
        vertices = record.vertices;
        Paint(screen, size.width, size.height, 9, [](int, int, uint32_t r) { return r | 0xFF000000u; });
    }
};

void Layer(benchmark::State& state, TSize size, TLayer layer, TView view, TKernelLevel level)
{
    if (Unavailable(state, level)) return;
    const TKernelLevelScope scope(level);
    auto c = std::make_unique<TLayerCase>(size, layer, view);
    // The compositor's vertex list: pixel centres at whole coordinates.
    TVertexList list;
    for (int i = 0; i < 4; ++i) {
        list.x[i] = c->vertices.x[i] - 0.5f;
        list.y[i] = c->vertices.y[i] - 0.5f;
        list.u[i] = c->vertices.u[i];
        list.v[i] = c->vertices.v[i];
    }
    const TDrawParams params{0, size.height, 2, 1, 255, 0xFFFFFF, 0};
    for (auto _ : state) {
        DrawQuad(*c->placement.image, c->screen, list, params);
        benchmark::DoNotOptimize(c->screen.Buffer()->Row(0)[0]);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(KernelLevelName(level)));
}

// The same layer through pixman: the affine map of the quad inverted
// (screen to layer), bilinear, OVER on the quad's bounding box.
void PixmanLayer(benchmark::State& state, TSize size, TLayer layer, TView view)
{
    auto c = std::make_unique<TLayerCase>(size, layer, view);
    const TCellVertices& v = c->vertices;
    const TARGB8888& picture = *c->placement.image;
    const double lw = c->placement.right - c->placement.left, lh = c->placement.bottom - c->placement.top;
    pixman_f_transform forward, inverse;
    pixman_f_transform_init_identity(&forward);
    forward.m[0][0] = (v.x[1] - v.x[0]) / lw;
    forward.m[0][1] = (v.x[3] - v.x[0]) / lh;
    forward.m[0][2] = v.x[0];
    forward.m[1][0] = (v.y[1] - v.y[0]) / lw;
    forward.m[1][1] = (v.y[3] - v.y[0]) / lh;
    forward.m[1][2] = v.y[0];
    if (!pixman_f_transform_invert(&inverse, &forward)) {
        state.SkipWithError("degenerate quad");
        return;
    }
    const auto [minX, maxX] = std::minmax({v.x[0], v.x[1], v.x[2], v.x[3]});
    const auto [minY, maxY] = std::minmax({v.y[0], v.y[1], v.y[2], v.y[3]});
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int x1 = std::min(size.width, static_cast<int>(std::ceil(maxX)));
    const int y1 = std::min(size.height, static_cast<int>(std::ceil(maxY)));

    std::vector<uint32_t> src = Premultiplied(*picture.Buffer()), dst = Premultiplied(*c->screen.Buffer());
    pixman_image_t* s =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, picture.Width(), picture.Height(), src.data(), picture.Width() * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, size.width, size.height, dst.data(), size.width * 4);
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &inverse);
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
        benchmark::DoNotOptimize(dst[0]);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
}

const int Registered = [] {
    const auto add = [](const std::string& name, auto run) {
        benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond);
    };
    const struct
    {
        const char* name;
        TView view;
    } layerViews[] = {{"Zoom150", {0, 0, Zoom, 0}}, {"Zoom150Turn10", {0, 0, Zoom, Turn}}};
    for (const TSize& s : Sizes) {
        const std::string size = std::string("/") + s.name;
        for (const TMotion m : {TMotion::NoCamera, TMotion::Shifted, TMotion::Pan, TMotion::Zoom, TMotion::ZoomTurn,
                                 TMotion::AtRest})
            for (const TKernelLevel level : Levels)
                add(std::string("Frame/") + MotionNames[static_cast<int>(m)] + size + "/" + std::string(KernelLevelName(level)),
                    [s, level, m](benchmark::State& st) { Frame(st, s, level, m); });
        for (const auto& lv : layerViews)
            for (const TLayer layer : {TLayer::Background, TLayer::Sprite, TLayer::Window}) {
                const std::string what = std::string("/") + lv.name + "/" + LayerNames[static_cast<int>(layer)] + size;
                for (const TKernelLevel level : Levels)
                    add("Layer" + what + "/" + std::string(KernelLevelName(level)),
                        [s, layer, v = lv.view, level](benchmark::State& st) { Layer(st, s, layer, v, level); });
                add("Pixman" + what, [s, layer, v = lv.view](benchmark::State& st) { PixmanLayer(st, s, layer, v); });
            }
    }
    return 0;
}();

} // namespace
} // namespace tsukimi
