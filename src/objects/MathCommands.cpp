/*
 * Evaluates the "math" object's commands. Compute picks the operation by command code and reads
 * its integer arguments; RunMathCommand then writes the result through AnswerInt, or returns false
 * for an unknown code with the results untouched. Trigonometric arguments and results are scaled
 * by 1000, and floating results pass through Saturated.
 */
#include "objects/MathCommands.h"

#include "data/MTRandom.h"
#include "objects/ArcTangent.h"
#include "objects/CommandArguments.h"
#include "scene/AnimationCurves.h"
#include "script/CommandCodes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tsukimi {

namespace {

// Without an argument "\rnd" draws below this.
constexpr uint32_t DefaultRandomRange = 16777215;

// Rounded half away from zero, saturated to 32 bits, NaN as 0.
int32_t Saturated(double value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(RoundToInt(value), INT32_MIN, INT32_MAX));
}

// "\min" and "\max": argument 1 and every further non-empty argument.
int32_t Extreme(TObjectCommandContext& context, const TCommandTokens& tokens, bool largest)
{
    int32_t best = ArgumentInt(context, tokens, 1);
    for (size_t i = 2; i < tokens.size(); ++i) {
        // Empty arguments after the first are skipped rather than read as 0, so "\min,5,,3"
        // answers 3.
        if (ArgumentEmpty(tokens, i)) continue;
        const int32_t value = ArgumentInt(context, tokens, i);
        best = largest ? std::max(best, value) : std::min(best, value);
    }
    return best;
}

std::optional<int32_t> Compute(TObjectCommandContext& context, TMTRandom& random, uint32_t code,
                               const TCommandTokens& tokens)
{
    const auto arg = [&](size_t i) { return ArgumentInt(context, tokens, i); };
    const TSineTable& table = TSineTable::Instance();
    switch (code) {
    case PackCommand("rnd"): {
        if (ArgumentEmpty(tokens, 1))
            return static_cast<int32_t>(random.NextBelow(DefaultRandomRange));
        const int32_t n = arg(1);
        // A zero or negative bound answers 0 without drawing, so the generator is not advanced.
        return n > 0 ? static_cast<int32_t>(random.NextBelow(static_cast<uint32_t>(n))) : 0;
    }
    case PackCommand("sin"):
        return Saturated(1000.0 * table.Sin(arg(1) / 1000.0));
    case PackCommand("cos"):
        return Saturated(1000.0 * table.Cos(arg(1) / 1000.0));
    case PackCommand("tan"):
        // Unlike sin and cos, this uses std::tan directly: an argument of 785 gives tan(0.785) ≈
        // 0.9992, answered as 999.
        return Saturated(1000.0 * std::tan(arg(1) / 1000.0));
    case PackCommand("sqr"): {
        // Squaring in unsigned 32 bits wraps instead of saturating: -3 becomes 4294967293, whose
        // square modulo 2^32 is 9, while 65536 gives 0.
        const auto x = static_cast<uint32_t>(arg(1));
        return static_cast<int32_t>(x * x);
    }
    case PackCommand("sqrt"): {
        const int32_t x = arg(1);
        return x < 0 ? 0 : Saturated(std::sqrt(static_cast<double>(x)));
    }
    case PackCommand("pow"): {
        const int32_t x = arg(1), y = arg(2);
        return Saturated(std::pow(static_cast<double>(x), static_cast<double>(y)));
    }
    case PackCommand("abs"): {
        const int32_t x = arg(1);
        // std::abs of INT32_MIN has no int32 result, so that value is answered unchanged.
        return x == INT32_MIN ? x : std::abs(x);
    }
    case PackCommand("min"):
        return Extreme(context, tokens, false);
    case PackCommand("max"):
        return Extreme(context, tokens, true);
    case PackCommand("atan"): {
        const int32_t x = arg(1), y = arg(2);
        return ArcTangentThousandths(x, y);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// A full turn is 1024 steps: 256 steps gives 256 × 2π × 1000 / 1024 ≈ 1570.8, rounded to 1571.
int32_t ArcTangentThousandths(int32_t x, int32_t y)
{
    return Saturated(ArcTangentSteps(x, y) * 2.0 * std::numbers::pi * 1000.0 / 1024.0);
}

bool RunMathCommand(TObjectCommandContext& context, TMTRandom& random, uint32_t code,
                    const TCommandTokens& tokens)
{
    const std::optional<int32_t> result = Compute(context, random, code, tokens);
    if (!result) return false;
    AnswerInt(context, *result);
    return true;
}

} // namespace tsukimi
