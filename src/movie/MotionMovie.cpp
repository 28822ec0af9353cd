/*
 * Parses an in-memory motion movie and decodes one frame at a time into a reusable 32-bit bitmap.
 * Load copies the bytes, and Parse records the header, the sound and frames regions as spans into
 * that copy, and the seek index. SeekTime maps milliseconds to a frame. SeekFrame walks the
 * records' next or previous steps from a nearby index entry or the current position.
 * CurrentPicture then follows link fields to the record holding the picture and decodes it as
 * JPEG, with an optional alpha JPEG, or as raw 24-, 32- or 16-bit rows.
 */
#include "movie/MotionMovie.h"

#include "graphics/JpegCodec.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tsukimi {
namespace {

constexpr size_t TagSize = 8;

uint32_t U32At(std::span<const uint8_t> bytes, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v; // little-endian hosts only, like the rest of the readers
}

int32_t I32At(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<int32_t>(U32At(bytes, at));
}

// Sequential reads that stop (return false) when the bytes run out.
class TSectionReader
{
public:
    explicit TSectionReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Skip(size_t count)
    {
        if (bytes_.size() - at_ < count) return false;
        at_ += count;
        return true;
    }
    bool U32(uint32_t& out)
    {
        if (bytes_.size() - at_ < 4) return false;
        out = U32At(bytes_, at_);
        at_ += 4;
        return true;
    }
    size_t Position() const { return at_; }
    size_t Remaining() const { return bytes_.size() - at_; }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

int64_t Distance(int64_t a, int64_t b)
{
    return a > b ? a - b : b - a;
}

// A 16-bit pixel converts as two byte lookups OR-ed together: every bit of
// the 32-bit result comes from one of the two bytes (for 5-6-5 green too:
// its widened byte takes bits 7..5 and 1..0 from the high byte and 4..2
// from the low one).
struct TPixelTables
{
    uint32_t high[256], low[256];
};

// A 5-bit channel at the top of its byte, its two highest bits copied
// into the two lowest.
uint32_t Widen5(uint32_t v)
{
    // Example: 0x1F gives 0xF8 | 0x03 = 0xFF, and 0x10 gives 0x82.
    return v << 3 | v >> 3;
}

TPixelTables Tables565()
{
    TPixelTables t{};
    for (uint32_t b = 0; b < 256; ++b) {
        const uint32_t green = b & 7; // the top three of six green bits
        // The high byte of a 5-6-5 pixel holds red in bits 7..3 and the top green bits in 2..0;
        // alpha is always 255.
        t.high[b] = 0xFF000000u | Widen5(b >> 3) << 16 | (green << 5 | green >> 1) << 8;
        // The low byte holds the rest of green in bits 7..5 and blue in 4..0. Pixel 0xFFFF gives
        // 0xFFFFE300 | 0x00001CFF = 0xFFFFFFFF.
        t.low[b] = (b >> 5) << 10 | Widen5(b & 0x1F);
    }
    return t;
}

TPixelTables Tables4444()
{
    TPixelTables t{};
    for (uint32_t b = 0; b < 256; ++b) {
        // In 4-4-4-4 the high byte holds alpha and red and the low byte green and blue; each
        // nibble times 0x11 fills its byte, so 0xF gives 0xFF.
        t.high[b] = (b >> 4) * 0x11000000u | (b & 0xF) * 0x110000u;
        t.low[b] = (b >> 4) * 0x1100u | (b & 0xF) * 0x11u;
    }
    return t;
}

void Convert16(const TPixelTables& t, const uint8_t* in, uint32_t* out, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = t.high[in[2 * x + 1]] | t.low[in[2 * x]];
}

// One raw row into 0xAARRGGBB pixels, exactly `width` of them (an odd
// width ends on a pixel of its own, never one past the row).
void ConvertRow(MotionFrameType type, const uint8_t* in, uint32_t* out, int width)
{
    static const TPixelTables rgb565 = Tables565(), argb4444 = Tables4444();
    switch (type) {
    case MotionFrameType::Bgr24: {
        int x = 0;
        // Four bytes read, three used: never for the row's last pixel.
        for (; x + 1 < width; ++x) {
            uint32_t v = 0;
            // Read in host order, the four bytes put blue, green and red in the low three bytes
            // and the next pixel's blue in the top byte, which the OR replaces with 255.
            std::memcpy(&v, in + 3 * x, 4);
            out[x] = v | 0xFF000000u;
        }
        if (x < width) {
            const uint8_t* p = in + 3 * x;
            out[x] = 0xFF000000u | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        }
        break;
    }
    case MotionFrameType::Argb32:
        std::memcpy(out, in, static_cast<size_t>(width) * 4);
        break;
    case MotionFrameType::Rgb565:
        Convert16(rgb565, in, out, width);
        break;
    case MotionFrameType::Argb4444:
        Convert16(argb4444, in, out, width);
        break;
    default:
        break;
    }
}

int BytesPerPixel(MotionFrameType type)
{
    switch (type) {
    case MotionFrameType::Bgr24:
        return 3;
    case MotionFrameType::Argb32:
        return 4;
    case MotionFrameType::Rgb565:
    case MotionFrameType::Argb4444:
        return 2;
    default:
        return 0;
    }
}

bool TypeHasAlpha(uint32_t type)
{
    return type == 2 || type == 17 || type == 19;
}

} // namespace

bool TMotionMovie::Load(std::span<const uint8_t> bytes, const TImageLimits& limits)
{
    // The bytes are copied, and every span Parse makes points into this copy, so the caller's
    // buffer need not outlive the load.
    bytes_.assign(bytes.begin(), bytes.end());
    limits_ = limits;
    header_ = {};
    index_.clear();
    frames_ = {};
    current_ = {};
    lastRequested_ = lastDecodedId_ = -1;
    hasAlpha_ = sized_ = false;
    decodes_ = steps_ = 0;
    if (!Parse()) return false;
    CurrentPicture();
    return true;
}

bool TMotionMovie::Parse()
{
    const std::span<const uint8_t> all(bytes_);
    TSectionReader r(all);
    uint32_t soundLength = 0, framesSize = 0;
    // Each section is an 8-byte tag followed by 32-bit fields. A file that runs short before the
    // frame count fails the load.
    if (!r.Skip(TagSize) || !r.U32(header_.version)) return false;
    if (!r.Skip(TagSize) || !r.U32(header_.soundKept[0]) || !r.U32(soundLength) ||
        !r.U32(header_.soundKept[1]))
        return false;
    const size_t soundStart = r.Position();
    if (!r.Skip(soundLength)) return false;
    header_.sound = all.subspan(soundStart, soundLength);
    if (!r.Skip(TagSize) || !r.U32(header_.movieKept[0]) || !r.U32(header_.length) ||
        !r.U32(header_.frameCount))
        return false;
    // From here on, a cut-off file still loads, with whatever frames and index were read.
    if (!r.U32(header_.movieKept[1]) || !r.U32(header_.movieKept[2]) || !r.U32(framesSize))
        return true;
    // A region running past the end keeps what is there.
    header_.framesStart = r.Position();
    header_.framesSize = std::min<size_t>(framesSize, r.Remaining());
    frames_ = all.subspan(header_.framesStart, header_.framesSize);
    uint32_t count = 0;
    if (!r.Skip(header_.framesSize) || !r.Skip(TagSize) || !r.U32(header_.indexKept) ||
        !r.U32(count))
        return true;
    // Index entries are 8 bytes (frame, then offset); a count larger than the bytes left is cut to
    // what fits.
    const size_t fit = std::min<size_t>(count, r.Remaining() / 8);
    index_.resize(fit);
    for (TMotionIndexEntry& e : index_) {
        r.U32(e.frame);
        r.U32(e.offset);
    }
    return true;
}

int TMotionMovie::FrameCount() const
{
    return static_cast<int>(
        std::min<uint32_t>(header_.frameCount, std::numeric_limits<int>::max()));
}

std::optional<uint32_t> TMotionMovie::CurrentOffset() const
{
    if (current_.offset < 0) return std::nullopt;
    return static_cast<uint32_t>(current_.offset);
}

std::optional<TMotionMovie::TRecord> TMotionMovie::RecordAt(int64_t offset) const
{
    // Offsets are relative to the start of the frames region. The record header, and later its
    // payload, must lie wholly inside that region.
    if (offset < 0 || static_cast<uint64_t>(offset) > frames_.size() ||
        frames_.size() - static_cast<size_t>(offset) < RecordHeader)
        return std::nullopt;
    const size_t at = static_cast<size_t>(offset);
    TRecord rec;
    // The header holds the next and previous relative steps, the id, the link, the payload length
    // and the type at bytes 0, 4, 8, 16, 20 and 24.
    rec.next = I32At(frames_, at);
    rec.previous = I32At(frames_, at + 4);
    rec.id = U32At(frames_, at + 8);
    rec.link = I32At(frames_, at + 16);
    const uint32_t length = U32At(frames_, at + 20);
    rec.type = U32At(frames_, at + 24);
    const size_t payload = at + RecordHeader;
    if (frames_.size() - payload < length) return std::nullopt;
    rec.payload = frames_.subspan(payload, length);
    return rec;
}

TMotionMovie::TPosition TMotionMovie::IndexLookup(int frame) const
{
    // With fewer than two entries there is no spacing to guess from, so the walk starts at frame
    // 0, offset 0.
    if (index_.size() < 2) return {0, 0};
    const int64_t d = Distance(index_[1].frame, index_[0].frame);
    const int64_t last = static_cast<int64_t>(index_.size()) - 1;
    // The first two entries' spacing gives a starting guess one entry early, and the scan then
    // moves forward. Example: with entries at frames 0, 10, 20 and 30, frame 23 starts at entry 1,
    // stops at 30 and picks 20 as nearer; a tie goes to the later entry.
    const int64_t b = d == 0 ? 0 : std::clamp<int64_t>(frame / d - 1, 0, last);
    size_t i = static_cast<size_t>(b);
    while (i < index_.size() && index_[i].frame <= static_cast<uint32_t>(frame))
        ++i;
    const TMotionIndexEntry* chosen = &index_.back();
    if (i < index_.size()) {
        const TMotionIndexEntry& after = index_[i];
        const TMotionIndexEntry& before = index_[i == 0 ? 0 : i - 1];
        chosen = Distance(before.frame, frame) < Distance(after.frame, frame) ? &before : &after;
    }
    return {static_cast<int>(std::min<uint32_t>(chosen->frame, std::numeric_limits<int>::max())),
            chosen->offset};
}

void TMotionMovie::SeekFrame(int64_t frame)
{
    const int count = FrameCount();
    if (count <= 0) return;
    const int n = static_cast<int>(std::clamp<int64_t>(frame, 0, count - 1));
    if (n == current_.frame) return;
    TPosition at = IndexLookup(n);
    // The current position is used instead only when it is strictly closer than the index entry.
    if (current_.offset >= 0 && Distance(current_.frame, n) < Distance(at.frame, n)) at = current_;
    // Each step must land on a whole record header further along (or back)
    // inside the frames region; otherwise the frame has no record.
    while (at.frame != n && at.offset >= 0) {
        const std::optional<TRecord> rec = RecordAt(at.offset);
        const bool forward = at.frame < n;
        const int64_t step = !rec ? 0 : forward ? rec->next : rec->previous;
        const bool moves = forward ? step >= static_cast<int64_t>(RecordHeader)
                                   : step <= -static_cast<int64_t>(RecordHeader);
        // A step that fails sets the offset to -1, which ends the walk. The frame is then stored
        // with no record, and CurrentPicture keeps the old picture.
        at.offset = moves && RecordAt(at.offset + step) ? at.offset + step : -1;
        at.frame += forward ? 1 : -1;
        ++steps_;
    }
    current_ = {n, at.offset};
}

void TMotionMovie::SeekTime(int64_t ms)
{
    if (header_.length == 0) {
        SeekFrame(0);
        return;
    }
    const uint64_t t = static_cast<uint64_t>(std::clamp<int64_t>(ms, 0, header_.length));
    // Example: a length of 10000 ms and 300 frames map 5000 ms to frame 150. A time equal to the
    // length gives 300, which SeekFrame clamps to 299.
    SeekFrame(static_cast<int64_t>(t * header_.frameCount / header_.length));
}

// Links are followed while they point at records inside the region, for at
// most frame-count steps; a record seen twice ends the walk with nothing.
std::optional<TMotionMovie::TRecord> TMotionMovie::FollowLinks(int64_t offset) const
{
    std::optional<TRecord> rec = RecordAt(offset);
    int64_t tortoise = offset, power = 1, lambda = 1;
    for (uint64_t steps = 0; rec && rec->link != 0; ++steps) {
        if (steps >= header_.frameCount) return std::nullopt;
        offset += rec->link;
        // Each new offset is compared with the tortoise, so a loop of length L is caught once
        // power reaches L.
        if (offset == tortoise) return std::nullopt;
        if (lambda == power) { // Brent: move the tortoise at powers of two
            tortoise = offset;
            power *= 2;
            lambda = 0;
        }
        ++lambda;
        rec = RecordAt(offset);
    }
    return rec;
}

TALSGBitmap* TMotionMovie::CurrentPicture()
{
    if (FrameCount() <= 0) return nullptr;
    const int frame = current_.frame;
    // No decode happens when the same frame is asked for again, when the frame number equals the
    // last decoded record id, or when the frame has no record.
    if (frame == lastRequested_ || frame == lastDecodedId_ || current_.offset < 0) {
        lastRequested_ = frame;
        return &buffer_;
    }
    // Set before decoding, so a frame that fails is not retried until another frame has been
    // requested.
    lastRequested_ = frame;
    const std::optional<TRecord> rec = FollowLinks(current_.offset);
    if (rec && static_cast<int64_t>(rec->id) != lastDecodedId_) Decode(*rec);
    return &buffer_;
}

// The buffer takes the frame's size (at least 2 x 2); a new size starts
// grey with alpha 0.
bool TMotionMovie::PrepareBuffer(int64_t width, int64_t height)
{
    width = std::max<int64_t>(width, 2);
    height = std::max<int64_t>(height, 2);
    if (!limits_.Allows(width, height)) return false;
    if (sized_ && buffer_.Width() == width && buffer_.Height() == height) return true;
    if (!buffer_.SetSize(static_cast<int>(width), static_cast<int>(height), limits_)) return false;
    buffer_.Fill(Grey);
    sized_ = true;
    return true;
}

void TMotionMovie::Decode(const TRecord& record)
{
    // Types 0 to 2 are JPEG and the rest raw rows. On failure the id and alpha flag keep their
    // previous values.
    const bool jpeg = record.type <= 2;
    const bool decoded = jpeg ? DecodeJpegFrame(record) : DecodeRawFrame(record);
    if (!decoded) return;
    buffer_.UpdateBorder();
    lastDecodedId_ = record.id;
    hasAlpha_ = TypeHasAlpha(record.type);
    ++decodes_;
}

bool TMotionMovie::DecodeJpegFrame(const TRecord& record)
{
    std::span<const uint8_t> colour = record.payload, alpha;
    // A type 2 payload holds a 32-bit length and the colour JPEG, then optionally a 32-bit length
    // and the alpha JPEG. An incomplete alpha part is dropped.
    if (record.type == 2) {
        const std::span<const uint8_t> p = record.payload;
        if (p.size() < 4) return false;
        const uint32_t first = U32At(p, 0);
        if (p.size() - 4 < first) return false;
        colour = p.subspan(4, first);
        const size_t rest = 4 + static_cast<size_t>(first);
        if (p.size() - rest >= 4) {
            const uint32_t second = U32At(p, rest);
            if (p.size() - rest - 4 >= second) alpha = p.subspan(rest + 4, second);
        }
    }
    bool sized = false;
    // The decoder asks for a buffer once it knows the size; a size PrepareBuffer refuses yields
    // nullptr and fails the frame.
    const JpegTarget target = [&](int width, int height) -> TALSGBitmap* {
        sized = PrepareBuffer(width, height);
        return sized ? &buffer_ : nullptr;
    };
    DecodeJpegInto(colour, JpegRows::Colour, target, limits_);
    if (!sized) return false;
    if (!alpha.empty()) {
        const JpegTarget into = [&](int, int) { return &buffer_; };
        DecodeJpegInto(alpha, JpegRows::AlphaOnly, into, limits_);
    }
    return true;
}

bool TMotionMovie::DecodeRawFrame(const TRecord& record)
{
    const auto type = static_cast<MotionFrameType>(record.type);
    const int bpp = BytesPerPixel(type);
    const std::span<const uint8_t> p = record.payload;
    if (bpp == 0 || p.size() < 8) return false;
    // A raw payload holds a 32-bit width and height, then height rows of width x bytes-per-pixel
    // with no padding. Example: Rgb565 at 3 x 2 needs 6 x 2 = 12 bytes after the first 8.
    const uint64_t width = U32At(p, 0), height = U32At(p, 4);
    if (!limits_.Allows(static_cast<int64_t>(std::min<uint64_t>(width, INT64_MAX)),
                        static_cast<int64_t>(std::min<uint64_t>(height, INT64_MAX))))
        return false;
    const uint64_t rowBytes = width * static_cast<uint64_t>(bpp);
    if (rowBytes * height > p.size() - 8) return false;
    if (!PrepareBuffer(static_cast<int64_t>(width), static_cast<int64_t>(height))) return false;
    const uint8_t* in = p.data() + 8;
    for (uint64_t y = 0; y < height; ++y, in += rowBytes)
        ConvertRow(type, in, buffer_.Row(static_cast<int>(y)), static_cast<int>(width));
    return true;
}

} // namespace tsukimi
