#pragma once
// The system fonts' glyph blend over one row: each mask byte v != 0 moves
// its destination pixel toward the colour L. Into a transparent pixel the
// colour goes with alpha L.A x (v + v >> 7) >> 8; otherwise every channel,
// alpha included, becomes d + (((L - d) * k) >> 7) with k = (v + v >> 7) >> 1
// (the arithmetic shift rounds down). A scalar definition and an SSE2 form
// that gives the same bytes, chosen by the kernel level.
#include "graphics/PixelKernels.h"

#include <cstdint>

namespace tsukimi {

// True when a written pixel's alpha is below 255.
bool BlendCoverageRow(uint32_t* destination, const uint8_t* mask, int count, uint32_t colour,
                      TKernelLevel level);

} // namespace tsukimi
