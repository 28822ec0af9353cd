/*
 * Builds an engine over a headless platform rooted in a temporary directory, with every script
 * replaced by a 64x48 TNullScript whose pointer the fixture keeps. The constructor wires the
 * script and screen factories and makes game data open without checking. Boot installs the
 * game-definition hook and runs one idle pass, and Ticks runs further passes. The accessors
 * static_cast the platform's parts to the headless types.
 */
#include "support/EngineFixture.h"

#include "data/PackWriter.h"

namespace tsukimi::testing {

EngineFixture::EngineFixture(uint32_t clockStart)
{
    platform = platform::CreateHeadlessPlatform(dir.Str(), clockStart);
    Dialogs().SetQuiet(true);
    TZanSystemParts parts;
    // The script named GameThread is kept as game. Any other name overwrites system, so the last
    // such script created wins.
    parts.Scripts = [this](const std::string& name, TZanScriptInterface*, TZanScriptHost&) {
        auto script = std::make_unique<TNullScript>(name, 64, 48);
        (name == "GameThread" ? game : system) = script.get();
        return std::unique_ptr<TZanScriptInterface>(std::move(script));
    };
    // screens is read each time the engine asks, so a test may set it any time before then.
    // Leaving it unset gives a null screen.
    parts.Screens = [this](TEngineMode which) {
        return screens ? screens(which) : std::unique_ptr<TSystemScreen>{};
    };
    form = std::make_unique<TForm1>(*platform, parts);
    // The packs are taken as present without being opened.
    form->Hooks().OpenGameData = [] { return true; };
}

void EngineFixture::WritePack(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<TPackSource> sources;
    // Pack sources hold bytes, so each string's characters are copied into a uint8_t vector.
    for (const auto& [name, bytes] : entries)
        sources.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    TPackWriteOptions options;
    options.compression = PackCompression::None;
    options.scramble = 0;
    const TBuiltPack built = BuildPack(sources, options);
    dir.Write("GameData/data0.pack", std::string(built.pack.begin(), built.pack.end()));
}

void EngineFixture::RecreateForm()
{
    // Only the platform is passed in, so the new form has no injected script or screen factories
    // and no hooks. game and system are not updated by it.
    form = std::make_unique<TForm1>(*platform);
}

void EngineFixture::Boot(const std::function<void(TSystemData&)>& configure)
{
    // configure is captured by copy, so the hook holds its own function object and does not depend
    // on the caller's.
    form->Hooks().LoadGameDefinition = [this, configure] {
        // Set before configure runs, so configure can still change them.
        form->Settings().Game.ScreenWidth = 64;
        form->Settings().Game.ScreenHeight = 48;
        if (configure)
            configure(form->Settings());
        return true;
    };
    form->AppIdle();
}

void EngineFixture::Ticks(int count)
{
    for (int i = 0; i < count; ++i)
        form->AppIdle();
}

platform::VirtualClock& EngineFixture::Clock()
{
    return static_cast<platform::VirtualClock&>(*platform->clock);
}

platform::HeadlessWindow& EngineFixture::Window()
{
    return static_cast<platform::HeadlessWindow&>(*platform->window);
}

platform::HeadlessDialogs& EngineFixture::Dialogs()
{
    return static_cast<platform::HeadlessDialogs&>(*platform->dialogs);
}

platform::HeadlessPresenter& EngineFixture::Presenter()
{
    return static_cast<platform::HeadlessPresenter&>(*platform->presenter);
}

} // namespace tsukimi::testing
