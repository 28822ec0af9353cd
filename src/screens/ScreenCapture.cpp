#include "screens/ScreenCapture.h"

#include "graphics/ARGB8888CellDraw.h"
#include "script/ZanScriptInterface.h"

namespace tsukimi {

void CaptureGameFrame(TZanScriptInterface* game, TARGB8888& capture)
{
    TARGB8888CellDraw* draw = game ? game->DrawContext() : nullptr;
    if (!draw || draw->Width() <= 0) return;
    const TARGB8888& screen = draw->Target();
    if (!capture.SetSize(screen.Width(), screen.Height())) return;
    screen.CopyTo(capture, 0, 0, 0, 0, screen.Width(), screen.Height(), 0xFF000000u);
    capture.Touch();
}

void TScreenBackdrop::Draw(TARGB8888CellDraw& draw, uint32_t blend, int z)
{
    if (capture_.Width() > 0)
        draw.AddImageRect(&capture_, 0, 0, 1, 0xFFFFFF, 0, 255, z, 0, 0, capture_.Width(),
                          capture_.Height(), 0, 0);
    if (blend != 0)
        draw.AddFillColour(blend, 1, z, 0, 0, static_cast<float>(draw.Width()),
                           static_cast<float>(draw.Height()));
}

void RenderScreenFrame(TARGB8888CellDraw& draw)
{
    TCellRenderParams params;
    params.background = 0xFF000000u;
    draw.Render(params);
}

} // namespace tsukimi
