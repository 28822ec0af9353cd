#pragma once
// A 4 x 4 transform on row vectors: a point p = (x, y, z, 1) becomes p * M,
// so "apply A, then B" is A * B. Animation layers, image elements and the
// object view build their placements from these.
#include <array>
#include <cmath>

namespace tsukimi {

struct TMatrix4
{
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double& at(int row, int column) { return m[static_cast<size_t>(row * 4 + column)]; }
    double at(int row, int column) const { return m[static_cast<size_t>(row * 4 + column)]; }

    static TMatrix4 Identity() { return {}; }
    static TMatrix4 Translate(double x, double y, double z = 0)
    {
        TMatrix4 r;
        r.at(3, 0) = x;
        r.at(3, 1) = y;
        r.at(3, 2) = z;
        return r;
    }
    static TMatrix4 Scale(double x, double y, double z = 1)
    {
        TMatrix4 r;
        r.at(0, 0) = x;
        r.at(1, 1) = y;
        r.at(2, 2) = z;
        return r;
    }
    // Rotations by an angle in degrees as the animation keys give them; with
    // y pointing down, a positive z rotation turns clockwise on the screen.
    static TMatrix4 RotateX(double degrees) { return Rotation(degrees, 1, 2); }
    static TMatrix4 RotateY(double degrees) { return Rotation(degrees, 2, 0); }
    static TMatrix4 RotateZ(double degrees) { return Rotation(degrees, 0, 1); }

    TMatrix4 operator*(const TMatrix4& b) const
    {
        TMatrix4 r;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double s = 0;
                for (int k = 0; k < 4; ++k) s += at(i, k) * b.at(k, j);
                r.at(i, j) = s;
            }
        }
        return r;
    }

    // (x, y, z, 1) * M, divided by the w that results (1 for affine maps).
    void Apply(double x, double y, double z, double& ox, double& oy, double& oz) const
    {
        double rx = x * at(0, 0) + y * at(1, 0) + z * at(2, 0) + at(3, 0);
        double ry = x * at(0, 1) + y * at(1, 1) + z * at(2, 1) + at(3, 1);
        double rz = x * at(0, 2) + y * at(1, 2) + z * at(2, 2) + at(3, 2);
        double rw = x * at(0, 3) + y * at(1, 3) + z * at(2, 3) + at(3, 3);
        if (rw != 0 && rw != 1) {
            rx /= rw;
            ry /= rw;
            rz /= rw;
        }
        ox = rx;
        oy = ry;
        oz = rz;
    }

private:
    // Rotation in the plane of axes a -> b.
    static TMatrix4 Rotation(double degrees, int a, int b)
    {
        const double r = degrees * (3.14159265358979323846 / 180.0);
        const double c = std::cos(r), s = std::sin(r);
        TMatrix4 t;
        t.at(a, a) = c;
        t.at(a, b) = s;
        t.at(b, a) = -s;
        t.at(b, b) = c;
        return t;
    }
};

} // namespace tsukimi
