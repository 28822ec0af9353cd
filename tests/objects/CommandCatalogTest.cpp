// The command catalog the script checker knows commands from agrees with
// the handlers built so far: every name it lists for them is taken.
#include "objects/CommandCatalog.h"
#include "objects/ManagerFixture.h"
#include "script/InterpreterMessages.h"

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;
namespace msg = interpreter_messages;

bool TakesKind(const TCommandSet& set, std::string_view kind)
{
    for (size_t start = 0; start < set.Kinds.size();) {
        size_t end = set.Kinds.find(' ', start);
        if (end == std::string_view::npos) end = set.Kinds.size();
        if (set.Kinds.substr(start, end - start) == kind) return true;
        start = end + 1;
    }
    return false;
}

TEST(CommandCatalog, EveryNameListedForABuiltKindIsTakenByItsHandlers)
{
    for (const std::string_view kind : {"", "img", "path"}) {
        SCOPED_TRACE(kind.empty() ? "no object" : kind);
        for (const TCommandSet& set : CommandSets()) {
            if (!TakesKind(set, kind) && !(kind.empty() && set.Kinds.empty())) continue;
            for (const std::string_view name : CommandNames(set)) {
                MapSource source;
                ScriptedScene scene(source);
                if (!kind.empty()) scene.script->ExecuteText("\\gvar," + std::string(kind) + ",x\\scp,x");
                if (kind == "path") scene.script->ExecuteText("\\scp,path");
                scene.host.errors.clear();
                scene.script->ExecuteLine("\\" + std::string(name));
                const std::string lacks = std::string(msg::ObjectLacksCommandHead) +
                                          std::string(kind.empty() ? "none" : kind) +
                                          std::string(msg::ObjectLacksCommandTail);
                EXPECT_FALSE(scene.host.Has(lacks)) << "\\" << name;
                EXPECT_FALSE(scene.host.Has(msg::NoTarget)) << "\\" << name;
            }
        }
    }
}

TEST(CommandCatalog, KnowsCommandsByTheirFirstFourLetters)
{
    for (const auto& [name, known] : {std::pair<std::string_view, bool>{"subroutine", true},
                                      {"waitt", true},
                                      {"?p3", true},
                                      {"clkk", false},
                                      {"stp", false}})
        EXPECT_EQ(IsKnownCommandCode(TZanScript::CommandCode("\\" + std::string(name))), known) << name;
}

} // namespace
} // namespace tsukimi
