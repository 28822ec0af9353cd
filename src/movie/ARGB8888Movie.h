#pragma once
// A motion movie as an image: the pixels are the movie's frame buffer, and
// the frame hook the cell drawer calls before drawing (with the cell's
// source time in ms) seeks the movie and decodes the frame. The image is
// transparent when the last decoded frame type has alpha, and its serial is
// the base serial plus the last decoded frame id, so equal pictures compare
// equal and a new picture redraws its bands.
#include "graphics/ARGB8888.h"
#include "movie/MotionMovie.h"

#include <span>

namespace tsukimi {

class TARGB8888Movie : public TARGB8888
{
public:
    TARGB8888Movie();
    TARGB8888Movie(const TARGB8888Movie&) = delete;
    TARGB8888Movie& operator=(const TARGB8888Movie&) = delete;

    // Loads the movie (see TMotionMovie::Load) and shows frame 0.
    bool LoadMovie(std::span<const uint8_t> bytes, const TImageLimits& limits = {});
    TMotionMovie& Movie() { return movie_; }
    const TMotionMovie& Movie() const { return movie_; }
    // The frame hook's work: seek to `ms`, decode, update the serial.
    void ShowTime(int ms);

private:
    void Refresh();

    TMotionMovie movie_;
    uint32_t baseSerial_ = 0;
};

} // namespace tsukimi
