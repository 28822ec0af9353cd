// A line no global command takes goes to every object in scope, through the
// handler chain of its kind; failures are reported per target and the
// remaining targets still receive the line.
#include "objects/ManagerFixture.h"
#include "objects/CommonVisualCommands.h"
#include "objects/ObjectDataServices.h"
#include "script/InterpreterMessages.h"
#include "script/SaveThumbnail.h"
#include "shell/Form1.h"
#include "shell/ZanSystem.h"
#include "support/EngineFixture.h"

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;
namespace msg = interpreter_messages;

// The undefined-command message followed by the line as it was written.
std::string Unknown(std::string_view line)
{
    return std::string(msg::UndefinedCommand) + std::string(line);
}
// The kind's name placed between the head and the tail of the message.
std::string Lacks(std::string_view kind)
{
    return std::string(msg::ObjectLacksCommandHead) + std::string(kind) +
           std::string(msg::ObjectLacksCommandTail);
}

class ObjectDispatchTest : public ::testing::Test
{
protected:
    // source is declared before scene, so it exists when the scene is built from it.
    ObjectDispatchTest() : scene(source) {}
    void Run(std::string_view text) { scene.script->ExecuteText(text); }

    MapSource source;
    ScriptedScene scene;
};

TEST_F(ObjectDispatchTest, EveryTargetReceivesTheLineAndFailuresReportOnce)
{
    // Two images with a list between them, all three in scope.
    Run("\\gvar,img,a\\gvar,list,b\\gvar,img,c\\scp,a,b,c");
    ASSERT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
    // ExecuteLine sends one line to every target; the list cannot take \p, which gives two
    // messages, once each.
    scene.script->ExecuteLine("\\p,12,34,5,0");
    EXPECT_EQ(scene.host.errors, (std::vector<std::string>{Unknown("\\p,12,34,5,0"), Lacks("list")}));
    EXPECT_EQ(scene.Element("0_a,0").X(), 12);
    EXPECT_EQ(scene.Element("0_c,0").X(), 12) << "the third target still moved";
    EXPECT_EQ(scene.Element("0_c,0").Y(), 34);

    // Only the first four letters count: "\\motion" is "\\moti", not "\\m".
    scene.host.errors.clear();
    // The expected list has no entry for "\m,1", so that command was taken.
    Run("\\scp,a\\motion,2\\moti,3\\m,1");
    EXPECT_EQ(scene.host.errors, (std::vector<std::string>{Unknown("\\motion,2"), Lacks("img"),
                                                           Unknown("\\moti,3"), Lacks("img")}));

    // A query to several targets leaves the answers of the last one.
    Run("\\scp,a,c\\cal,0");
    // Moves both a and c; c is then moved alone so that the two give different answers.
    scene.script->ExecuteLine("\\p,1,2,3,0");
    Run("\\scp,c\\p,7,8,9,0\\scp,a,c\\?p,0,0");
    EXPECT_EQ(scene.Int("ResultInt[0]"), 7);
    // ResultInt[2] holds the third argument given to c, 9.
    EXPECT_EQ(scene.Int("ResultInt[2]"), 9);
}

TEST_F(ObjectDispatchTest, MissingObjectsAndAnEmptyScopeAreReported)
{
    // The quoted name is one that was never declared; a follows it.
    Run("\\gvar,img,a\\scp,\"0_gone,0\",a");
    ASSERT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
    scene.script->ExecuteLine("\\p,3,4,5,0");
    // A missing object gives only UndefinedObject with its name, and no undefined-command message.
    EXPECT_EQ(scene.host.errors, (std::vector<std::string>{std::string(msg::UndefinedObject) + "0_gone,0"}));
    EXPECT_EQ(scene.Element("0_a,0").X(), 3) << "the target after the missing one";

    scene.host.errors.clear();
    // \scp with no arguments empties the scope.
    Run("\\scp");
    scene.script->ExecuteLine("\\p,3,4,5,0");
    EXPECT_EQ(scene.host.errors,
              (std::vector<std::string>{Unknown("\\p,3,4,5,0"), std::string(msg::NoTarget)}));
}

TEST_F(ObjectDispatchTest, KindsTakeOnlyTheirOwnCommands)
{
    const struct
    {
        const char* variable;
        const char* line;
        const char* lacking; // "" when the kind takes the line
    } cases[] = {
        {"tcp", "\\anything,1,2", ""},      // tcp accepts every command
        {"tcp", "\\p,1,2,3,0", ""},
        {"csr", "\\p,5,6,7,0", ""},         // the cursor layers answer the common set
        {"scsr", "\\a,128,0", ""},
        {"sys", "\\a,128,0", "sys"},        // the system object has its own set
        {"snd", "\\p,1,2,3,0", "snd"},
        {"llog", "\\p,1,2,3,0", "slog"},
        {"math", "\\zz", "math"},
    };
    for (const auto& c : cases) {
        scene.host.errors.clear();
        Run(std::string("\\scp,") + c.variable);
        scene.script->ExecuteLine(c.line);
        // An empty lacking means the kind takes the line and no error is expected.
        if (c.lacking[0] == 0) {
            EXPECT_TRUE(scene.host.errors.empty()) << c.variable << " " << c.line;
        } else {
            // For the llog variable the message names "slog".
            EXPECT_EQ(scene.host.errors, (std::vector<std::string>{Unknown(c.line), Lacks(c.lacking)}))
                << c.variable;
        }
    }
    // The csr and scsr rows above left these values in the cursor layers.
    EXPECT_EQ(scene.script->CursorLayer(0).X(), 5) << "\"csr\" is the first cursor layer";
    EXPECT_EQ(scene.script->CursorLayer(1).TargetAlpha(), 128) << "\"scsr\" the second";
}

TEST_F(ObjectDispatchTest, PartnerSwitchSendsTheSystemThreadsLinesToTheGameThreadsObjects)
{
    // The system scene is linked to the game scene as its partner and reads the same source.
    ScriptedScene system(source, "SystemThread", &scene);
    Run("\\gvar,img,bg");
    // Without the switch, the line moves the system thread's own bg, and the game's bg stays at 0.
    system.script->ExecuteText("\\gvar,img,bg\\scp,\"0_bg,0\"\\p,9,9,1,0");
    EXPECT_EQ(system.Element("0_bg,0").X(), 9);
    EXPECT_EQ(scene.Element("0_bg,0").X(), 0);
    // Only the line between \srct,1 and \srct,0 goes to the partner's objects.
    system.script->ExecuteText("\\srct,1\\p,21,22,1,0\\srct,0");
    EXPECT_EQ(scene.Element("0_bg,0").X(), 21) << "looked up in the partner";
    EXPECT_EQ(system.Element("0_bg,0").X(), 9);
    // The arguments are still evaluated where the line runs.
    system.script->ExecuteText("\\var,int,here\\cal,here=30\\srct,1\\p,here,0,1,0");
    EXPECT_EQ(scene.Element("0_bg,0").X(), 30);
    EXPECT_TRUE(system.host.errors.empty()) << system.host.errors.front();
}

TEST_F(ObjectDispatchTest, AnImageLoadedAndPlacedByScriptIsDrawnIntoTheBackBuffer)
{
    // The file name "rect,0,0,10,6,$ff00ff00" gives a 10 × 6 image, placed at 20, 30.
    source.Put("test.s", "@@main\n\\gvar,img,box\n\\scp,box\n\\l,\"rect,0,0,10,6,$ff00ff00\"\n"
                         "\\e,1\n\\p,20,30,5,0\n\\clk\n");
    scene.Go();
    // Two 16 ms frames run the script up to \clk.
    scene.Tick(16, 2);
    ASSERT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
    scene.script->Render({});
    {
        TImageLib& e = scene.Element("0_box,0");
        EXPECT_TRUE(e.Drawn());
        EXPECT_EQ(e.FileName(0), "rect,0,0,10,6,$ff00ff00");
        EXPECT_EQ(e.Alpha(), 255);
    }
    // The box covers x 20..29 and y 30..35, so 29, 35 is inside while 30, 30 and 19, 30 are
    // outside.
    EXPECT_EQ(scene.Pixel(20, 30), 0xFF00FF00u);
    EXPECT_EQ(scene.Pixel(29, 35), 0xFF00FF00u);
    EXPECT_EQ(scene.Pixel(30, 30), 0xFF000000u) << "the rest stays black";
    EXPECT_EQ(scene.Pixel(19, 30), 0xFF000000u);
    int bands = 0;
    // Returns one count per band and writes the number of bands into bands.
    const uint8_t* redraws = scene.script->BandRedraws(bands);
    ASSERT_NE(redraws, nullptr);
    EXPECT_GT(redraws[0], 0) << "the band was redrawn";
    scene.script->Render({});
    redraws = scene.script->BandRedraws(bands);
    ASSERT_NE(redraws, nullptr);
    EXPECT_EQ(redraws[0], 0) << "an unchanged frame redraws nothing";
    // Pixels drawn over the frame (the debugger) make every band count,
    // for that present and the next.
    scene.script->MutableGraphic();
    EXPECT_EQ(scene.script->BandRedraws(bands), nullptr);
    scene.script->Render({});
    EXPECT_EQ(scene.script->BandRedraws(bands), nullptr);
    scene.script->Render({});
    EXPECT_NE(scene.script->BandRedraws(bands), nullptr);

    // Hidden again: gone from the next frame; in view mode screen-fixed
    // objects wait.
    scene.script->ExecuteText("\\d,1");
    scene.script->Render({});
    EXPECT_EQ(scene.Pixel(20, 30), 0xFF000000u);
    // Shown again at z 1000; the next render is in view mode.
    scene.script->ExecuteText("\\e,1\\p,20,30,1000,0");
    scene.script->PlayModeValue = 1;
    scene.script->Render({});
    EXPECT_EQ(scene.Pixel(20, 30), 0xFF000000u) << "z 1000 is not drawn in view mode";
    scene.script->PlayModeValue = 0;
    scene.script->Render({});
    EXPECT_EQ(scene.Pixel(20, 30), 0xFF00FF00u);
}


TEST_F(ObjectDispatchTest, SceneRendersAndTheSaveThumbnailShowTheObjects)
{
    // The filled 16 × 12 box at 16, 12 covers x 16..31 and y 12..23.
    source.Put("test.s", "@@main\n\\gvar,img,box\n\\scp,box\n\\fr,0,0,16,12,$ff00ff00\n"
                         "\\e,1\n\\p,16,12,5,0\n\\clk\n");
    scene.Go();
    scene.Tick(16, 2);
    ASSERT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();

    // The scene as a BMP at screen size.
    const std::vector<uint8_t> bitmap = scene.script->SceneBitmap({});
    TARGB8888 picture;
    ASSERT_TRUE(picture.LoadFromBytes(bitmap, "scene.bmp"));
    EXPECT_EQ(picture.Width(), ScriptedScene::Width);
    EXPECT_EQ(picture.Height(), ScriptedScene::Height);
    // 20, 15 lies inside the box and 2, 2 outside.
    EXPECT_EQ(picture.GetPixel(20, 15) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(picture.GetPixel(2, 2) & 0xFFFFFF, 0u);

    // The thumbnail is 128 × 96, twice the screen, so thumbnail point 40, 30 shows screen point
    // 20, 15.
    const std::unique_ptr<TARGB8888> thumb = DecodeThumbnailBmp(scene.script->ThumbnailBitmap());
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->Width(), 128);
    EXPECT_EQ(thumb->Height(), 96);
    // Only the top 5 bits of each channel are kept, hence the F8F8F8 mask.
    EXPECT_EQ(thumb->GetPixel(40, 30) & 0xF8F8F8, 0x00F800u) << "15-bit green";
    EXPECT_EQ(thumb->GetPixel(4, 4) & 0xF8F8F8, 0u);

    // The thumbnail group mask leaves groups out of the picture.
    scene.script->Block().ThumbnailGroupMask = 0xFFFF & ~(1u << 1);
    const std::unique_ptr<TARGB8888> without = DecodeThumbnailBmp(scene.script->ThumbnailBitmap());
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->GetPixel(40, 30) & 0xF8F8F8, 0u);
}

// Thumbnails larger than the screen, of one pixel, or of no size at all
// (none is written) never stop a save, and each save loads again.
TEST(ObjectThumbnail, EverySizeSavesAndLoads)
{
    struct TCase
    {
        int width, height;
        bool written;
    };
    // A zero width or negative height writes no thumbnail, yet the save must still succeed.
    for (const TCase c : {TCase{200, 150, true}, TCase{1, 1, true}, TCase{0, 96, false}, TCase{128, -5, false}}) {
        MapSource source;
        source.Put("test.s", "@@main\n\\gvar,img,box\n\\scp,box\n\\fr,0,0,64,48,$ff00ff00\n\\e,1\n\\clk\n");
        TZanScriptConfig config;
        config.ThumbnailWidth = c.width;
        config.ThumbnailHeight = c.height;
        ScriptedScene scene(source, "GameThread", nullptr, ScriptedScene::Height, config);
        scene.Go();
        scene.Tick(16, 2);
        const std::vector<uint8_t> bitmap = scene.script->ThumbnailBitmap();
        EXPECT_EQ(!bitmap.empty(), c.written) << c.width << "x" << c.height;
        if (c.written) {
            const auto thumb = DecodeThumbnailBmp(bitmap);
            ASSERT_NE(thumb, nullptr);
            EXPECT_EQ(thumb->Width(), c.width);
            // Boxes of one pixel keep the colour (a large box is darkened
            // by the truncated 4096 / area factor, as the averaging defines).
            if (c.width >= ScriptedScene::Width)
                EXPECT_EQ(thumb->GetPixel(0, 0) & 0xF8F8F8, 0x00F800u) << c.width << "x" << c.height;
        }
        TMemoryStream saved;
        ASSERT_TRUE(scene.script->SaveGameToStream(saved, true));
        saved.Seek(0);
        // The saved stream is loaded into a fresh scene.
        ScriptedScene other(source);
        EXPECT_TRUE(other.script->LoadGameFromStream(saved)) << c.width << "x" << c.height;
    }
}

TEST(ObjectEngine, ThreadImagesRenderTheThreadsSceneAsBitmaps)
{
    testing::EngineFixture f;
    // The packed game sets a 64 × 48 screen and ThumbScale=2, and its startup fills the whole
    // screen with blue.
    f.WritePack({{"system\\etc\\game.dat",
                  "GameTitle=Objects\r\nScreenWidth=64\r\nScreenHeight=48\r\nThumbScale=2\r\n"},
                 {"startup.s", "@@reset\r\n\\go,@@top\r\n@@top\r\n\\gvar,img,box\r\n\\scp,box\r\n"
                               "\\fr,0,0,64,48,$ff0000ff\r\n\\e,1\r\n\\clk\r\n"},
                 {"sysstartup.s", "@@none\r\n"}});
    // Rebuilding the form and running one idle pass boots the engine; boot state 1 is expected.
    f.RecreateForm();
    f.form->AppIdle();
    ASSERT_EQ(f.form->BootState(), 1u);
    f.Ticks(3);
    ASSERT_TRUE(f.Engine().ScriptErrors().empty()) << f.Engine().ScriptErrors().front();
    // The mixed spellings show that these names are accepted in either case; all three forms give
    // the blue 64-wide scene.
    for (const char* name : {"$$$GameThreadImage,1.bmp", "$$$gamethreadimagez,70000.bmp",
                             "$$$gamethreadimagecam,64,48,100,100,65535,0.bmp"}) {
        const auto bytes = f.Engine().VirtualFileLoad(name);
        ASSERT_TRUE(bytes) << name;
        TARGB8888 picture;
        ASSERT_TRUE(picture.LoadFromBytes(*bytes, "scene.bmp")) << name;
        EXPECT_EQ(picture.Width(), 64) << name;
        EXPECT_EQ(picture.GetPixel(10, 10) & 0xFFFFFF, 0x0000FFu) << name;
    }
    // An unknown suffix after the thread image name gives nothing.
    EXPECT_FALSE(f.Engine().VirtualFileLoad("$$$gamethreadimageq,1.bmp"));
    {
        // A camera image's view looks 10 pixels further right and half a
        // turn round, in place of the camera's.
        const auto bytes = f.Engine().VirtualFileLoad("$$$gamethreadimagecam,74,48,100,100,65535,180.bmp");
        ASSERT_TRUE(bytes);
        TARGB8888 picture;
        ASSERT_TRUE(picture.LoadFromBytes(*bytes, "scene.bmp"));
        EXPECT_EQ(picture.GetPixel(60, 10) & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(picture.GetPixel(5, 10) & 0xFFFFFF, 0u) << "scene x 10..0 turned to the right";
    }

    // Save thumbnails, from a file and from a memory slot.
    auto& game = dynamic_cast<TZanScript&>(f.Engine().GameScript());
    // One save goes to a file and one to a stream stored in the memory slot "slot".
    ASSERT_TRUE(game.SaveGame("SaveData3.svd"));
    TMemoryStream memory;
    ASSERT_TRUE(game.SaveGameToStream(memory, true));
    game.MemorySlots().Store("slot", memory.TakeBytes());
    EXPECT_TRUE(f.Engine().VirtualFileExists("$$$memsaveimage,slot.bmp"));
    EXPECT_FALSE(f.Engine().VirtualFileExists("$$$memsaveimage,other.bmp"));
    for (const char* name : {"$$$saveimage,SaveData3.svd.bmp", "$$$memsaveimage,slot.bmp"}) {
        const auto bytes = f.Engine().VirtualFileLoad(name);
        ASSERT_TRUE(bytes) << name;
        const auto thumb = DecodeThumbnailBmp(*bytes);
        ASSERT_NE(thumb, nullptr) << name;
        EXPECT_EQ(thumb->Width(), 128) << name;
        EXPECT_EQ(thumb->GetPixel(20, 20) & 0xF8F8F8, 0x0000F8u) << name;
    }
    // A save file that was never written gives no image.
    EXPECT_FALSE(f.Engine().VirtualFileLoad("$$$saveimage,SaveData4.svd.bmp"));
    // ThumbScale=2: the large picture, twice the size in full colour.
    const auto large = f.Engine().VirtualFileLoad("$$$SaveImage2x,SaveData3.svd.bmp");
    ASSERT_TRUE(large);
    const auto full = DecodeThumbnailBmp(*large);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->Width(), 256);
    EXPECT_EQ(full->GetPixel(40, 40) & 0xFFFFFF, 0x0000FFu);
    EXPECT_TRUE(f.Engine().VirtualFileExists("$$$saveimage2x,SaveData3.svd.bmp"));
    // The system thread has no objects, but its image still loads.
    const auto empty = f.Engine().VirtualFileLoad("$$$systemthreadimage,1.bmp");
    ASSERT_TRUE(empty);
}


// The pointer reaches system images every frame, and the scene's images,
// messages and buttons only while the script waits in "\stop" or for a
// button; in view mode nothing is hovered.
TEST(ObjectManagerPasses, HoverReachesTheGroupsOfTheCurrentWait)
{
    MapSource source;
    // The script first waits at \clk, then in \stop with a long timeout.
    source.Put("test.s", "@@main\n\\gvar,img,pic\n\\gvar,simg,panel\n\\clk\n\\stop,@@idle,100000\n\\clk\n"
                         "@@idle\n\\ret\n");
    ScriptedScene scene(source);
    scene.Go();
    scene.input.x = 11;
    scene.input.y = 12;
    scene.Tick();
    TImageLib& picture = scene.Element("0_pic,0");
    TImageLib& system = scene.Element("0_panel,0");
    // Resetting both to −1 shows which element the next Tick reaches.
    picture.SetLastMouse(-1, -1);
    system.SetLastMouse(-1, -1);
    scene.Tick();
    EXPECT_EQ(system.LastMouse().x, 11);
    EXPECT_EQ(picture.LastMouse().x, -1) << "a click wait leaves the scene alone";

    scene.input.codes.push_back(testing::ClickCode);
    scene.Tick();
    ASSERT_EQ(scene.script->CurrentRoutine().WaitState, 2) << "now in \\stop";
    scene.input.x = 30;
    scene.Tick();
    // The picture now follows the pointer, and y stays at 12.
    EXPECT_EQ(picture.LastMouse().x, 30);
    EXPECT_EQ(picture.LastMouse().y, 12);

    // In view mode neither element follows the pointer to 40.
    scene.script->PlayModeValue = 1;
    scene.input.x = 40;
    scene.Tick();
    EXPECT_EQ(system.LastMouse().x, 30) << "view mode hovers nothing";
    EXPECT_EQ(picture.LastMouse().x, 30);
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
}


TEST(ObjectDispatchMemo, MemoFillsOnlyListObjects)
{
    MapSource source;
    ScriptedScene scene(source);
    scene.script->ExecuteText("\\gvar,img,pic\\gvar,list,notes\\gvar,img,other\\scp,pic"
                              "\\fr,0,0,4,4,$ff000000");
    // FindObject is called here with false as its second argument.
    auto* notes = dynamic_cast<TZanObjectDataStringList*>(scene.objects->FindObject("0_notes,0", false));
    ASSERT_NE(notes, nullptr);
    // "old" is put in first so that the check below shows \mem rewrote the lines.
    notes->Lines() = {"old"};
    // The scope is the rectangle pic; \mem fills notes with pic's comment lines, and pic has none.
    scene.script->ExecuteText("\\mem,notes");
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
    EXPECT_TRUE(notes->Lines().empty()) << "a rectangle has no comment lines";
    scene.script->ExecuteText("\\mem,other\\mem,\"0_nothing,0\"");
    // other is an image and "0_nothing,0" does not exist; each gives one MemoNeedsList.
    EXPECT_EQ(scene.host.errors, (std::vector<std::string>(2, std::string(MemoNeedsList))));
}


// Bands the compositor did not redraw keep their pixels; pixels drawn over
// a frame are gone with the next one.
TEST(ObjectManagerPasses, TheBackBufferFollowsTheRedrawnBands)
{
    MapSource source;
    // A height of 250 gives the three bands checked below.
    ScriptedScene scene(source, "GameThread", nullptr, 250);
    scene.script->ExecuteText("\\gvar,img,box\\scp,box\\fr,0,0,8,8,$ffffffff\\e,1\\p,4,210,1,0");
    scene.script->Render({});
    EXPECT_EQ(scene.Pixel(5, 212), 0xFFFFFFFFu);
    const platform::MutableFrame frame = scene.script->MutableGraphic();
    // Writes one pixel straight into the frame, outside the compositor.
    frame.pixels[static_cast<size_t>(10) * static_cast<size_t>(frame.stride) + 10] = 0xFF123456u;
    scene.script->Render({});
    // The next render puts the pixel back to the scene's black.
    EXPECT_EQ(scene.Pixel(10, 10), 0xFF000000u) << "the drawing over the frame is gone";
    scene.script->ExecuteText("\\p,4,110,1,0");
    scene.script->Render({});
    // The box's old place is cleared and its new place is drawn.
    EXPECT_EQ(scene.Pixel(5, 212), 0xFF000000u);
    EXPECT_EQ(scene.Pixel(5, 112), 0xFFFFFFFFu);
    int bands = 0;
    const uint8_t* redraws = scene.script->BandRedraws(bands);
    ASSERT_EQ(bands, 3);
    ASSERT_NE(redraws, nullptr);
    // Band 0 is not redrawn, while bands 1 and 2 are.
    EXPECT_EQ(redraws[0], 0);
    EXPECT_GT(redraws[1], 0);
    EXPECT_GT(redraws[2], 0);
}

// The input actions 26..33 ask the manager where the pointer goes.
TEST(ObjectManagerPasses, NavigationActionsUseTheInterpretersInputMask)
{
    MapSource source;
    ScriptedScene scene(source);
    // a sits at 10, 10 with tab 2 and b at 40, 10 with tab 1.
    scene.script->ExecuteText("\\gvar,img,a,b\\scp,a\\e,1\\p,10,10,1,0\\sp,1,1\\tab,2"
                              "\\scp,b\\e,1\\p,40,10,1,0\\sp,1,1\\tab,1");
    ASSERT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
    int x = 0, y = 0;
    // Moving right from inside a lands at 41, 11, inside b.
    ASSERT_TRUE(scene.objects->Navigate(27, 11, 11, x, y)); // right
    EXPECT_EQ(std::pair(x, y), std::pair(41, 11));
    ASSERT_TRUE(scene.objects->Navigate(26, 41, 11, x, y)); // left
    EXPECT_EQ(std::pair(x, y), std::pair(11, 11));
    // From b, whose tab is 1, the next tab is a with tab 2.
    ASSERT_TRUE(scene.objects->Navigate(30, 41, 11, x, y)); // next tab: from 1 to 2
    EXPECT_EQ(std::pair(x, y), std::pair(11, 11));
    // 25 lies outside 26..33, so Navigate returns false.
    EXPECT_FALSE(scene.objects->Navigate(25, 0, 0, x, y));
    scene.script->InputMask = 0x100; // no element answers this mask
    // Navigate still returns true, but the pointer stays at the start point 11, 11.
    ASSERT_TRUE(scene.objects->Navigate(27, 11, 11, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(11, 11));
}

} // namespace
} // namespace tsukimi
