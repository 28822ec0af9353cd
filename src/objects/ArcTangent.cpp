#include "objects/ArcTangent.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace tsukimi {

namespace {

constexpr int Steps = 1024;
constexpr int EighthTurn = Steps / 8;

// Entry k: the smallest i in 1..127 whose tan(i * pi / 512) * 1024, taken
// to the nearest integer, exceeds k; 128 when none does.
const std::array<uint8_t, Steps>& Table()
{
    static const std::array<uint8_t, Steps> table = [] {
        std::array<uint8_t, Steps> out{};
        std::array<int64_t, EighthTurn> tangents{};
        for (int i = 1; i < EighthTurn; ++i)
            tangents[static_cast<size_t>(i)] =
                std::llround(std::tan(i * std::numbers::pi / 512.0) * 1024.0);
        for (int k = 0; k < Steps; ++k) {
            int first = EighthTurn;
            for (int i = 1; i < EighthTurn; ++i) {
                if (tangents[static_cast<size_t>(i)] > k) {
                    first = i;
                    break;
                }
            }
            out[static_cast<size_t>(k)] = static_cast<uint8_t>(first);
        }
        return out;
    }();
    return table;
}

// The angle of a ratio smaller / larger (smaller <= larger, larger > 0) in
// steps 0..128.
int OctantSteps(uint64_t smaller, uint64_t larger)
{
    if (smaller == larger) return EighthTurn;
    const uint64_t index = (smaller << 10) / larger;
    return Table()[static_cast<size_t>(index)] - 1;
}

} // namespace

int ArcTangentSteps(int32_t x, int32_t y)
{
    const uint64_t ax = static_cast<uint64_t>(std::llabs(int64_t{x}));
    const uint64_t ay = static_cast<uint64_t>(std::llabs(int64_t{y}));
    if (ax == 0 && ay == 0) return 0;
    // The angle in the first quarter, 0..256.
    const int quarter = ax >= ay ? OctantSteps(ay, ax) : Steps / 4 - OctantSteps(ax, ay);
    int angle = quarter;
    if (x < 0 && y >= 0)
        angle = Steps / 2 - quarter;
    else if (x < 0)
        angle = Steps / 2 + quarter;
    else if (y < 0)
        angle = Steps - quarter;
    return angle & (Steps - 1);
}

} // namespace tsukimi
