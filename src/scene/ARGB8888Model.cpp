/*
 * Lights and records a 3D model's faces in software. Draw first computes per-draw values into a
 * TFrame, then transforms each visible object's vertices by the draw matrix. For each face that
 * passes Drawable, it builds a 3- or 4-corner cell with texture coordinates scaled to the face's
 * image. Light turns the material into a multiply colour and an add colour (TLit), and Fog, when
 * enabled, blends both toward the fog colour. FaceStyle packs them into 24-bit RGB and mixes in
 * the caller's colours and opacity before the canvas records the face.
 */
#include "scene/ARGB8888Model.h"

#include "scene/AnimationQuad.h"

#include <algorithm>
#include <cmath>

namespace tsukimi {
namespace {

struct TVec
{
    double x = 0, y = 0, z = 0;
};

TVec operator-(TVec a, TVec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double Dot(TVec a, TVec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The unit vector; a zero (or not finite) vector stays zero.
TVec Normalise(TVec v)
{
    const double length = std::sqrt(Dot(v, v));
    // Light relies on this: a face with a zero normal gets facing 0, so it keeps only its emission
    // and ambient terms and no highlight.
    if (!(length > 0) || !std::isfinite(length)) return {};
    return {v.x / length, v.y / length, v.z / length};
}

// 0..1; NaN gives 0.
double Unit(double v)
{
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

int ToByte(double v)
{
    // Rounds to the nearest byte: 0.5 gives 127.5 + 0.5, truncated to 128.
    return static_cast<int>(Unit(v) * 255 + 0.5);
}

struct TRgba
{
    double a = 0, r = 0, g = 0, b = 0;
};

TRgba Rgba(const TMQOColour& c)
{
    return {c.a, c.r, c.g, c.b};
}

uint32_t Pack(const TRgba& c)
{
    // Alpha is left out, so the result is 0x00RRGGBB; r 1, g 0.5, b 0 packs to 0xFF8000.
    return static_cast<uint32_t>(ToByte(c.r)) << 16 | static_cast<uint32_t>(ToByte(c.g)) << 8 |
           static_cast<uint32_t>(ToByte(c.b));
}

// Per channel (a * b) / 255, and per channel min(255, a + b).
uint32_t MultiplyChannels(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    // Only bytes 0, 1 and 2 are combined, so the top byte stays 0. The division truncates: 0x80
    // with 0xFF gives 128 * 255 / 255 = 0x80, and 0x80 with 0x80 gives 64.
    for (int shift = 0; shift <= 16; shift += 8)
        out |= (((a >> shift) & 0xFF) * ((b >> shift) & 0xFF) / 255) << shift;
    return out;
}

uint32_t AddChannels(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= std::min<uint32_t>(255, ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) << shift;
    return out;
}

// What stays the same for every face of one draw.
struct TFrame
{
    const TMQOScene* scene = nullptr;
    const TModelDrawParams* params = nullptr;
    // The view point: the middle of the canvas at z 1000, which is both the eye for highlights and
    // the origin the fog offset is taken from.
    TVec centre;
    // Unit direction toward the light; zero when the scene light is zero, which removes diffuse
    // and specular terms.
    TVec light;
    bool fog = false;
    // Reciprocal of the fog range, so that the distance past fogStart maps to 0..1.
    double fogScale = 0;
    double depthX = 0, depthY = 0;
};

struct TLit
{
    TRgba multiply;
    // Alpha 1 and zero colour, so an unlit or highlight-free face adds nothing.
    TRgba add{1, 0, 0, 0};
};

TLit Light(const TFrame& f, const TMQOMaterial& m, const TMQOFace& face, TVec normal, TVec centre)
{
    // Material colour source 1 takes the face's own colour instead of the material's.
    const TRgba base = Rgba(m.colourSource == 1 ? face.colour : m.colour);
    TLit lit;
    // Shading kind 1 skips every lighting term: the base colour is used unchanged as the multiply
    // colour.
    if (m.shading == 1) {
        lit.multiply = base;
        return lit;
    }
    const TVec n = Normalise(normal);
    const double facing = Dot(n, f.light);
    // Diffuse brightness plus emission, capped at 1; diffuse 0.8, facing 0.5 and emission 0.1 give
    // k 0.5.
    const double k = std::min(m.diffuse * std::max(facing, 0.0) + m.emission, 1.0);
    const TRgba ambient = Rgba(f.scene->ambient);
    lit.multiply.a = base.a;
    lit.multiply.r = std::min(base.r * k + m.ambient * ambient.r, 1.0);
    lit.multiply.g = std::min(base.g * k + m.ambient * ambient.g, 1.0);
    lit.multiply.b = std::min(base.b * k + m.ambient * ambient.b, 1.0);
    // A face turned away from the light (or without a normal) has no
    // highlight.
    if (!(facing > 0) || m.specular == 0) return lit;
    // The light is reflected about the normal (r = 2(n·l)n − l) and compared with the direction
    // from the view point to the face centre.
    const TVec view = Normalise(centre - f.centre);
    const TVec r{2 * facing * n.x - f.light.x, 2 * facing * n.y - f.light.y,
                 2 * facing * n.z - f.light.z};
    const double s = Unit(Dot(r, view));
    // Specular strength: s 0.9, power 2 and specular 0.5 give 0.81 * 0.5 = 0.405, scaled by the
    // light colour.
    const double h = std::pow(s, static_cast<double>(m.power)) * m.specular;
    const TRgba light = Rgba(f.scene->lightColour);
    lit.add = {1, light.r * h, light.g * h, light.b * h};
    return lit;
}

void Fog(const TFrame& f, TVec p, TLit& lit)
{
    const TMQOScene& s = *f.scene;
    // Distance from the fog origin (view point minus fogOffset), weighted per axis so an axis with
    // weight 0 does not count.
    const TVec d{(p.x - (f.centre.x - s.fogOffset.x)) * s.fogWeights.x,
                 (p.y - (f.centre.y - s.fogOffset.y)) * s.fogWeights.y,
                 (p.z - (f.centre.z - s.fogOffset.z)) * s.fogWeights.z};
    // With fogStart 100 and fogEnd 300, a distance of 200 gives (200 − 100) / 200 = 0.5.
    const double e = Unit((std::sqrt(Dot(d, d)) - s.fogStart) * f.fogScale);
    const double k = Unit(std::pow(e, static_cast<double>(s.fogPower)));
    const TRgba fog = Rgba(s.fogColour);
    TRgba& m = lit.multiply;
    TRgba& a = lit.add;
    // At k 1 the multiply colour is black and the add colour is the fog colour, so the face shows
    // only fog.
    m.a = m.a * (1 - k) + fog.a * k;
    m.r *= 1 - k;
    m.g *= 1 - k;
    m.b *= 1 - k;
    a.r = a.r * (1 - k) + fog.r * k;
    a.g = a.g * (1 - k) + fog.g * k;
    a.b = a.b * (1 - k) + fog.b * k;
}

TCellStyle FaceStyle(const TFrame& f, const TMQOMaterial& m, const TLit& lit)
{
    const TModelDrawParams& p = *f.params;
    TCellStyle style;
    // Blend type 0 takes the material's blend kind, clamped to 7, plus 3, giving 3..10.
    style.blendMode = p.blendType == 0 ? static_cast<int>(std::min<uint32_t>(m.blend, 7)) + 3
                                       : BlendModeOf(p.blendType);
    style.filter =
        p.filter == 0 ? static_cast<int>(std::min<uint32_t>(m.filter, 1)) : FilterOf(p.filter);
    style.multiply = MultiplyChannels(Pack(lit.multiply), p.multiply & 0xFFFFFF);
    style.add = AddChannels(Pack(lit.add), p.add & 0xFFFFFF);
    // The caller's opacity is scaled by the lit alpha: 200 with alpha byte 128 gives 25600 / 255 =
    // 100.
    style.opacity = std::clamp(p.opacity, 0, 255) * ToByte(lit.multiply.a) / 255;
    style.priority = p.priority;
    style.noCull = true;
    style.cullMode = 2;
    return style;
}

bool Drawable(const TMQOFace& face, size_t vertices, size_t materials)
{
    // Indices are checked against the transformed vertices and the material list before Draw
    // indexes into them.
    if (face.corners != 3 && face.corners != 4) return false;
    if (face.material >= materials) return false;
    for (uint32_t i = 0; i < face.corners; ++i)
        if (face.vertex[i] >= vertices) return false;
    return true;
}

} // namespace

void TARGB8888Model::Draw(TModelCanvas* canvas, const TModelDrawParams& params) const
{
    if (!canvas || model_.objects.empty()) return;
    const TMQOScene& scene = model_.scene;
    TFrame f;
    f.scene = &scene;
    f.params = &params;
    f.centre = {canvas->Width() / 2.0, canvas->Height() / 2.0, 1000.0};
    f.light = Normalise({scene.light.x, scene.light.y, scene.light.z});
    // Fog is on only when the range is wider than 1, which keeps fogScale from dividing by zero or
    // a negative range.
    f.fog = scene.fogStart + 1 < scene.fogEnd;
    f.fogScale = f.fog ? 1.0 / (static_cast<double>(scene.fogEnd) - scene.fogStart) : 0;
    const TMatrix4& mx = params.matrix;
    std::vector<TVec> points;
    for (const TMQOObject& object : model_.objects) {
        if (object.visible == 0) continue;
        // The buffer is reused across objects and sized to each object's vertex list, which
        // Drawable checks against.
        points.resize(object.vertices.size());
        for (size_t i = 0; i < points.size(); ++i) {
            const TMQOVector& v = object.vertices[i];
            mx.Apply(v.x, v.y, v.z, points[i].x, points[i].y, points[i].z);
        }
        for (const TMQOFace& face : object.faces) {
            if (!Drawable(face, points.size(), model_.materials.size())) continue;
            const TMQOMaterial& material = model_.materials[face.material];
            // Image numbers are 1-based: material 0 uses image 1.
            const TARGB8888* texture = canvas->Texture(face.material + 1);
            const double tw = texture ? texture->Width() : UntexturedSize;
            const double th = texture ? texture->Height() : UntexturedSize;
            TCellVertices cell;
            cell.count = static_cast<int>(face.corners);
            TVec centre;
            for (int i = 0; i < cell.count; ++i) {
                const TVec& q = points[face.vertex[static_cast<size_t>(i)]];
                centre = {centre.x + q.x, centre.y + q.y, centre.z + q.z};
                cell.x[i] = static_cast<float>(q.x);
                cell.y[i] = static_cast<float>(q.y);
                // Depth is measured from the view plane at z 1000 toward the model.
                cell.z[i] = static_cast<float>(1000.0 - q.z);
                // Face UVs are fractions of the image: u 0.5 on a 256-wide image gives 128.
                cell.u[i] = static_cast<float>(face.u[static_cast<size_t>(i)] * tw);
                cell.v[i] = static_cast<float>(face.v[static_cast<size_t>(i)] * th);
            }
            // The centroid is the point used for the highlight direction and the fog distance.
            centre = {centre.x / cell.count, centre.y / cell.count, centre.z / cell.count};
            const TMQOVector& n = face.normal;
            TVec normal;
            // Only the 3x3 part of the matrix is applied, so translation does not move the normal.
            // The result is not normalised here; Light normalises it.
            normal.x = n.x * mx.at(0, 0) + n.y * mx.at(1, 0) + n.z * mx.at(2, 0);
            normal.y = n.x * mx.at(0, 1) + n.y * mx.at(1, 1) + n.z * mx.at(2, 1);
            normal.z = n.x * mx.at(0, 2) + n.y * mx.at(1, 2) + n.z * mx.at(2, 2);
            TLit lit = Light(f, material, face, normal, centre);
            if (f.fog) Fog(f, centre, lit);
            TCellStyle style = FaceStyle(f, material, lit);
            style.image = texture;
            style.depth = DepthKey(cell, params.depthMode, f.centre.x, f.centre.y);
            canvas->AddFace(cell, style, params.mask);
        }
    }
}

} // namespace tsukimi
