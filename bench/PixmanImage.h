#pragma once
// Pictures handed to pixman, the reference of the blending benchmarks.
#include "graphics/ALSGBitmap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tsukimi::bench {

// Straight alpha to premultiplied, as pixman takes it.
inline std::vector<uint32_t> Premultiplied(const TALSGBitmap& b)
{
    std::vector<uint32_t> out(static_cast<size_t>(b.Width()) * static_cast<size_t>(b.Height()));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const uint32_t p = b.Row(y)[x], a = p >> 24;
            uint32_t q = a << 24;
            for (int s = 0; s < 24; s += 8)
                q |= ((p >> s & 0xFF) * a + 127) / 255 << s;
            out[static_cast<size_t>(y) * static_cast<size_t>(b.Width()) + static_cast<size_t>(x)] = q;
        }
    return out;
}

} // namespace tsukimi::bench
