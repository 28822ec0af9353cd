// Point tests against the hit areas an animation recorded.
#include "graphics/ARGB8888.h"
#include "scene/AnimationBMP.h"
#include "scene/AnimationDraw.h"

#include <algorithm>
#include <cmath>

namespace tsukimi {
namespace {

// True when all four corners share the coordinate, that is, the quad is flat in that axis.
bool AllEqual(const float (&v)[4])
{
    return v[0] == v[1] && v[1] == v[2] && v[2] == v[3];
}

// Inside or on the edges of the quad taken in its corner order (clockwise
// on the screen); a mirrored or flat quad never contains a point.
bool QuadContains(const TCollusionStack& a, double px, double py)
{
    // For each edge, from the previous corner to this one, a positive cross product puts the point
    // outside. With corners (0,0), (10,0), (10,10), (0,10), the point (5,5) gives -50 for every
    // edge. A point on an edge gives 0 and counts as inside.
    if (AllEqual(a.x) || AllEqual(a.y)) return false;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 3) % 4;
        const double side = (px - a.x[i]) * (static_cast<double>(a.y[i]) - a.y[j]) +
                            (py - a.y[i]) * (static_cast<double>(a.x[j]) - a.x[i]);
        if (side > 0) return false;
    }
    return true;
}

// Barycentric weights of p in the triangle (a, b, c); false when flat.
bool Weights(const TCollusionStack& q, int a, int b, int c, double px, double py,
             double (&w)[3])
{
    // d is twice the triangle's signed area. It is 0 when the three corners lie on one line.
    const double d = (static_cast<double>(q.y[b]) - q.y[c]) * (static_cast<double>(q.x[a]) - q.x[c]) +
                     (static_cast<double>(q.x[c]) - q.x[b]) * (static_cast<double>(q.y[a]) - q.y[c]);
    if (d == 0) return false;
    w[0] = ((q.y[b] - q.y[c]) * (px - q.x[c]) + (q.x[c] - q.x[b]) * (py - q.y[c])) / d;
    w[1] = ((q.y[c] - q.y[a]) * (px - q.x[c]) + (q.x[a] - q.x[c]) * (py - q.y[c])) / d;
    w[2] = 1 - w[0] - w[1];
    return true;
}

// The texture coordinate at the point, from the triangle of the quad
// (0, 1, 2 or 0, 2, 3) that holds it.
bool TextureAt(const TCollusionStack& q, double px, double py, double& u, double& v)
{
    static constexpr int Triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    double best = -INFINITY;
    bool found = false;
    for (const auto& t : Triangles) {
        double w[3];
        if (!Weights(q, t[0], t[1], t[2], px, py, w)) continue;
        const double least = std::min({w[0], w[1], w[2]});
        // The triangle chosen is the one where the point is deepest inside, that is, its smallest
        // weight is largest. A point on the shared diagonal, or just outside through rounding,
        // still gets a coordinate.
        if (found && least <= best) continue;
        best = least;
        found = true;
        u = w[0] * q.u[t[0]] + w[1] * q.u[t[1]] + w[2] * q.u[t[2]];
        v = w[0] * q.v[t[0]] + w[1] * q.v[t[1]] + w[2] * q.v[t[2]];
    }
    return found;
}

int PixelIndex(double coordinate, int size)
{
    // Rounds to the nearest pixel and clamps into 0..size-1, so 9.6 in a 10-pixel row gives 9.
    const double c = std::floor(coordinate + 0.5);
    if (!(c >= 0)) return 0; // NaN too
    return c >= size - 1 ? size - 1 : static_cast<int>(c);
}

bool ImageContains(const TCollusionStack& a, double px, double py)
{
    if (!QuadContains(a, px, py)) return false;
    const TALSGBitmap* buffer = a.image->Buffer();
    if (!buffer || buffer->Width() < 1 || buffer->Height() < 1) return false;
    double u = 0, v = 0;
    if (!TextureAt(a, px, py, u, v)) return false;
    const int x = PixelIndex(u, buffer->Width()), y = PixelIndex(v, buffer->Height());
    // Only pixels whose alpha is 128 or more count as a hit.
    return (buffer->Row(y)[x] >> 24) >= 128;
}

} // namespace

std::vector<TCollusionStack> HitTestAreas(TAnimationBMP& animation, double x, double y)
{
    TAnimationDrawState& state = animation.DrawState();
    // Areas are sorted once by falling priority. The stable sort keeps recorded order among equal
    // priorities, so the returned hits come highest first.
    if (!state.hitAreasSorted) {
        std::stable_sort(state.hitAreas.begin(), state.hitAreas.end(),
                         [](const TCollusionStack& a, const TCollusionStack& b) {
                             return a.priority > b.priority;
                         });
        state.hitAreasSorted = true;
    }
    std::vector<TCollusionStack> hits;
    for (const TCollusionStack& area : state.hitAreas) {
        // Areas with an image also test the pixel under the point. Other areas test only the quad.
        const bool inside = area.image ? ImageContains(area, x, y) : QuadContains(area, x, y);
        if (inside) hits.push_back(area);
    }
    return hits;
}

// Needs no sorting, since it only asks whether any area holds the point.
bool HitAnyArea(const TAnimationBMP& animation, double x, double y)
{
    const auto& areas = animation.DrawState().hitAreas;
    return std::any_of(areas.begin(), areas.end(), [x, y](const TCollusionStack& area) {
        return area.image ? ImageContains(area, x, y) : QuadContains(area, x, y);
    });
}

} // namespace tsukimi
