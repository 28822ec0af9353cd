// A choice screen at 1280 x 720: eight labelled buttons (label-only, 360 x
// 48 text areas) over a message window, IPAGothic at 28 pixels. Goals on
// one core: a pointer move (each button's hit test and motion choice)
// <= 20 us; laying out the eight labels (eight flushes, glyphs already
// cached) <= 0.5 ms.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.
#include "graphics/ARGB8888CellDraw.h"
#include "graphics/FontTable.h"
#include "platform/fonts/Fonts.h"
#include "scene/ButtonLib.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace tsukimi {
namespace {

constexpr int Buttons = 8;

struct TChoiceScreen
{
    std::unique_ptr<platform::Fonts> faces = platform::CreateSystemFonts();
    TFontTable fonts{*faces};
    TARGB8888CellDraw draw;
    std::unique_ptr<TMessageLib> window;
    std::vector<std::unique_ptr<TButtonLib>> buttons;
    // "選択肢一" ... as Shift-JIS labels of six characters.
    std::vector<std::string> labels;

    TChoiceScreen()
    {
        TFontBuildInput input;
        input.defaultFont = "IPAGothic";
        input.fonts[0].aa = 1;
        fonts.BuildFonts(input);
        draw.SetSize(1280, 720);
        window = std::make_unique<TMessageLib>(TImageLibContext{}, TMessageServices{&fonts});
        window->SetTextArea(0, 0, 1120, 150);
        window->SetX(80);
        window->SetY(540);
        window->Show();
        for (int i = 0; i < Buttons; ++i) {
            auto button = std::make_unique<TButtonLib>(TImageLibContext{}, TMessageServices{&fonts});
            button->SetTextArea(0, 0, 360, 48);
            button->SetX(460);
            button->SetY(40 + i * 60);
            button->SetZ(200);
            button->Show();
            std::string label = "[s,28,28]";
            for (int c = 0; c < 6; ++c) {
                label += static_cast<char>(0x88 + (i + c) % 8);
                label += static_cast<char>(0x9F + c * 7 + i);
            }
            labels.push_back(label);
            buttons.push_back(std::move(button));
        }
        LayOut();
        Update();
    }
    void LayOut()
    {
        for (int i = 0; i < Buttons; ++i) {
            buttons[static_cast<size_t>(i)]->Clear();
            buttons[static_cast<size_t>(i)]->AppendText(labels[static_cast<size_t>(i)]);
        }
    }
    void Update()
    {
        window->Update(&draw, 16);
        for (auto& button : buttons) button->Update(&draw, 16);
    }
};

// One pointer position after another, down the column of buttons and
// beside it: every button's hit test and motion choice.
void PointerMove(benchmark::State& state)
{
    TChoiceScreen screen;
    int step = 0;
    for (auto _ : state) {
        const int x = (step & 1) ? 600 : 300, y = 40 + (step * 37) % 480;
        for (auto& button : screen.buttons) button->MouseMove(0xFFFFFFFF, 0, x, y);
        ++step;
    }
}

// The eight labels laid out again (each a clear and a flush); the glyphs
// are cached after the first round.
void LayOutLabels(benchmark::State& state)
{
    TChoiceScreen screen;
    for (auto _ : state) screen.LayOut();
}

BENCHMARK(PointerMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayOutLabels)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tsukimi
