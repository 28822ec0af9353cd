#pragma once
// The s x s reduction of an oversampled two-level glyph to an 8-bit
// coverage mask: each mask byte is the average (sum div s * s) of its block.
#include <cstdint>

namespace tsukimi {

// `work` is (width * s) x (height * s) bytes, row by row; `mask` receives
// width x height bytes. s = 1 copies.
void ReduceGlyph(const uint8_t* work, int width, int height, int s, uint8_t* mask);

} // namespace tsukimi
