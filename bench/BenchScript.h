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

} // namespace tsukimi::bench
