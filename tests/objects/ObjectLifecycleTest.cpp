// Objects live exactly as long as their variable elements: declared,
// resized, freed on return and rebuilt at every reset; a save brings a scene
// back mid-motion.
#include "objects/ManagerFixture.h"
#include "script/InterpreterMessages.h"
#include "script/ScriptMessages.h"

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;

// Each entry names a built-in's element object and its expected kind; the sound banks are probed
// at their last element, 15 for snd and 14 for dsnd, so the whole bank must exist.
TEST(ObjectLifecycle, BuiltInObjectsAreCreatedAtEveryReset)
{
    MapSource source;
    ScriptedScene scene(source);
    TZanObjectManager& objects = *scene.objects;
    const struct
    {
        const char* name;
        uint8_t kind;
    } builtIns[] = {{"0_sys,0", kinds::Sys},   {"0_llog,0", kinds::SLog}, {"0_snd,15", kinds::Snd},
                    {"0_dsnd,14", kinds::DSnd}, {"0_csr,0", kinds::Csr},   {"0_scsr,0", kinds::SCsr},
                    {"0_path,0", kinds::Path},  {"0_tcp,0", kinds::Tcp},   {"0_ext,0", kinds::Ext}};
    for (const auto& b : builtIns) {
        const TZanObjectDataCustom* object = objects.FindObject(b.name, false);
        ASSERT_NE(object, nullptr) << b.name;
        EXPECT_EQ(object->Kind(), b.kind) << b.name;
    }
    // With the last snd element at 15, an element 16 must not exist, which bounds the stream bank
    // at 16 channels (0 to 15).
    EXPECT_EQ(objects.FindObject("0_snd,16", false), nullptr) << "16 stream channels";
    // The read-text log's kind is slog, but its variable, and so its element name, is llog.
    EXPECT_EQ(objects.FindObject("0_slog,0", false), nullptr) << "the read-text log is llog";
    const int count = objects.Count();
    // 57 in all: 16 snd elements, 15 dsnd elements and 26 more.
    EXPECT_EQ(count, 26 + 16 + 15);
    // gtest evaluates a streamed message only when the check fails, so errors.front() is read only
    // when errors is non-empty.
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();

    // One img variable without a size makes exactly one element object, 0_bg,0.
    scene.script->ExecuteText("\\gvar,img,bg");
    EXPECT_EQ(objects.Count(), count + 1);
    scene.script->Reset();
    // Built-ins come back under the same names, and the sys variable still points at its element.
    EXPECT_EQ(objects.Count(), count) << "a reset frees the script's objects, remakes the built-ins";
    EXPECT_NE(objects.FindObject("0_sys,0", false), nullptr);
    // A variable's value is the name of its element object: prefix, variable name, comma, index.
    EXPECT_EQ(scene.Str("sys"), "0_sys,0");
}

TEST(ObjectLifecycle, ArraysCreateAndFreeTheirElementsObjects)
{
    MapSource source;
    ScriptedScene scene(source);
    TZanObjectManager& objects = *scene.objects;
    const int base = objects.Count();
    // bg[3] makes elements 0, 1 and 2, and lines makes one more, so the count rises by 4.
    scene.script->ExecuteText("\\gvar,img,bg[3]\\gvar,list,lines");
    EXPECT_EQ(objects.Count(), base + 4);
    TZanObjectDataCustom* second = objects.FindObject("0_bg,1", false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Kind(), kinds::Img);
    EXPECT_EQ(scene.Str("bg[2]"), "0_bg,2");

    scene.script->ExecuteText("\\gvar,img,bg[5]");
    EXPECT_EQ(objects.Count(), base + 4) << "redeclaring is ignored";
    // Comparing pointers shows the old element objects survived the redeclaration, not just that
    // new ones were made.
    EXPECT_EQ(objects.FindObject("0_bg,1", false), second) << "and keeps the objects";

    // Shrinking bg to one element frees 0_bg,1 and 0_bg,2, leaving 0_bg,0 and the list: base + 2.
    scene.script->ExecuteText("\\sarr,bg[1]");
    EXPECT_EQ(objects.Count(), base + 2);
    EXPECT_NE(objects.FindObject("0_bg,0", false), nullptr);
    EXPECT_EQ(objects.FindObject("0_bg,1", false), nullptr);
    // Going from one element to two recreates 0_bg,1, so the count is back to base + 3.
    scene.script->ExecuteText("\\sarr,bg[2]");
    EXPECT_NE(objects.FindObject("0_bg,1", false), nullptr) << "growing creates again";
    // Deleting the variable frees its remaining elements; only the list is left, base + 1.
    scene.script->ExecuteText("\\del,bg");
    EXPECT_EQ(objects.Count(), base + 1);
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();

    // picture is not a kind name, so creating its element fails and the failure is reported with
    // the element name appended.
    scene.script->ExecuteText("\\gvar,picture,p");
    EXPECT_TRUE(scene.host.Has(std::string(script_messages::ObjectCreateFailed) + "0_p,0"))
        << scene.host.errors.size() << (scene.host.errors.empty() ? "" : scene.host.errors.back())
        << scene.objects->Count();
}

TEST(ObjectLifecycle, LocalObjectsAreFreedWhenTheirRoutineReturns)
{
    MapSource source;
    // main declares the global inside, calls make and stops at \clk; make declares a local
    // two-element img array, sets inside and returns.
    source.Put("test.s", "@@main\n\\gvar,int,inside\n\\sub,@@make\n\\clk\n"
                         "@@make\n\\var,img,face[2]\n\\cal,inside=1\n\\ret\n");
    ScriptedScene scene(source);
    const int base = scene.objects->Count();
    scene.Go();
    scene.Tick();
    // inside being 1 proves the routine really ran, so the count check below is not passed by a
    // routine that never started.
    EXPECT_EQ(scene.Int("inside"), 1);
    EXPECT_EQ(scene.objects->Count(), base) << "both faces went with their routine";
    // Elements declared with \var inside a routine take the 1_ prefix, where globals take 0_.
    EXPECT_EQ(scene.objects->FindObject("1_face,0", false), nullptr);
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
}

TEST(ObjectLifecycle, LocalObjectsExistWhileTheRoutineRuns)
{
    MapSource source;
    // Here make stops at \clk before \ret, so its local face is still alive when the test looks.
    source.Put("test.s", "@@main\n\\sub,@@make\n\\clk\n@@make\n\\var,img,face\n\\clk\n\\ret\n");
    ScriptedScene scene(source);
    scene.Go();
    scene.Tick();
    TZanObjectDataCustom* face = scene.objects->FindObject("1_face,0", false);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Kind(), kinds::Img);
}

// A scene saved while an image moves resumes the motion exactly.
TEST(ObjectLifecycle, ASavedSceneResumesItsMotionExactly)
{
    MapSource source;
    source.Put("test.s", "@@main\n\\gvar,img,bg\n\\scp,bg\n\\fr,0,0,8,8,$ffff0000\n\\e,1\n"
                         "\\p,0,0,5,0\n\\p,40,20,5,1000\n\\clk\n");
    ScriptedScene saved(source);
    saved.Go();
    // The ticks before the save put the image part-way along its motion, which the next two
    // asserts confirm with 0 < x < 40.
    saved.Tick(0);
    saved.Tick(300);
    ASSERT_TRUE(saved.host.errors.empty()) << saved.host.errors.front();
    TImageLib& moving = saved.Element("0_bg,0");
    ASSERT_GT(moving.X(), 0);
    ASSERT_LT(moving.X(), 40);
    TMemoryStream file;
    ASSERT_TRUE(saved.script->SaveGameToStream(file, true));

    // A fresh scene on the same source gets the saved state only through the stream.
    ScriptedScene loaded(source);
    // The save left the stream position at its end; rewinding lets the load read from the first
    // byte.
    file.Seek(0);
    ASSERT_TRUE(loaded.script->LoadGameFromStream(file));
    TImageLib& back = loaded.Element("0_bg,0");
    EXPECT_EQ(back.X(), moving.X());
    EXPECT_EQ(back.Y(), moving.Y());
    EXPECT_EQ(back.TargetX(), 40);
    EXPECT_EQ(back.MotionRemaining(), moving.MotionRemaining());
    // Both scenes get the same steps, so any part of the motion that the save lost shows up as a
    // position difference; with the earlier 300 the steps add up to 1050 before the final check
    // that x is 40.
    for (const uint32_t step : {100u, 250u, 400u}) {
        saved.Tick(step);
        loaded.Tick(step);
        EXPECT_EQ(back.X(), moving.X()) << step;
        EXPECT_EQ(back.Y(), moving.Y()) << step;
    }
    EXPECT_EQ(back.X(), 40);
    saved.script->Render({});
    loaded.script->Render({});
    // With the image ending at (40, 20) and the 8 by 8 rectangle filled from its origin, the point
    // (42, 22) lies inside it and must have the fill colour $ffff0000.
    EXPECT_EQ(loaded.Pixel(42, 22), 0xFFFF0000u) << "the image is drawn where it ended "
        << back.FileName(0) << " " << back.Drawn() << " " << back.Alpha() << " " << back.Z();
    EXPECT_EQ(loaded.Pixel(42, 22), saved.Pixel(42, 22));
    EXPECT_TRUE(loaded.host.errors.empty()) << loaded.host.errors.front();
}


TEST(ObjectLifecycle, SwapExchangesContentsAndKeepsNames)
{
    MapSource source;
    ScriptedScene scene(source);
    // Two images, a list and two timers are declared; a is then selected with \scp and moved to x
    // 5, so the two images can be told apart.
    scene.script->ExecuteText("\\gvar,img,a,b\\gvar,list,l\\gvar,timer,t,u\\scp,a\\p,5,6,7,0");
    TImageLib* first = &scene.Element("0_a,0");
    // A swap moves the element objects themselves: b now holds a's former element at x 5 and a
    // holds b's former one at x 0.
    scene.script->ExecuteText("\\swap,a,b");
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
    EXPECT_EQ(&scene.Element("0_b,0"), first) << "the element moved to b";
    EXPECT_EQ(scene.Element("0_b,0").X(), 5);
    EXPECT_EQ(scene.Element("0_a,0").X(), 0);
    // The object name follows the variable slot, not the element it came from.
    EXPECT_EQ(scene.objects->FindObject("0_b,0", false)->Name(), "0_b,0");

    const struct
    {
        const char* line;
        std::string report;
    } failures[] = {
        {"\\swap,a,l", std::string(interpreter_messages::KindDiffers) + "a"},
        {"\\swap,a,a", std::string(interpreter_messages::SwapFailed) + "a/a"},
        {"\\swap,t,u", std::string(interpreter_messages::SwapFailed) + "t/u"},
    };
    for (const auto& f : failures) {
        // Errors are cleared per line, and comparing with a one-element vector also proves exactly
        // one report was made.
        scene.host.errors.clear();
        scene.script->ExecuteText(f.line);
        EXPECT_EQ(scene.host.errors, std::vector<std::string>{f.report}) << f.line;
    }
}

} // namespace
} // namespace tsukimi
