/*
 * Tests the MQO model's binary save and load, then the ARGB8888 model renderer that turns a model
 * into faces for a canvas. TRecordingCanvas stores each face passed to AddFace, so tests can check
 * vertices and style values directly. TCellCanvas passes faces to a real cell drawer, and that
 * drawer's image is compared with a golden frame. Quad, Square, Material and Cube build small
 * models. Each drawing test fills model.Model(), calls Draw once (or twice in one test), and then
 * reads the recorded faces in the order they were added.
 */
#include "graphics/ARGB8888CellDraw.h"
#include "scene/ARGB8888Model.h"
#include "support/GoldenFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace tsukimi {
namespace {

// The arguments of one AddFace call, copied so that they outlive the call.
struct TRecorded
{
    TCellVertices v;
    TCellStyle style;
    bool mask = false;
};

// Records faces instead of drawing them; image 1 is a 32 x 16 texture when
// `textured`.
class TRecordingCanvas final : public TModelCanvas
{
public:
    // The texture is only given a size when textured is true, so an untextured canvas has no
    // buffer and Texture returns null for every number.
    explicit TRecordingCanvas(bool textured = false)
    {
        if (textured) texture.SetSize(32, 16);
    }
    // A fixed 96 x 96 canvas, whose centre 48 is the midpoint of Square's 38..58 span.
    int Width() const override { return 96; }
    int Height() const override { return 96; }
    const TARGB8888* Texture(uint32_t number) const override
    {
        // Only image 1 exists, and only once sized, so material 1 in the corners test (image 2)
        // gets no texture.
        return number == 1 && texture.Buffer() ? &texture : nullptr;
    }
    void AddFace(const TCellVertices& v, const TCellStyle& style, bool mask) override
    {
        faces.push_back({v, style, mask});
    }

    TARGB8888 texture;
    std::vector<TRecorded> faces;
};

// Corners 0..3 with u and v running round the unit square, so corner 1 has u = 1 and corner 2 has
// v = 1, and these are scaled by the texture size when drawn.
TMQOFace Quad(float nz, uint32_t material = 0)
{
    TMQOFace f;
    f.corners = 4;
    f.material = material;
    f.vertex = {0, 1, 2, 3};
    f.u = {0, 1, 1, 0};
    f.v = {0, 0, 1, 1};
    f.normal = {0, 0, nz};
    f.colour = {1, 0, 1, 0};
    return f;
}

// One object: the square (38..58, 38..58) at depth z, centred on the
// canvas, with the given faces.
TMQOObject Square(float z, std::vector<TMQOFace> faces)
{
    TMQOObject o;
    // Corner order matches Quad's u and v: corner 1 is (58, 38) and corner 2 is (58, 58), which is
    // what the corners test reads back as x[1] and y[2].
    o.vertices = {{38, 38, z}, {58, 38, z}, {58, 58, z}, {38, 58, z}};
    o.faces = std::move(faces);
    return o;
}

TMQOMaterial Material(TMQOColour colour)
{
    TMQOMaterial m;
    m.colour = colour;
    return m;
}

// Saves a model, loads it back and checks the bytes, the scene fields, the handling of a truncated
// file, a bad material magic and a bad header.
TEST(MQOModel, LoadsBothSceneVersionsAndKeepsWhatWasRead)
{
    TMQOModel fogged;
    fogged.scene.hasFog = true;
    fogged.scene.fogStart = 10;
    fogged.scene.camera[5] = 7;
    fogged.materials = {Material({1, 1, 0, 0}), Material({1, 0, 1, 0})};
    fogged.materials[1].name = "second";
    fogged.objects = {Square(0, {Quad(-1)})};
    // A field with no other use in the test, set to a nonzero value so the byte-equal resave below
    // proves it is carried through.
    fogged.objects[0].faces[0].kept[3] = 9;
    const std::vector<uint8_t> bytes = fogged.Save();

    TMQOModel read;
    ASSERT_TRUE(read.Load(bytes));
    EXPECT_EQ(read.Save(), bytes); // kept fields kept
    EXPECT_TRUE(read.scene.hasFog);
    EXPECT_EQ(read.scene.fogStart, 10);

    TMQOModel plain = fogged;
    plain.scene.hasFog = false;
    ASSERT_TRUE(read.Load(plain.Save()));
    EXPECT_FALSE(read.scene.hasFog);
    // A scene saved without fog loads with fogStart at 100000, not the 10 stored in the model.
    EXPECT_EQ(read.scene.fogStart, 100000.0f);
    EXPECT_EQ(read.objects.size(), 1u);

    // Cut inside the second material: the first stays, no objects.
    // Magics 48, scene 128, count 4, first material 68 bytes.
    const size_t cut = 48 + 128 + 4 + 68 + 20;
    // cut = 48 + 128 + 4 + 68 + 20 = 268 bytes, which ends 20 bytes into the second material.
    ASSERT_TRUE(read.Load(std::span(bytes).first(cut)));
    ASSERT_EQ(read.materials.size(), 1u);
    EXPECT_EQ(read.materials[0].colour, (TMQOColour{1, 1, 0, 0}));
    EXPECT_TRUE(read.objects.empty());

    // A material magic that does not match ends the list.
    std::vector<uint8_t> renamed = plain.Save();
    const std::string_view magic = "MQOmat1.0";
    auto at = std::search(renamed.begin(), renamed.end(), magic.begin(), magic.end());
    // The first search finds the first material's magic and the second search finds the second
    // material's, so only that one is damaged.
    at = std::search(at + 1, renamed.end(), magic.begin(), magic.end());
    ASSERT_NE(at, renamed.end());
    *at = 'X';
    ASSERT_TRUE(read.Load(renamed));
    EXPECT_EQ(read.materials.size(), 1u);

    std::vector<uint8_t> bad = bytes;
    bad[0] = 'X';
    // A bad first byte fails the whole load, and the materials read by the earlier load are
    // cleared.
    EXPECT_FALSE(read.Load(bad));
    EXPECT_TRUE(read.materials.empty());
}

// A count far past the end of the data must stop reading objects without failing the load or
// reserving memory for the claimed count.
TEST(MQOModel, CountsLargerThanTheFileAllocateNothing)
{
    TMQOModel model;
    model.materials = {Material({1, 1, 1, 1})};
    model.objects = {Square(0, {Quad(-1)})};
    std::vector<uint8_t> bytes = model.Save();
    const uint32_t huge = 0x7FFFFFFF;
    // Offset counted back 148 + 4 * 12 + 4 = 200 bytes from the end of the saved data, where the
    // count that is overwritten lies.
    const size_t faceCount = bytes.size() - 148 - 4 * 12 - 4;
    std::memcpy(bytes.data() + faceCount, &huge, 4);
    TMQOModel read;
    ASSERT_TRUE(read.Load(bytes));
    EXPECT_EQ(read.materials.size(), 1u);
    EXPECT_TRUE(read.objects.empty());
}

struct TExpected
{
    uint32_t multiply, add;
    int opacity;
};

// Prints the colours in hex on failure, so each channel's byte can be read.
void ExpectColours(const TRecorded& r, const TExpected& e)
{
    EXPECT_EQ(r.style.multiply, e.multiply) << std::hex << r.style.multiply;
    EXPECT_EQ(r.style.add, e.add) << std::hex << r.style.add;
    EXPECT_EQ(r.style.opacity, e.opacity);
}

TEST(ARGB8888Model, LightingTable)
{
    struct Case
    {
        const char* name;
        float normal;     // face normal z (-1 faces the viewer)
        TMQOVector light; // scene light direction
        TMQOMaterial material;
        TExpected expected;
    };
    TMQOMaterial facing = Material({1, 1, 0.5f, 0.25f});
    TMQOMaterial away = Material({1, 1, 0.5f, 0.25f});
    away.emission = 0.25f;
    away.ambient = 0.5f;
    away.specular = 1;
    TMQOMaterial shiny = Material({0.5f, 0, 0, 0});
    shiny.specular = 0.5f;
    shiny.power = 8;
    TMQOMaterial unlit = Material({0.5f, 0.2f, 0.4f, 0.6f});
    unlit.shading = 1;
    // A unit vector at 45 degrees between +y and -z, so a face with normal z = -1 gets a dot
    // product of 0.7071.
    const TMQOVector standard{0, 0.70710678f, -0.70710678f};
    const std::vector<Case> cases = {
        {"facing the light", -1, standard, facing, {0xB45A2D, 0, 255}},
        {"away from the light: emission and ambient only", 1, standard, away, {0x593929, 0, 255}},
        {"specular peak", -1, {0, 0, -1}, shiny, {0, 0x808080, 128}},
        {"no normal: no light, no highlight", 0, {0, 0, -1}, shiny, {0, 0, 128}},
        {"unlit", 1, standard, unlit, {0x336699, 0, 128}},
    };
    // In the away case, 0x593929 fits 255 × (0.5 ambient × 0.2 scene ambient + 0.25 emission ×
    // colour): red 0.35 gives 89, green 0.225 gives 57, blue 0.1625 gives 41. In the unlit case,
    // 0.2, 0.4 and 0.6 give 0x33, 0x66 and 0x99, and alpha 0.5 gives opacity 128.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TARGB8888Model model;
        model.Model().scene.ambient = {1, 0.2f, 0.2f, 0.2f};
        model.Model().scene.light = c.light;
        model.Model().materials = {c.material};
        model.Model().objects = {Square(0, {Quad(c.normal)})};
        TRecordingCanvas canvas;
        model.Draw(&canvas, {});
        ASSERT_EQ(canvas.faces.size(), 1u);
        ExpectColours(canvas.faces[0], c.expected);
    }
}

// The fog weight fits ((d - 100) / 200)^2. At distance 200 this is 0.25: multiply 255 × 0.75 =
// 0xBF, add 0.25 × 255 of fog blue = 0x40, and opacity 255 × 0.75 + 128 × 0.25 gives 223.
TEST(ARGB8888Model, FogAtStartMiddleAndEnd)
{
    TARGB8888Model model;
    TMQOScene& scene = model.Model().scene;
    scene.hasFog = true;
    scene.fogStart = 100;
    scene.fogEnd = 300;
    scene.fogPower = 2;
    scene.fogColour = {0.5f, 0, 0, 1};
    scene.fogOffset = {0, 0, 1000}; // distance = |z|
    TMQOMaterial white = Material({1, 1, 1, 1});
    white.shading = 1;
    model.Model().materials = {white};
    model.Model().objects = {Square(-100, {Quad(-1)}), Square(-200, {Quad(-1)}),
                             Square(-300, {Quad(-1)})};
    TRecordingCanvas canvas;
    model.Draw(&canvas, {});
    ASSERT_EQ(canvas.faces.size(), 3u);
    ExpectColours(canvas.faces[0], {0xFFFFFF, 0, 255});
    ExpectColours(canvas.faces[1], {0xBFBFBF, 0x000040, 223});
    ExpectColours(canvas.faces[2], {0, 0x0000FF, 128});
    // The recorded z is 1000 minus the model z, so -300 gives 1300, just as Square(20) gives 980
    // in the next test.
    EXPECT_EQ(canvas.faces[2].v.z[0], 1300.0f);
}

// Material 0 uses image 1, which is the 32 x 16 texture, so u and v are scaled by 32 and 16.
// Material 1 has no image, and its u[1] is 256.
TEST(ARGB8888Model, RecordsCornersTexturesModesAndTheCallersColours)
{
    TARGB8888Model model;
    TMQOMaterial textured = Material({1, 1, 1, 1});
    textured.shading = 1;
    TMQOMaterial glow = textured;
    glow.blend = 12; // taken as 7: mode 10
    glow.filter = 3; // taken as 1
    model.Model().materials = {textured, glow};
    TMQOFace triangle = Quad(-1);
    triangle.corners = 3;
    // A template for three faces that each have one defect and must not be recorded, leaving only
    // the two quads and the triangle.
    TMQOFace bad = Quad(-1);
    std::vector<TMQOFace> faces = {Quad(-1, 0), Quad(-1, 1), triangle};
    // Each pair is (which field, value): 5 corners, vertex index 4 in a four-vertex square, and
    // material 2 when only 0 and 1 exist.
    for (const auto& change : std::vector<std::pair<int, uint32_t>>{{0, 5}, {1, 4}, {2, 2}}) {
        TMQOFace f = bad; // 5 corners, vertex 4, material 2: all skipped
        if (change.first == 0) f.corners = change.second;
        if (change.first == 1) f.vertex[3] = change.second;
        if (change.first == 2) f.material = change.second;
        faces.push_back(f);
    }
    model.Model().objects = {Square(20, faces)};
    TRecordingCanvas canvas(true);
    TModelDrawParams p;
    p.multiply = 0x808080;
    p.add = 0x102030;
    p.opacity = 128;
    p.priority = 7;
    p.depthMode = 1;
    model.Draw(&canvas, p);
    ASSERT_EQ(canvas.faces.size(), 3u);
    const TRecorded& first = canvas.faces[0];
    EXPECT_EQ(first.style.image, &canvas.texture);
    EXPECT_EQ(first.v.count, 4);
    EXPECT_EQ(first.v.x[1], 58.0f);
    EXPECT_EQ(first.v.y[2], 58.0f);
    EXPECT_EQ(first.v.z[0], 980.0f);
    EXPECT_EQ(first.v.u[1], 32.0f);
    EXPECT_EQ(first.v.v[2], 16.0f);
    EXPECT_EQ(first.style.blendMode, 3);
    EXPECT_EQ(first.style.filter, 0);
    EXPECT_EQ(first.style.cullMode, 2);
    EXPECT_TRUE(first.style.noCull);
    EXPECT_EQ(first.style.priority, 7);
    // 980 is the recorded z, and the extra 0.02 equals 0.001 times the square's model z of 20.
    EXPECT_NEAR(first.style.depth, 980 + 0.001 * 20, 1e-6);
    ExpectColours(first, {0x808080, 0x102030, 128});
    const TRecorded& second = canvas.faces[1]; // material 1 is image 2: none
    EXPECT_EQ(second.style.image, nullptr);
    EXPECT_EQ(second.v.u[1], 256.0f);
    EXPECT_EQ(second.style.blendMode, 10);
    EXPECT_EQ(second.style.filter, 1);
    EXPECT_EQ(canvas.faces[2].v.count, 3);

    // With blendType 2 the second face's blendMode becomes 4, replacing the 10 that came from its
    // material.
    p.blendType = 2; // the layer's blend and filter win over the material's
    p.filter = 2;
    p.mask = true;
    canvas.faces.clear();
    model.Draw(&canvas, p);
    EXPECT_EQ(canvas.faces[1].style.blendMode, 4);
    EXPECT_EQ(canvas.faces[1].style.filter, 2);
    EXPECT_TRUE(canvas.faces[1].mask);
    // A null canvas must return early without recording anything.
    model.Draw(nullptr, p); // no canvas: nothing, no crash
}

// An infinite specular, a NaN power and a fog exponent of 0 to the power -1 must still give
// colours inside the 0..255 range.
TEST(ARGB8888Model, NonFiniteNumbersGiveBoundedColours)
{
    TARGB8888Model model;
    TMQOScene& scene = model.Model().scene;
    scene.hasFog = true;
    scene.fogStart = 0;
    scene.fogEnd = 100;
    scene.fogPower = -1; // e = 0 to a negative power
    scene.fogOffset = {0, 0, 1000};
    scene.light = {0, 0, -1};
    TMQOMaterial m = Material({1, 1, 1, 1});
    m.specular = std::numeric_limits<float>::infinity();
    m.power = std::numeric_limits<float>::quiet_NaN();
    model.Model().materials = {m};
    model.Model().objects = {Square(0, {Quad(-1)})};
    TRecordingCanvas canvas;
    model.Draw(&canvas, {});
    ASSERT_EQ(canvas.faces.size(), 1u);
    // Expected to be full fog (multiply 0) with no highlight added, despite the infinite specular.
    ExpectColours(canvas.faces[0], {0, 0, 255}); // full fog of black, opaque
}

// The cell drawer behind a model canvas.
class TCellCanvas final : public TModelCanvas
{
public:
    explicit TCellCanvas(TARGB8888CellDraw& draw) : draw_(draw) {}
    int Width() const override { return draw_.Width(); }
    int Height() const override { return draw_.Height(); }
    const TARGB8888* Texture(uint32_t) const override { return nullptr; }
    // The mask flag is dropped, and every face becomes an image quad in the cell drawer.
    void AddFace(const TCellVertices& v, const TCellStyle& style, bool) override
    {
        draw_.AddImageQuad(v, style);
    }

private:
    TARGB8888CellDraw& draw_;
};

TMQOVector Cross(TMQOVector a, TMQOVector b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TMQOVector Minus(TMQOVector a, TMQOVector b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// A cube of side 40 round the origin; each face's corners are ordered so
// that the normal points into the cube (counter-clockwise on the screen
// when the face is seen from outside).
TMQOObject Cube()
{
    TMQOObject o;
    for (int i = 0; i < 8; ++i)
        o.vertices.push_back(
            {i & 1 ? 20.0f : -20.0f, i & 2 ? 20.0f : -20.0f, i & 4 ? 20.0f : -20.0f});
    const std::array<std::array<uint32_t, 4>, 6> quads = {
        {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}}};
    for (const auto& q : quads) {
        TMQOFace f = Quad(0);
        f.vertex = q;
        const auto& v = o.vertices;
        // The cross product of two edges from corner 0 gives the face normal for the corners'
        // winding order, with length 40 × 40 = 1600 before it is normalised.
        TMQOVector n = Cross(Minus(v[q[1]], v[q[0]]), Minus(v[q[2]], v[q[0]]));
        // The midpoint of the diagonal from corner 0 to corner 2 is the face centre, and because
        // the cube is centred on the origin, a positive dot with it means the normal points
        // outward.
        const TMQOVector centre{(v[q[0]].x + v[q[2]].x) / 2, (v[q[0]].y + v[q[2]].y) / 2,
                                (v[q[0]].z + v[q[2]].z) / 2};
        if (n.x * centre.x + n.y * centre.y + n.z * centre.z > 0) { // outward: turn round
            // Swapping corners 1 and 3 reverses the winding, which matches the negated normal.
            std::swap(f.vertex[1], f.vertex[3]);
            n = {-n.x, -n.y, -n.z};
        }
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        f.normal = {n.x / length, n.y / length, n.z / length};
        o.faces.push_back(f);
    }
    return o;
}

// The cube is turned, then moved to the canvas centre (48, 48). The fog range 990..1030 lies
// around the recorded depths near 1000, so the fog changes across the cube's depth.
TEST(ARGB8888Model, LitFoggedCubeGolden)
{
    TARGB8888Model model;
    TMQOScene& scene = model.Model().scene;
    scene.ambient = {1, 0.3f, 0.3f, 0.4f};
    scene.hasFog = true;
    scene.fogStart = 990;
    scene.fogEnd = 1030;
    scene.fogColour = {1, 0.1f, 0.1f, 0.3f};
    TMQOMaterial m = Material({1, 0.9f, 0.6f, 0.3f});
    m.ambient = 0.5f;
    m.specular = 0.6f;
    m.power = 6;
    model.Model().materials = {m};
    model.Model().objects = {Cube()};
    TARGB8888CellDraw draw;
    ASSERT_TRUE(draw.SetSize(96, 96));
    TModelDrawParams p;
    p.matrix = TMatrix4::RotateY(35) * TMatrix4::RotateX(-25) * TMatrix4::Translate(48, 48, 0);
    p.depthMode = 1;
    TCellCanvas canvas(draw);
    model.Draw(&canvas, p);
    TCellRenderParams render;
    render.background = 0x101020;
    draw.Render(render);
    // Corner pixel is the untouched background, and the centre pixel must be covered by the cube.
    EXPECT_EQ(draw.Target().Buffer()->Row(0)[0], 0xFF101020u);
    EXPECT_NE(draw.Target().Buffer()->Row(48)[48], 0xFF101020u);
    EXPECT_TRUE(testing::MatchesGolden(draw.Target(), "scene", "lit_fogged_cube"));
}

} // namespace
} // namespace tsukimi
