/*
 * Finds where an image is surely opaque, one band of BlockRows rows at a time: the first row's
 * longest alpha-255 run is narrowed by each later row of the band, and each later row is scanned
 * only inside the run kept so far. THiddenRows keeps one covered run per row, joins a run that
 * overlaps or touches it and otherwise keeps the longer one.
 */
#include "graphics/OpaqueRuns.h"

#include "graphics/ALSGBitmap.h"

#include <algorithm>

namespace tsukimi {
namespace {

// The longest run of alpha-255 pixels of a row.
TPixelRun LongestOpaqueRun(const uint32_t* row, int width)
{
    TPixelRun best;
    int start = -1;
    // The loop goes one past the row, where opaque is false, so a run that reaches the row's end
    // is still closed and measured; with alphas FF FF 00 FF and width 4, {0,1} is kept and {3,3}
    // (length 1) is not.
    for (int x = 0; x <= width; ++x) {
        const bool opaque = x < width && (row[x] >> 24) == 0xFF;
        if (opaque && start < 0) start = x;
        if (!opaque && start >= 0) {
            // The strict > keeps the leftmost of runs of equal length.
            if (x - start > best.Length()) best = {start, x - 1};
            start = -1;
        }
    }
    return best;
}

} // namespace

TOpaqueBlocks TOpaqueBlocks::Of(const TALSGBitmap& image)
{
    TOpaqueBlocks result;
    result.height = image.Height();
    const int width = image.Width();
    for (int top = 0; top < image.Height(); top += BlockRows) {
        const int bottom = std::min(image.Height(), top + BlockRows);
        TPixelRun block = LongestOpaqueRun(image.Row(top), width);
        for (int y = top + 1; y < bottom && !block.Empty(); ++y) {
            // Only the block's columns can stay: scan those.
            const uint32_t* row = image.Row(y);
            // The run found is counted from block.first, so the next line shifts it back: block
            // {4,9} and run {1,3} give {5,7}; once the block is empty the band's remaining rows
            // are not scanned.
            const TPixelRun run = LongestOpaqueRun(row + block.first, block.Length());
            block = run.Empty() ? TPixelRun{}
                                : TPixelRun{block.first + run.first, block.first + run.last};
        }
        // One entry per band, empty or not, so block k stays at index k; the last band may have
        // fewer than BlockRows rows.
        result.blocks.push_back(block);
    }
    return result;
}

bool TOpaqueBlocks::Empty() const
{
    return std::all_of(blocks.begin(), blocks.end(), [](const TPixelRun& b) { return b.Empty(); });
}

void THiddenRows::Add(int row, TPixelRun run)
{
    const int i = row - top_;
    if (i < 0 || i >= static_cast<int>(runs_.size()) || run.Empty()) return;
    TPixelRun& held = runs_[static_cast<size_t>(i)];
    // True when the runs overlap or touch: held {2,5} and run {6,8} join into {2,8}. A run apart
    // from held replaces it only if it is longer.
    if (!held.Empty() && run.first <= held.last + 1 && held.first <= run.last + 1)
        held = {std::min(held.first, run.first), std::max(held.last, run.last)};
    else if (run.Length() > held.Length())
        held = run;
}

bool THiddenRows::Empty() const
{
    return std::all_of(runs_.begin(), runs_.end(), [](const TPixelRun& r) { return r.Empty(); });
}

} // namespace tsukimi
