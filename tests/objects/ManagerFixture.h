/*
 * Builds a test scene in which one TZanScript runs over a MapSource and drives its own
 * TZanObjectManager, on a screen 64 pixels wide and of a chosen height. The constructor fills an
 * object environment and lets the caller adjust it. It then builds the manager from that
 * environment, copies the screen size and channel counts into the script config, and initialises
 * the script with services that point at the scene's own input, logs and a fixed clock. Tests then
 * call Go to jump to a label and Tick to advance frames, and read results back through Int, Str,
 * Element and Pixel. The host records every reported error.
 */
#pragma once
// An interpreter with a real object manager over in-memory scripts, on a
// 64 x 48 screen, for the object tests.
#include "graphics/FontTable.h"
#include "objects/ObjectDataVisual.h"
#include "objects/ObjectKinds.h"
#include "objects/ZanObjectManager.h"
#include "platform/fonts/Fonts.h"
#include "script/ScriptFakes.h"
#include "script/ZanScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tsukimi::testing {

class ErrorHost : public RecordingHost
{
public:
    // Counts only exact matches among the recorded errors; a message that differs in any character
    // does not count.
    int CountOf(std::string_view text) const
    {
        return static_cast<int>(std::count(errors.begin(), errors.end(), text));
    }
};

// A font table over the box faces (every character a box).
struct BoxFontTable
{
    // The table is built with "Box" as its default font, so any text the tests lay out uses the
    // box faces.
    BoxFontTable()
    {
        TFontBuildInput input;
        input.defaultFont = "Box";
        table.BuildFonts(input);
    }
    // faces is declared before table because table is constructed from *faces, and members are
    // initialised in declaration order.
    std::unique_ptr<platform::Fonts> faces = platform::CreateBoxFonts();
    TFontTable table{*faces};
};

// The pointer where a test puts it; queued codes pass one test each.
class PointerInput : public QueuedInput
{
public:
    // The pointer starts at (0, 0), so hover positions are known until a test moves it.
    PointerInput() { x = y = 0; }
};

// One interpreter ("GameThread" or another name) with its own manager.
struct ScriptedScene
{
    static constexpr int Width = 64, Height = 48;

    // partner's script is handed to Initialize so that two scenes can be linked, and height
    // replaces only the screen height; the width stays 64.
    explicit ScriptedScene(MapSource& source, std::string name = "GameThread",
                           ScriptedScene* partner = nullptr, int height = Height,
                           TZanScriptConfig config = {},
                           const std::function<void(TObjectEnvironment&)>& configure = {},
                           TSoundInterface* sound = nullptr, platform::FileSystem* files = nullptr)
    {
        TObjectEnvironment environment;
        environment.screenWidth = Width;
        environment.screenHeight = height;
        // configure runs before the manager is built, so fonts, sound, backlog or utility hosts it
        // sets reach the manager; setting them later would not.
        if (configure) configure(environment);
        objects = std::make_unique<TZanObjectManager>(environment);
        config.ScreenWidth = Width;
        config.ScreenHeight = height;
        // The channel counts are read from the environment after configure has run, so the script
        // and the manager agree on them.
        config.Images.streamChannels = environment.streamChannels;
        config.Images.effectChannels = environment.effectChannels;
        script = std::make_unique<TZanScript>(name, &source, &host, objects.get(), config);
        TZanScriptServices services;
        services.Input = &input;
        services.ReadLog = &readLog;
        services.FileLog = &fileLog;
        services.Sound = sound;
        services.Files = files;
        // A fixed clock value keeps every result that depends on the time the same from run to
        // run.
        services.Now = [] { return 46000.5; }; // 2025-12-09 12:00
        // A failed Initialize is recorded as a test failure, but construction still completes.
        EXPECT_TRUE(script->Initialize(partner ? partner->script.get() : nullptr, services));
        // Registers ClickCode under the name "click", so a queued ClickCode reaches the script as
        // a click.
        script->KeyMap().AddKey(ClickCode, "click", "", "", "");
    }
    void Go(std::string_view label = "@@main", std::string_view file = "test.s")
    {
        // With the defaults this runs the line \go,@@main,"test.s".
        script->ExecuteLine("\\go," + std::string(label) + ",\"" + std::string(file) + "\"");
    }
    void Tick(uint32_t ms = 16, int frames = 1)
    {
        // Each frame gets the same ms, so Tick(16, 2) runs two 16 ms frames and Tick(0) runs
        // script lines without advancing time.
        for (int i = 0; i < frames; ++i) script->Tick(ms, true, true);
    }
    int32_t Int(std::string_view expression) { return script->Evaluate(expression).Number; }
    std::string Str(std::string_view expression) { return script->Evaluate(expression).Text; }
    TImageLib& Element(std::string_view objectName)
    {
        // A missing or non-visual object gives null. The test then fails, but the shared static
        // empty TImageLib is returned so the caller still gets a reference.
        auto* visual = dynamic_cast<TZanObjectDataVisual*>(objects->FindObject(objectName, true));
        EXPECT_NE(visual, nullptr) << objectName;
        static TImageLib none;
        return visual ? visual->Element() : none;
    }
    uint32_t Pixel(int x, int y) const
    {
        // The frame is indexed row by row using stride, which can be wider than the screen;
        // callers must keep x and y inside the frame.
        const platform::FrameView frame = script->Graphic();
        return frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.stride) +
                            static_cast<size_t>(x)];
    }

    // The script holds pointers to host, input, the logs and objects. Because it is declared last,
    // it is destroyed first, before anything it points to.
    ErrorHost host;
    PointerInput input;
    TLabelLog readLog, fileLog;
    std::unique_ptr<TZanObjectManager> objects;
    std::unique_ptr<TZanScript> script;
};

} // namespace tsukimi::testing
