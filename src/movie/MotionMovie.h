#pragma once
// A motion movie (".m"): still frames stored as JPEG (colour, grey, or
// colour with a grey alpha JPEG) or raw 16-, 24- and 32-bit pixels, with an
// index for seeking. The frame for a requested time is decoded on demand
// into one pixel buffer; nothing is decoded in the background and the sound
// section is kept but never played.
//
// Layout (little-endian, offsets from the start of the payload): a 12-byte
// file header; a sound section (tag, kept word, length L, kept word, L
// bytes); a movie section (tag, kept word, length in ms, frame count, two
// kept words, frames region size R); R bytes of frame records; an index
// (tag, kept word, entry count, entries of frame number and record offset).
// A record is 28 bytes (next step, previous step, frame id, reserved, link,
// payload length, type) followed by its payload. Every offset, step, link
// and length is checked against the frames region before it is followed.
#include "graphics/ALSGBitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tsukimi {

enum class MotionFrameType : uint32_t {
    Jpeg = 0,
    GreyJpeg = 1,
    JpegWithAlpha = 2,
    Bgr24 = 16,
    Argb32 = 17,
    Rgb565 = 18,
    Argb4444 = 19,
};

// The sections as stored; the kept fields have no reader here.
struct TMotionMovieHeader
{
    uint32_t version = 0;
    uint32_t soundKept[2] = {};
    uint32_t movieKept[3] = {};
    uint32_t indexKept = 0;
    std::span<const uint8_t> sound;
    uint32_t length = 0; // ms
    uint32_t frameCount = 0;
    size_t framesStart = 0;
    size_t framesSize = 0;
};

struct TMotionIndexEntry
{
    uint32_t frame = 0;
    uint32_t offset = 0;
};

class TMotionMovie
{
public:
    static constexpr size_t RecordHeader = 28;
    static constexpr uint32_t Grey = 0x00888888;

    TMotionMovie() = default;
    TMotionMovie(const TMotionMovie&) = delete;
    TMotionMovie& operator=(const TMotionMovie&) = delete;

    // Takes a copy of the bytes, parses the sections and the index and
    // decodes frame 0. A section cut short keeps what was read before it;
    // false only when not even the movie section's frame count was read.
    bool Load(std::span<const uint8_t> bytes, const TImageLimits& limits = {});

    int FrameCount() const;
    uint32_t MovieLength() const { return header_.length; }
    const TMotionMovieHeader& Header() const { return header_; }
    const std::vector<TMotionIndexEntry>& Index() const { return index_; }

    // Moves to frame n (clamped to 0 .. count - 1) through the index and the
    // records' steps.
    void SeekFrame(int64_t frame);
    // The frame shown at `ms` (0 .. length); a length of 0 shows frame 0.
    void SeekTime(int64_t ms);
    // The picture of the current frame, decoded when needed; null for a
    // movie without frames.
    TALSGBitmap* CurrentPicture();

    int CurrentFrame() const { return current_.frame; }
    // The record offset of the current frame; empty when no valid record
    // was reached.
    std::optional<uint32_t> CurrentOffset() const;
    // Id of the picture in the buffer; -1 before the first decode.
    int64_t LastDecodedId() const { return lastDecodedId_; }
    bool HasAlpha() const { return hasAlpha_; }
    // Pictures decoded since the load (tests and benchmarks).
    uint64_t DecodeCount() const { return decodes_; }
    // Records stepped over by seeks since the load.
    uint64_t StepCount() const { return steps_; }

private:
    struct TPosition
    {
        int frame = 0;
        int64_t offset = 0; // -1: no valid record
    };
    struct TRecord
    {
        int32_t next = 0, previous = 0;
        uint32_t id = 0;
        int32_t link = 0;
        uint32_t type = 0;
        std::span<const uint8_t> payload;
    };

    bool Parse();
    std::optional<TRecord> RecordAt(int64_t offset) const;
    TPosition IndexLookup(int frame) const;
    std::optional<TRecord> FollowLinks(int64_t offset) const;
    void Decode(const TRecord& record);
    bool PrepareBuffer(int64_t width, int64_t height);
    bool DecodeJpegFrame(const TRecord& record);
    bool DecodeRawFrame(const TRecord& record);

    std::vector<uint8_t> bytes_;
    TMotionMovieHeader header_;
    std::vector<TMotionIndexEntry> index_;
    std::span<const uint8_t> frames_;
    TImageLimits limits_;
    TPosition current_;
    int64_t lastRequested_ = -1;
    int64_t lastDecodedId_ = -1;
    bool hasAlpha_ = false;
    TALSGBitmap buffer_;
    bool sized_ = false;
    uint64_t decodes_ = 0;
    uint64_t steps_ = 0;
};

} // namespace tsukimi
