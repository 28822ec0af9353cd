#pragma once
// The command context of an interpreter: what an object's handler asks of
// the interpreter that runs the command.
#include "objects/ObjectCommandContext.h"

namespace tsukimi {

class TZanScript;

class TScriptCommandContext final : public TObjectCommandContext
{
public:
    explicit TScriptCommandContext(TZanScript& script) : script_(script) {}

    TZanScript& Script() const { return script_; }

    TReturnValue Argument(const TCommandTokens& tokens, size_t i) override;
    TReturnValue Evaluate(std::string_view text) override;
    void ClearResults(bool strings, bool integers, bool objects) override;
    void SetResultInt(int index, int32_t value) override;
    void SetResultStr(int index, std::string_view value) override;
    void Report(std::string_view message) override;
    std::string ResolveFile(std::string_view name) override;
    std::string LiteralText(std::string_view argument) override;
    uint32_t InputMask() const override;
    void MousePosition(int& x, int& y) const override;

private:
    TZanScript& script_;
};

} // namespace tsukimi
