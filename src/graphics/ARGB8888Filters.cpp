// The whole-image filters of TARGB8888: resampling and the three zooms,
// box blur, the table-driven colour filters, saturation, mirroring and the
// area-average downscale. The per-row work goes through the filter kernels
// (FilterKernels.h); this file holds the geometry and the tables.
#include "graphics/ARGB8888.h"
#include "graphics/FilterKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace tsukimi {
namespace {

using TTable = std::array<uint8_t, 256>;

// Used wherever 64-bit geometry goes back into an int rectangle: values past the int range are
// pinned rather than wrapped, e.g. 3e9 becomes 2147483647.
int SaturateInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// Pins table entries and channel results to a byte, e.g. -3 gives 0 and 300 gives 255.
uint8_t ClampByte(int64_t value)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255));
}

// Half away from zero, saturated to int64 (NaN gives 0).
int64_t RoundWide(double value)
{
    // Tested first because every comparison with NaN is false, so NaN would otherwise reach the
    // cast below.
    if (std::isnan(value)) return 0;
    // Half away from zero: 2.5 becomes 3.0 and then 3, and -2.5 becomes -3.
    const double rounded = value >= 0 ? value + 0.5 : value - 0.5;
    // 9.2e18 lies just under 2^63 (about 9.22e18), so anything past it saturates instead of
    // reaching a cast the int64 range cannot hold.
    if (rounded >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (rounded <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(rounded);
}

// One axis of ClipScaled: [lo, hi) of the source against [dlo, dhi) of the
// target.
void ClipAxis(int64_t sourceSize, int64_t targetSize, int64_t& lo, int64_t& hi, int64_t& dlo, int64_t& dhi)
{
    // Both spans are taken before any clipping, so the source edge moves in proportion to the cut
    // made on the target. Example: source [0,100) onto target [-50,150) with targetSize 100: lo +=
    // 50*100/200 = 25 and hi -= 50*100/200 = 25, giving source [25,75) onto [0,100). targetSpan
    // must be above 0; ClipScaled calls this only for a drawable target.
    const int64_t span = hi - lo, targetSpan = dhi - dlo;
    if (dlo < 0) {
        lo += (0 - dlo) * span / targetSpan;
        dlo = 0;
    }
    if (dhi > targetSize) {
        hi -= (dhi - targetSize) * span / targetSpan;
        dhi = targetSize;
    }
    // Spans are taken again after the target cut. Nothing of the source left (span2 <= 0) leaves
    // the values as they are.
    const int64_t span2 = hi - lo, targetSpan2 = dhi - dlo;
    if (span2 <= 0) return;
    // Source edges outside the image move the target edge instead. Example: source [-10,90) onto
    // [0,200): dlo += 10*200/100 = 20. Integer division truncates, so an edge can land a pixel
    // short.
    if (lo < 0) {
        dlo += (0 - lo) * targetSpan2 / span2;
        lo = 0;
    }
    if (hi > sourceSize) {
        dhi -= (hi - sourceSize) * targetSpan2 / span2;
        hi = sourceSize;
    }
}

// The horizontal half of a resampled row, kept while consecutive target
// rows read the same source rows.
class TResampledRows
{
public:
    // Both slot buffers are sized to the target width, one entry per index/weight pair. Slots
    // start at row -1, so the first look-ups always miss.
    TResampledRows(const TALSGBitmap& source, const TFilterKernelTable& kernels, std::vector<int32_t> index,
                   std::vector<uint8_t> weight)
        : source_(source), kernels_(kernels), index_(std::move(index)), weight_(std::move(weight))
    {
        for (auto& slot : slots_) slot.pixels.resize(index_.size());
    }

    // Source rows `first` and `second` resampled; the second through `other`.
    const uint32_t* Pair(int first, int second, const uint32_t*& other)
    {
        // Looks up both rows first, then fills only the missing ones. When ResampleTo moves from
        // rows (j, j+1) to (j+1, j+2), j+1 is found and only j+2 is resampled, into the slot that
        // held j. So a top-to-bottom scan resamples each source row horizontally once.
        Slot* a = Find(first);
        Slot* b = first == second ? a : Find(second);
        if (!a) {
            // Takes the slot that does not hold the second row, so a row that is still needed is
            // not overwritten. With both rows missing, the first row goes into slot 0 and the
            // second into slot 1.
            a = b == &slots_[0] ? &slots_[1] : &slots_[0];
            Fill(*a, first);
            if (first == second) b = a;
        }
        if (!b) {
            b = a == &slots_[0] ? &slots_[1] : &slots_[0];
            Fill(*b, second);
        }
        other = b->pixels.data();
        return a->pixels.data();
    }

private:
    struct Slot
    {
        // -1 never matches, because row indices start at 0.
        int row = -1;
        std::vector<uint32_t> pixels;
    };
    Slot* Find(int row)
    {
        for (Slot& slot : slots_)
            if (slot.row == row) return &slot;
        return nullptr;
    }
    void Fill(Slot& slot, int row)
    {
        slot.row = row;
        // The horizontal pass: each target column blends source column index[x] with its right
        // neighbour by weight[x].
        kernels_.resampleRow(source_.Row(row), index_.data(), weight_.data(), static_cast<int>(index_.size()),
                             slot.pixels.data());
    }

    // Only references are held, so the bitmap and kernel table must outlive this object, as they
    // do for the locals of ResampleTo.
    const TALSGBitmap& source_;
    const TFilterKernelTable& kernels_;
    std::vector<int32_t> index_;
    std::vector<uint8_t> weight_;
    std::array<Slot, 2> slots_;
};

// --- Box blur.

struct TBlurBox
{
    // Half-widths of the box, so a box is 2 rx + 1 by 2 ry + 1 pixels. Example: rx 2, ry 1 gives n
    // = 5*3 = 15.
    int rx, ry;
    uint64_t n; // (2 rx + 1) (2 ry + 1)
};

// The window of rows y - ry .. y + ry of column sums as they start (y = 0),
// rows outside repeating the first or last row; channel c of column x at
// sums[4 x + c].
template <class Sum> void StartColumnSums(const TALSGBitmap& in, int radius, std::vector<Sum>& sums)
{
    // inside counts the rows below row 0 that exist within the radius. Row 0 is counted radius + 1
    // times (itself plus the clamped rows above it), and the last row is counted once for each row
    // past the bottom. Example: radius 3, height 2: inside 1, before 4, after 2, so the window
    // holds 4 + 1 + 2 = 7 rows. height must be at least 1.
    const int width = in.Width(), height = in.Height();
    const int inside = std::min(radius, height - 1);
    const Sum before = static_cast<Sum>(radius) + 1, after = static_cast<Sum>(radius - inside);
    const uint32_t* first = in.Row(0);
    const uint32_t* last = in.Row(height - 1);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c)
            sums[4 * x + c] = before * (first[x] >> (8 * c) & 0xFF) + after * (last[x] >> (8 * c) & 0xFF);
    // Adds the real rows 1 .. inside on top of the edge copies.
    for (int k = 1; k <= inside; ++k) {
        const uint32_t* row = in.Row(k);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                sums[4 * x + c] += row[x] >> (8 * c) & 0xFF;
    }
}

int ClampRow(int64_t y, int height)
{
    // Edge replication for the sliding windows. BlurPassWide also uses it on columns by passing
    // the width as `height`.
    return static_cast<int>(std::clamp<int64_t>(y, 0, height - 1));
}

// Sums below 2^31: the kernels.
void BlurPassKernels(const TALSGBitmap& in, TALSGBitmap& out, const TBlurBox& box, const TFilterKernelTable& kernels)
{
    // The vertical window lives in the column sums. For each row, blurRow slides the horizontal
    // window over them and divides by n. The window then moves down one row.
    const int width = in.Width(), height = in.Height();
    // 32-bit sums are enough here because BlurPass takes this path only when a column sum stays
    // below 2^31.
    std::vector<uint32_t> sums(static_cast<size_t>(width) * 4);
    StartColumnSums(in, box.ry, sums);
    for (int y = 0; y < height; ++y) {
        kernels.blurRow(sums.data(), width, box.rx, static_cast<uint32_t>(box.n), out.Row(y));
        // After the last row there is nothing to slide into.
        if (y + 1 < height)
            kernels.blurColumns(sums.data(), in.Row(ClampRow(int64_t{y} + box.ry + 1, height)),
                                in.Row(ClampRow(int64_t{y} - box.ry, height)), width);
    }
}

// Boxes too large for 32-bit sums: 64-bit column sums, 128-bit windows.
void BlurPassWide(const TALSGBitmap& in, TALSGBitmap& out, const TBlurBox& box)
{
    using Wide = unsigned __int128;
    const int width = in.Width(), height = in.Height();
    std::vector<uint64_t> sums(static_cast<size_t>(width) * 4);
    StartColumnSums(in, box.ry, sums);
    // Columns outside the image clamp to the edge columns, just as rows do.
    const auto column = [&](int64_t x) { return sums.data() + 4 * ClampRow(x, width); };
    const int inside = std::min(box.rx, width - 1);
    for (int y = 0; y < height; ++y) {
        Wide s[4];
        for (int c = 0; c < 4; ++c)
            s[c] = Wide(box.rx + 1) * sums[c] + Wide(box.rx - inside) * column(width - 1)[c];
        for (int k = 1; k <= inside; ++k)
            for (int c = 0; c < 4; ++c)
                s[c] += column(k)[c];
        uint32_t* target = out.Row(y);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c)
                pixel |= static_cast<uint32_t>(s[c] / box.n) << (8 * c);
            target[x] = pixel;
            const uint64_t* added = column(int64_t{x} + box.rx + 1);
            const uint64_t* gone = column(int64_t{x} - box.rx);
            // Slides one column right. The sum is formed as s + added - gone, and `gone` is
            // already inside s, so the unsigned value never goes below zero.
            for (int c = 0; c < 4; ++c)
                s[c] = s[c] + added[c] - gone[c];
        }
        // The column sums are not moved after the last row.
        if (y + 1 >= height) break;
        const uint32_t* added = in.Row(ClampRow(int64_t{y} + box.ry + 1, height));
        const uint32_t* gone = in.Row(ClampRow(int64_t{y} - box.ry, height));
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                sums[4 * static_cast<size_t>(x) + c] += uint64_t{added[x] >> (8 * c) & 0xFF} - (gone[x] >> (8 * c) & 0xFF);
    }
}

void BlurPass(const TALSGBitmap& in, TALSGBitmap& out, const TBlurBox& box, const TFilterKernelTable& kernels)
{
    // The largest column sum is 255 per row times 2 ry + 1 rows. The second test keeps the whole
    // window (at most 255 n) below 2^31. Example: rx = ry = 100 gives n = 40401, so the 32-bit
    // path is used. rx = ry = 1500 gives n = 9006001, above 2^31/255 (about 8.42 million), so the
    // 64-bit path is used.
    const uint64_t columnMax = 255 * (2 * static_cast<uint64_t>(box.ry) + 1);
    const bool narrow = columnMax < (uint64_t{1} << 31) && box.n < (uint64_t{1} << 31) / 255;
    if (narrow)
        BlurPassKernels(in, out, box, kernels);
    else
        BlurPassWide(in, out, box);
}

// --- Tables.

// Levels on single-precision slope and offset.
TTable LevelsTable(int in1, int out1, int in2, int out2)
{
    // Three cases. Equal outputs give a flat table. Distinct inputs give a line through (in1,out1)
    // and (in2,out2). Equal inputs give a step.
    TTable table{};
    if (out1 == out2) {
        table.fill(ClampByte(out1));
    } else if (in1 != in2) {
        // The differences are taken in int64 so extreme arguments cannot overflow. Example:
        // (0,0)-(255,128) gives k of about 0.502, so i = 255 maps to 128.
        const float k = static_cast<float>(int64_t{out2} - out1) / static_cast<float>(int64_t{in2} - in1);
        const float o = static_cast<float>(out1) - static_cast<float>(in1) * k;
        for (int i = 0; i < 256; ++i) {
            const float value = static_cast<float>(i) * k + o;
            table[static_cast<size_t>(i)] = ClampByte(RoundWide(value));
        }
    } else {
        // The step ignores out1 and out2: entries below the threshold become 0 and the rest 255.
        // Clamping to 0..256 means in1 <= 0 gives all 255 and in1 >= 256 gives all 0.
        const int threshold = std::clamp(in1, 0, 256);
        for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = i < threshold ? 0 : 255;
    }
    return table;
}

// The colour's channel c weighted for overlay kind `kind`.
int OverlayChannel(int c, int alpha, int kind)
{
    // Kind 2 moves the colour towards 255 as alpha falls. Example: alpha 128, c 0 gives
    // 255*127/255 = 127. Kinds 1 and 3 onward scale c by alpha. Kind 0 does not use this value.
    if (kind == 2) return (255 * (255 - alpha) + alpha * c) / 255;
    if (kind == 1 || kind >= 3) return alpha * c / 255;
    return c;
}

TTable OverlayTable(int c, int alpha, int kind)
{
    const int w = OverlayChannel(c, alpha, kind);
    TTable table{};
    for (int i = 0; i < 256; ++i) {
        int value = 0;
        switch (kind) {
        // Blends the channel towards c by alpha, divided by 256. So alpha 255, c 255, i 0 gives
        // 65025 >> 8 = 254.
        case 0: value = (i * (255 - alpha) + alpha * c) >> 8; break;
        // The screen formula: i + w - i*w/255. Example: i = w = 128 gives 128 + 128 - 64 = 192.
        case 1: value = i + w - i * w / 255; break;
        case 2: value = (i * w) >> 8; break;
        case 3: value = std::abs(i - w); break;
        case 4: value = std::max(i, w); break;
        // Kind 5, the minimum; ColourOverlay rejects kinds above 5.
        default: value = std::min(i, w); break;
        }
        table[static_cast<size_t>(i)] = ClampByte(value);
    }
    return table;
}

// Images at least this large take the colour tables through byte pairs.
constexpr int64_t PairTableArea = int64_t{1} << 16;

// Alpha is kept, red goes through its byte table, and the low 16 bits (green and blue) go through
// the pair table in one look-up.
inline uint32_t PairLookUp(uint32_t p, const uint8_t* red, const uint16_t* greenBlue)
{
    return (p & 0xFF000000u) | uint32_t{red[p >> 16 & 0xFF]} << 16 | greenBlue[p & 0xFFFF];
}

void ApplyPairTables(uint32_t* pixels, int count, const uint8_t* red, const uint16_t* greenBlue)
{
    int x = 0;
    // Four pixels a step: independent look-ups keep the loads going.
    for (; x + 4 <= count; x += 4) {
        const uint32_t a = pixels[x], b = pixels[x + 1], c = pixels[x + 2], d = pixels[x + 3];
        pixels[x] = PairLookUp(a, red, greenBlue);
        pixels[x + 1] = PairLookUp(b, red, greenBlue);
        pixels[x + 2] = PairLookUp(c, red, greenBlue);
        pixels[x + 3] = PairLookUp(d, red, greenBlue);
    }
    // Handles the up to three pixels left over when count is not a multiple of 4.
    for (; x < count; ++x) pixels[x] = PairLookUp(pixels[x], red, greenBlue);
}

// Saturation with factors too large for the kernels.
void SaturateWide(uint32_t* pixels, int count, int64_t a)
{
    // Each channel becomes (c*d + a*(sum of the other two)) >> 8, with d = 255 - 2a, clamped.
    // Example: s = 1 gives a = -85 and d = 425, so grey 100 gives (42500 - 17000) >> 8 = 99. Grey
    // stays grey.
    const int64_t d = 255 - 2 * a;
    for (int x = 0; x < count; ++x) {
        const uint32_t p = pixels[x];
        const int64_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        const auto one = [&](int64_t c, int64_t o) { return uint32_t{ClampByte((c * d + a * o) >> 8)}; };
        pixels[x] = (p & 0xFF000000u) | one(r, g + b) << 16 | one(g, r + b) << 8 | one(b, r + g);
    }
}

// Boxes of more than DownscaleBoxLimit pixels: 64-bit sums.
uint32_t BoxAverageWide(const TALSGBitmap& source, int x0, int y0, int bw, int bh, uint64_t factor)
{
    // Sums each channel over the box. factor is about 4096 divided by the box size, so
    // (sum*factor) >> 12 is close to the mean. Example: a 3x3 box of 200s gives 1800*455 >> 12 =
    // 199.
    uint64_t sum[4] = {0, 0, 0, 0};
    for (int y = y0; y < y0 + bh; ++y) {
        const uint32_t* row = source.Row(y) + x0;
        for (int i = 0; i < bw; ++i)
            for (int c = 0; c < 4; ++c) sum[c] += row[i] >> (8 * c) & 0xFF;
    }
    uint32_t pixel = 0;
    for (int c = 0; c < 4; ++c) pixel |= static_cast<uint32_t>(std::min<uint64_t>((sum[c] * factor) >> 12, 255)) << (8 * c);
    return pixel;
}

} // namespace

bool ClipScaled(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight,
                TPixelRect& source, TPixelRect& target)
{
    // int64 working copies, so clipping rectangles far off screen cannot overflow.
    int64_t sl = source.left, st = source.top, sr = source.right, sb = source.bottom;
    int64_t l = target.left, t = target.top, r = target.right, b = target.bottom;
    // A target with no width or height is only clamped into the destination and reported as not
    // drawable. The source is left as given.
    const bool drawable = r > l && b > t;
    if (drawable) {
        ClipAxis(sourceWidth, destinationWidth, sl, sr, l, r);
        ClipAxis(sourceHeight, destinationHeight, st, sb, t, b);
    } else {
        l = std::clamp<int64_t>(l, 0, destinationWidth);
        r = std::clamp<int64_t>(r, 0, destinationWidth);
        t = std::clamp<int64_t>(t, 0, destinationHeight);
        b = std::clamp<int64_t>(b, 0, destinationHeight);
    }
    source = {SaturateInt(sl), SaturateInt(st), SaturateInt(sr), SaturateInt(sb)};
    target = {SaturateInt(l), SaturateInt(t), SaturateInt(r), SaturateInt(b)};
    return drawable;
}

// The bilinear resample uses 10-bit fixed-point steps. A rectangle that does not reach the edges
// clears the whole destination first.
void TARGB8888::ResampleTo(TARGB8888& destination, TPixelRect source, TPixelRect target,
                           const TFilterKernelTable& kernels) const
{
    // The source and destination must be different bitmaps. The zooms and Stretch therefore
    // resample from a copy into this image.
    const TALSGBitmap* from = current_;
    TALSGBitmap* to = destination.Buffer();
    if (!from || !to || from == to) return;
    const int sw = from->Width(), sh = from->Height(), dw = to->Width(), dh = to->Height();
    const bool drawable = ClipScaled(sw, sh, dw, dh, source, target);
    const auto [l, t, r, b] = target;
    // Unless the clipped target comes within about two pixels of every edge, the destination is
    // cleared to 0 first, so the area outside the picture is blank.
    if (l > 1 || t > 1 || r < dw - 2 || b < dh - 2) destination.FillRect(0, 0, 0, dh, dw);
    destination.Touch();
    if (!drawable || r <= l || b <= t || sw <= 0 || sh <= 0) return;
    // Source pixels per target pixel, in 1/1024 units. Example: 100 source columns onto 200 target
    // columns gives 102400/200 = 512, half a pixel per step.
    const int64_t stepX = (int64_t{source.right - source.left} << 10) / (r - l);
    const int64_t stepY = (int64_t{source.bottom - source.top} << 10) / (b - t);
    const int width = r - l;
    std::vector<int32_t> index(static_cast<size_t>(width));
    std::vector<uint8_t> weight(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        const int64_t u = (int64_t{source.left} << 10) + stepX * x;
        const int64_t i = u >> 10;
        // From the last column on, both pixels are the last column's.
        const bool inside = i >= 0 && i < sw - 1;
        index[static_cast<size_t>(x)] = static_cast<int32_t>(std::clamp<int64_t>(i, 0, sw - 1));
        // The weight is bits 3..9 of the fraction, in the range 0..127. Example: u = 1536 (1.5
        // pixels) gives i = 1 and (1536 >> 3) & 0x7F = 64, an even mix.
        weight[static_cast<size_t>(x)] = inside ? static_cast<uint8_t>((u >> 3) & 0x7F) : 0;
    }
    TResampledRows rows(*from, kernels, std::move(index), std::move(weight));
    for (int y = 0; y < b - t; ++y) {
        const int64_t v = (int64_t{source.top} << 10) + stepY * y;
        const int j = ClampRow(v >> 10, sh);
        // At the bottom row both rows are the same, so the mix reads no row past the image.
        const int j2 = std::min(j + 1, sh - 1);
        const uint32_t* bottom = nullptr;
        const uint32_t* top = rows.Pair(j, j2, bottom);
        // The vertical fraction, in the same 7-bit scale, mixes the two resampled rows into target
        // row t + y, starting at column l.
        kernels.resampleMix(top, bottom, static_cast<int>((v & 0x3FF) >> 3), width, to->Row(t + y) + l);
    }
}

void TARGB8888::ZoomAt(int x, int y, double sx, double sy, const TFilterKernelTable& kernels)
{
    if (!current_) return;
    const int w = Width(), h = Height();
    // Centres the scaled image on (x, y). Example: w 200, sx 2, x 100 gives left = 100 - 200 =
    // -100 and right = -100 + 400 = 300. ResampleTo clips this.
    const int64_t left = int64_t{x} + RoundWide(-w / 2.0 * sx);
    const int64_t top = int64_t{y} + RoundWide(-h / 2.0 * sy);
    const TPixelRect target{SaturateInt(left), SaturateInt(top), SaturateInt(left + RoundWide(sx * w)),
                            SaturateInt(top + RoundWide(sy * h))};
    TARGB8888 copy;
    copy.Assign(*this);
    copy.ResampleTo(*this, {0, 0, w, h}, target, kernels);
}

void TARGB8888::ZoomAbout(int x, int y, double sx, double sy, const TFilterKernelTable& kernels)
{
    if (!current_) return;
    const int w = Width(), h = Height();
    // Image point (x, y) lands on the image centre. Example: w 200, x 50, sx 2 gives left 0 and
    // right 100 + 2*150 = 400, so source column 50 falls on 0 + 2*50 = 100 = w/2.
    const TPixelRect target{SaturateInt(RoundWide(w / 2.0 - sx * x)), SaturateInt(RoundWide(h / 2.0 - sy * y)),
                            SaturateInt(RoundWide(w / 2.0 + sx * (int64_t{w} - x))),
                            SaturateInt(RoundWide(h / 2.0 + sy * (int64_t{h} - y)))};
    TARGB8888 copy;
    copy.Assign(*this);
    copy.ResampleTo(*this, {0, 0, w, h}, target, kernels);
}

void TARGB8888::Stretch(int left, int top, int right, int bottom, const TFilterKernelTable& kernels)
{
    // The given source rectangle is stretched over the whole image.
    if (!current_ || left >= right || top >= bottom) return;
    TARGB8888 copy;
    copy.Assign(*this);
    copy.ResampleTo(*this, {left, top, right, bottom}, {0, 0, Width(), Height()}, kernels);
}

void TARGB8888::Blur(int w, int h, const TFilterKernelTable& kernels)
{
    if (!current_ || current_->Width() <= 0 || current_->Height() <= 0) return;
    // Full box sizes are halved into radii, so w = 5 gives rx = 2. If either radius is above 0,
    // both are raised to at least 1.
    int rx = w / 2, ry = h / 2;
    if (rx <= 0 && ry <= 0) return;
    rx = std::max(rx, 1);
    ry = std::max(ry, 1);
    const TBlurBox box{rx, ry, (2 * static_cast<uint64_t>(rx) + 1) * (2 * static_cast<uint64_t>(ry) + 1)};
    // Each BlurPass blurs both ways. Going through the temporary and back applies the box blur
    // twice. If SetSize fails, the image is left unchanged.
    TALSGBitmap temporary;
    if (!temporary.SetSize(current_->Width(), current_->Height())) return;
    BlurPass(*current_, temporary, box, kernels);
    BlurPass(temporary, *current_, box, kernels);
    Touch();
}

void TARGB8888::Levels(int in1, int out1, int in2, int out2, const TFilterKernelTable& kernels)
{
    const TTable table = LevelsTable(in1, out1, in2, out2);
    ApplyTable(table.data(), kernels);
}

void TARGB8888::BrightContrast(int brightness, double contrast, const TFilterKernelTable& kernels)
{
    const int64_t b = brightness;
    // With no contrast, inputs 0..255 map to b..255 + b, which shifts brightness. A positive
    // contrast narrows the input range: 0.5 gives in1 = 64 and in2 = 192. A negative contrast
    // narrows the output range instead.
    int64_t in1 = 0, in2 = 255, out1 = b, out2 = 255 + b;
    if (contrast > 0) {
        in1 = RoundWide(127 * contrast);
        in2 = RoundWide(255 - 127 * contrast);
    } else if (contrast < 0) {
        out1 = RoundWide(-127 * contrast) + b;
        out2 = RoundWide(255 + 127 * contrast) + b;
    }
    Levels(SaturateInt(in1), SaturateInt(out1), SaturateInt(in2), SaturateInt(out2), kernels);
}

void TARGB8888::Gamma(double g, const TFilterKernelTable& kernels)
{
    // Rejects zero, negative values and NaN. Example: g = 2, i = 64 gives 255*sqrt(0.251) = 127.8,
    // which rounds to 128.
    if (!(g > 0)) return;
    TTable table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] = ClampByte(RoundWide(255 * std::pow(i / 255.0, 1 / g)));
    ApplyTable(table.data(), kernels);
}

void TARGB8888::Saturation(double s, const TFilterKernelTable& kernels)
{
    if (!current_) return;
    // s = 1 gives a = -85. Factors beyond SaturationLimit use the 64-bit SaturateWide rather than
    // the kernel.
    const int64_t a = RoundWide(-85 * s);
    for (int y = 0; y < current_->Height(); ++y) {
        if (std::llabs(a) <= SaturationLimit)
            kernels.saturate(current_->Row(y), current_->Width(), static_cast<int>(a));
        else
            SaturateWide(current_->Row(y), current_->Width(), a);
    }
    Touch();
}

void TARGB8888::ColourOverlay(uint32_t colour, int kind, const TFilterKernelTable& kernels)
{
    // Only kinds 0..5 are handled. The colour's top byte is the alpha for all three channel
    // tables.
    if (kind < 0 || kind > 5) return;
    const int alpha = static_cast<int>(colour >> 24);
    const TTable red = OverlayTable(static_cast<int>(colour >> 16 & 0xFF), alpha, kind);
    const TTable green = OverlayTable(static_cast<int>(colour >> 8 & 0xFF), alpha, kind);
    const TTable blue = OverlayTable(static_cast<int>(colour & 0xFF), alpha, kind);
    ApplyTables(red.data(), green.data(), blue.data(), kernels);
}

void TARGB8888::Mirror(bool horizontal, bool vertical, const TFilterKernelTable& kernels)
{
    if (!current_ || (!horizontal && !vertical)) return;
    const int w = current_->Width(), h = current_->Height();
    // One saved row, because rows are read in full before a row is overwritten.
    std::vector<uint32_t> held(static_cast<size_t>(w));
    const auto put = [&](const uint32_t* from, uint32_t* to) {
        if (horizontal)
            kernels.reverseRow(from, w, to);
        else
            std::copy(from, from + w, to);
    };
    // Rows y and h - 1 - y trade places (or stay, without vertical).
    for (int y = 0; y < (h + 1) / 2; ++y) {
        uint32_t* a = current_->Row(y);
        uint32_t* b = current_->Row(h - 1 - y);
        // Without vertical, each row is reversed in place through the saved copy. The middle row
        // of an odd height (a == b) is handled only once.
        if (!vertical) {
            std::copy(a, a + w, held.begin());
            put(held.data(), a);
            if (a == b) continue;
            std::copy(b, b + w, held.begin());
            put(held.data(), b);
            continue;
        }
        // Row a is saved, row b (reversed if horizontal) goes into a, and the saved row goes into
        // b. For the middle row only that last step runs, which reverses it. Example: h = 5 visits
        // y = 0, 1, 2.
        std::copy(a, a + w, held.begin());
        if (a != b) put(b, a);
        put(held.data(), b);
    }
    Touch();
}

void TARGB8888::ApplyTable(const uint8_t* table, const TFilterKernelTable& kernels)
{
    ApplyTables(table, table, table, kernels);
}

void TARGB8888::ApplyTables(const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                            const TFilterKernelTable& kernels)
{
    if (!current_) return;
    const int w = current_->Width(), h = current_->Height();
    // Below 65536 pixels (for example anything smaller than 256x256), building the 65536-entry
    // pair table is not worth it.
    if (int64_t{w} * h < PairTableArea) {
        for (int y = 0; y < h; ++y) kernels.applyTables(current_->Row(y), w, red, green, blue);
    } else {
        // Large images: green and blue through one table of byte pairs,
        // two look-ups a pixel instead of three (the same bits).
        std::vector<uint16_t> greenBlue(65536);
        // The index g << 8 | b matches p & 0xFFFF, because green sits in bits 8..15 and blue in
        // bits 0..7.
        for (uint32_t g = 0; g < 256; ++g)
            for (uint32_t b = 0; b < 256; ++b)
                greenBlue[g << 8 | b] = static_cast<uint16_t>(uint32_t{green[g]} << 8 | blue[b]);
        for (int y = 0; y < h; ++y) ApplyPairTables(current_->Row(y), w, red, greenBlue.data());
    }
    Touch();
}

void TARGB8888::Downscale(TARGB8888& destination, const TFilterKernelTable& kernels) const
{
    const TALSGBitmap* from = current_;
    TALSGBitmap* to = destination.Buffer();
    if (!from || !to) return;
    const int sw = from->Width(), sh = from->Height(), dw = to->Width(), dh = to->Height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // The box is the integer size ratio, at least 1. Example: 640x480 into 100x100 gives a 6x4
    // box, and stepX = 655360/100 = 6553 (6.4 pixels).
    const int bw = std::max(1, sw / dw), bh = std::max(1, sh / dh);
    const int64_t stepX = (int64_t{sw} << 10) / dw, stepY = (int64_t{sh} << 10) / dh;
    const int64_t boxSize = int64_t{bw} * bh;
    // Example: a 6x4 box gives 4096/24 = 170, so (sum*170) >> 12 is about sum/24.1. A 1x1 box
    // gives 4096, which returns the pixel unchanged.
    const uint64_t factor = static_cast<uint64_t>(4096 / boxSize);
    std::vector<int32_t> starts(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x)
        starts[static_cast<size_t>(x)] = static_cast<int32_t>(std::min<int64_t>((x * stepX) >> 10, sw - bw));
    std::vector<const uint32_t*> rows(static_cast<size_t>(bh));
    for (int y = 0; y < dh; ++y) {
        const int y0 = static_cast<int>(std::min<int64_t>((y * stepY) >> 10, sh - bh));
        uint32_t* out = to->Row(y);
        // Large boxes are summed in 64 bits, one pixel at a time.
        if (boxSize > DownscaleBoxLimit) {
            for (int x = 0; x < dw; ++x)
                out[x] = BoxAverageWide(*from, starts[static_cast<size_t>(x)], y0, bw, bh, factor);
            continue;
        }
        // Row pointers for the bh source rows of this box row, which the kernel reads.
        for (int r = 0; r < bh; ++r) rows[static_cast<size_t>(r)] = from->Row(y0 + r);
        kernels.downscaleRow(rows.data(), bh, starts.data(), bw, dw, static_cast<uint32_t>(factor), out);
    }
    destination.Touch();
}

} // namespace tsukimi
