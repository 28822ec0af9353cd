/*
 * Implements the command context by forwarding each request to the TZanScript it wraps. Only
 * argument fetching, file resolving and literal texts add rules of their own.
 */
#include "objects/ScriptCommandContext.h"

#include "script/ZanScript.h"

namespace tsukimi {

TReturnValue TScriptCommandContext::Argument(const TCommandTokens& tokens, size_t i)
{
    // A missing or empty argument reads as integer 0 without being evaluated, so a handler can ask
    // for any index.
    if (i >= tokens.size() || tokens[i].empty()) return TReturnValue::Integer(0);
    return script_.EvaluateArgument(tokens, i);
}

TReturnValue TScriptCommandContext::Evaluate(std::string_view text)
{
    return script_.Evaluate(text);
}

void TScriptCommandContext::ClearResults(bool strings, bool integers, bool objects)
{
    script_.ClearResults(strings, integers, objects);
}

void TScriptCommandContext::SetResultInt(int index, int32_t value)
{
    script_.SetResultInt(index, value);
}

void TScriptCommandContext::SetResultStr(int index, std::string_view value)
{
    script_.SetResultStr(index, value);
}

void TScriptCommandContext::Report(std::string_view message)
{
    script_.Report(message);
}

std::string TScriptCommandContext::ResolveFile(std::string_view name)
{
    std::string resolved = script_.Path().Resolve(name, true, true);
    // A name the resolver cannot find comes back unchanged.
    return resolved.empty() ? std::string(name) : resolved;
}

std::string TScriptCommandContext::LiteralText(std::string_view argument)
{
    // Only text that opens with "{" goes through TextArgument at the script's current level;
    // anything else is returned as written.
    if (argument.empty() || argument.front() != '{') return std::string(argument);
    return script_.Calculation().TextArgument(argument, script_.Level(), true);
}

uint32_t TScriptCommandContext::InputMask() const
{
    return script_.InputMask;
}

void TScriptCommandContext::MousePosition(int& x, int& y) const
{
    script_.PointerPosition(x, y);
}

} // namespace tsukimi
