/*
 * Draws the click-wait cursor and the characters' bodies, eyes and backlog faces from simple
 * shapes. Each function paints a fresh canvas in order, so later shapes cover earlier ones: hair
 * goes before the face and the fringe after it. PaletteOf picks each person's hair, coat and sash
 * colours, while skin and ink are shared by all.
 */
#include "Pictures.h"

namespace demoart {
namespace {

constexpr uint32_t Skin = 0xFFF2D2B6;
constexpr uint32_t Ink = 0xFF202030;

struct TPalette
{
    uint32_t hair, coat, sash;
};

TPalette PaletteOf(TPerson person)
{
    // Tsuki gets the first palette; any other person, Kaede included, gets the second.
    return person == TPerson::Tsuki ? TPalette{0xFF4A3A6B, 0xFF3C6E9E, 0xFFE8C15A}
                                    : TPalette{0xFF8E3B2A, 0xFF4E7D4A, 0xFFF0E6D0};
}

} // namespace

TCanvas Cursor()
{
    TCanvas c(16, 16);
    // The dark triangle goes first and the yellow one, inset on each side, on top, leaving a dark
    // outline round a downward point.
    c.Triangle(1, 3, 15, 3, 8, 14, 0xFF202020);
    c.Triangle(3, 4.5, 13, 4.5, 8, 12, 0xFFFFE070);
    return c;
}

TCanvas SmallBody()
{
    // These match Tsuki's hair and coat in PaletteOf but are kept apart, so changing the palette
    // leaves the small character as it is.
    constexpr uint32_t Hair = 0xFF4A3A6B, Coat = 0xFF3C6E9E;
    TCanvas c(64, 96);
    c.Box(16, 48, 48, 96, Coat); // body
    c.Circle(16, 52, 4, Coat);   // shoulders
    c.Circle(48, 52, 4, Coat);
    c.Box(28, 40, 36, 50, Skin); // neck
    c.Circle(32, 26, 17, Hair);  // hair behind the face
    c.Circle(32, 29, 14, Skin);  // face
    c.Box(17, 12, 47, 20, Hair); // fringe
    return c;
}

TCanvas SmallEyes(bool open)
{
    TCanvas c(24, 8);
    if (open) {
        c.Circle(5, 4, 3, Ink);
        c.Circle(19, 4, 3, Ink);
    } else {
        c.Box(2, 3.5, 8, 5, Ink);
        c.Box(16, 3.5, 22, 5, Ink);
    }
    return c;
}

TCanvas PersonBody(TPerson person)
{
    const TPalette p = PaletteOf(person);
    TCanvas c(256, 384);
    if (person == TPerson::Tsuki)
        c.Box(62, 100, 194, 300, p.hair); // long hair down the back
    else
        c.Circle(200, 70, 30, p.hair); // a tied tail
    c.Triangle(128, 170, 30, 384, 226, 384, p.coat); // robe
    c.Circle(70, 206, 22, p.coat);                   // shoulders
    c.Circle(186, 206, 22, p.coat);
    c.Box(48, 206, 208, 384, p.coat);
    c.Triangle(100, 180, 156, 180, 128, 250, Skin);  // collar opening
    c.Box(48, 270, 208, 300, p.sash);                // sash
    c.Box(110, 150, 146, 190, Skin);                 // neck
    c.Circle(128, 104, 70, p.hair);                  // hair behind the face
    c.Ellipse(128, 116, 56, 60, Skin);               // face
    c.Box(64, 40, 192, 84, p.hair);                  // fringe
    c.Ellipse(128, 44, 64, 28, p.hair);
    // Alpha 0x60 lets the skin show through the blush.
    c.Ellipse(96, 150, 10, 6, 0x60E07070);           // cheeks
    c.Ellipse(160, 150, 10, 6, 0x60E07070);
    c.Box(118, 160, 138, 164, 0xFFB05050);           // mouth
    return c;
}

TCanvas PersonEyes(TPerson person, bool open)
{
    const uint32_t iris = person == TPerson::Tsuki ? 0xFF3A4E9A : 0xFF6A4A20;
    TCanvas c(96, 32);
    if (open) {
        c.Ellipse(20, 16, 12, 14, Ink);
        c.Ellipse(76, 16, 12, 14, Ink);
        // The iris sits 2 pixels below the dark eye's centre, and the white highlight is up and
        // left of both.
        c.Circle(20, 18, 7, iris);
        c.Circle(76, 18, 7, iris);
        c.Circle(16, 11, 3.5, 0xFFFFFFFF);
        c.Circle(72, 11, 3.5, 0xFFFFFFFF);
    } else {
        c.Box(6, 15, 34, 20, Ink);
        c.Box(62, 15, 90, 20, Ink);
    }
    return c;
}

// The head of a character on a round plate in the colour of the coat.
TCanvas PersonFace(TPerson person)
{
    const TPalette p = PaletteOf(person);
    TCanvas c(56, 56);
    c.Circle(28, 28, 27, WithAlpha(p.coat, 220));
    c.Circle(28, 27, 18, p.hair);
    c.Circle(28, 31, 14, Skin);
    c.Box(14, 13, 42, 21, p.hair);
    // Only Kaede gets this extra sash-coloured dot at the upper right of the head.
    if (person == TPerson::Kaede) c.Circle(40, 13, 5, p.sash);
    c.Circle(23, 31, 2, Ink);
    c.Circle(33, 31, 2, Ink);
    return c;
}

} // namespace demoart

