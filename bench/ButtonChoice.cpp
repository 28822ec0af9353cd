// A choice screen at 1280 x 720: eight labelled buttons (label-only, 360 x
// 48 text areas) over a message window, IPAGothic at 28 pixels. Goals on
// one core: a pointer move (each button's hit test and motion choice)
// <= 20 us; laying out the eight labels (eight flushes, glyphs already
// cached) <= 0.5 ms.
//
// Idle buttons: one whole frame of an interpreter with N labelled buttons
// and nothing happening (the pointer rests outside them, no motion runs):
// the pointer pass, the object update, recording the scene and comparing
// its bands, with 0, 1000 and 10000 buttons in the same run. The cost of
// an idle button is the difference between two counts divided by the
// difference in buttons; the counter "us_per_button" is the whole frame
// divided by N. Goal: <= 0.5 us per idle button per frame.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.
#include "BenchScript.h"
#include "graphics/ARGB8888CellDraw.h"
#include "graphics/FontTable.h"
#include "objects/ZanObjectManager.h"
#include "platform/fonts/Fonts.h"
#include "scene/ButtonLib.h"
#include "script/LabelLog.h"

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

using bench::OneFile;
using bench::QuietHost;

// The pointer rests in the screen's bottom right corner, where no button is.
class RestingPointer final : public TScriptInputSource
{
public:
    bool Test(uint32_t) const override { return false; }
    int PointerX() const override { return 1270; }
    int PointerY() const override { return 710; }
};

// N buttons in a grid of 100 columns, each a 40 x 20 window labelled with
// two characters, shown; then the script waits.
struct TIdleScreen
{
    static constexpr int Width = 1280, Height = 720;

    std::unique_ptr<platform::Fonts> faces = platform::CreateBoxFonts();
    TFontTable fonts{*faces};
    OneFile source;
    QuietHost host;
    RestingPointer pointer;
    TLabelLog readLog, fileLog;
    std::unique_ptr<TZanObjectManager> objects;
    std::unique_ptr<TZanScript> script;

    explicit TIdleScreen(int buttons)
        : source("@@main\r\n\\gvar,int,I\r\n\\gvar,btn,B[" + std::to_string(std::max(buttons, 1)) +
                 "]\r\n\\for,I=0,I<" + std::to_string(buttons) +
                 ",I++\r\n\\scp,B[I]\r\n\\ts,0,0,40,20\r\n\\p,(I%100)*12,(I/100)*7,200,0\r\n"
                 "\\t,\x82\xa0\x82\xa2\r\n\\e,1\r\n\\end\r\n\\wait,100000000\r\n")
    {
        TFontBuildInput input;
        input.defaultFont = "Box";
        fonts.BuildFonts(input);
        TObjectEnvironment environment;
        environment.screenWidth = Width;
        environment.screenHeight = Height;
        environment.message.fonts = &fonts;
        objects = std::make_unique<TZanObjectManager>(environment);
        TZanScriptConfig config;
        config.ScreenWidth = Width;
        config.ScreenHeight = Height;
        script = std::make_unique<TZanScript>("GameThread", &source, &host, objects.get(), config);
        TZanScriptServices services;
        services.Input = &pointer;
        services.ReadLog = &readLog;
        services.FileLog = &fileLog;
        script->Initialize(nullptr, services);
        script->CommandsPerFrame = 0x7FFFFFFF;
        script->ExecuteLine(R"(\go,@@main,"bench.s")");
        for (int i = 0; i < 3; ++i)
            Frame();
    }
    void Frame()
    {
        script->Tick(16, true, true);
        script->Render({});
    }
};

void IdleButtons(benchmark::State& state)
{
    const int buttons = static_cast<int>(state.range(0));
    TIdleScreen screen(buttons);
    if (screen.host.errors != 0) state.SkipWithError("the script failed");
    for (auto _ : state)
        screen.Frame();
    if (buttons > 0)
        state.counters["us_per_button"] = benchmark::Counter(
            static_cast<double>(buttons) * 1e-6,
            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(PointerMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayOutLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(IdleButtons)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tsukimi
