#pragma once
// The commands of "math": integer arithmetic answered in ResultInt[0]
// (angles in thousandths of a radian, ratios in thousandths). Results
// beyond 32 bits saturate and NaN answers 0.
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TMTRandom;

bool RunMathCommand(TObjectCommandContext& context, TMTRandom& random, uint32_t code,
                    const TCommandTokens& tokens);

// The answer of "\atan": the angle of (x, y) from the arc-tangent table, as
// round(steps * 2 pi * 1000 / 1024), 0..6277.
int32_t ArcTangentThousandths(int32_t x, int32_t y);

} // namespace tsukimi
