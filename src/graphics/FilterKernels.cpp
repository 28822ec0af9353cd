/*
 * Defines the scalar row kernels of the image filters and gathers them into a TFilterKernelTable
 * through the ScalarKernels specialisation. FilterKernelsForLevel and ScalarFilterTable both look
 * tables up through KernelsOf. ActiveFilterKernels binds the table for ActiveKernelLevel on its
 * first call and returns that same table afterwards. Every kernel handles 0xAARRGGBB words one
 * byte channel at a time with plain unsigned integer arithmetic.
 */
#include "graphics/FilterKernels.h"

#include "graphics/KernelLevels.h"

#include <algorithm>

namespace tsukimi {
namespace {

inline uint32_t Channel(uint32_t p, int shift)
{
    return p >> shift & 0xFF;
}

// Per channel (a * (127 - w) + b * w) >> 7.
inline uint32_t Mix127(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((Channel(a, shift) * (127 - w) + Channel(b, shift) * w) >> 7) << shift;
    return out;
}

void ResampleRow(const uint32_t* row, const int32_t* index, const uint8_t* weight, int count,
                 uint32_t* out)
{
    for (int x = 0; x < count; ++x) {
        // p[1] is read for every pixel, so index[x] + 1 must lie inside the row even when the
        // weight is 0.
        const uint32_t* p = row + index[x];
        out[x] = Mix127(p[0], p[1], weight[x]);
    }
}

void ResampleMix(const uint32_t* top, const uint32_t* bottom, int weight, int count, uint32_t* out)
{
    for (int x = 0; x < count; ++x)
        out[x] = Mix127(top[x], bottom[x], static_cast<uint32_t>(weight));
}

// The difference may wrap as an unsigned value, but added modulo 2^32 it still leaves the correct
// total in each sum.
void BlurColumns(uint32_t* sums, const uint32_t* add, const uint32_t* sub, int count)
{
    for (int x = 0; x < count; ++x)
        for (int c = 0; c < 4; ++c)
            sums[4 * x + c] += Channel(add[x], 8 * c) - Channel(sub[x], 8 * c);
}

void BlurRow(const uint32_t* sums, int width, int radius, uint32_t n, uint32_t* out)
{
    // Clamping the column index makes positions past either edge repeat the first or the last
    // column.
    const auto column = [&](int64_t x) { return sums + 4 * std::clamp<int64_t>(x, 0, width - 1); };
    // The window of x = 0: columns -radius .. radius, those outside the row
    // repeating its first and last column.
    const int inside = std::min(radius, width - 1);
    // before counts column 0 for itself plus the radius positions left of the row, and after
    // counts the copies of the last column past the right edge. For width 3 and radius 5: inside =
    // 2, before = 6, after = 3. The loop then adds columns 1 and 2, giving 6 + 1 + 4 = 11 columns,
    // which is 2 * radius + 1.
    const uint32_t before = static_cast<uint32_t>(radius) + 1,
                   after = static_cast<uint32_t>(radius - inside);
    uint32_t s[4];
    for (int c = 0; c < 4; ++c)
        s[c] = before * sums[c] + after * column(width - 1)[c];
    for (int k = 1; k <= inside; ++k)
        for (int c = 0; c < 4; ++c)
            s[c] += column(k)[c];
    for (int x = 0; x < width; ++x) {
        uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c)
            pixel |= (s[c] / n) << (8 * c);
        out[x] = pixel;
        // Slides the window one step by adding the clamped column entering on the right and
        // removing the one leaving on the left. Unsigned wrap in the difference cancels out, as it
        // does in BlurColumns.
        const uint32_t* in = column(int64_t{x} + radius + 1);
        const uint32_t* gone = column(int64_t{x} - radius);
        for (int c = 0; c < 4; ++c)
            s[c] += in[c] - gone[c];
    }
}

void Saturate(uint32_t* pixels, int count, int a)
{
    // With a = 0, d = 255 and a channel keeps c * 255 >> 8, so 255 becomes 254. With a = 85, d =
    // 85 and pure red (255, 0, 0) becomes (84, 84, 84). The clamp catches results outside 0..255
    // when a is far from 0.
    const int d = 255 - 2 * a;
    for (int x = 0; x < count; ++x) {
        const uint32_t p = pixels[x];
        const int r = static_cast<int>(Channel(p, 16)), g = static_cast<int>(Channel(p, 8)),
                  b = static_cast<int>(Channel(p, 0));
        const auto one = [&](int c, int o1, int o2) {
            return static_cast<uint32_t>(std::clamp((c * d + a * (o1 + o2)) >> 8, 0, 255));
        };
        pixels[x] = (p & 0xFF000000u) | one(r, g, b) << 16 | one(g, r, b) << 8 | one(b, r, g);
    }
}

void ReverseRow(const uint32_t* in, int count, uint32_t* out)
{
    for (int x = 0; x < count; ++x)
        out[x] = in[count - 1 - x];
}

// factor holds 12 fraction bits. For a 2 x 2 box of 255s, factor 1024 gives 1020 * 1024 >> 12 =
// 255, the mean.
void DownscaleRow(const uint32_t* const* rowStarts, int rows, const int32_t* starts, int boxWidth,
                  int count, uint32_t factor, uint32_t* out)
{
    for (int x = 0; x < count; ++x) {
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int r = 0; r < rows; ++r) {
            const uint32_t* p = rowStarts[r] + starts[x];
            for (int i = 0; i < boxWidth; ++i)
                for (int c = 0; c < 4; ++c)
                    sum[c] += Channel(p[i], 8 * c);
        }
        uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c)
            pixel |= ((sum[c] * factor) >> 12) << (8 * c);
        out[x] = pixel;
    }
}

// Each table is indexed by a channel byte, so it needs 256 entries.
void ApplyTables(uint32_t* pixels, int count, const uint8_t* red, const uint8_t* green,
                 const uint8_t* blue)
{
    for (int x = 0; x < count; ++x) {
        const uint32_t p = pixels[x];
        pixels[x] = (p & 0xFF000000u) | uint32_t{red[Channel(p, 16)]} << 16 |
                    uint32_t{green[Channel(p, 8)]} << 8 | blue[Channel(p, 0)];
    }
}

} // namespace

namespace kernels {

// Fills all eight function pointers, so the scalar table has no null entries.
template <> TFilterKernelTable ScalarKernels<TFilterKernelTable>()
{
    TFilterKernelTable t;
    t.resampleRow = &ResampleRow;
    t.resampleMix = &ResampleMix;
    t.blurColumns = &BlurColumns;
    t.blurRow = &BlurRow;
    t.saturate = &Saturate;
    t.reverseRow = &ReverseRow;
    t.downscaleRow = &DownscaleRow;
    t.applyTables = &ApplyTables;
    return t;
}

const TFilterKernelTable& ScalarFilterTable()
{
    return KernelsOf<TFilterKernelTable>(TKernelLevel::Scalar);
}

} // namespace kernels

const TFilterKernelTable& FilterKernelsForLevel(TKernelLevel level)
{
    return kernels::KernelsOf<TFilterKernelTable>(level);
}

const TFilterKernelTable& ActiveFilterKernels()
{
    // Bound on the first call only; later calls return this table even if ActiveKernelLevel would
    // answer differently by then.
    static const TFilterKernelTable& table = FilterKernelsForLevel(ActiveKernelLevel());
    return table;
}

} // namespace tsukimi
