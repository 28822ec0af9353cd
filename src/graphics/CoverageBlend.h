#pragma once
// The system fonts' glyph blend over one row: each mask byte v != 0 moves
// its destination pixel toward the colour L. Into a transparent pixel the
// colour goes with alpha L.A x (v + v >> 7) >> 8; otherwise every channel,
// alpha included, becomes d + (((L - d) * k) >> 7) with k = (v + v >> 7) >> 1
// (the arithmetic shift rounds down). A scalar definition, and SSE2 and
// AVX2 forms that give the same bytes, chosen by the kernel level.
#include "graphics/PixelKernels.h"

#include <cstdint>

namespace tsukimi {

// True when a written pixel's alpha is below 255.
bool BlendCoverageRow(uint32_t* destination, const uint8_t* mask, int count, uint32_t colour,
                      TKernelLevel level);

// The AVX2 form over the row's whole groups of eight pixels (only when the
// CPU has AVX2): returns how many pixels it blended, 0 in builds without
// it, and sets `partial` as BlendCoverageRow's result.
int BlendCoverageEightsAvx2(uint32_t* destination, const uint8_t* mask, int count, uint32_t colour,
                            bool& partial);

} // namespace tsukimi
