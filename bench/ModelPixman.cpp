// A 3D model of 2,000 lit, textured, fogged quad faces covering about a
// quarter of a 1280 x 720 screen (a 50 x 40 grid of 11 x 10.5 pixel faces
// tilted 20 degrees about x), in the same run as:
//   Model/Setup        transform, light, fog and record every face into the
//                      cell drawer (counter per_face; goal <= 60 ns)
//   Model/Frame        the whole frame: setup and Render with every band
//                      redrawn (background fill, bilinear textured faces
//                      with their lit colours)
//   Pixman/Frame       the same projected faces drawn by pixman: the
//                      background fill, then for each face its texture
//                      under the face's affine map, bilinear, OVER, through
//                      pixman_composite_triangles (two triangles a face).
//                      pixman does not apply the lit colours. Goal:
//                      Model/Frame <= 1.0 x Pixman/Frame
//   Memory/Covered     one read and write pass over the covered pixels
// Run with --benchmark_repetitions=9 --benchmark_report_aggregates_only=true.
#include "PixmanImage.h"
#include "graphics/ARGB8888CellDraw.h"
#include "scene/ARGB8888Model.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace tsukimi;

constexpr int Width = 1280, Height = 720, Columns = 50, Rows = 40;
constexpr double FaceW = 11, FaceH = 10.5;

TARGB8888Model GridModel()
{
    TARGB8888Model model;
    TMQOModel& m = model.Model();
    m.scene.light = {0.3f, 0.5f, -0.8f};
    m.scene.ambient = {1, 0.2f, 0.2f, 0.3f};
    m.scene.hasFog = true;
    m.scene.fogStart = 900;
    m.scene.fogEnd = 1200;
    m.scene.fogColour = {1, 0.05f, 0.05f, 0.15f};
    TMQOMaterial paper;
    paper.colour = {1, 1, 0.9f, 0.7f};
    paper.ambient = 0.5f;
    paper.emission = 0.2f;
    paper.specular = 0.4f;
    paper.filter = 1;
    m.materials = {paper};
    TMQOObject grid;
    for (int r = 0; r <= Rows; ++r)
        for (int c = 0; c <= Columns; ++c)
            grid.vertices.push_back({static_cast<float>((c - Columns / 2.0) * FaceW),
                                     static_cast<float>((r - Rows / 2.0) * FaceH), 0});
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) {
            TMQOFace f;
            f.corners = 4;
            const uint32_t v = static_cast<uint32_t>(r * (Columns + 1) + c);
            f.vertex = {v, v + Columns + 1, v + Columns + 2, v + 1}; // counter-clockwise on screen
            f.u = {0, 0, 1, 1};
            f.v = {0, 1, 1, 0};
            f.normal = {0, 0, -1};
            grid.faces.push_back(f);
        }
    m.objects = {grid};
    return model;
}

TModelDrawParams Params()
{
    TModelDrawParams p;
    p.matrix = TMatrix4::RotateX(20) * TMatrix4::Translate(Width / 2.0, Height / 2.0, 0);
    p.depthMode = 1;
    p.filter = 2;
    return p;
}

std::unique_ptr<TARGB8888> Texture()
{
    auto t = std::make_unique<TARGB8888>();
    t->SetSize(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            t->Buffer()->Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 4) << 16 |
                                     static_cast<uint32_t>(y * 4) << 8 | 0x80;
    t->UpdateBorder();
    return t;
}

class TCellCanvas final : public TModelCanvas
{
public:
    TCellCanvas(TARGB8888CellDraw& draw, const TARGB8888* texture) : draw_(draw), texture_(texture)
    {}
    int Width() const override { return draw_.Width(); }
    int Height() const override { return draw_.Height(); }
    const TARGB8888* Texture(uint32_t) const override { return texture_; }
    void AddFace(const TCellVertices& v, const TCellStyle& style, bool) override
    {
        draw_.AddImageQuad(v, style);
    }

private:
    TARGB8888CellDraw& draw_;
    const TARGB8888* texture_;
};

class TCapture final : public TModelCanvas
{
public:
    int Width() const override { return ::Width; }
    int Height() const override { return ::Height; }
    const TARGB8888* Texture(uint32_t) const override { return nullptr; }
    void AddFace(const TCellVertices& v, const TCellStyle&, bool) override { faces.push_back(v); }
    std::vector<TCellVertices> faces;
};

// The model, its texture and the cell drawer it records into.
struct TModelScene
{
    TARGB8888Model model = GridModel();
    std::unique_ptr<TARGB8888> texture = Texture();
    TARGB8888CellDraw draw;
    TModelDrawParams params = Params();

    TModelScene() { draw.SetSize(Width, Height); }
};

void BM_Setup(benchmark::State& state)
{
    TModelScene scene;
    TCellCanvas canvas(scene.draw, scene.texture.get());
    for (auto _ : state) {
        scene.model.Draw(&canvas, scene.params);
        benchmark::DoNotOptimize(scene.draw.LogSize());
        state.PauseTiming();
        scene.draw.Reset();
        state.ResumeTiming();
    }
    // Seconds per face (shown as e.g. 40n for 40 ns).
    state.counters["per_face"] =
        benchmark::Counter(Columns * Rows, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

void BM_ModelFrame(benchmark::State& state)
{
    TModelScene scene;
    TCellCanvas canvas(scene.draw, scene.texture.get());
    for (auto _ : state) {
        scene.model.Draw(&canvas, scene.params);
        scene.draw.InvalidateAll();
        scene.draw.Render({});
        benchmark::DoNotOptimize(scene.draw.Target().Buffer()->Row(Height / 2)[Width / 2]);
    }
}

pixman_fixed_t Fixed(double v)
{
    return pixman_double_to_fixed(v);
}

// The projected corners of every face, as the cell drawer projects them.
std::vector<TCellVertices> ProjectedFaces()
{
    const TARGB8888Model model = GridModel();
    TCapture capture;
    model.Draw(&capture, Params());
    for (TCellVertices& v : capture.faces)
        for (int i = 0; i < 4; ++i) {
            const double f = 1000.0 / std::max(static_cast<double>(v.z[i]), 10.0);
            v.x[i] = static_cast<float>(Width / 2.0 + (v.x[i] - Width / 2.0) * f);
            v.y[i] = static_cast<float>(Height / 2.0 + (v.y[i] - Height / 2.0) * f);
            v.u[i] *= 64.0f / 256;
            v.v[i] *= 64.0f / 256;
        }
    return capture.faces;
}

// The affine map from the screen to the texture through corners 0, 1, 3.
pixman_transform_t AffineOf(const TCellVertices& v)
{
    const double ax = v.x[1] - v.x[0], ay = v.y[1] - v.y[0], bx = v.x[3] - v.x[0],
                 by = v.y[3] - v.y[0];
    const double det = ax * by - ay * bx;
    const double au = v.u[1] - v.u[0], av = v.v[1] - v.v[0], bu = v.u[3] - v.u[0],
                 bv = v.v[3] - v.v[0];
    // (x, y) -> s, t in the corner frame -> u, v
    const double m00 = (au * by - bu * ay) / det, m01 = (bu * ax - au * bx) / det;
    const double m10 = (av * by - bv * ay) / det, m11 = (bv * ax - av * bx) / det;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = Fixed(m00);
    t.matrix[0][1] = Fixed(m01);
    t.matrix[0][2] = Fixed(v.u[0] - m00 * v.x[0] - m01 * v.y[0]);
    t.matrix[1][0] = Fixed(m10);
    t.matrix[1][1] = Fixed(m11);
    t.matrix[1][2] = Fixed(v.v[0] - m10 * v.x[0] - m11 * v.y[0]);
    return t;
}

void BM_PixmanFrame(benchmark::State& state)
{
    const std::vector<TCellVertices> faces = ProjectedFaces();
    const auto texture = Texture();
    std::vector<uint32_t> pixels = bench::Premultiplied(*texture->Buffer());
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 64, 64, pixels.data(), 64 * 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    std::vector<uint32_t> screen(static_cast<size_t>(Width) * Height);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, screen.data(), Width * 4);
    std::vector<pixman_transform_t> maps;
    std::vector<std::array<pixman_triangle_t, 2>> triangles;
    for (const TCellVertices& v : faces) {
        maps.push_back(AffineOf(v));
        auto point = [&](int i) { return pixman_point_fixed_t{Fixed(v.x[i]), Fixed(v.y[i])}; };
        triangles.push_back({pixman_triangle_t{point(0), point(1), point(2)},
                             pixman_triangle_t{point(0), point(2), point(3)}});
    }
    const pixman_color_t background{0x1010, 0x1010, 0x2020, 0xFFFF};
    const pixman_rectangle16_t all{0, 0, Width, Height};
    for (auto _ : state) {
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst, &background, 1, &all);
        for (size_t i = 0; i < faces.size(); ++i) {
            pixman_image_set_transform(src, &maps[i]);
            pixman_composite_triangles(PIXMAN_OP_OVER, src, dst, PIXMAN_a8, 0, 0, 0, 0, 2,
                                       triangles[i].data());
        }
        benchmark::DoNotOptimize(screen[static_cast<size_t>(Height / 2) * Width + Width / 2]);
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
}

void BM_Covered(benchmark::State& state)
{
    std::vector<uint32_t> screen(static_cast<size_t>(Width) * Height, 1);
    const int w = static_cast<int>(Columns * FaceW),
              h = static_cast<int>(Rows * FaceH * std::cos(20 * 3.14159265 / 180));
    for (auto _ : state) {
        for (int y = 0; y < h; ++y) {
            uint32_t* row = screen.data() + static_cast<size_t>(y + 100) * Width + 100;
            for (int x = 0; x < w; ++x)
                row[x] = row[x] * 3 + 1;
        }
        benchmark::DoNotOptimize(screen[200 * Width + 200]);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w) * h * 4);
}

} // namespace

BENCHMARK(BM_Setup)->Name("Model/Setup")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelFrame)->Name("Model/Frame")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFrame)->Name("Pixman/Frame")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Covered)->Name("Memory/Covered")->Unit(benchmark::kMicrosecond);
