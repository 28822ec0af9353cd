/*
 * Argument readers shared by the command handlers, each built on the context's evaluation of a
 * token or on the token as written.
 */
#include "objects/CommandArguments.h"

#include "data/TextHelpers.h"
#include "script/ScriptText.h"

#include <algorithm>

namespace tsukimi {

std::string LabelArgument(TObjectCommandContext& context, const TCommandTokens& tokens, size_t i)
{
    if (ArgumentEmpty(tokens, i)) return {};
    const std::string_view token = TrimSpaces(tokens[i]);
    // Needs more than two characters, so a bare "@@" is evaluated like any other text.
    if (token.size() > 2 && token[0] == '@' && token[1] == '@') return std::string(token);
    return ArgumentText(context, tokens, i);
}

std::string BraceTextArgument(TObjectCommandContext& context, const TCommandTokens& tokens,
                              size_t i)
{
    const std::string_view token = ArgumentAsWritten(tokens, i);
    // A token opening with a brace is read as a literal by the context; anything else is
    // evaluated.
    if (!token.empty() && token.front() == '{') return context.LiteralText(token);
    return ArgumentText(context, tokens, i);
}

std::string ClampText(std::string text, size_t capacity)
{
    size_t end = 0;
    while (end < text.size()) {
        // A lead byte counts as two bytes, and the loop stops before a character would pass the
        // capacity. With capacity 3, "a" followed by a two-byte character and "b" keeps 3 bytes.
        const size_t next = end + (IsLeadByte(text[end]) ? 2 : 1);
        if (next > capacity) break;
        end = next;
    }
    // A lead byte at the very end pushes end past the size, so min keeps the resize from growing
    // the text.
    text.resize(std::min(end, text.size()));
    return text;
}

} // namespace tsukimi
