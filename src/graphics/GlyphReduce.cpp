/*
 * Averages an oversampled coverage buffer down by s in each direction. A scale of 1 or less is a
 * plain copy, and s = 2 has an unrolled 2 x 2 path. Every other s first sums s rows into
 * per-column totals held in a thread-local buffer, then adds s columns of those totals for each
 * mask byte.
 */
#include "graphics/GlyphReduce.h"

#include <cstring>
#include <vector>

namespace tsukimi {

void ReduceGlyph(const uint8_t* work, int width, int height, int s, uint8_t* mask)
{
    // A zero or negative size writes nothing to mask.
    if (width <= 0 || height <= 0) return;
    const size_t workWidth = static_cast<size_t>(width) * s;
    // Zero and negative s are treated as a copy as well.
    if (s <= 1) {
        std::memcpy(mask, work, static_cast<size_t>(width) * height);
        return;
    }
    if (s == 2) {
        for (int y = 0; y < height; ++y) {
            const uint8_t* a = work + static_cast<size_t>(2 * y) * workWidth;
            const uint8_t* b = a + workWidth;
            uint8_t* out = mask + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) >> 2);
        }
        return;
    }
    // Column sums of s rows, then s columns at a time; powers of two divide
    // by shifting, which gives the same value.
    int shift = -1;
    // For a power of two, shift becomes log2(s * s): with s = 4 the loop stops at 16, so shift is
    // 4. With s = 3 the sum is divided by 9.
    if ((s & (s - 1)) == 0) {
        shift = 0;
        while ((1 << shift) < s * s) ++shift;
    }
    const uint32_t area = static_cast<uint32_t>(s) * static_cast<uint32_t>(s);
    // Each thread has its own buffer, which is reused across calls and only grows.
    thread_local std::vector<uint32_t> columns;
    columns.resize(workWidth);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = work + static_cast<size_t>(y) * s * workWidth;
        for (size_t x = 0; x < workWidth; ++x) columns[x] = row[x];
        for (int r = 1; r < s; ++r) {
            const uint8_t* next = row + static_cast<size_t>(r) * workWidth;
            for (size_t x = 0; x < workWidth; ++x) columns[x] += next[x];
        }
        uint8_t* out = mask + static_cast<size_t>(y) * width;
        const uint32_t* column = columns.data();
        // Each output pixel takes the next s column totals; a full block sums to at most s * s *
        // 255.
        for (int x = 0; x < width; ++x, column += s) {
            uint32_t sum = 0;
            for (int c = 0; c < s; ++c) sum += column[c];
            out[x] = static_cast<uint8_t>(shift >= 0 ? sum >> shift : sum / area);
        }
    }
}

} // namespace tsukimi
