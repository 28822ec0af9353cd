// The interpreter on a visual novel's own work: a script of 2,287 lines
// in 120 scenes, each of text ("\t"), arithmetic ("\cal"), a branch
// ("\if"/"\else"), a subroutine call ("\sub"/"\ret") and a label jump
// ("\jmp"), run headless with no objects to draw the text: each scene
// scopes its "\t" commands to one target, which takes and drops them.
// Items per second are script lines passed per second: every line of main
// and of each scene is passed once per run (the branch not taken is read
// and skipped), and the subroutine's lines once per call. There is no
// reference: the figure is the interpreter's alone, the same run for run.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.
#include "BenchScript.h"
#include "script/ScriptObjects.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace tsukimi;
using bench::OneFile;
using bench::QuietHost;

constexpr int Scenes = 120;

// One object, "msg", that takes every command and does nothing with it.
class TDroppingObjects final : public TScriptObjects
{
public:
    TDispatchResult Dispatch(std::string_view target, uint32_t, const std::vector<std::string>&,
                             std::string& kindName) override
    {
        kindName = "mes";
        return target == "msg" ? TDispatchResult::Handled : TDispatchResult::NotFound;
    }
};

struct TNovel
{
    std::string Text;
    int64_t LinesPerRun = 0;
};

// Appends one line and counts it as passed `times` times per run.
void Line(TNovel& novel, const std::string& line, int times = 1)
{
    novel.Text += line + "\r\n";
    novel.LinesPerRun += times;
}

TNovel MakeNovel()
{
    TNovel novel;
    Line(novel, "@@main");
    Line(novel, "\\gvar,int,score,seen,mood,said");
    Line(novel, "\\gvar,str,name");
    for (int k = 0; k < Scenes; ++k)
        Line(novel, "\\sub,@@scene" + std::to_string(k));
    Line(novel, "\\clk");
    for (int k = 0; k < Scenes; ++k) {
        const std::string n = std::to_string(k);
        Line(novel, "@@scene" + n);
        Line(novel, "\\scp,\"msg\"");
        Line(novel, "\\t,The moon rises; the garden fills with the song of insects, night " + n);
        Line(novel, "\\cal,seen=seen+1,mood=(mood+" + n + ")%7");
        Line(novel, "\\if,mood>3");
        Line(novel, "\\t,The wind is a little cold.");
        Line(novel, "\\cal,score=score+2");
        Line(novel, "\\else");
        Line(novel, "\\t,Dumplings line the veranda. One, two, three...");
        Line(novel, "\\cal,score=score+1");
        Line(novel, "\\end");
        Line(novel, "\\sub,@@Say");
        Line(novel,
             "\\t,The pampas grass sways; its silver plumes shine like waves in the moonlight.");
        Line(novel, "\\cal,name=\"Tsuki\"");
        Line(novel, "\\jmp,@@scene" + n + "b");
        Line(novel, "@@scene" + n + "b");
        Line(novel, "\\t,It is still too early to sleep.");
        Line(novel, "\\ret");
    }
    Line(novel, "@@Say", Scenes);
    Line(novel, "\\cal,said=said+1", Scenes);
    Line(novel, "\\ret", Scenes);
    return novel;
}

void BM_ScriptNovel(benchmark::State& state)
{
    const TNovel novel = MakeNovel();
    OneFile source(novel.Text);
    QuietHost host;
    TDroppingObjects objects;
    TZanScript script("GameThread", &source, &host, &objects);
    script.Initialize(nullptr, {});
    for (auto _ : state) {
        state.PauseTiming();
        bench::StartAtMain(script);
        state.ResumeTiming();
        script.Tick(16, true, true);
        if (host.errors != 0 || script.Evaluate("seen").Number != Scenes ||
            script.Evaluate("said").Number != Scenes) {
            state.SkipWithError("the script did not run through");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * novel.LinesPerRun);
    state.counters["lines"] = static_cast<double>(novel.LinesPerRun);
}
BENCHMARK(BM_ScriptNovel)->Unit(benchmark::kMicrosecond);

} // namespace
