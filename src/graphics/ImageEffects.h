#pragma once
// Effect strings: a chain of image filters in text form, as animation image
// data and the element options keep them. Effects are separated by "\";
// each is a name and integer fields separated by ",":
//
//   zoom,x,y,sx,sy       ZoomAt (x, y, sx / 100, sy / 100)       0, 0, 100, sx
//   zoom2,x,y,sx,sy      ZoomAbout (same fields)
//   stretch,l,t,r,b      Stretch                                 0, 0, 0, 0
//   blur,w,h             Blur                                    4, w
//   bright,b,c           BrightContrast (b, c / 100)             0, 0
//   gamma,g              Gamma (g / 100)                         100
//   range,a,b            Levels (min(a, b) -> 0, max(a, b) -> 255) 0, 255
//   toneline,i1,o1,i2,o2 Levels (i1 -> o1, i2 -> o2)             0, 0, 255, 255
//   color,argb,kind      ColourOverlay (argb, kind)              0, 0
//   chroma,s             Saturation (s / 100)                    0
//   mirror,h,v           Mirror (h = 1, v = 1)                   0, 0
//
// A missing field, or one that is not a number, takes its default (right
// column); sy counts as given whenever a fourth field exists (100 when it is
// not a number). Numbers are decimal or hexadecimal after "$", "x", "X",
// "0x" or "0X", with leading spaces and a sign; the colour is read as a
// 64-bit number and cut to 32 bits. Unknown names are skipped. The image's
// border is refreshed at the end.
#include "graphics/ARGB8888.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tsukimi {

void ApplyImageEffects(TARGB8888& image, std::string_view effects,
                       const TFilterKernelTable& kernels = ActiveFilterKernels());

// A whole field as a 64-bit number in the forms above; none otherwise.
std::optional<int64_t> ParseEffectNumber(std::string_view text);

} // namespace tsukimi
