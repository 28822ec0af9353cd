#pragma once
// The engine's angle of a vector from its arc-tangent table, in whole steps
// of 1/1024 turn measured from the positive x axis towards positive y.
#include <cstdint>

namespace tsukimi {

// 0..1023: within each eighth of a turn the last whole step whose tangent
// does not pass the ratio of the smaller to the larger component (so the
// axes are exact); equal magnitudes give exactly 1/8 turn; (0, 0) gives 0.
int ArcTangentSteps(int32_t x, int32_t y);

} // namespace tsukimi
