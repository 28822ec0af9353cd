#include "graphics/CoverageBlend.h"

#include "graphics/KernelLevels.h"

#include <cstring>

namespace tsukimi {
namespace {

// d + (((L - d) * k) >> 7) equals (L * k + d * (128 - k)) >> 7 (an integer d
// moves out of the floor): never outside 0..255, and two channels share one
// 32-bit word without carrying into each other.
inline uint32_t BlendOne(uint32_t p, uint32_t v, uint32_t colour, uint32_t lrb, uint32_t lga)
{
    if ((p >> 24) == 0) {
        const uint32_t alpha = ((colour >> 24) * (v + (v >> 7))) >> 8;
        return (colour & 0xFFFFFF) | alpha << 24;
    }
    const uint32_t k = (v + (v >> 7)) >> 1, rest = 128 - k;
    const uint32_t rb = ((lrb * k + (p & 0x00FF00FFu) * rest) >> 7) & 0x00FF00FFu;
    const uint32_t ga = ((lga * k + ((p >> 8) & 0x00FF00FFu) * rest) >> 7) & 0x00FF00FFu;
    return rb | ga << 8;
}

bool ScalarRow(uint32_t* d, const uint8_t* m, int count, uint32_t colour)
{
    const uint32_t lrb = colour & 0x00FF00FFu, lga = (colour >> 8) & 0x00FF00FFu;
    uint32_t low = 0xFF; // the smallest alpha written
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t eight = 0;
        std::memcpy(&eight, m + i, 8);
        if (eight == 0) continue; // most of a glyph's box is empty
        for (int j = i; j < i + 8; ++j)
            if (m[j] != 0) {
                d[j] = BlendOne(d[j], m[j], colour, lrb, lga);
                low &= d[j] >> 24 == 0xFF ? 0xFF : 0;
            }
    }
    for (; i < count; ++i)
        if (m[i] != 0) {
            d[i] = BlendOne(d[i], m[i], colour, lrb, lga);
            low &= d[i] >> 24 == 0xFF ? 0xFF : 0;
        }
    return low != 0xFF;
}

} // namespace

namespace kernels {

template <> TCoverageKernelTable ScalarKernels<TCoverageKernelTable>()
{
    return {&ScalarRow};
}

} // namespace kernels

bool BlendCoverageRow(uint32_t* destination, const uint8_t* mask, int count, uint32_t colour,
                      TKernelLevel level)
{
    return kernels::KernelsOf<TCoverageKernelTable>(level).row(destination, mask, count, colour);
}

} // namespace tsukimi
