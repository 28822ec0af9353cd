// Presenting a 1280 x 720 frame through the real presenter. The video
// driver comes from the environment (SDL_VIDEODRIVER=dummy, or x11 with a
// DISPLAY such as an Xvfb server).
#include "platform/Platform.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace tsukimi::platform;

// Building the platform costs far more than one present. Holding it in a function-local static
// makes it once, on first use, and shares one window among the present benchmarks.
struct Output
{
    Output()
    {
        // A driver already chosen by the environment is kept; only an unset one falls back to
        // dummy.
        if (!std::getenv("SDL_VIDEODRIVER"))
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The last argument 0 leaves any value already in the environment as it is.
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
        std::string error;
        // If creation fails, `platform` stays null and `Run` skips with an error.
        platform = CreateRealPlatform("/tmp", &error);
        if (platform) {
            platform->window->SetClientSize(1280, 720);
            platform->window->Show();
        }
    }
    std::unique_ptr<Platform> platform;
};

Output& TheOutput()
{
    static Output output;
    return output;
}

void Run(benchmark::State& state, bool changed)
{
    auto& output = TheOutput();
    if (!output.platform) {
        state.SkipWithError("no video output");
        return;
    }
    std::vector<uint32_t> frame(1280 * 720);
    // The flags are all 1 when the frame changes and all 0 when it does not.
    std::vector<uint8_t> bands(8, changed ? 1 : 0);
    PresentRequest request;
    request.frame = {frame.data(), 1280, 720, 1280};
    request.dest = {0, 0, 1280, 720};
    // One untimed present goes out before `force` is cleared and the eight band flags are
    // attached.
    output.platform->presenter->Present(request);
    request.force = false;
    request.bandRedraws = bands.data();
    request.bandCount = 8;
    uint32_t colour = 0;
    for (auto _ : state) {
        if (changed) {
            ++colour;
            // Each turn changes one pixel. Multiplying by 7919 scatters it: colour 1 writes index
            // 7,919, colour 2 writes index 15,838, and so on modulo 921,600.
            frame[(colour * 7919u) % frame.size()] = colour;
        }
        output.platform->presenter->Present(request);
    }
    state.SetItemsProcessed(state.iterations());
}

// The reference: one plain copy of the frame's pixels.
void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint32_t> frame(1280 * 720, 0xFF336699u), copy(1280 * 720);
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), frame.size() * 4);
        benchmark::DoNotOptimize(copy.data());
        // This makes the copy count as observed memory, so the compiler cannot drop it.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PresentChangedFrame(benchmark::State& state) { Run(state, true); }
void BM_PresentUnchangedFrame(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentChangedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentUnchangedFrame)->Unit(benchmark::kMicrosecond);

} // namespace
