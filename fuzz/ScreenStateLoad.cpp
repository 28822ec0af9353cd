// The screen's save block (state record, transition element, pictures)
// from arbitrary bytes. Nothing may crash or read past the input; a block
// that loads must run its transition, draw, save again, and what it saves
// must load back.
#include "data/MTRandom.h"
#include "data/MemoryStream.h"
#include "graphics/ARGB8888Manager.h"
#include "scene/ZanGraphic.h"

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

using namespace tsukimi;

bool LoadState(TZanGraphic& screen, TMemoryStream& stream)
{
    try {
        screen.LoadState(stream);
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
    TZanGraphic screen(context, 48, 32);
    TMemoryStream stream(data, size);
    if (!LoadState(screen, stream)) return 0;

    for (uint32_t step : {0u, 16u, 500u, 100000u}) {
        screen.CellDraw().AddFillColour(0xFF204060, 3, 10, 0, 0, 48, 32);
        screen.DrawFrame({});
        screen.UpdateTransition(step);
        (void)screen.TakeFresh();
    }
    TMemoryStream saved;
    screen.SaveState(saved);
    saved.Seek(0);
    TZanGraphic again(context, 48, 32);
    if (!LoadState(again, saved)) __builtin_trap();
    return 0;
}
