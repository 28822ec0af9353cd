// The dialog host: the first dialog of a process (glyph ranges, font atlas,
// ImGui context, window) and one frame of the text input dialog, under the
// software renderer. The video driver comes from the environment (default
// dummy).
#include "platform/dialogs/SdlModalUI.h"
#include "shell/TextInputDlg.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

using namespace tsukimi;

// The text input dialog, closed after a number of frames.
class TimedDialog final : public platform::ModalDialog
{
public:
    explicit TimedDialog(int frames) : frames_(frames) {}
    std::string Caption() const override { return inner_.Caption(); }
    platform::Size ClientSize() const override { return inner_.ClientSize(); }
    void Frame(platform::ModalCanvas& canvas) override
    {
        inner_.Frame(canvas);
        if (--frames_ <= 0) inner_.Close();
    }
    bool Done() const override { return inner_.Done(); }
    void Close() override { inner_.Close(); }
    const std::string& Message() const override { return inner_.Message(); }
    void DismissMessage() override {}
    std::vector<std::string> AnswerButtons() const override { return inner_.AnswerButtons(); }
    void Answer(int index) override { inner_.Answer(index); }
    int AnsweredButton() const override { return inner_.AnsweredButton(); }

private:
    TTextInputDlg inner_{"\x96\xbc\x91\x4f", "\x96\xbc\x91\x4f\x82\xf0\x93\xfc\x97\xcd", "\x8c\x8e\x8c\xa9", 16};
    int frames_;
};

void UseSoftwareRenderer()
{
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
}

// A new host each time: everything the first dialog of a process builds.
void BM_FirstDialogOpen(benchmark::State& state)
{
    UseSoftwareRenderer();
    for (auto _ : state) {
        platform::SdlModalUI ui(nullptr);
        TimedDialog dialog(1);
        ui.Run(dialog);
        benchmark::DoNotOptimize(ui.FramesDrawn());
    }
}
BENCHMARK(BM_FirstDialogOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// Frames of an open dialog, drawn back to back; the time of one frame.
void BM_DialogFrame(benchmark::State& state)
{
    UseSoftwareRenderer();
    platform::SdlModalUI ui(nullptr);
    ui.SetContinuousFrames(true);
    TimedDialog warm(1);
    ui.Run(warm);
    constexpr int Frames = 400;
    for (auto _ : state) {
        TimedDialog open(1), shown(Frames + 1);
        const auto start = std::chrono::steady_clock::now();
        ui.Run(open);
        const auto opened = std::chrono::steady_clock::now();
        ui.Run(shown);
        const auto end = std::chrono::steady_clock::now();
        // The difference of the two runs is the frames alone.
        const double seconds = std::chrono::duration<double>((end - opened) - (opened - start)).count();
        state.SetIterationTime(seconds / (ui.FramesDrawn() - 2));
    }
}
BENCHMARK(BM_DialogFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

} // namespace
