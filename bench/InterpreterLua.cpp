// The interpreter's command loop against Lua 5.4 running the same loop in the
// same process, both counted in loop turns: items per second are turns per
// second on both sides, so the ratio of the two is like for like.
//
// One turn is the same work on both sides: the loop body adds one to a
// global ("\cal,x=x+1" against "x = x + 1"; with argument 1 also
// "\cal,y=x*2" against "y = x * 2"), then the counter is stepped and
// tested. Ours does that in two commands per turn (three with argument 1):
// the \cal and the \end that evaluates "i++" and "i<N" and jumps back to
// the \for. The "commands" counter gives our commands per second as a
// second figure. Our loop counter is a game variable looked up by name
// like x; Lua's numeric for keeps its counter in a register, so
// BM_LuaForLoopGlobals does less work per turn than we do (two global
// accesses to our five variable accesses). BM_LuaWhileLoopGlobals steps and
// tests a global counter by name as we do: the same work turn for turn.
// BM_LuaForLoopLocals keeps x in a register too: a bound below any
// interpreter that names its variables.
// Goal: BM_ScriptForLoop/0 >= 0.5x BM_LuaForLoopGlobals/0 in turns per
// second. A visual novel's own mix of commands is timed in ScriptNovel.cpp.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// --benchmark_enable_random_interleaving=true.
#include "BenchScript.h"
#include "script/ScriptObjects.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdlib>
#include <string>

namespace {

using namespace tsukimi;
using bench::OneFile;
using bench::QuietHost;

// TSUKIMI_BENCH_TURNS shortens the loop (for instruction counts under
// callgrind).
int LoopTurns()
{
    const char* text = std::getenv("TSUKIMI_BENCH_TURNS");
    const int turns = text ? std::atoi(text) : 0;
    return turns > 0 ? turns : 1'000'000;
}
const int Turns = LoopTurns();

void BM_ScriptForLoop(benchmark::State& state)
{
    const std::string body = state.range(0) == 0 ? "\\cal,x=x+1" : "\\cal,x=x+1\\cal,y=x*2";
    const int perTurn = state.range(0) == 0 ? 2 : 3;
    OneFile source("@@main\r\n\\gvar,int,x,y,i\r\n@@loop\r\n\\for,i=0,i<" + std::to_string(Turns) +
                   ",i++\r\n" + body + "\r\n\\end\r\n\\clk\r\n");
    QuietHost host;
    TNullScriptObjects objects;
    TZanScript script("GameThread", &source, &host, &objects);
    script.Initialize(nullptr, {});
    script.CommandsPerFrame = 0x7FFFFFFF;
    int64_t turns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::StartAtMain(script);
        state.ResumeTiming();
        script.Tick(16, true, true);
        turns += Turns;
        if (host.errors != 0 || script.Evaluate("x").Number != Turns) {
            state.SkipWithError("the loop did not run");
            break;
        }
    }
    state.SetItemsProcessed(turns);
    state.counters["commands"] =
        benchmark::Counter(static_cast<double>(turns * perTurn), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptForLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void LuaLoop(benchmark::State& state, const char* program)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    const std::string text = std::string(program);
    if (luaL_loadstring(lua, text.c_str()) != LUA_OK) {
        state.SkipWithError("lua did not compile the loop");
        lua_close(lua);
        return;
    }
    lua_setglobal(lua, "run");
    for (auto _ : state) {
        lua_getglobal(lua, "run");
        lua_pushinteger(lua, Turns);
        if (lua_pcall(lua, 1, 0, 0) != LUA_OK) {
            state.SkipWithError("lua loop failed");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Turns);
    lua_close(lua);
}

// Globals, as the script's game variables are named and looked up at run
// time; the argument picks the body as BM_ScriptForLoop's does.
void BM_LuaForLoopGlobals(benchmark::State& state)
{
    LuaLoop(state, state.range(0) == 0
                       ? "local n = ... x = 0 for i = 0, n - 1 do x = x + 1 end"
                       : "local n = ... x = 0 for i = 0, n - 1 do x = x + 1 y = x * 2 end");
}
BENCHMARK(BM_LuaForLoopGlobals)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The loop counter a global too, stepped and tested by name as ours is: the
// same variable work as the script's loop, turn for turn.
void BM_LuaWhileLoopGlobals(benchmark::State& state)
{
    LuaLoop(state,
            state.range(0) == 0
                ? "local n = ... x = 0 i = 0 while i < n do x = x + 1 i = i + 1 end"
                : "local n = ... x = 0 i = 0 while i < n do x = x + 1 y = x * 2 i = i + 1 end");
}
BENCHMARK(BM_LuaWhileLoopGlobals)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LuaForLoopLocals(benchmark::State& state)
{
    LuaLoop(state, "local n = ... local x = 0 for i = 0, n - 1 do x = x + 1 end");
}
BENCHMARK(BM_LuaForLoopLocals)->Unit(benchmark::kMillisecond);

} // namespace
