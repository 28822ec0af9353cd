// The element's save block: the record layout, clamping of its strings,
// the version rules, resuming a motion exactly, embedded run-time images
// and slots.
#include "scene/ImageElementRecord.h"
#include "scene/ImageLib.h"

#include "ImageLibTestKit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tsukimi {
namespace {

using test::RectKey;
using R = TImageElementRecord;

// Reads a little-endian 32-bit value byte by byte at a fixed offset of the saved block.
int32_t I32At(const TMemoryStream& stream, size_t offset)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(stream.Data()[offset + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

// Writes a little-endian 32-bit value in place, used to plant odd values before reloading.
void PutI32(TMemoryStream& stream, size_t offset, int32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        stream.Data()[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

class ElementSave : public ::testing::Test
{
protected:
    ElementSave()
    {
        // Builds a 40×20 file with two motions, "0" and "second". They differ only in the last
        // argument of their second key (1000 against 2000).
        test::TTreeBuilder running(40, 20);
        running.Motion("0", {{RectKey(1, 0, 0, 40, 20), RectKey(1, 0, 0, 40, 20, 0xFFFFFF, 1000)}})
            .Motion("second",
                    {{RectKey(1, 0, 0, 40, 20), RectKey(1, 0, 0, 40, 20, 0xFFFFFF, 2000)}});
        world.files.Put("run.b", running.File());
    }

    // Returns the stream rewound so its bytes can be read from offset 0.
    TMemoryStream Save(TImageLib& element)
    {
        TMemoryStream stream;
        element.SaveToStream(stream);
        stream.Rewind();
        return stream;
    }
    // Loads into a fresh element and rewinds first, so one stream can be patched and reloaded
    // several times.
    std::unique_ptr<TImageLib> Reload(TMemoryStream& stream)
    {
        auto loaded = world.Element();
        stream.Rewind();
        loaded->LoadFromStream(stream);
        return loaded;
    }

    test::TElementWorld world;
    std::unique_ptr<TImageLib> element = world.Element();
};

TEST_F(ElementSave, RecordFieldsSitAtTheirOffsets)
{
    ASSERT_TRUE(element->Load("run.b"));
    // x 123, y −7, z 55 and depth 9 with time 0 apply at once, so their values land in the record
    // directly.
    element->StartMotion(123, -7, 0, 9, 100, 100, 55);
    element->SetAlpha(200);
    element->SetSpeed(0);
    element->SetZoomX(0);
    element->SetEasing(3, 0);
    element->SetUserString(1, "note");
    element->SetAnchor(2, 1);
    element->SetToneColor2(0x102030);
    TMemoryStream s = Save(*element);
    ASSERT_GE(s.Size(), R::Size);
    EXPECT_EQ(I32At(s, 2058), 123);
    EXPECT_EQ(I32At(s, 2062), -7);
    EXPECT_EQ(I32At(s, 2066), 55);
    EXPECT_EQ(I32At(s, 2070), 200);
    // A length byte precedes the file name, here 5 for "run.b".
    EXPECT_EQ(s.Data()[2082], 5);
    EXPECT_EQ(std::memcmp(s.Data() + 2083, "run.b", 5), 0);
    EXPECT_EQ(s.Data()[2426], 3);
    // User strings sit in 64-byte slots from 2443, so slot 1's length byte is 4 for "note".
    EXPECT_EQ(s.Data()[2443 + 64], 4);
    EXPECT_EQ(I32At(s, 2699), 2);
    EXPECT_EQ(I32At(s, 2703), 1);
    // Zero values are written as −1 so that a stored 0 can mean "use the default".
    EXPECT_EQ(I32At(s, 3120), -1);   // speed 0
    EXPECT_EQ(I32At(s, 3142), 3);    // sound type 2, plus 1
    EXPECT_EQ(I32At(s, 3146), -1);   // easing parameter 0
    EXPECT_EQ(I32At(s, 3150), -1);   // zoom x 0
    // Y-zoom was never set, so its default 2000 is stored.
    EXPECT_EQ(I32At(s, 3162), 2000); // zoom y current
    EXPECT_EQ(s.Data()[3570], 1);
    EXPECT_EQ(s.Data()[3571], 3);
    EXPECT_EQ(I32At(s, 3641), 9);        // depth
    EXPECT_EQ(I32At(s, 3722), 0xFFFFFF); // tone colour
    EXPECT_EQ(I32At(s, 3734), 0x102030); // tone colour 2
    // After the record: 16 default option texts, each an empty string.
    EXPECT_EQ(s.Data()[R::Size], 0);

    // Zero stored as -1 reads back as 0; a stored 0 reads as the default.
    auto loaded = Reload(s);
    EXPECT_EQ(loaded->Speed(), 0);
    EXPECT_EQ(loaded->ZoomX(), 0);
    EXPECT_EQ(loaded->EasingParameter(), 0);
    // Patching speed and sound type to 0 makes the loader fall back to 100 and 2. Sound type is
    // stored plus one, so 0 means nothing was stored.
    PutI32(s, 3120, 0);
    PutI32(s, 3142, 0);
    loaded = Reload(s);
    EXPECT_EQ(loaded->Speed(), 100);
    EXPECT_EQ(loaded->SoundType(), 2);
}

TEST_F(ElementSave, StringsAreClampedToTheirFieldsOnWriteAndRead)
{
    R record;
    record.files[0] = std::string(200, 'a');
    record.files[7] = "last";
    record.userStrings[3] = std::string(100, 'b');
    auto bytes = record.ToBytes();
    // A file field holds a length byte plus at most 127 characters, so 200 'a's are cut to 127,
    // ending at offset 127.
    EXPECT_EQ(bytes[R::File1], 127);
    EXPECT_EQ(bytes[R::File1 + 127], 'a');
    EXPECT_EQ(bytes[R::File2], 0); // the next field is untouched
    // Slot 3 begins 3 × 64 bytes in; a slot keeps at most 63 characters.
    EXPECT_EQ(bytes[R::UserStrings + 192], 63);
    EXPECT_EQ(bytes[R::AnchorX], 0);
    // Length bytes above the capacity read as the capacity.
    bytes[R::File8] = 255;
    bytes[R::UserStrings + 192] = 255;
    const R read = R::FromBytes(bytes);
    EXPECT_EQ(read.files[0], std::string(127, 'a'));
    // Reading 127 bytes of files[7] yields "last" followed by the field's remaining bytes; only
    // the first four are checked.
    EXPECT_EQ(read.files[7].size(), 127u);
    EXPECT_EQ(read.files[7].substr(0, 4), "last");
    EXPECT_EQ(read.userStrings[3], std::string(63, 'b'));

    // The setter clamps to the same 63 characters the record can hold.
    element->SetUserString(0, std::string(90, 'c'));
    EXPECT_EQ(element->UserString(0).size(), 63u);
}

TEST_F(ElementSave, AMotionResumesExactlyAfterLoading)
{
    ASSERT_TRUE(element->Load("run.b"));
    element->Show();
    element->SetEasing(3, 150);
    element->StartMotion(400, 300, 1000, 20, 150, 50, 5);
    element->StartFade(10, 0x204060, 800, 0x405060);
    element->SetMotion(1, false);
    element->Animation().SetFlag(3, 1);
    element->Animation().SetJumpRegister(4, 7);
    element->Animation().SetExternalValue(2, 12);
    element->SetUserInt(2, 42);
    // After 330 ms both the 800 ms fade and the 1000 ms motion are mid-way when saved.
    for (int i = 0; i < 3; ++i)
        element->Update(&world.draw, 110);

    TMemoryStream s = Save(*element);
    auto loaded = Reload(s);
    ASSERT_EQ(loaded->CurrentMotion(), 1);
    EXPECT_TRUE(loaded->Drawn());
    EXPECT_EQ(loaded->UserInt(2), 42);
    EXPECT_EQ(loaded->Animation().Flag(3), 1);
    EXPECT_EQ(loaded->Animation().JumpRegister(4), 7);
    EXPECT_FLOAT_EQ(loaded->Animation().ExternalValue(2), 12);
    // Eight more 97 ms steps bring the total to 1106 ms, so both copies must track each other
    // through the finish.
    for (int step = 0; step < 8; ++step) {
        element->Update(&world.draw, 97);
        loaded->Update(&world.draw, 97);
        SCOPED_TRACE(step);
        EXPECT_EQ(loaded->X(), element->X());
        EXPECT_EQ(loaded->Y(), element->Y());
        EXPECT_EQ(loaded->Z(), element->Z());
        EXPECT_EQ(loaded->Depth(), element->Depth());
        EXPECT_EQ(loaded->ZoomX(), element->ZoomX());
        EXPECT_EQ(loaded->ZoomY(), element->ZoomY());
        EXPECT_EQ(loaded->Alpha(), element->Alpha());
        EXPECT_EQ(loaded->ToneColor(), element->ToneColor());
        EXPECT_EQ(loaded->ToneColor2(), element->ToneColor2());
        EXPECT_FLOAT_EQ(loaded->Animation().LayerClock(0), element->Animation().LayerClock(0));
    }
    EXPECT_EQ(loaded->X(), 400);
}

TEST_F(ElementSave, OlderVersionsLoadWithDefaults)
{
    ASSERT_TRUE(element->Load("run.b"));
    element->Animation().SetFlag(3, 1);
    element->Animation().SetJumpRegister(4, 7);
    element->SetToneColor(0x112233);
    element->SetToneColor2(0x445566);
    element->Animation().SetLayerEnabled(0, false);
    TMemoryStream s = Save(*element);

    // Version 1 drops flags, jump registers and tone colours to their defaults (0, 255, 0xFFFFFF,
    // 0), yet the layer-visibility bytes are still read.
    s.Data()[R::Version] = 1;
    auto loaded = Reload(s);
    EXPECT_EQ(loaded->Animation().Flag(3), 0);
    EXPECT_EQ(loaded->Animation().JumpRegister(4), 255);
    EXPECT_EQ(loaded->ToneColor(), 0xFFFFFFu);
    EXPECT_EQ(loaded->ToneColor2(), 0u);
    EXPECT_FALSE(loaded->Animation().LayerEnabled(0));

    // Version 2 restores flags but still not the tone colours.
    s.Data()[R::Version] = 2;
    loaded = Reload(s);
    EXPECT_EQ(loaded->Animation().Flag(3), 1);
    EXPECT_EQ(loaded->ToneColor(), 0xFFFFFFu);

    // Version 0 has no layer-visibility bytes: every layer is visible.
    s.Data()[R::Version] = 0;
    // Cutting the last 256 bytes leaves a version-0 block. AtEnd shows the loader read exactly
    // that much.
    s.SetSize(s.Size() - 256);
    loaded = Reload(s);
    EXPECT_TRUE(loaded->Animation().LayerEnabled(0));
    EXPECT_TRUE(s.AtEnd());
}

TEST_F(ElementSave, OutOfRangeChannelsAndAnchorsReadAsDefaults)
{
    TMemoryStream s = Save(*element);
    PutI32(s, R::StreamChannel, 99);
    PutI32(s, R::EffectBase, -4);
    PutI32(s, R::AnchorX, 7);
    PutI32(s, R::AnchorY, 2);
    auto loaded = Reload(s);
    // Out-of-range values fall back to defaults: stream channel 99 becomes 6, effect base −4
    // becomes 12, and anchor x 7 becomes 0. Anchor y 2 is in range and kept.
    EXPECT_EQ(loaded->StreamChannel(), 6);
    EXPECT_EQ(loaded->EffectChannelBase(), 12);
    EXPECT_EQ(loaded->AnchorX(), 0);
    EXPECT_EQ(loaded->AnchorY(), 2);
    PutI32(s, R::StreamChannel, 2);
    // An in-range channel survives unchanged.
    EXPECT_EQ(Reload(s)->StreamChannel(), 2);
}

TEST_F(ElementSave, ABlockCutShortThrowsAndChangesNothing)
{
    ASSERT_TRUE(element->Load("run.b"));
    element->SetX(77);
    TMemoryStream s = Save(*element);
    // Cuts land inside the record, just past it, and one byte short of the end.
    for (size_t size : {size_t{100}, R::Size + 3, s.Size() - 1}) {
        TMemoryStream cut(std::vector<uint8_t>(s.Data(), s.Data() + size));
        auto other = world.Element();
        other->SetX(5);
        EXPECT_THROW(other->LoadFromStream(cut), StreamError) << size;
        // A failed load leaves the element as it was, so nothing is applied before the whole block
        // is read.
        EXPECT_EQ(other->X(), 5);
    }
}

TEST_F(ElementSave, RuntimeImagesAndSlotsTravelInTheBlock)
{
    world.runtime["$$$shot.bmp"] = test::SolidBmp(16, 8, 0xFF3060C0);
    world.files.Put("s.bmp", test::SolidBmp(5, 3, 0xFF00FF00));
    world.files.Put("v.ogg", std::string_view("OggS"));
    ASSERT_TRUE(element->Load("$$$shot.bmp"));
    element->LoadSlotImage(2, "s.bmp");
    world.runtime["$$$slot.bmp"] = test::SolidBmp(4, 4, 0xFFFF0000);
    element->LoadSlotImage(5, "$$$slot.bmp");
    element->LoadSlotSound(1, "v.ogg");
    element->SetSlotOption(2, "grey");
    element->SetDefaultOption(0, "sepia");
    element->Show();
    TMemoryStream s = Save(*element);
    EXPECT_EQ(s.Data()[R::StreamFlags], 1);
    EXPECT_EQ(s.Data()[R::StreamFlags + 1], 0);

    // The run-time images are gone from the game data now.
    world.runtime.clear();
    auto loaded = Reload(s);
    // The loader consumes every embedded byte and nothing more.
    EXPECT_TRUE(s.AtEnd());
    EXPECT_TRUE(loaded->Drawn());
    EXPECT_EQ(loaded->FileName(0), "$$$shot.bmp");
    const TABMPImageData10* main = loaded->Animation().Images().At(0);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->Image(), nullptr);
    EXPECT_EQ(main->Image()->Width(), 16);
    // JPEG at quality 95 keeps a flat colour within a few steps.
    const uint32_t pixel = main->Image()->Buffer()->Row(4)[8];
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0x30, 4);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0xC0, 4);

    EXPECT_EQ(loaded->SlotImageName(2), "s.bmp");
    EXPECT_EQ(loaded->SlotImageName(5), "$$$slot.bmp");
    const auto& images = loaded->Animation().Images();
    ASSERT_NE(images.At(2)->Image(), nullptr);
    EXPECT_EQ(images.At(2)->Image()->Width(), 5);
    ASSERT_NE(images.At(5)->Image(), nullptr);
    EXPECT_EQ(images.At(5)->Image()->Width(), 4);
    // A slot option attaches to its own slot, while default option 0 attaches to image 0.
    EXPECT_EQ(images.At(2)->Effect(), "grey");
    EXPECT_EQ(images.At(0)->Effect(), "sepia");
    EXPECT_EQ(loaded->SlotSoundName(1), "v.ogg");
    ASSERT_NE(loaded->Animation().Sounds().At(1), nullptr);
    // The sound payload is the 4 bytes "OggS".
    EXPECT_EQ(loaded->Animation().Sounds().At(1)->payload.size(), 4u);
}

TEST_F(ElementSave, StoreStateAndRestoreBringBackFilesStateAndMotion)
{
    ASSERT_TRUE(element->Load("run.b"));
    element->Show();
    element->SetMotion(1, false);
    element->StoreState();
    // The stored label is the name of motion 1 in the file built by the fixture.
    EXPECT_EQ(element->StoredMotionLabel(), "second");
    // Hide and Show run while a save is loading, before Restore brings back the stored state.
    world.loadingSave = true;
    element->Hide();
    element->Show();
    world.loadingSave = false;
    element->Restore();
    EXPECT_TRUE(element->Drawn());
    EXPECT_EQ(element->CurrentMotion(), 1);
    // Restore restarts the stored motion, so the layer clock is back at 0.
    EXPECT_FLOAT_EQ(element->Animation().LayerClock(0), 0);
}

} // namespace
} // namespace tsukimi
