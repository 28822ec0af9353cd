// Motion movies (".m") from arbitrary bytes: load, then seeks by frame and
// by time taken from the input's last bytes, each followed by a decode.
#include "movie/MotionMovie.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tsukimi;
    TImageLimits limits;
    limits.maxSide = 4096;
    limits.maxPixels = 1 << 22;
    TMotionMovie movie;
    if (!movie.Load({data, size}, limits)) return 0;
    const size_t seeks = size < 16 ? size / 4 : 4;
    for (size_t i = 0; i < seeks; ++i) {
        int32_t value = 0;
        std::memcpy(&value, data + size - 4 * (i + 1), 4);
        if (i % 2 == 0)
            movie.SeekFrame(value);
        else
            movie.SeekTime(value);
        if (TALSGBitmap* picture = movie.CurrentPicture()) {
            volatile uint32_t sink = picture->Row(picture->Height() - 1)[picture->Width() - 1];
            (void)sink;
        }
    }
    return 0;
}
