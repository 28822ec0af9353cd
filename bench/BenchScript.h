#pragma once
// What the interpreter benchmarks share: a script source that serves one
// text under every name, and a host that only counts script errors.
#include "script/ScriptSource.h"
#include "script/ZanScript.h"

#include <optional>
#include <string>
#include <string_view>

namespace tsukimi::bench {

class OneFile final : public TScriptSource
{
public:
    explicit OneFile(std::string text) : text_(std::move(text)) {}
    std::string ResolveName(std::string_view) override { return "bench.s"; }
    std::optional<TMemoryStream> LoadData(std::string_view) override
    {
        return TMemoryStream(std::string_view(text_));
    }

private:
    std::string text_;
};

class QuietHost final : public TZanScriptHost
{
public:
    void ReportScriptError(std::string_view) override { ++errors; }
    int errors = 0;
};

// Puts the script back at "@@main" of the one file, with no limit on the
// commands a tick runs, so that the next Tick runs it through.
inline void StartAtMain(TZanScript& script)
{
    script.Reset();
    script.CommandsPerFrame = 0x7FFFFFFF;
    script.ExecuteLine(R"(\go,@@main,"bench.s")");
}

} // namespace tsukimi::bench
