#pragma once
// What the save-block fuzz targets of image elements and the screen share:
// a small image cache, a random source and an element context over them,
// and a load that turns a stream error into false.
#include "data/MTRandom.h"
#include "data/MemoryStream.h"
#include "graphics/ARGB8888Manager.h"
#include "scene/ImageLib.h"

#include <cstdint>
#include <exception>

namespace tsukimi::fuzz {

struct TImageLibFuzzContext
{
    TImageLibFuzzContext() : images(1 << 22, Options())
    {
        context.images = &images;
        context.random = &random;
        context.streamChannels = 16;
        context.effectChannels = 15;
    }
    static TImageLoadOptions Options()
    {
        TImageLoadOptions options;
        options.limits.maxPixels = int64_t{1} << 20;
        return options;
    }
    TARGB8888Manager images;
    TMTRandom random;
    TImageLibContext context;
};

// Calls load(); false when it throws (a damaged block).
template <class F> bool LoadsWithoutError(F&& load)
{
    try {
        load();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace tsukimi::fuzz
