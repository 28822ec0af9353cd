// Expression evaluation and argument splitting as the interpreter drives
// them: one call per argument of every command, the same texts again and
// again. Items per second are evaluations (or splits) per second. Also one
// expression of a megabyte, compiled alone and evaluated.
#include "script/ScriptText.h"
#include "script/ZanCalculation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tsukimi::ElementInteger;
using tsukimi::StoreGame;
using tsukimi::StoreLocal;
using tsukimi::TZanCalculation;

// Game variables x, y, z, v, w, i, j, b and a[4,4], and one local variable at
// level 1, where the expressions run (so every look-up tries the local store
// first).
void Declare(TZanCalculation& calc)
{
    calc.ResetVariables();
    for (const char* name : {"x", "y", "z", "v", "w", "i", "j", "b", "a[4,4]"}) {
        calc.DeclareVariable(name, "", false, 255, StoreGame, ElementInteger, 0);
    }
    calc.DeclareVariable("t", "", false, 255, StoreLocal, ElementInteger, 1);
    calc.AssignInteger("i", 0, 2);
    calc.AssignInteger("j", 1, 3);
    calc.AssignInteger("b", 0, 7);
    calc.AssignInteger("y", 0, 9);
}

void Evaluate(benchmark::State& state, const char* expression)
{
    TZanCalculation calc;
    Declare(calc);
    const std::string text = expression;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calc.Evaluate(text, 1));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_Literal(benchmark::State& state)
{
    Evaluate(state, "100");
}
void BM_Variable(benchmark::State& state)
{
    Evaluate(state, "y");
}
void BM_AssignIncrement(benchmark::State& state)
{
    Evaluate(state, "x=x+1");
}
void BM_Subscripted(benchmark::State& state)
{
    Evaluate(state, "a[i,j]+b*3");
}
void BM_TenOperators(benchmark::State& state)
{
    Evaluate(state, "x+3*y-z/2+w%5<<1|v&7>y");
}

void Split(benchmark::State& state, const std::string& line)
{
    std::vector<std::string> pieces;
    for (auto _ : state) {
        tsukimi::SplitArgumentsInto(line, ',', 9, true, pieces);
        benchmark::DoNotOptimize(pieces.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_SplitArguments(benchmark::State& state)
{
    Split(state, "\\p,img[1],100+x,200,\"text, with comma\",500");
}
void BM_SplitShortLine(benchmark::State& state)
{
    Split(state, "\\wait,100");
}

// "a=1+1+...+1", about `bytes` long.
std::string LongSum(size_t bytes)
{
    std::string text = "a=1";
    while (text.size() + 2 <= bytes)
        text += "+1";
    return text;
}

// Compilation of one long expression; items per second are bytes.
void BM_CompileLongSum(benchmark::State& state)
{
    const std::string text = LongSum(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tsukimi::TExpressionCompiler::Compile(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The same expression compiled and run by a fresh evaluator, as a script's
// "\cal" line meets it once.
void BM_EvaluateLongSum(benchmark::State& state)
{
    const std::string text = LongSum(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto calc = std::make_unique<TZanCalculation>();
        Declare(*calc);
        calc->DeclareVariable("a", "", false, 255, StoreGame, ElementInteger, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(calc->Evaluate(text, 0));
        state.PauseTiming();
        calc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

} // namespace

BENCHMARK(BM_CompileLongSum)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateLongSum)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Literal);
BENCHMARK(BM_Variable);
BENCHMARK(BM_AssignIncrement);
BENCHMARK(BM_Subscripted);
BENCHMARK(BM_TenOperators);
BENCHMARK(BM_SplitArguments);
BENCHMARK(BM_SplitShortLine);
