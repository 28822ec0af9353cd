// The list, file reader and timer objects where speed matters:
// - "\sort" of 100,000 lines: our SortLines against std::stable_sort with
//   the engine's comparison (SameTextLower) on the same lines; both give
//   the same order, compare their times per sort.
// - "\g" on a 10,000-line file: the reader's look-up by name (a hit near
//   the end, and a miss), in time per look-up.
// - 1,000 enabled timers updated in one frame through the object manager's
//   update pass (none due, so no script runs), in time per frame.
#include "data/TextHelpers.h"
#include "objects/FileIOLib.h"
#include "objects/ObjectDataTimer.h"
#include "objects/TextLines.h"
#include "objects/ZanObjectManager.h"
#include "script/ScriptSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace tsukimi;

// Lines such as a notebook list holds: words of mixed case, many repeated
// so that the sort's stability matters.
std::vector<std::string> NotebookLines(size_t count)
{
    static const char* const words[] = {"Moon",  "moon",    "Star",  "cloud", "Wind",
                                        "RIVER", "lantern", "Owl",   "reed",  "Frost",
                                        "tea",   "Gate",    "maple", "Ink"};
    std::mt19937 random(20240917);
    std::vector<std::string> lines;
    lines.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::string line = words[random() % std::size(words)];
        line += words[random() % std::size(words)];
        line += "=" + std::to_string(random() % 500);
        lines.push_back(std::move(line));
    }
    return lines;
}

void BM_SortLines(benchmark::State& state)
{
    const std::vector<std::string> lines = NotebookLines(100000);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> copy = lines;
        state.ResumeTiming();
        SortLines(copy);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_SortLines)->Unit(benchmark::kMillisecond);

void BM_StableSortSameTextLower(benchmark::State& state)
{
    const std::vector<std::string> lines = NotebookLines(100000);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> copy = lines;
        state.ResumeTiming();
        std::stable_sort(copy.begin(), copy.end(), [](const std::string& a, const std::string& b) {
            return SameTextLower(a, b) < 0;
        });
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_StableSortSameTextLower)->Unit(benchmark::kMillisecond);

class OneFileSource final : public TScriptSource
{
public:
    explicit OneFileSource(std::string text) : text_(std::move(text)) {}
    std::string ResolveName(std::string_view name) override { return std::string(name); }
    std::optional<TMemoryStream> LoadData(std::string_view) override
    {
        return TMemoryStream(std::string_view(text_));
    }

private:
    std::string text_;
};

void BM_FileReaderValue(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "Key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    OneFileSource source(text);
    TFileIOLib reader;
    reader.Load(&source, "big.txt");
    const std::string name = state.range(0) ? "KEY9876" : "absent";
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.Value(name));
}
BENCHMARK(BM_FileReaderValue)->Arg(1)->Arg(0)->ArgName("found");

void BM_ThousandTimersOneFrame(benchmark::State& state)
{
    TZanObjectManager manager;
    for (int i = 0; i < 1000; ++i) {
        auto object = manager.BuildObject("timer", "0_t," + std::to_string(i));
        auto& timer = dynamic_cast<TZanObjectDataTimer&>(*object).Timer();
        timer.SetLabel("@@tick", "");
        timer.SetInterval(1 << 30);
        timer.SetMode(i % 2);
        timer.SetEnabled(true);
        manager.AddObject(std::move(object));
    }
    const TObjectUpdateParams params{nullptr, 0xFFFFFF, 16, 16};
    for (auto _ : state)
        manager.UpdateObjects(params, group_masks::Update);
}
BENCHMARK(BM_ThousandTimersOneFrame)->Unit(benchmark::kMicrosecond);

} // namespace
