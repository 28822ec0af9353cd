#pragma once
// One common visual command being run: its arguments, the element, the
// query conventions. Shared by the command groups.
#include "objects/ObjectCommandContext.h"
#include "script/CommandCodes.h"

#include <array>
#include <cstdint>
#include <string>

namespace tsukimi {

class TImageLib;

class TVisualCommandCall
{
public:
    TVisualCommandCall(TObjectCommandContext& context, TImageLib& element, const TObjectView& view,
                       int screenWidth, int screenHeight, const TCommandTokens& tokens)
        : context(context), element(element), view(view), screenWidth(screenWidth),
          screenHeight(screenHeight), tokens_(tokens)
    {}

    // True when argument i is missing or holds only blanks.
    bool Empty(size_t i) const;
    TReturnValue Value(size_t i) { return context.Argument(tokens_, i); }
    int32_t Int(size_t i) { return Value(i).Number; }
    std::string Text(size_t i) { return Value(i).Text; }
    // Arguments 1..N as integers, evaluated in order.
    template <size_t N> std::array<int32_t, N> Ints()
    {
        std::array<int32_t, N> values{};
        for (size_t i = 0; i < N; ++i)
            values[i] = Int(i + 1);
        return values;
    }

    // A "?" query: every result array is cleared before the answers.
    void BeginQuery() { context.ClearResults(true, true, true); }
    void AnswerInt(int index, int32_t value) { context.SetResultInt(index, value); }
    void AnswerStr(int index, std::string_view text) { context.SetResultStr(index, text); }
    void AnswerFlag(int index, bool on)
    {
        if (on) AnswerInt(index, 1);
    }
    void Report(std::string_view message) { context.Report(message); }

    TObjectCommandContext& context;
    TImageLib& element;
    const TObjectView& view;
    const int screenWidth, screenHeight;

private:
    const TCommandTokens& tokens_;
};

// The command groups; each answers false for codes not its own.
bool RunPositionCommand(TVisualCommandCall& call, uint32_t code);
bool RunLookCommand(TVisualCommandCall& call, uint32_t code);
bool RunFileCommand(TVisualCommandCall& call, uint32_t code);
bool RunLayerCommand(TVisualCommandCall& call, uint32_t code);
bool RunInputCommand(TVisualCommandCall& call, uint32_t code);

// Codes are the packed names after the backslash ("\?p2" is "?p2").
constexpr uint32_t VisualCode(std::string_view name)
{
    return PackCommand(name);
}

} // namespace tsukimi
