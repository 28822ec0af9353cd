#pragma once
// The demo game's pictures, each drawn from simple shapes.
#include "../common/Canvas.h"

namespace demoart {

using tsukimi::tools::Mix;
using tsukimi::tools::TCanvas;
using tsukimi::tools::TDice;
using tsukimi::tools::WithAlpha;

// Shapes the pictures share: a panel with rounded corners (radius), a
// vertical gradient from `top` to `bottom` and a two-pixel border; a
// capsule with a gradient and a pale rim.
TCanvas Panel(int width, int height, double radius, uint32_t top, uint32_t bottom, uint32_t border);
TCanvas Capsule(int width, int height, uint32_t top, uint32_t bottom, uint32_t rim);

// The click-wait cursor, 16 x 16.
TCanvas Cursor();
// The small character of character.json: body 64 x 96 and eyes 24 x 8.
TCanvas SmallBody();
TCanvas SmallEyes(bool open);

// The scene's stills, screen-sized (1280 x 720): the title, and the garden
// by the veranda at dusk and at night.
TCanvas Title();
TCanvas Garden(bool night);

// The two characters of the first scene, 256 x 384 each, and their eyes
// (96 x 32, placed at 80, 100).
enum class TPerson { Tsuki, Kaede };
TCanvas PersonBody(TPerson person);
TCanvas PersonEyes(TPerson person, bool open);

// The message window: the story window's frame (1200 x 200) and the name
// box's plate (240 x 52).
TCanvas WindowFrame();
TCanvas NamePlate();

// The backlog: its frame (a 1040 x 640 panel on a screen-sized picture), the voice icon (24 x 24)
// and a face for each character's rows (56 x 56).
TCanvas LogFrame();
TCanvas VoiceIcon();
TCanvas PersonFace(TPerson person);

// The buttons: the choice plate (360 x 56), the system buttons' plate
// (120 x 36), and a halo 8 pixels wider on each side of either.
TCanvas ChoicePlate();
TCanvas SystemPlate();
TCanvas ButtonHalo(bool small);

// The save and load screens: the screen's panel with its title (1280 x
// 720), a slot's plate (560 x 120; lit for the pointer, marked for the
// selection), a button's plate (160 x 44, lit) and a label drawn over it,
// the picture of an empty slot (128 x 96) and the newest save's badge
// (64 x 28).
TCanvas FilePanel(const char* title);
TCanvas SlotPlate(int look); // 0 plain, 1 lit, 2 selected
TCanvas FileButton(bool lit);
TCanvas FileButtonLabel(const char* text);
TCanvas EmptySlotPicture();
TCanvas NewestBadge();

// The lantern chapter: the lantern's paper (256 x 128, its model's
// texture), the fireflies' frames (640 x 360, transparent) and the
// lantern's Wavefront OBJ and MTL files (lantern.obj, lantern.mtl).
TCanvas LanternPaper();
TCanvas Fireflies(int frame, int count);
bool WriteLanternObj(const std::filesystem::path& folder);

// The notebook chapter: the moon (96 x 96, a glowing disc) and a star
// (32 x 32), both transparent around.
TCanvas Moon();
TCanvas Star();

} // namespace demoart
