#pragma once
// Small helpers of the command handlers: reading arguments the usual ways
// and answering in the result arrays.
#include "objects/ObjectCommandContext.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tsukimi {

// Argument i is absent or empty as written.
inline bool ArgumentEmpty(const TCommandTokens& tokens, size_t i)
{
    return tokens.size() <= i || tokens[i].empty();
}

// Argument i as written (empty when absent).
inline std::string_view ArgumentAsWritten(const TCommandTokens& tokens, size_t i)
{
    return i < tokens.size() ? std::string_view(tokens[i]) : std::string_view();
}

inline std::string ArgumentText(TObjectCommandContext& context, const TCommandTokens& tokens,
                                size_t i = 1)
{
    return context.Argument(tokens, i).Text;
}

inline int32_t ArgumentInt(TObjectCommandContext& context, const TCommandTokens& tokens,
                           size_t i = 1)
{
    return context.Argument(tokens, i).Number;
}

// A label argument: "@@name" as written, else the text it evaluates to.
std::string LabelArgument(TObjectCommandContext& context, const TCommandTokens& tokens,
                          size_t i = 1);
// A text argument that may also be given as a brace literal.
std::string BraceTextArgument(TObjectCommandContext& context, const TCommandTokens& tokens,
                              size_t i = 1);

// Clears the three result arrays, then answers in element 0.
inline void AnswerInt(TObjectCommandContext& context, int32_t value)
{
    context.ClearResults(true, true, true);
    context.SetResultInt(0, value);
}

inline void AnswerText(TObjectCommandContext& context, std::string_view text)
{
    context.ClearResults(true, true, true);
    context.SetResultStr(0, text);
}

// At most `capacity` bytes, never half a two-byte character.
std::string ClampText(std::string text, size_t capacity);

} // namespace tsukimi
