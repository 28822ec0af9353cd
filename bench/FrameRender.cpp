// A typical frame of play through TARGB8888CellDraw::Render at 1280 x 720
// and 1920 x 1080: an opaque background picture, three character sprites
// (clear and opaque runs with soft edges), a translucent message window, a
// translucent fill (name box) and 48 glyphs of 32 x 32. Goals on one core:
// every band redrawn (Invalidate) <= 3 ms at 720p, <= 6 ms at 1080p; an
// unchanged frame near zero. The kernel level is the active one
// (TSUKIMI_KERNELS = scalar | sse2 | avx2 caps it).
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.
#include "FrameScene.h"
#include "graphics/FontTable.h"
#include "graphics/PixelKernels.h"
#include "platform/fonts/Fonts.h"
#include "scene/MessageLib.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace tsukimi {
namespace {

using namespace bench;

void Frame(benchmark::State& state, int w, int h, bool invalidate)
{
    auto scene = std::make_unique<TScene>(w, h);
    RenderFrames(state, scene->draw, [&] {
        scene->Record();
        if (invalidate) scene->draw.InvalidateAll();
    });
    state.SetLabel(std::string(KernelLevelName(ActiveKernelLevel())));
}

// The typical frame with a real message window in place of the 48 glyph
// quads: IPAGothic at oversampling 2, its surface drawn through the window
// animation's "*MesSurface" layer. Goals: every band redrawn <= 1.1 x
// Frame/Invalidate720p and <= 3 ms; one character typed redraws only the
// window's bands, <= 0.35 x the full frame.
struct TWindowScene : TScene
{
    std::unique_ptr<platform::Fonts> faces = platform::CreateSystemFonts();
    TFontTable fonts{*faces};
    std::unique_ptr<TMessageLib> message;
    // A page of 48 characters, typed a character at a time.
    std::string text;
    size_t typed = 0;

    TWindowScene(int w, int h) : TScene(w, h)
    {
        TFontBuildInput input;
        input.defaultFont = "IPAGothic";
        input.fonts[0].aa = 1;
        fonts.BuildFonts(input);
        message = std::make_unique<TMessageLib>(TImageLibContext{}, TMessageServices{&fonts},
                                                TMessageOptions{0, false, true, false});
        const int ww = window.Width(), wh = window.Height();
        message->SetTextArea(24, 20, ww - 24, wh - 20);
        message->SetX((w - ww) / 2);
        message->SetY(h - wh - h / 40);
        message->SetZ(25);
        message->Show();
        for (int i = 0; i < Glyphs; ++i) {
            text += static_cast<char>(0x88 + i % 8);
            text += static_cast<char>(0x9F + i);
        }
        TypeAll();
    }
    void TypeAll()
    {
        message->Clear();
        message->AppendText("[pi,2,8]" + text);
        typed = text.size();
    }
    // One more character of the page; a new page when it is full.
    void TypeOne()
    {
        if (typed >= text.size()) {
            message->Clear();
            message->AppendText("[pi,2,8]");
            typed = 0;
        }
        message->AppendText(text.substr(typed, 2));
        typed += 2;
    }
    void RecordWindow()
    {
        Record(false);
        message->Update(&draw, 0);
        message->Draw(draw, 0xFF, 0, 1, 1, 0, 0);
    }
};

void WindowFrame(benchmark::State& state, int w, int h, bool typing)
{
    auto scene = std::make_unique<TWindowScene>(w, h);
    RenderFrames(state, scene->draw, [&] {
        if (typing) scene->TypeOne();
        scene->RecordWindow();
        if (!typing) scene->draw.InvalidateAll();
    });
    state.SetLabel(std::string(KernelLevelName(ActiveKernelLevel())));
}

BENCHMARK_CAPTURE(Frame, Invalidate720p, 1280, 720, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowFrame, Invalidate720p, 1280, 720, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowFrame, OneCharacterTyped720p, 1280, 720, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, Unchanged720p, 1280, 720, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, Invalidate1080p, 1920, 1080, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, Unchanged1080p, 1920, 1080, false)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tsukimi
