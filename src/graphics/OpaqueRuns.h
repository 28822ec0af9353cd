#pragma once
// What the compositor needs to skip pixels that a later draw hides: where
// an image is surely opaque, and which pixels of a band's rows are already
// covered by the draws above the one being drawn.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tsukimi {

class TALSGBitmap;

// Pixels first .. last of a row (inclusive); empty when last < first.
struct TPixelRun
{
    int first = 0, last = -1;

    bool Empty() const { return last < first; }
    int Length() const { return last - first + 1; }
};

// An image's opaque interior as rectangles: for each block of BlockRows
// source rows, the columns in which every pixel of every row of the block
// has alpha 255 (the longest such run). Conservative: a pixel outside
// every block may still be opaque.
struct TOpaqueBlocks
{
    static constexpr int BlockRows = 16;
    std::vector<TPixelRun> blocks; // block k: rows k * BlockRows .. (k + 1) * BlockRows - 1
    int height = 0;

    static TOpaqueBlocks Of(const TALSGBitmap& image);
    bool Empty() const;
};

// The covered pixels of rows top .. top + size - 1: one run a row (the
// longest known; adding a run that touches it joins the two).
class THiddenRows
{
public:
    THiddenRows(int top, int rows) : top_(top), runs_(static_cast<size_t>(rows > 0 ? rows : 0)) {}

    TPixelRun Row(int row) const
    {
        const int i = row - top_;
        return i >= 0 && i < static_cast<int>(runs_.size()) ? runs_[static_cast<size_t>(i)]
                                                            : TPixelRun{};
    }
    void Add(int row, TPixelRun run);
    bool Empty() const;

private:
    int top_;
    std::vector<TPixelRun> runs_;
};

} // namespace tsukimi
