/*
 * Sends one common visual command to the five command groups and provides the helpers they share:
 * the blank-argument test, the screen-to-object point transform used by "\?hit", and the splitting
 * of the animation's property text into lines for "\mem". RunCommonVisualCommand builds one
 * TVisualCommandCall over the caller's context, element, view and tokens and offers it to each
 * group in turn. The first group that owns the code runs it, so a code claimed by two groups would
 * only ever reach the earlier one.
 */
#include "objects/CommonVisualCommands.h"

#include "objects/CommonVisualCommandsCall.h"
#include "scene/ImageLib.h"

#include <cmath>
#include <numbers>

namespace tsukimi {

bool TVisualCommandCall::Empty(size_t i) const
{
    // Arguments past the end of the token list count as empty, so callers can test optional
    // trailing arguments without a bounds check.
    if (i >= tokens_.size()) return true;
    return tokens_[i].find_first_not_of(" \t") == std::string::npos;
}

void ViewPointToObject(const TObjectView& view, int screenWidth, int screenHeight, double& x,
                       double& y)
{
    auto usable = [](float zoom) { return zoom < 0.0001f ? 0.001 : static_cast<double>(zoom); };
    // view.angle is measured in turns: 0.25 becomes pi/2 radians.
    const double turns = 2.0 * std::numbers::pi * static_cast<double>(view.angle);
    const double sine = std::sin(turns), cosine = std::cos(turns);
    const double halfW = screenWidth / 2.0, halfH = screenHeight / 2.0;
    const double px = x - halfW, py = y - halfH;
    // Rotating by -angle.
    const double rx = px * cosine + py * sine;
    // Example: angle 0.25 gives sine 1 and cosine 0, so a point 10 right of centre (px 10, py 0)
    // maps to rx 0, ry -10.
    const double ry = -px * sine + py * cosine;
    // Dividing by the zoom undoes the view's scaling. The replacement for a near-zero zoom keeps
    // the division finite.
    x = rx / usable(view.zoomX) + halfW + static_cast<double>(view.x);
    y = ry / usable(view.zoomY) + halfH + static_cast<double>(view.y);
}

bool RunCommonVisualCommand(TObjectCommandContext& context, TImageLib& element,
                            const TObjectView& view, int screenWidth, int screenHeight,
                            uint32_t code, const TCommandTokens& tokens)
{
    TVisualCommandCall call(context, element, view, screenWidth, screenHeight, tokens);
    // The || chain stops at the first group that answers true, so no code runs in two groups.
    return RunPositionCommand(call, code) || RunLookCommand(call, code) ||
           RunFileCommand(call, code) || RunLayerCommand(call, code) || RunInputCommand(call, code);
}

std::vector<std::string> AnimationMemoLines(const TImageLib& element)
{
    const std::string& text = element.Animation().Data().properties;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t last = end;
        // Dropping a trailing CR lets both CR LF and LF endings give the same lines: "a\r\nb\n"
        // yields "a" and "b", with no empty last line.
        if (last > start && text[last - 1] == '\r') --last;
        lines.emplace_back(text.substr(start, last - start));
        start = end + 1;
    }
    return lines;
}

bool RunCommonVisualCommand(TObjectCommandContext& context, TImageLib& element,
                            const TObjectView& view, uint32_t code, const TCommandTokens& tokens)
{
    // With a screen size of 0 x 0 the half sizes are zero, so the rotation pivots about the
    // origin.
    return RunCommonVisualCommand(context, element, view, 0, 0, code, tokens);
}

} // namespace tsukimi
