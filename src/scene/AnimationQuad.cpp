/*
 * Places one animation layer's quad. LayerMatrix composes the layer's own transform with the
 * caller's, and QuadCorners pushes the four corners through that matrix into a fresh vertex
 * record. SetTexture then fills one of the record's two UV sets, and DepthKey reduces the finished
 * corners to one sort value. SetTexture has to run after QuadCorners, because QuadCorners returns
 * a new record. BlendModeOf and FilterOf turn raw key values into the drawer's bytes.
 */
#include "scene/AnimationQuad.h"

#include <algorithm>
#include <cmath>

namespace tsukimi {
namespace {

// Rotation about x, y or z (0, 1, 2) when the angle is not 0.
void Rotate(TMatrix4& m, int axis, const TLayerState& s)
{
    const double angle = axis == 0 ? s.rotX : axis == 1 ? s.rotY : s.rotZ;
    // A zero angle skips the multiply, and the matrix stays as it was.
    if (angle == 0) return;
    m = m * (axis == 0 ? TMatrix4::RotateX(angle)
             : axis == 1 ? TMatrix4::RotateY(angle)
                         : TMatrix4::RotateZ(angle));
}

} // namespace

TMatrix4 LayerMatrix(const TLayerState& s, double width, double height, bool zoomed,
                     const TMatrix4& caller, double callerDepthScale)
{
    // The pivot is the second anchor taken as a fraction of the size, e.g. width 64 and anchor2X
    // 0.5 give 32.
    double px = width * s.anchor2X, py = height * s.anchor2Y;
    if (s.snap2 == 1 && s.kind != 1) {
        // Truncation goes toward zero, e.g. 32.5 becomes 32 and -2.7 becomes -2.
        px = std::trunc(px);
        py = std::trunc(py);
    }
    // Moves the pivot to the origin; x and y offsets are subtracted, but the z offset is added.
    TMatrix4 m = TMatrix4::Translate(-px - s.offsetX, -py - s.offsetY, s.offsetZ);
    // Zoom fields are percentages, e.g. 150 becomes a factor of 1.5.
    if (zoomed) m = m * TMatrix4::Scale(s.zoomX * 0.01, s.zoomY * 0.01, s.zoomZ * 0.01);
    static constexpr int Orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                         {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    // rotationOrder picks one of the six axis permutations; a value of 6 or more skips rotation
    // entirely.
    if (s.rotationOrder < 6) {
        for (int axis : Orders[s.rotationOrder])
            Rotate(m, axis, s);
    }
    // Also a percentage; the usual 100 gives 1, and the scale is skipped.
    const double depthScale = s.depthScale * 0.01;
    if (depthScale != 1) m = m * TMatrix4::Scale(1, 1, depthScale);
    // The destination z is negated, unlike x and y.
    m = m * TMatrix4::Translate(s.x, s.y, -s.z);
    m = m * caller;
    if (callerDepthScale != 1) m = m * TMatrix4::Scale(1, 1, callerDepthScale);
    return m;
}

TCellVertices QuadCorners(const TMatrix4& matrix, double width, double height)
{
    TCellVertices v;
    v.count = 4;
    const double cx[4] = {0, width, width, 0}, cy[4] = {0, 0, height, height};
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0, z = 0;
        matrix.Apply(cx[i], cy[i], 0, x, y, z);
        v.x[i] = static_cast<float>(x);
        v.y[i] = static_cast<float>(y);
        // Depth is stored flipped, e.g. a transformed z of 0 becomes 1000.
        v.z[i] = static_cast<float>(1000.0 - z);
    }
    return v;
}

void SetTexture(TCellVertices& v, const TLayerState& s, double sx, double sy, double width,
                double height, bool second)
{
    double qx = width * s.anchor1X, qy = height * s.anchor1Y;
    if (s.snap1 == 1) {
        qx = std::trunc(qx);
        qy = std::trunc(qy);
    }
    // With sx 10, width 20 and qx 10, u runs 0, 20, 20, 0.
    const double u[4] = {sx - qx, sx + width - qx, sx + width - qx, sx - qx};
    const double t[4] = {sy - qy, sy - qy, sy + height - qy, sy + height - qy};
    for (int i = 0; i < 4; ++i) {
        (second ? v.u2 : v.u)[i] = static_cast<float>(u[i]);
        (second ? v.v2 : v.v)[i] = static_cast<float>(t[i]);
    }
}

double DepthKey(const TCellVertices& v, int mode, double cx, double cy)
{
    // Modes outside 1..3 give a key of 0.
    if (mode < 1 || mode > 3) return 0;
    // A count of 3 reads three corners; any other count reads four.
    const int n = v.count == 3 ? 3 : 4;
    double sum = 0, most = 0, least = 0;
    for (int i = 0; i < n; ++i) {
        // Corner z plus its x/y distance from the centre scaled by 0.001, e.g. (110, 50) about
        // (100, 50) with z 1000 gives 1000.01.
        const double key = (std::fabs(v.x[i] - cx) + std::fabs(v.y[i] - cy)) * 0.001 + v.z[i];
        sum += key;
        most = i == 0 ? key : std::max(most, key);
        least = i == 0 ? key : std::min(least, key);
    }
    if (mode == 1) return sum * (n == 3 ? 1.0 / 3.0 : 0.25);
    return mode == 2 ? most : least;
}

int BlendModeOf(int blendType)
{
    if (blendType == 0) return 1;
    // Types 1..8 map to 3..10, and every other value falls back to 3, the same as type 1.
    if (blendType >= 1 && blendType <= 8) return blendType + 2;
    return 3;
}

int FilterOf(int filter)
{
    // Only filters 1 and 2 pass through; anything else becomes 0.
    return filter == 1 || filter == 2 ? filter : 0;
}

} // namespace tsukimi
