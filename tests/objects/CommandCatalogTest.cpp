// The command catalog the script checker knows commands from agrees with the
// handlers, for every kind built so far: each command a kind's handler takes
// is in the kind's catalog entry, and each catalog entry reaches a handler,
// so `--check` never calls a working command unknown nor lets a dead one by.
#include "objects/CommandCatalog.h"
#include "data/FakeFileSystem.h"
#include "data/GameData.h"
#include "objects/ManagerFixture.h"
#include "platform/audio/Audio.h"
#include "platform/process/Clock.h"
#include "script/CommandCodes.h"
#include "script/InterpreterMessages.h"
#include "sound/Sound.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#ifndef TSUKIMI_TEST_SOURCE_DIR
#define TSUKIMI_TEST_SOURCE_DIR "."
#endif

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

// The catalog's names for a kind ("" the commands that need no object), by
// packed code.
std::map<uint32_t, std::string> CatalogOf(std::string_view kind)
{
    std::map<uint32_t, std::string> names;
    for (const TCommandSet& set : CommandSets()) {
        if (kind.empty() ? !set.Kinds.empty() : !TakesKind(set, kind)) continue;
        for (const std::string_view name : CommandNames(set))
            names.emplace(PackCommand(name), name);
    }
    return names;
}

// Every name a handler could compare a command with: the catalog's, and
// every string literal shaped like a command name in the interpreter's and
// the objects' sources (handlers compare codes packed from such literals).
std::map<uint32_t, std::string> CandidateNames()
{
    std::map<uint32_t, std::string> names = CatalogOf("");
    for (const TCommandSet& set : CommandSets())
        for (const std::string_view name : CommandNames(set))
            names.emplace(PackCommand(name), name);
    const char* source = std::getenv("TSUKIMI_SOURCE");
    const std::filesystem::path root = source && *source ? source : TSUKIMI_TEST_SOURCE_DIR;
    const std::regex literal("\"(\\??[a-z][a-z0-9]{0,7})\"");
    size_t files = 0;
    for (const char* folder : {"src/objects", "src/script"}) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder, ec)) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string body = text.str();
            for (auto it = std::sregex_iterator(body.begin(), body.end(), literal);
                 it != std::sregex_iterator(); ++it)
                names.emplace(PackCommand((*it)[1].str()), (*it)[1].str());
            ++files;
        }
    }
    EXPECT_GT(files, 20u) << "the sources were not found under " << root;
    return names;
}

// The real sound services (the channel kinds take nothing without them)
// on the recording device.
struct SoundServices
{
    SoundServices()
    {
        dsound.DebugOption = 0;
        EXPECT_TRUE(dsound.Initialize());
        TSoundEnvironment env;
        env.data = &data;
        env.clock = &clock;
        sound = std::make_unique<TSound>(dsound, env, 16384, 1 << 20);
    }
    platform::VirtualClock clock{10000};
    platform::RecordingAudio audio{clock};
    TDDSD7 dsound{&audio, 16};
    testing::FakeFileSystem files;
    TGameData data{files};
    std::unique_ptr<TSound> sound;
};

// An interpreter with one object of a kind as its target.
class KindScene
{
public:
    KindScene(const TObjectKindInfo& kind, TSound& sound) : kind_(kind), sound_(sound) { Make(); }

    // Whether the target's handler takes the command (its arguments may
    // still be wrong). A command that ends or resets the interpreter, or
    // drops the target, is tried again on a fresh one, which then makes way
    // for another.
    bool Takes(std::string_view name)
    {
        const bool taken = Run(name);
        if (!Run("zzqx")) return taken;
        Make();
        const bool again = Run(name);
        Make();
        return again;
    }

private:
    void Make()
    {
        source_ = std::make_unique<MapSource>();
        scene_ = std::make_unique<ScriptedScene>(
            *source_, "GameThread", nullptr, ScriptedScene::Height, TZanScriptConfig{},
            [this](TObjectEnvironment& e) { e.sound = &sound_; }, &sound_);
        if (kind_.kindClass == TKindClass::User)
            scene_->script->ExecuteText("\\gvar," + std::string(kind_.name) + ",x\\scp,x");
        else
            scene_->script->ExecuteText("\\scp," + std::string(kind_.variable));
        lacks_ = std::string(msg::ObjectLacksCommandHead) + std::string(kind_.name) +
                 std::string(msg::ObjectLacksCommandTail);
    }
    bool Run(std::string_view name)
    {
        scene_->host.errors.clear();
        scene_->script->ExecuteLine("\\" + std::string(name));
        return !scene_->host.Has(lacks_) && !scene_->host.Has(msg::NoTarget);
    }

    const TObjectKindInfo& kind_;
    TSound& sound_;
    std::unique_ptr<MapSource> source_;
    std::unique_ptr<ScriptedScene> scene_;
    std::string lacks_;
};

// The kinds that take every command ("tcp") or whose commands a loaded
// library defines are left out: the catalog does not count them.
bool Checked(const TObjectKindInfo& kind)
{
    return kind.kindClass != TKindClass::Dll && kind.number != kinds::Tcp;
}

TEST(CommandCatalog, EveryBuiltKindTakesExactlyItsCatalogEntry)
{
    const std::map<uint32_t, std::string> candidates = CandidateNames();
    const std::map<uint32_t, std::string> global = CatalogOf("");
    SoundServices services;
    std::set<std::string_view> built;
    for (const TObjectKindInfo& kind : ObjectKinds()) {
        if (!Checked(kind)) continue;
        SCOPED_TRACE(kind.name);
        const std::map<uint32_t, std::string> catalog = CatalogOf(kind.name);
        KindScene scene(kind, *services.sound);
        std::set<uint32_t> taken;
        for (const auto& [code, name] : candidates)
            if (!global.count(code) && scene.Takes(name)) taken.insert(code);
        if (taken.empty()) continue; // not built yet
        built.insert(kind.name);
        for (const uint32_t code : taken)
            EXPECT_TRUE(catalog.count(code))
                << "\\" << candidates.at(code) << " is taken but not in the catalog";
        for (const auto& [code, name] : catalog)
            EXPECT_TRUE(global.count(code) || taken.count(code))
                << "\\" << name << " is listed but not taken";
    }
    // The kinds the object dispatch has handlers for are all found built.
    for (const std::string_view kind :
         {"sys", "snd", "dsnd", "img", "msg", "btn", "bar", "eff", "scsr", "csr", "cam", "path",
          "simg", "sbtn", "dlg", "slog", "flog", "skey", "dat", "sdat", "mdat"})
        EXPECT_TRUE(built.count(kind)) << kind;
}

TEST(CommandCatalog, TheCommandsWithoutAnObjectAreExactlyTheGlobalOnes)
{
    const std::map<uint32_t, std::string> global = CatalogOf("");
    for (const auto& [code, name] : CandidateNames()) {
        MapSource source;
        ScriptedScene scene(source);
        scene.host.errors.clear();
        scene.script->ExecuteLine("\\" + name);
        EXPECT_EQ(!scene.host.Has(msg::NoTarget), global.count(code) != 0) << "\\" << name;
    }
}

TEST(CommandCatalog, KnowsCommandsByTheirFirstFourLetters)
{
    for (const auto& [name, known] : {std::pair<std::string_view, bool>{"subroutine", true},
                                      {"waitt", true},
                                      {"?p3", true},
                                      {"clkk", false},
                                      {"stp", false}})
        EXPECT_EQ(IsKnownCommandCode(TZanScript::CommandCode("\\" + std::string(name))), known)
            << name;
}

} // namespace
} // namespace tsukimi
