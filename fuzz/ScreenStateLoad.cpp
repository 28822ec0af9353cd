// The screen's save block (state record, transition element, pictures)
// from arbitrary bytes. Nothing may crash or read past the input; a block
// that loads must run its transition, draw, save again, and what it saves
// must load back.
#include "ImageLibFuzzContext.h"
#include "scene/ZanGraphic.h"

#include <cstddef>
#include <cstdint>

using namespace tsukimi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::TImageLibFuzzContext setup;
    const TImageLibContext& context = setup.context;
    TZanGraphic screen(context, 48, 32);
    TMemoryStream stream(data, size);
    if (!fuzz::LoadsWithoutError([&] { screen.LoadState(stream); })) return 0;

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
    if (!fuzz::LoadsWithoutError([&] { again.LoadState(saved); })) __builtin_trap();
    return 0;
}
