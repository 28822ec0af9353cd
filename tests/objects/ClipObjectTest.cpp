// The "clip" object over a clipboard in memory: text both ways, a list's
// lines out with CR LF and back, an image from the game data that text then
// replaces, and names that are not lists ignored.
#include "graphics/PngWriter.h"
#include "objects/FakeUtilityHost.h"
#include "objects/ManagerFixture.h"
#include "objects/ObjectDataServices.h"
#include "platform/system/TextCodec.h"

namespace tsukimi {
namespace {

using testing::FakeUtilityHost;
using testing::MapSource;
using testing::ScriptedScene;

// Gives the scene the fake utility host, whose clipboard lives in memory. It then selects the clip
// object, with a list L and an image pic declared.
class ClipObjectTest : public ::testing::Test
{
protected:
    ClipObjectTest()
        : scene(source, "GameThread", nullptr, ScriptedScene::Height, {},
                [this](TObjectEnvironment& env) { env.utility = &host; })
    {
        scene.script->ExecuteText("\\gvar,list,L\\gvar,img,pic\\scp,clip");
    }
    // \gt reports what the clipboard holds: 0 for nothing, 1 for text and 2 for an image, as the
    // tests below show.
    int32_t Kind()
    {
        scene.script->ExecuteLine("\\gt");
        return scene.Int("ResultInt[0]");
    }
    std::vector<std::string> Lines()
    {
        auto* list =
            dynamic_cast<TZanObjectDataStringList*>(scene.objects->FindObject("0_L,0", true));
        // An empty vector stands in when L cannot be found.
        return list ? list->Lines() : std::vector<std::string>{};
    }

    // host and source are declared before scene so they already exist when scene's constructor
    // takes them.
    FakeUtilityHost host;
    MapSource source;
    ScriptedScene scene;
};

TEST_F(ClipObjectTest, TextAndListLines)
{
    EXPECT_EQ(Kind(), 0);
    // Script text is Shift JIS, so the UTF-8 literal is converted going in and the result is
    // converted back.
    scene.script->ExecuteLine(platform::Utf8ToSjis("\\ct,\"月見 団子\""));
    EXPECT_EQ(Kind(), 1);
    scene.script->ExecuteLine("\\pt");
    EXPECT_EQ(platform::SjisToUtf8(scene.Str("ResultStr[0]")), "月見 団子");

    // CR LF, a lone LF and a trailing lone CR all end a line, and the blank line between the two
    // CR LFs is kept, giving four lines. Copying out ends every line with CR LF.
    host.clipboard.SetText("a\r\n\r\nb\nc\r");
    scene.script->ExecuteLine("\\pl,L");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "", "b", "c"}));
    scene.script->ExecuteLine("\\cl,L");
    EXPECT_EQ(host.clipboard.Text(), "a\r\n\r\nb\r\nc\r\n");

    // Names of other kinds, or of nothing, change nothing.
    scene.script->ExecuteLine("\\cl,pic");
    scene.script->ExecuteLine("\\cl,\"0_gone,0\"");
    EXPECT_EQ(host.clipboard.Text(), "a\r\n\r\nb\r\nc\r\n");
    // An empty clipboard counts as no text, so pasting leaves the list as it was.
    host.clipboard.SetText("");
    scene.script->ExecuteLine("\\pl,L");
    EXPECT_EQ(Lines().size(), 4u) << "no text: the list stays";
    scene.script->ExecuteLine("\\ci");
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
}

TEST_F(ClipObjectTest, AnImageIsTheLatestContentUntilTextReplacesIt)
{
    const uint32_t pixels[] = {0xFF102030, 0xFF405060, 0xFF708090,
                               0xFFA0B0C0, 0xFFD0E0F0, 0xFF000000};
    const auto png = EncodePng(pixels, 3, 2, 3, true);
    ASSERT_TRUE(png);
    source.Put("cg\\moon.png", std::string(png->begin(), png->end()));
    host.clipboard.SetText("text");
    // A path with no file behind it leaves the earlier text in place.
    scene.script->ExecuteLine("\\cb,\"cg\\gone.png\"");
    EXPECT_EQ(Kind(), 1) << "a missing file puts nothing";
    scene.script->ExecuteLine("\\cb,\"cg\\moon.png\"");
    EXPECT_EQ(Kind(), 2);
    ASSERT_TRUE(host.clipboard.Image());
    EXPECT_EQ(host.clipboard.Image()->width, 3);
    // The six pixels come back exactly, in their original order.
    EXPECT_EQ(host.clipboard.Image()->pixels,
              std::vector<uint32_t>(std::begin(pixels), std::end(pixels)));
    scene.script->ExecuteLine("\\ct,\"words\"");
    EXPECT_EQ(Kind(), 1);
    EXPECT_FALSE(host.clipboard.Image());
}

} // namespace
} // namespace tsukimi
