/*
 * Keeps a TARGB8888 pointed at a TMotionMovie's frame buffer, refreshing the buffer and serial
 * after each load and seek.
 */
#include "movie/ARGB8888Movie.h"

namespace tsukimi {

TARGB8888Movie::TARGB8888Movie() : baseSerial_(Serial())
{
    SetFrameHook([this](int ms) { ShowTime(ms); });
    SetTransparencyProvider([this] { return movie_.HasAlpha(); });
}

bool TARGB8888Movie::LoadMovie(std::span<const uint8_t> bytes, const TImageLimits& limits)
{
    const bool loaded = movie_.Load(bytes, limits);
    Refresh();
    return loaded;
}

void TARGB8888Movie::ShowTime(int ms)
{
    movie_.SeekTime(ms);
    Refresh();
}

void TARGB8888Movie::Refresh()
{
    SetExternalBuffer(movie_.CurrentPicture());
    // Before any decode the id is -1, so the serial wraps to baseSerial_ - 1.
    SetSerial(baseSerial_ + static_cast<uint32_t>(movie_.LastDecodedId()));
}

} // namespace tsukimi
