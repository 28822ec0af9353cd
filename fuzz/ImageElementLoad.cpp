// An image element's save block from arbitrary bytes. Nothing may crash or
// read past the input; a block that loads must run, draw and save again,
// and what it saves must load back.
#include "data/MTRandom.h"
#include "data/MemoryStream.h"
#include "graphics/ARGB8888CellDraw.h"
#include "graphics/ARGB8888Manager.h"
#include "scene/ImageLib.h"

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

using namespace tsukimi;

bool LoadBlock(TImageLib& element, TMemoryStream& stream)
{
    try {
        element.LoadFromStream(stream);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TImageLoadOptions options;
    options.limits.maxPixels = int64_t{1} << 20;
    TARGB8888Manager images(1 << 22, options);
    TMTRandom random;
    TImageLibContext context;
    context.images = &images;
    context.random = &random;
    context.streamChannels = 16;
    context.effectChannels = 15;
    TImageLib element(context);
    TMemoryStream stream(data, size);
    if (!LoadBlock(element, stream)) return 0;

    TARGB8888CellDraw draw;
    draw.SetSize(64, 64);
    for (uint32_t step : {0u, 16u, 500u, 100000u}) {
        element.Update(&draw, step);
        element.Draw(draw, 0xFFFFFFFFu, 0, 1, 1, 0, 0);
        element.MouseMove(0xFFFFFFFFu, 256, 10, 10);
        (void)element.HitTest(0xFFFFFFFFu, 10, 10);
        draw.Render({});
    }
    TMemoryStream saved;
    element.SaveToStream(saved);
    saved.Seek(0);
    TImageLib again(context);
    if (!LoadBlock(again, saved)) __builtin_trap();
    return 0;
}
