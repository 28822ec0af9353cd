// A scroll bar's save block from arbitrary bytes. Nothing may crash or read
// past the input; a block that loads must run, take drags, draw and save
// again, and what it saves must load back.
#include "ImageLibFuzzContext.h"
#include "graphics/ARGB8888CellDraw.h"
#include "scene/ImageScrollBar.h"

#include <cstddef>
#include <cstdint>

using namespace tsukimi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::TImageLibFuzzContext setup;
    TImageScrollBar bar(setup.context);
    TMemoryStream stream(data, size);
    if (!fuzz::LoadsWithoutError([&] { bar.LoadFromStream(stream); })) return 0;

    TARGB8888CellDraw draw;
    draw.SetSize(64, 64);
    const uint32_t down = TImageLib::MouseButtonBit;
    for (uint32_t step : {0u, 16u, 500u, 100000u}) {
        bar.Update(&draw, step);
        bar.MouseMove(0xFFFFFFFFu, down, 10, 10);
        bar.MouseMove(0xFFFFFFFFu, down, 40, 12);
        bar.MouseMove(0xFFFFFFFFu, 0, 40, 12);
        (void)bar.HitTest(0xFFFFFFFFu, 10, 10);
        bar.Draw(draw, 0xFFFFFFFFu, 0, 1, 1, 0, 0);
        draw.Render({});
    }
    bar.Skip(250);
    TMemoryStream saved;
    bar.SaveToStream(saved);
    saved.Seek(0);
    TImageScrollBar again(setup.context);
    if (!fuzz::LoadsWithoutError([&] { again.LoadFromStream(saved); })) __builtin_trap();
    return 0;
}
