// An image element's save block from arbitrary bytes. Nothing may crash or
// read past the input; a block that loads must run, draw and save again,
// and what it saves must load back.
#include "ImageLibFuzzContext.h"
#include "graphics/ARGB8888CellDraw.h"

#include <cstddef>
#include <cstdint>

using namespace tsukimi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::TImageLibFuzzContext setup;
    const TImageLibContext& context = setup.context;
    TImageLib element(context);
    TMemoryStream stream(data, size);
    if (!fuzz::LoadsWithoutError([&] { element.LoadFromStream(stream); })) return 0;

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
    if (!fuzz::LoadsWithoutError([&] { again.LoadFromStream(saved); })) __builtin_trap();
    return 0;
}
