// The object list, its name look-ups, the priority order and the passes
// with their group masks, the view transform and keyboard navigation.
#include "graphics/ARGB8888CellDraw.h"
#include "objects/ObjectDataServices.h"
#include "objects/ObjectDataVisual.h"
#include "objects/ObjectKinds.h"
#include "objects/ZanObjectManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tsukimi {
namespace {

// An object whose priority, exclusivity, hit area and click answer a test
// sets; it records the points it is given.
class FakeObject final : public TZanObjectDataCustom
{
public:
    // Every fake is an img; only its name, group and priority vary.
    FakeObject(std::string name, uint8_t group, int32_t priority = 0)
        : TZanObjectDataCustom(std::move(name), kinds::Img, group), priority(priority)
    {
    }
    int32_t Priority() const override { return priority; }
    bool IsExclusive() const override { return exclusive; }
    // The mask is ignored: the hit area is the square from the origin with side hitSize, and the
    // default of 1e9 makes every non-negative point a hit.
    bool HitTest(uint32_t, double x, double y) override
    {
        return x >= 0 && y >= 0 && x < hitSize && y < hitSize;
    }
    // Only a clickable fake answers a click, and only inside its hit area.
    bool ClickQuery(uint32_t mask, double x, double y) override { return clickable && HitTest(mask, x, y); }
    // Each point the manager hands over is kept, so tests can tell a real point from the far-off
    // one given to shielded objects.
    void MouseMove(uint32_t, uint32_t, double x, double y) override { mouse.push_back({x, y}); }
    // The view is captured here and in Draw, because the manager may set a different view for the
    // pass and restore it afterwards.
    void Update(const TObjectUpdateParams& params) override
    {
        updates += params.elapsed;
        updatedView = View();
    }
    void Draw(TARGB8888CellDraw&, uint32_t) override
    {
        ++draws;
        drawnView = View();
    }

    int32_t priority;
    bool exclusive = false, clickable = false;
    double hitSize = 1e9;
    std::vector<std::pair<double, double>> mouse;
    uint32_t updates = 0;
    int draws = 0;
    TObjectView updatedView, drawnView;
};

class ObjectManagerTest : public ::testing::Test
{
protected:
    // A 640 by 480 screen puts the centre of the view transform at (320, 240), which the transform
    // cases use.
    ObjectManagerTest()
    {
        TObjectEnvironment environment;
        environment.screenWidth = 640;
        environment.screenHeight = 480;
        manager = std::make_unique<TZanObjectManager>(environment);
    }
    // The manager takes ownership; the returned reference is how tests reach the fake afterwards,
    // and a failed add is recorded by EXPECT_TRUE.
    FakeObject& Add(std::string name, uint8_t group, int32_t priority = 0)
    {
        auto object = std::make_unique<FakeObject>(std::move(name), group, priority);
        FakeObject& raw = *object;
        EXPECT_TRUE(manager->AddObject(std::move(object)));
        return raw;
    }
    // SortByPriority yields item indices in walk order; they are mapped through Item to names.
    std::vector<std::string> SortedNames()
    {
        std::vector<std::string> names;
        for (const int i : manager->SortByPriority()) names.push_back(manager->Item(i)->Name());
        return names;
    }

    std::unique_ptr<TZanObjectManager> manager;
};

TEST(ObjectKey, HashShiftsEachByteByItsPositionModSixteen)
{
    EXPECT_EQ(TZanObjectDataCustom::KeyHash(""), 0u);
    // Each byte is shifted left by its 1-based position mod 16 and summed: "ab" gives 97·2 + 98·4
    // = 586.
    EXPECT_EQ(TZanObjectDataCustom::KeyHash("ab"), (uint32_t{'a'} << 1) + (uint32_t{'b'} << 2));
    std::string seventeen(17, 'x');
    uint32_t expected = 0;
    // In 17 bytes the 16th is shifted by 0 and the 17th by 1, so the shift wraps.
    for (size_t i = 1; i <= 17; ++i) expected += uint32_t{'x'} << (i % 16);
    EXPECT_EQ(TZanObjectDataCustom::KeyHash(seventeen), expected);
    FakeObject object("0_BG,0", 1);
    // The key is the name in lower case, and the hash is computed from that key.
    EXPECT_EQ(object.Key(), "0_bg,0");
    EXPECT_EQ(object.Hash(), TZanObjectDataCustom::KeyHash("0_bg,0"));
}

TEST_F(ObjectManagerTest, NamesAreUniqueAndFoundWithoutCase)
{
    FakeObject& first = Add("0_Bg,0", 1, 5);
    // Uniqueness is judged on the key, so "0_bg,0" clashes with "0_Bg,0"; a null object is refused
    // as well.
    EXPECT_FALSE(manager->AddObject(std::make_unique<FakeObject>("0_bg,0", 2, 9)));
    EXPECT_FALSE(manager->AddObject(nullptr));
    ASSERT_EQ(manager->Count(), 1);
    // With true the name is folded to lower case first; with false it is compared against the
    // lower-case key as given, so an upper-case name misses.
    EXPECT_EQ(manager->FindObject("0_BG,0", true), &first) << "the first stays";
    EXPECT_EQ(manager->FindObject("0_bg,0", false), &first);
    EXPECT_EQ(manager->FindObject("0_BG,0", false), nullptr) << "a key is compared as given";
    EXPECT_EQ(first.Group(), 1);

    Add("0_fg,0", 1);
    EXPECT_EQ(manager->IndexOfName("0_FG,0", true), 1);
    // RemoveObject folds case, so "0_BG,0" removes the object added as "0_Bg,0"; the second call
    // finds nothing.
    EXPECT_TRUE(manager->RemoveObject("0_BG,0"));
    EXPECT_FALSE(manager->RemoveObject("0_bg,0"));
    // The cached index of the removed object must not answer for another.
    EXPECT_EQ(manager->FindObject("0_bg,0", false), nullptr);
    ASSERT_NE(manager->FindObject("0_fg,0", false), nullptr);
    EXPECT_EQ(manager->FindObject("0_fg,0", false)->Name(), "0_fg,0");
}

TEST_F(ObjectManagerTest, CreatesEveryKindByItsNameWithItsGroup)
{
    int built = 0;
    for (const TObjectKindInfo& kind : ObjectKinds()) {
        // The DLL kind needs a library; the cursors their interpreter.
        if (kind.kindClass == TKindClass::Dll || kind.number == kinds::Csr ||
            kind.number == kinds::SCsr)
            continue;
        const std::string name = "0_" + std::string(kind.name) + ",0";
        ASSERT_TRUE(manager->CreateObject(kind.name, kind.name, name)) << kind.name;
        const TZanObjectDataCustom* object = manager->FindObject(name, false);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Kind(), kind.number) << kind.name;
        EXPECT_EQ(object->Group(), kind.group) << kind.name;
        EXPECT_EQ(KindShortName(object->Kind()), kind.name);
        ++built;
    }
    // Counts the kinds created, DLL kinds and the two cursor kinds excluded.
    EXPECT_EQ(built, 36);
    EXPECT_TRUE(manager->CreateObject("IMG", "x", "0_upper,0")) << "kind names without case";
    // picture is not a kind name, so nothing is built.
    EXPECT_FALSE(manager->CreateObject("picture", "x", "0_p,0"));
    EXPECT_FALSE(manager->CreateObject("img", "x", "0_img,0")) << "name taken";
    // Numbers outside the kind table, 0 and 26 here, both give the name "none".
    EXPECT_EQ(KindShortName(26), "none");
    EXPECT_EQ(KindShortName(0), "none");
    EXPECT_EQ(KindByNumber(24)->variable, "llog");
    // Deletion finds "0_IMG,0" through its key; once it is gone a second delete fails.
    EXPECT_TRUE(manager->DeleteObject("img", "x", "0_IMG,0"));
    EXPECT_FALSE(manager->DeleteObject("img", "x", "0_img,0"));
}

TEST_F(ObjectManagerTest, BuiltInVariablesHaveOneElementExceptTheSoundBanks)
{
    std::vector<TBuiltInObject> builtIns = manager->BuiltInObjects();
    EXPECT_EQ(builtIns.size(), 28u);
    // An absent kind yields a default entry, so "img" reads as an empty variable name.
    auto find = [&](std::string_view kind) {
        for (const auto& b : builtIns)
            if (b.kind == kind) return b;
        return TBuiltInObject{};
    };
    EXPECT_EQ(find("slog").variable, "llog");
    EXPECT_EQ(find("snd").count, 16);
    EXPECT_EQ(find("dsnd").count, 15);
    EXPECT_EQ(find("sys").count, 1);
    EXPECT_EQ(find("img").variable, "") << "user kinds are not built in";
}

TEST_F(ObjectManagerTest, EqualPrioritiesWalkLastFirstThenInOrder)
{
    for (const char* name : {"a", "b", "c", "d"}) Add(name, 1, 7);
    // Equal priorities: the last added comes first, then the rest in the order they were added
    // (a,b,c,d at 7 give d,a,b,c).
    EXPECT_EQ(SortedNames(), (std::vector<std::string>{"d", "a", "b", "c"}));

    manager->Clear();
    Add("low", 1, -5);
    FakeObject& mid = Add("mid", 1, 10);
    Add("high", 1, 100);
    Add("mid2", 1, 10);
    // The same rule holds within a priority: of the two at 10, mid2 (added later) comes before
    // mid.
    EXPECT_EQ(SortedNames(), (std::vector<std::string>{"high", "mid2", "mid", "low"}));
    mid.priority = 1000;
    // The cached order stands until a pass marks it stale.
    EXPECT_EQ(SortedNames()[0], "high") << "no re-sort until a pass asks for one";
    manager->UpdateObjects({}, 0xFFFF);
    EXPECT_EQ(SortedNames()[0], "mid") << "an update marks the order stale";
    // Repeated idle updates keep the order, mid at 1000 first, and do not stop a later change
    // being picked up.
    for (int i = 0; i < 3; ++i) {
        manager->UpdateObjects({}, 0xFFFF);
        EXPECT_EQ(SortedNames(), (std::vector<std::string>{"mid", "high", "mid2", "low"}));
    }
    mid.priority = -10;
    manager->UpdateObjects({}, 0xFFFF);
    EXPECT_EQ(SortedNames(), (std::vector<std::string>{"high", "mid2", "low", "mid"}))
        << "a priority changed after idle updates";
}

TEST_F(ObjectManagerTest, MousePassShieldsObjectsBelowAnExclusiveHit)
{
    FakeObject& top = Add("top", 1, 300);
    FakeObject& below = Add("below", 3, 200);
    FakeObject& system = Add("system", 8, 100);
    FakeObject& otherGroup = Add("other", 5, 250);
    top.exclusive = true;
    top.hitSize = 50;
    // The mask 1u<<1 | 1u<<3 | 1u<<8 selects groups 1, 3 and 8, so other (group 5) is skipped.
    manager->MouseObjects(255, 0, 1u << 1 | 1u << 3 | 1u << 8, 10, 20);
    ASSERT_EQ(top.mouse.size(), 1u);
    EXPECT_EQ(top.mouse[0], (std::pair<double, double>{10, 20}));
    ASSERT_EQ(below.mouse.size(), 1u);
    // Objects below an exclusive hit are walked but given (65536, 65536) instead of the real
    // point.
    EXPECT_EQ(below.mouse[0], (std::pair<double, double>{65536, 65536}));
    ASSERT_EQ(system.mouse.size(), 1u);
    EXPECT_EQ(system.mouse[0].first, 65536);
    EXPECT_TRUE(otherGroup.mouse.empty()) << "not in the mask";

    // Outside the exclusive object's area the point goes on down.
    manager->MouseObjects(255, 0, 1u << 1 | 1u << 3, 60, 60);
    EXPECT_EQ(below.mouse.back(), (std::pair<double, double>{60, 60}));
}

TEST_F(ObjectManagerTest, ClickSearchKeepsTheLastOfTheRequiredGroup)
{
    FakeObject& image = Add("image", 1, 300);
    FakeObject& upper = Add("upper", 3, 200);
    FakeObject& lower = Add("lower", 3, 100);
    image.clickable = upper.clickable = lower.clickable = true;
    image.hitSize = upper.hitSize = lower.hitSize = 50;
    // Mask 10 is bits 1 and 3, and group 3 is required; the walk goes image, upper, lower, and
    // each clickable group-3 hit replaces the one before, ending at lower.
    EXPECT_EQ(manager->FindClicked(255, 10, 3, 5, 5), &lower) << "a later one replaces";
    // Mask 2 searches only group 1, where no object is of the required group 3.
    EXPECT_EQ(manager->FindClicked(255, 2, 3, 5, 5), nullptr) << "images never answer";
    image.exclusive = true;
    EXPECT_EQ(manager->FindClicked(255, 10, 3, 5, 5), nullptr) << "an exclusive image shields";
    // Mask 8 leaves out group 1, so the exclusive image is never walked and cannot shield.
    EXPECT_EQ(manager->FindClicked(255, 8, 3, 5, 5), &lower) << "unless it is not searched";

    // ObjectsAt collects hits in walk order and stops at the first exclusive one.
    const auto at = manager->ObjectsAt(255, 0xFFFF, 5, 5);
    ASSERT_EQ(at.size(), 1u) << "the walk stops after an exclusive hit";
    EXPECT_EQ(at[0], &image);
    image.exclusive = false;
    EXPECT_EQ(manager->ObjectsAt(255, 0xFFFF, 5, 5).size(), 3u);
}

TEST_F(ObjectManagerTest, UpdateAndDrawGiveTheViewAndSkipFixedObjectsInViewMode)
{
    FakeObject& scene = Add("scene", 1, 10);
    FakeObject& fixed = Add("fixed", 1, 1000);
    FakeObject& system = Add("system", 8, 10);
    FakeObject& other = Add("other", 12, 10);
    // The arguments are the view's x, y, zoomX, zoomY and angle, as the later checks read them
    // back.
    manager->SetViewTransform(5, 6, 2, 2, 0.25f);
    TObjectUpdateParams params;
    params.elapsed = 40;
    // The UpdateView mask leaves out group 8, so the system object gets no elapsed time.
    manager->UpdateObjects(params, group_masks::UpdateView);
    EXPECT_EQ(scene.updates, 40u);
    EXPECT_EQ(system.updates, 0u) << "system buttons are frozen in view mode";
    EXPECT_EQ(scene.updatedView.x, 5);
    // fixed has priority 1000, which the transform cases treat as screen-fixed; it is still
    // updated with the view set.
    EXPECT_EQ(fixed.updatedView.zoomX, 2) << "updates give everyone the view";
    manager->UpdateObjects(params, group_masks::Update);
    EXPECT_EQ(system.updates, 40u);
    EXPECT_EQ(other.updates, 0u) << "group 12 is in no pass";

    TARGB8888CellDraw draw;
    // With false, screen-fixed objects are skipped; with true they are drawn.
    manager->DrawObjects(draw, 255, group_masks::Draw, false, nullptr);
    EXPECT_EQ(scene.draws, 1);
    EXPECT_EQ(system.draws, 1);
    EXPECT_EQ(fixed.draws, 0) << "screen-fixed objects wait out view mode";
    EXPECT_EQ(other.draws, 0);
    EXPECT_EQ(scene.drawnView.angle, 0.25f);
    manager->DrawObjects(draw, 255, group_masks::Draw, true, nullptr);
    EXPECT_EQ(fixed.draws, 1);
    // The screen-fixed object is drawn with an identity view (zoom 1, offset 0) and gets the
    // manager's view back after drawing.
    EXPECT_EQ(fixed.drawnView.zoomX, 1) << "drawn without the view";
    EXPECT_EQ(fixed.drawnView.x, 0);
    EXPECT_EQ(fixed.View().x, 5) << "and given it back afterwards";
}

TEST_F(ObjectManagerTest, ViewTransformTakesScreenPointsIntoObjectSpace)
{
    struct Case
    {
        TObjectView view;
        int32_t priority;
        double x, y, wantX, wantY;
    };
    const Case cases[] = {
        {{0, 0, 1, 1, 0}, 0, 100, 50, 100, 50},
        {{10, -20, 1, 1, 0}, 0, 100, 50, 110, 30},
        {{0, 0, 2, 4, 0}, 0, 420, 280, 370, 250},      // (100, 40) from the centre
        {{0, 0, 1, 1, 0.25f}, 0, 420, 240, 320, 140},  // a quarter turn back
        {{0, 0, 0, 1, 0}, 0, 321, 240, 1320, 240},     // zoom 0 counts as 0.001
        {{0, 0, 0.00005f, 1, 0}, 0, 321, 240, 1320, 240},
        {{10, 10, 2, 2, 0.5f}, 1000, 7, 9, 7, 9},      // screen-fixed
    };
    for (const Case& c : cases) {
        FakeObject object("o", 1, c.priority);
        object.SetView(c.view);
        double x = c.x, y = c.y;
        object.TransformPoint(640, 480, x, y);
        EXPECT_NEAR(x, c.wantX, 1e-3) << c.view.zoomX << " " << c.view.angle;
        EXPECT_NEAR(y, c.wantY, 1e-3) << c.view.zoomX << " " << c.view.angle;
    }
}

TEST_F(ObjectManagerTest, ClearFreesEverythingAndRestoresTheDefaults)
{
    Add("a", 1);
    manager->SetViewTransform(1, 2, 3, 4, 5);
    manager->SetNavigationWeights(4, 7);
    EXPECT_EQ(manager->OnAxisWeight(), 4);
    // Each weight that is 0 or less falls back to its default: 1 on the axis, 10 off it.
    manager->SetNavigationWeights(0, -3);
    EXPECT_EQ(manager->OnAxisWeight(), 1) << "a weight of 0 or less takes the default";
    EXPECT_EQ(manager->OffAxisWeight(), 10);
    manager->SetNavigationWeights(4, 7);
    // Clear also resets the view transform, the navigation weights and the cached priority order.
    manager->Clear();
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_EQ(manager->FindObject("a", false), nullptr);
    EXPECT_EQ(manager->OnAxisWeight(), 1);
    EXPECT_EQ(manager->OffAxisWeight(), 10);
    EXPECT_EQ(manager->ViewTransform().zoomY, 1);
    EXPECT_TRUE(manager->SortByPriority().empty());
}

// --- Keyboard navigation over image elements.

class NavigationTest : public ObjectManagerTest
{
protected:
    // An enabled image at (x, y) with a navigation offset of (1, 1).
    TImageLib& Point(int x, int y, int tab = 0)
    {
        // Naming by Count keeps element names unique while points are added, since each add raises
        // the count.
        const std::string name = "0_p,"+ std::to_string(manager->Count());
        EXPECT_TRUE(manager->CreateObject("img", "p", name));
        auto* visual = dynamic_cast<TZanObjectDataVisual*>(manager->FindObject(name, false));
        TImageLib& element = visual->Element();
        // The element sits one pixel up and to the left, and the (1, 1) offset puts its navigation
        // point exactly at (x, y).
        element.SetX(x - 1);
        element.SetY(y - 1);
        element.SetNavigationOffset(1, 1);
        element.SetEnabled(true);
        element.SetTabNumber(tab);
        return element;
    }
    std::pair<int, int> Direction(int mx, int my, int dx, int dy)
    {
        int x = 0, y = 0;
        // x and y are filled with the chosen target; when nothing is chosen they return the cursor
        // itself.
        manager->NavigateDirection(mx, my, 255, dx, dy, x, y);
        return {x, y};
    }
    std::pair<int, int> Tab(int mx, int my, int step)
    {
        int x = 0, y = 0;
        manager->NavigateTab(mx, my, 255, step, x, y);
        return {x, y};
    }
};

TEST_F(NavigationTest, WithoutPointsOrWithOnlyANearOneTheCursorStays)
{
    EXPECT_EQ(Direction(100, 100, 1, 0), (std::pair{100, 100}));
    EXPECT_EQ(Tab(100, 100, 1), (std::pair{100, 100}));
    TImageLib& hidden = Point(300, 100);
    hidden.SetNavigationOffset(0, 0);
    EXPECT_EQ(Direction(100, 100, 1, 0), (std::pair{100, 100})) << "no offset: not a point";
    // (102, 101) is within 3 pixels of the cursor, so the cursor stays where it is.
    Point(102, 101);
    EXPECT_EQ(Direction(100, 100, 1, 0), (std::pair{100, 100})) << "within 3 pixels";
}

TEST_F(NavigationTest, DirectionPrefersPointsAheadAndInLine)
{
    Point(200, 100);
    Point(150, 160); // nearer in x but far off the line
    Point(50, 100);  // behind
    TImageLib& disabled = Point(120, 100);
    disabled.SetEnabled(false);
    TImageLib& masked = Point(130, 100);
    masked.SetInputMask(0x100);
    Point(700, 100); // beyond the screen
    // Moving right, (200, 100) wins. (150, 160) is 60 off the line, (50, 100) is behind, the
    // disabled point and the one whose input mask is outside the 255 mask are skipped, and (700,
    // 100) is past the 640-pixel width.
    EXPECT_EQ(Direction(100, 100, 1, 0), (std::pair{200, 100}));
    EXPECT_EQ(Direction(100, 100, -1, 0), (std::pair{50, 100}));
    EXPECT_EQ(Direction(100, 100, 0, 1), (std::pair{150, 160}));
    // Nothing above: the nearest point by weighted score alone.
    EXPECT_EQ(Direction(100, 100, 0, -1), (std::pair{50, 100}));
}

TEST_F(NavigationTest, TabStepsInTabOrderAndByHundreds)
{
    Point(10, 10, 2);
    Point(20, 10, 1);
    Point(30, 10, 101);
    Point(40, 10, 103);
    // The cursor at (300, 300) is on no point, so the nearest one, (40, 10), is chosen.
    EXPECT_EQ(Tab(300, 300, 1), (std::pair{40, 10})) << "no current point: the nearest";
    EXPECT_EQ(Tab(20, 10, 1), (std::pair{10, 10}));
    // Stepping back from tab 1, the lowest, wraps to the highest, 103.
    EXPECT_EQ(Tab(20, 10, -1), (std::pair{40, 10})) << "wraps around";
    // A step of 100 moves from tab 2 into the 1xx tabs.
    EXPECT_EQ(Tab(10, 10, 100), (std::pair{30, 10})) << "tab 2 -> the closest of 1xx";
    EXPECT_EQ(Tab(40, 10, 100), (std::pair{10, 10})) << "tab 103 -> 2, the closest to 3 of 1, 2";

    manager->Clear();
    Point(10, 10, 1);
    Point(20, 10, 2);
    Point(30, 10, 3);
    // With every tab below 100 there is only one group, so a step of 100 moves one tab, from 2 to
    // 3.
    EXPECT_EQ(Tab(20, 10, 100), (std::pair{30, 10})) << "one hundred-group: one step";
    // Stepping back by 100 from tab 1 wraps to tab 3.
    EXPECT_EQ(Tab(10, 10, -100), (std::pair{30, 10}));
}

TEST(StringListObject, SaveBlockRoundTripsAndRefusesImpossibleCounts)
{
    TZanObjectDataStringList list("0_l,0", kinds::List, 0);
    // The empty middle line checks that empty strings survive the round trip.
    list.Lines() = {"one", "", "three"};
    TMemoryStream stream;
    ASSERT_TRUE(list.SaveToStream(stream));
    stream.Seek(0);
    TZanObjectDataStringList back("0_l,0", kinds::List, 0);
    ASSERT_TRUE(back.LoadFromStream(stream));
    EXPECT_EQ(back.Lines(), list.Lines());
    EXPECT_EQ(back.Describe(), "Lines(3)");

    TMemoryStream bad;
    // The count 0x7FFFFFFF is followed by only two bytes, so the load is refused and the list
    // keeps its three lines.
    bad.WriteU32(0x7FFFFFFF);
    bad.WriteU16(0);
    bad.Seek(0);
    EXPECT_FALSE(back.LoadFromStream(bad));
    EXPECT_EQ(back.Lines().size(), 3u) << "unchanged";
}

TEST(SoundChannelObject, TakesItsChannelFromTheElementIndex)
{
    EXPECT_EQ(TZanObjectDataSound("0_snd,7", kinds::Snd, 0).Channel(), 7);
    // A name without a comma has no element index, so the channel is −1.
    EXPECT_EQ(TZanObjectDataSound("0_snd", kinds::Snd, 0).Channel(), -1);
    EXPECT_EQ(ElementIndexOfName("0_a,b,3"), -1);
    EXPECT_EQ(ElementIndexOfName("1_x,12"), 12);
}


TEST(ObjectManagerBlocks, SaveAndLoadGoThroughEachObjectsBlock)
{
    TZanObjectManager manager;
    ASSERT_TRUE(manager.CreateObject("list", "l", "0_l,0"));
    auto* list = dynamic_cast<TZanObjectDataStringList*>(manager.FindObject("0_l,0", false));
    ASSERT_NE(list, nullptr);
    list->Lines() = {"a", "bc"};
    TMemoryStream stream;
    // The save finds the object by its key, so the upper-case "0_L,0" reaches "0_l,0".
    manager.SaveObject(stream, "list", "l", "0_L,0");
    // A missing object still writes its kind's empty block.
    manager.SaveObject(stream, "list", "m", "0_m,0");
    // The 15 bytes read as: a 4-byte count, a 2-byte length for each of "a" and "bc" plus their 1
    // and 2 bytes, and a 4-byte empty block for m.
    EXPECT_EQ(stream.Size(), 4u + 2 + 1 + 2 + 2 + 4);

    TZanObjectManager other;
    stream.Seek(0);
    other.LoadObject(stream, "list", "l", "0_l,0");
    // Loading builds the object from its block, so m exists afterwards even though it was saved
    // only as an empty block.
    other.LoadObject(stream, "list", "m", "0_m,0");
    // Nothing is left over, so each load read exactly its own block.
    EXPECT_EQ(stream.Remaining(), 0u);
    auto* back = dynamic_cast<TZanObjectDataStringList*>(other.FindObject("0_l,0", false));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Lines(), (std::vector<std::string>{"a", "bc"}));
    ASSERT_NE(other.FindObject("0_m,0", false), nullptr);

    // A block that does not read back fails the whole load.
    TMemoryStream bad;
    // A count of 1000 with no lines behind it throws, and no object is left under that name.
    bad.WriteU32(1000);
    bad.Seek(0);
    EXPECT_THROW(other.LoadObject(bad, "list", "x", "0_x,0"), StreamError);
    EXPECT_EQ(other.FindObject("0_x,0", false), nullptr);
    // An unknown kind builds nothing and reads nothing.
    TMemoryStream none;
    other.LoadObject(none, "nosuchkind", "x", "0_x,0");
    EXPECT_EQ(other.FindObject("0_x,0", false), nullptr);
    // A name already taken: the loaded object is dropped.
    TMemoryStream again;
    // A zero count is a full empty list block; it is read, but the object already named 0_l,0
    // stays in place.
    again.WriteU32(0);
    again.Seek(0);
    other.LoadObject(again, "list", "l", "0_l,0");
    EXPECT_EQ(other.FindObject("0_l,0", false), back);
}

} // namespace
} // namespace tsukimi
