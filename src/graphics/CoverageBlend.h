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

// The glyph blend family (KernelLevels.h).
struct TCoverageKernelTable
{
    // Blends one row; true when a written pixel's alpha is below 255.
    bool (*row)(uint32_t* destination, const uint8_t* mask, int count, uint32_t colour) = nullptr;
};

namespace kernels {
template <> TCoverageKernelTable ScalarKernels<TCoverageKernelTable>();
template <>
void InstallKernels<TCoverageKernelTable, TKernelLevel::Sse2>(TCoverageKernelTable& table);
template <>
void InstallKernels<TCoverageKernelTable, TKernelLevel::Avx2>(TCoverageKernelTable& table);
} // namespace kernels

// The row of `level`'s table: true when a written pixel's alpha is below
// 255.
bool BlendCoverageRow(uint32_t* destination, const uint8_t* mask, int count, uint32_t colour,
                      TKernelLevel level);

} // namespace tsukimi
