#pragma once
// Writes motion movies (".m") for the authoring tool and for tests. Frames
// are added in order; a frame may repeat an earlier frame's picture through
// a link record. Frame ids are the number of the first frame that holds the
// picture, so the player's "frame number equals the last decoded id" test
// skips exactly the decodes it may skip. The index lists frame 0 and every
// K-th frame after it.
#include "graphics/ALSGBitmap.h"
#include "movie/MotionMovie.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tsukimi {

// A frame payload of the given type from a bitmap: JPEG types 0 (colour), 1
// (grey) and 2 (colour and alpha), or raw types 16 to 19. Empty when the
// type is unknown or the JPEG cannot be made.
std::optional<std::vector<uint8_t>> MotionFramePayload(const TALSGBitmap& bitmap,
                                                       MotionFrameType type, int quality);

class TMotionMovieWriter
{
public:
    // A frame with its own picture.
    void AddPicture(MotionFrameType type, std::vector<uint8_t> payload);
    // A frame showing the picture of the earlier frame `frame`.
    void AddLink(size_t frame);
    size_t FrameCount() const { return frames_.size(); }

    // The file: `lengthMs` long, an index entry every `indexEvery` frames
    // (at least 1).
    std::vector<uint8_t> Write(uint32_t lengthMs, size_t indexEvery) const;

private:
    struct TFrame
    {
        uint32_t type = 0;
        std::vector<uint8_t> payload;
        size_t source = 0; // the frame whose record holds the picture
    };
    std::vector<TFrame> frames_;
};

} // namespace tsukimi
