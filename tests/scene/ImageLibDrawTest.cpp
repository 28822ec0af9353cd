// Frames of an image element: position and zoom, a layer rotation, alpha,
// the two tone colours and every blend mode, against frames computed by
// hand.
#include "scene/ImageLib.h"
#include "support/GoldenFrame.h"

#include "ImageLibTestKit.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using test::RectKey;
using testing::MatchesExpected;
using testing::TGoldenImage;

// Opaque black, the backdrop of every rendered frame.
constexpr uint32_t Black = 0xFF000000;

class ElementFrame : public ::testing::Test
{
protected:
    // white.b is a 40 x 20 fill in the default colour; colour.b is the same fill in 0x40C0FF, used
    // by the blend cases.
    ElementFrame()
    {
        test::TTreeBuilder white(40, 20);
        white.Motion("0", {{RectKey(1, 0, 0, 40, 20)}});
        world.files.Put("white.b", white.File());
        test::TTreeBuilder colour(40, 20);
        colour.Motion("0", {{RectKey(1, 0, 0, 40, 20, 0x40C0FF)}});
        world.files.Put("colour.b", colour.File());
    }

    // Starts the element at (x, y) with both zooms in percent and depth z, shows it, and runs one
    // 16 ms update so it has a frame to draw.
    void Show(TImageLib& element, int x, int y, int zoomPercent = 100, int z = 10)
    {
        element.StartMotion(x, y, 0, 0, zoomPercent, zoomPercent, z);
        element.Show();
        element.Update(&world.draw, 16);
    }
    // Both elements drawn, then the frame rendered over black.
    const TARGB8888& Render(std::initializer_list<TImageLib*> elements)
    {
        // Each element is drawn with the full mask and with no pan.
        for (TImageLib* element : elements)
            element->Draw(world.draw, 0xFFFFFFFF, 0, 1, 1, 0, 0);
        TCellRenderParams params;
        params.background = Black;
        world.draw.Render(params);
        return world.draw.Target();
    }
    // A 64 x 64 black frame with one rectangle, from left, top up to right, bottom, filled in
    // colour.
    static TGoldenImage Expected(int left, int top, int right, int bottom, uint32_t colour)
    {
        TGoldenImage image(64, 64, Black);
        image.FillRect(left, top, right, bottom, colour);
        return image;
    }

    test::TElementWorld world;
    std::unique_ptr<TImageLib> element = world.Element();
};

TEST_F(ElementFrame, PositionAndZoom)
{
    ASSERT_TRUE(element->Load("white.b"));
    // 40 x 20 at 50% is 20 x 10, so from (8, 4) the fill covers x 8 to 28 and y 4 to 14.
    Show(*element, 8, 4, 50);
    EXPECT_TRUE(MatchesExpected(Render({element.get()}), Expected(8, 4, 28, 14, 0xFFFFFFFF),
                                "scene", "image_position_zoom"));
}

TEST_F(ElementFrame, CentreAnchorKeepsTheCentreWhileZooming)
{
    ASSERT_TRUE(element->Load("white.b"));
    element->SetAnchor(1, 1);
    // 40 × 1.5 = 60 and 20 × 1.5 = 30, so x 2 to 62 and y 17 to 47.
    Show(*element, 32, 32, 150); // 60 x 30 around (32, 32)
    EXPECT_TRUE(MatchesExpected(Render({element.get()}), Expected(2, 17, 62, 47, 0xFFFFFFFF),
                                "scene", "image_anchor_zoom"));
}

TEST_F(ElementFrame, RotatedByALayerRotation)
{
    // The key is centred on the face at (20, 10); turned 90 degrees about its own middle, it
    // becomes 20 wide and 40 tall.
    TAnimationKey key = RectKey(1, 20, 10, 40, 20);
    key.rotZ = 90;
    key.anchor2X = 50;
    key.anchor2Y = 50;
    test::TTreeBuilder turned(40, 20);
    turned.Motion("0", {{key}});
    world.files.Put("turned.b", turned.File());
    ASSERT_TRUE(element->Load("turned.b"));
    // Placed at (20, 20), the centre lands on (40, 30), so the fill spans x 30 to 50 and y 10 to
    // 50.
    Show(*element, 20, 20);
    EXPECT_TRUE(MatchesExpected(Render({element.get()}), Expected(30, 10, 50, 50, 0xFFFFFFFF),
                                "scene", "image_rotated"));
}

// A view panned by whole pixels shows the picture's own pixels shifted,
// bilinear filter or not: the element's quad is not resampled.
TEST_F(ElementFrame, AWholePixelPanShowsThePictureShifted)
{
    TARGB8888 noise;
    noise.SetSize(24, 16);
    // Each pixel gets an opaque value that depends on its position, so any shift or resampling
    // changes the frame.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            noise.Buffer()->Row(y)[x] = 0xFF000000u | ((static_cast<uint32_t>(x * 24 + y) * 2654435761u) >> 8);
    TMemoryStream bytes;
    noise.SaveBmp(&bytes);
    // A "$$$" name is looked up in the runtime store, where the encoded BMP is put.
    world.runtime["$$$noise.bmp"] = bytes.TakeBytes();
    ASSERT_TRUE(element->Load("$$$noise.bmp"));
    const struct
    {
        int filter, panX, panY;
    } cases[] = {{0, 7, 5}, {2, 7, 5}, {2, -3, 2}, {2, 0, -9}};
    for (const auto& c : cases) {
        element->SetFilterMode(c.filter);
        Show(*element, 20, 24);
        // The pan goes in as negated offsets, y before x.
        element->Draw(world.draw, 0xFFFFFFFF, 0, 1, 1, static_cast<float>(-c.panY),
                      static_cast<float>(-c.panX));
        // Each case renders the whole target, not only the parts that changed.
        world.draw.InvalidateAll();
        world.draw.Render(TCellRenderParams{0xFF000000});
        TGoldenImage expected(64, 64, Black);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                expected.Set(20 - c.panX + x, 24 - c.panY + y, noise.Buffer()->Row(y)[x]);
        EXPECT_TRUE(MatchesExpected(TGoldenImage::FromImage(world.draw.Target()), expected, "scene",
                                    "image_whole_pixel_pan"))
            << "filter " << c.filter << ", pan " << c.panX << ", " << c.panY;
    }
}

TEST_F(ElementFrame, AlphaAndToneColours)
{
    ASSERT_TRUE(element->Load("white.b"));
    Show(*element, 0, 0);
    element->SetAlpha(128);
    // The kernels blend the destination alpha like a colour channel.
    EXPECT_TRUE(MatchesExpected(Render({element.get()}), Expected(0, 0, 40, 20, 0xBF7F7F7F),
                                "scene", "image_alpha"));
    element->SetAlpha(255);
    // White times 0x00FF00 leaves pure green.
    element->SetToneColor(0x00FF00); // multiplies
    EXPECT_TRUE(MatchesExpected(Render({element.get()}), Expected(0, 0, 40, 20, 0xFF00FF00),
                                "scene", "image_tone"));
    element->SetToneColor(0x000000);
    // With the multiply colour at 0 the white first becomes black, so only the added 0x400000
    // shows.
    element->SetToneColor2(0x400000); // adds
    EXPECT_TRUE(MatchesExpected(Render({element.get()}), Expected(0, 0, 40, 20, 0xFF400000),
                                "scene", "image_tone2"));
}

struct TBlendCase
{
    // The value passed to SetBlendMode.
    int mode;
    uint32_t expected; // ARGB: the operators act on alpha as well
};

class ElementBlend : public ElementFrame, public ::testing::WithParamInterface<TBlendCase>
{};

// Colour 0x40C0FF drawn over grey 0x808080.
TEST_P(ElementBlend, OverAGreyBackdrop)
{
    // A 64 x 64 grey rectangle at depth 0, below the element at depth 10.
    auto backdrop = world.Element();
    ASSERT_TRUE(backdrop->Load("rect,0,0,64,64,$808080"));
    Show(*backdrop, 0, 0, 100, 0);
    ASSERT_TRUE(element->Load("colour.b"));
    element->SetBlendMode(GetParam().mode);
    Show(*element, 10, 10);
    TGoldenImage expected = Expected(0, 0, 64, 64, 0xFF808080);
    // The 40 x 20 face at (10, 10) covers x 10 to 50 and y 10 to 30; only there does the blend
    // result show.
    expected.FillRect(10, 10, 50, 30, GetParam().expected);
    EXPECT_TRUE(MatchesExpected(Render({element.get(), backdrop.get()}), expected, "scene",
                                "image_blend_" + std::to_string(GetParam().mode)));
}

// Modes 0 and 1 both expect the colour unchanged; each of the others expects its own mix of colour
// and grey.
INSTANTIATE_TEST_SUITE_P(ImageLib, ElementBlend,
                         ::testing::Values(TBlendCase{0, 0xFF40C0FF}, TBlendCase{1, 0xFF40C0FF},
                                           TBlendCase{2, 0xFFA0E0FF}, TBlendCase{3, 0xFF206080},
                                           TBlendCase{4, 0x0040407F}, TBlendCase{5, 0xFF80C0FF},
                                           TBlendCase{6, 0xFF408080}, TBlendCase{7, 0xFFC0FFFF},
                                           TBlendCase{8, 0x00400000}));

} // namespace
} // namespace tsukimi
