#pragma once
// What an object's command handler may ask of the interpreter running the
// command: argument evaluation, the result arrays, error reports, the path
// resolver and the pointer.
#include "script/ReturnValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

// A command line split at its top-level commas: token 0 the command, then
// the arguments (at least nine tokens; missing ones are empty).
using TCommandTokens = std::vector<std::string>;

// The view transform last applied to an object.
struct TObjectView
{
    float x = 0, y = 0;
    float zoomX = 1, zoomY = 1;
    float angle = 0; // turns
};

class TObjectCommandContext
{
public:
    virtual ~TObjectCommandContext() = default;
    // Evaluates token i (i >= 1) in the current routine's scope; an empty
    // or missing token gives the integer 0 with an empty text.
    virtual TReturnValue Argument(const TCommandTokens& tokens, size_t i) = 0;
    virtual TReturnValue Evaluate(std::string_view text) = 0;
    // Clears every element of "ResultStr", "ResultInt" and/or "ResultObj".
    virtual void ClearResults(bool strings, bool integers, bool objects) = 0;
    virtual void SetResultInt(int index, int32_t value) = 0;
    virtual void SetResultStr(int index, std::string_view value) = 0;
    // The script error report.
    virtual void Report(std::string_view message) = 0;
    // A file argument through the path resolver (notification and reporting
    // on); the name to load.
    virtual std::string ResolveFile(std::string_view name) = 0;
    // A text argument used as written; one in braces is the text between
    // them, or (with the script reader's brace blocks off) an expression.
    virtual std::string LiteralText(std::string_view argument) { return std::string(argument); }
    // The interpreter's input mask and the pointer in game pixels.
    virtual uint32_t InputMask() const = 0;
    virtual void MousePosition(int& x, int& y) const = 0;
};

} // namespace tsukimi
