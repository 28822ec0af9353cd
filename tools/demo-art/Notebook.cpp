// The notebook chapter's small pictures: a full moon that travels over the
// garden and a four-pointed star that twinkles.
#include "Pictures.h"

namespace demoart {

TCanvas Moon()
{
    TCanvas c(96, 96);
    c.Glow(48, 48, 48, 0x90FFF4C8u);
    c.Circle(48, 48, 28, 0xFFFFF6D8u);
    // A few darker seas.
    c.Circle(40, 40, 7, 0x40B8A888u);
    c.Circle(57, 52, 9, 0x38B8A888u);
    c.Circle(44, 60, 5, 0x30B8A888u);
    return c;
}

TCanvas Star()
{
    TCanvas c(32, 32);
    c.Glow(16, 16, 16, 0xB0FFFFFFu);
    c.Triangle(16, 1, 13.5, 16, 18.5, 16, 0xFFFFFFF0u);
    c.Triangle(16, 31, 13.5, 16, 18.5, 16, 0xFFFFFFF0u);
    c.Triangle(1, 16, 16, 13.5, 16, 18.5, 0xFFFFFFF0u);
    c.Triangle(31, 16, 16, 13.5, 16, 18.5, 0xFFFFFFF0u);
    return c;
}

} // namespace demoart
