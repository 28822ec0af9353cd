// The per-frame and per-file costs of the key map and the file log:
// PollAction over a 64-entry map, and recording one resolved file name
// against 64 patterns (counted, and not matching any).
#include "script/LabelLog.h"
#include "script/ZanSystemKey.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

using namespace tsukimi;

// An input where one code passes: the worst case puts it last.
class OneCode final : public TScriptInputSource
{
public:
    uint32_t code = 0;
    bool Test(uint32_t c) const override { return c == code; }
};

void BM_PollAction64(benchmark::State& state)
{
    TZanSystemKey keys;
    for (uint32_t i = 0; i < 64; ++i)
        keys.AddKey(0x10000 * (i % 5) + 32 + i, i % 2 ? "keyclick" : "menu", "@@label", "0", "comment");
    OneCode input;
    input.code = state.range(0) ? keys.Entries().back().Code : 0;
    for (auto _ : state) benchmark::DoNotOptimize(keys.PollAction(input));
}
BENCHMARK(BM_PollAction64)->Arg(0)->Arg(1)->ArgName("lastMatches");

std::array<std::string, FileLogPatternCount> Patterns()
{
    std::array<std::string, FileLogPatternCount> patterns;
    for (size_t i = 0; i < patterns.size(); ++i) patterns[i] = "\\folder" + std::to_string(i) + "\\";
    return patterns;
}

void BM_FileLogRecord64(benchmark::State& state)
{
    const auto patterns = Patterns();
    TLabelLog log;
    // A log that has seen a few hundred files.
    for (int i = 0; i < 300; ++i) log.Store("image\\folder" + std::to_string(i % 64) + "\\f" + std::to_string(i) + ".png", 1, true);
    const std::string name =
        state.range(0) ? "Image\\Folder63\\Evening-Garden.PNG" : "image\\other\\evening-garden.png";
    for (auto _ : state) benchmark::DoNotOptimize(CountFileUse(log, patterns, name));
}
BENCHMARK(BM_FileLogRecord64)->Arg(0)->Arg(1)->ArgName("lastPatternMatches");

} // namespace
