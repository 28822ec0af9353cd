// Object arrays at scale: every object is found by its name and the passes
// run in time proportional to the number of objects, and object arrays
// count against the scripts' memory budget at what their objects really
// hold.
#include "ManagerFixture.h"
#include "data/TextHelpers.h"
#include "script/InterpreterMessages.h"

#include <malloc.h>

namespace tsukimi::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool HeapIsMeasurable = false; // the sanitizer's allocator keeps its own books
#else
constexpr bool HeapIsMeasurable = true;
#endif

// Before the objects had an index by name, making these took minutes (each
// insertion searched the whole list) and so did every frame (the priority
// order was a selection sort); run with a time limit (see CMakeLists.txt).
TEST(ManyObjects, DISABLED_AreMadeFoundSortedAndFreedInLinearTime)
{
    MapSource source;
    source.Put("test.s", "@@main\n\\clk\n");
    ScriptedScene scene(source);
    scene.Go();
    const int builtIn = scene.objects->Count();
    scene.script->ExecuteLine("\\gvar,list,p[1000,200]");
    scene.script->ExecuteLine("\\gvar,list,q[1000]");
    ASSERT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
    ASSERT_EQ(scene.objects->Count(), builtIn + 201000);
    scene.Tick(16, 3);
    for (const char* name : {"0_p,0", "0_P,123456", "0_p,199999", "0_q,999"}) {
        const TZanObjectDataCustom* object = scene.objects->FindObject(name, true);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->Key(), LowerText(name));
    }
    // Equal priorities: the last object first, then the list in order.
    const std::vector<int>& order = scene.objects->SortByPriority();
    ASSERT_EQ(order.size(), static_cast<size_t>(builtIn + 201000));
    EXPECT_EQ(order[0], builtIn + 200999);

    // Freed from before other objects; their places shift, their names stay.
    scene.script->ExecuteLine("\\del,p");
    EXPECT_EQ(scene.objects->Count(), builtIn + 1000);
    EXPECT_EQ(scene.objects->FindObject("0_p,5", true), nullptr);
    EXPECT_EQ(scene.objects->IndexOfName("0_q,0", true), builtIn);
    scene.Tick(16, 2);
    EXPECT_TRUE(scene.host.errors.empty());
}

TEST(ObjectMemory, ObjectArraysCountWhatTheirObjectsHold)
{
    MapSource source;
    ScriptedScene scene(source);
    const std::shared_ptr<TScriptMemoryBudget>& budget = scene.script->MemoryBudget();
    for (const char* kind : {"img", "btn", "list", "timer"}) {
        SCOPED_TRACE(kind);
        const uint64_t charged = budget->Used();
        const size_t heap = mallinfo2().uordblks;
        scene.script->ExecuteLine(std::string("\\gvar,") + kind + ",many[2000]");
        const double perObject = static_cast<double>(budget->Used() - charged) / 2000;
        if (HeapIsMeasurable) {
            const double real = static_cast<double>(mallinfo2().uordblks - heap) / 2000;
            EXPECT_GT(perObject, real * 0.75) << "real " << real;
            EXPECT_LT(perObject, real * 1.5) << "real " << real;
        }
        EXPECT_GT(perObject, 200);
        scene.script->ExecuteLine("\\del,many");
        EXPECT_EQ(budget->Used(), charged);
    }

    // 100,000 images hold more than the default budget: refused before any
    // is made.
    const int count = scene.objects->Count();
    const uint64_t used = budget->Used();
    scene.script->ExecuteLine("\\gvar,img,p[1000,100]");
    EXPECT_EQ(scene.host.errors,
              std::vector<std::string>{std::string(interpreter_messages::OutOfMemory) + "\\gvar,img,p[1000,100]"});
    EXPECT_EQ(scene.objects->Count(), count);
    EXPECT_EQ(budget->Used(), used);
}

} // namespace
} // namespace tsukimi::testing
