#pragma once
// One registration shape for every kernel family (the blending kernels of
// PixelKernels.h, the image filters of FilterKernels.h, the glyph blend of
// CoverageBlend.h).
//
// A family is a table: a struct of function pointers. Its header declares
// the specialisations of kernels::ScalarKernels<Table>() and
// kernels::InstallKernels<Table, Level>(table) (PixelKernels.h); its scalar
// file defines the first (the definition of every result), and each SIMD
// level file the second, inside `#if TSUKIMI_SIMD_KERNELS`: it overrides
// the entries that level has. KernelsOf<Table>(level) then builds each
// level's table once, on the level below it, so a level falls back to the
// one below for whatever it lacks or loses on.
#include "graphics/PixelKernels.h"

#include <algorithm>

// Whether this build has the SSE2 and AVX2 level files (x86-64; the AVX2
// files are compiled with their own flags, src/CMakeLists.txt).
#if defined(__x86_64__)
#define TSUKIMI_SIMD_KERNELS 1
#else
#define TSUKIMI_SIMD_KERNELS 0
#endif

namespace tsukimi::kernels {

// The table of `level` exactly as built (whether the CPU runs it or not is
// the caller's question: see KernelsOf).
template <class Table> Table BuildKernels(TKernelLevel level)
{
    Table table = ScalarKernels<Table>();
    if constexpr (TSUKIMI_SIMD_KERNELS) {
        if (level >= TKernelLevel::Sse2) InstallKernels<Table, TKernelLevel::Sse2>(table);
        if (level >= TKernelLevel::Avx2) InstallKernels<Table, TKernelLevel::Avx2>(table);
    }
    return table;
}

// The family's table for the best level this machine runs that is not
// above `level`. The three tables are built on first use (building one the
// CPU cannot run only stores pointers).
template <class Table> const Table& KernelsOf(TKernelLevel level)
{
    static const Table tables[] = {BuildKernels<Table>(TKernelLevel::Scalar),
                                   BuildKernels<Table>(TKernelLevel::Sse2),
                                   BuildKernels<Table>(TKernelLevel::Avx2)};
    static const TKernelLevel best = ChooseKernelLevel(nullptr);
    return tables[static_cast<int>(std::min(level, best))];
}

} // namespace tsukimi::kernels
