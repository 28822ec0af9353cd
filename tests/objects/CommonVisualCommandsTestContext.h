#pragma once
// A stand-in for the interpreter side of object commands: arguments are
// integer or quoted string literals, results and reports are recorded, and
// file names resolve through a set of existing names.
#include "objects/ObjectCommandContext.h"
#include "platform/system/TextCodec.h"
#include "script/ReturnValue.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tsukimi::testing {

class TFakeCommandContext final : public TObjectCommandContext
{
public:
    TReturnValue Argument(const TCommandTokens& tokens, size_t i) override
    {
        ++evaluated;
        if (i >= tokens.size()) return TReturnValue::Integer(0);
        return Evaluate(tokens[i]);
    }
    TReturnValue Evaluate(std::string_view text) override
    {
        if (text.empty()) return TReturnValue::Integer(0);
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            return TReturnValue::String(std::string(text.substr(1, text.size() - 2)));
        return TReturnValue::IntegerText(ScriptTextToInt(text));
    }
    void ClearResults(bool strings, bool integers, bool objects) override
    {
        if (strings) resultStr.fill({});
        if (integers) resultInt.fill(0);
        if (objects) ++objectClears;
        ++clears;
    }
    void SetResultInt(int index, int32_t value) override
    {
        if (index >= 0 && index < 16) resultInt[static_cast<size_t>(index)] = value;
    }
    void SetResultStr(int index, std::string_view value) override
    {
        if (index >= 0 && index < 16) resultStr[static_cast<size_t>(index)] = std::string(value);
    }
    // Reports are Shift-JIS like every engine text; kept here in UTF-8 so
    // that the tables read as written.
    void Report(std::string_view message) override
    {
        reports.push_back(platform::SjisToUtf8(message));
    }
    std::string ResolveFile(std::string_view name) override
    {
        resolveRequests.emplace_back(name);
        const std::string key = folder + std::string(name);
        return files.count(key) != 0 ? key : std::string();
    }
    uint32_t InputMask() const override { return inputMask; }
    void MousePosition(int& x, int& y) const override
    {
        x = mouseX;
        y = mouseY;
    }

    // Fills the result arrays with marks so that a clear can be seen.
    void MarkResults()
    {
        resultInt.fill(-7);
        resultStr.fill("old");
    }

    std::array<int32_t, 16> resultInt{};
    std::array<std::string, 16> resultStr{};
    std::vector<std::string> reports;
    std::vector<std::string> resolveRequests;
    std::set<std::string> files; // names ResolveFile finds, with the folder
    std::string folder;          // prefix ResolveFile puts before a found name
    uint32_t inputMask = 255;
    int mouseX = -10000, mouseY = -10000;
    int clears = 0, objectClears = 0, evaluated = 0;
};

// Splits "\cmd,a,b" at the commas outside double quotes into at least
// nine tokens.
inline TCommandTokens Tokens(std::string_view line)
{
    TCommandTokens tokens(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted)
            tokens.emplace_back();
        else
            tokens.back() += c;
    }
    if (tokens.size() < 9) tokens.resize(9);
    return tokens;
}

} // namespace tsukimi::testing

// ---------------------------------------------------------------------------
// An element over an in-memory game folder, driven line by line.
#include "data/FakeFileSystem.h"
#include "data/GameData.h"
#include "graphics/PngWriter.h"
#include "objects/CommonVisualCommands.h"
#include "scene/AnimationWriter.h"
#include "scene/ImageLib.h"
#include "script/ZanScript.h"

#include <gtest/gtest.h>

namespace tsukimi::testing {

inline std::vector<uint8_t> SolidPng(int width, int height)
{
    const std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height),
                                       0xFF336699u);
    return EncodePng(pixels.data(), width, height, width, false).value();
}

// A ".b" file with the motions named in order, one layer of default keys each.
inline std::vector<uint8_t> MotionsFile(const std::vector<std::string>& names,
                                        std::string properties = {})
{
    TABMPData10 data("", false);
    data.width = 64;
    data.height = 48;
    data.length = 2500;
    data.properties = std::move(properties);
    for (const std::string& name : names) {
        auto motion = std::make_unique<TABMPMotion10>("", false);
        motion->name = name;
        auto layer = std::make_unique<TABMPLayer10>("", false);
        layer->ResetToDefaults();
        motion->layers.push_back(std::move(layer));
        data.motions.push_back(std::move(motion));
    }
    return WriteAnimationFile(data, TABMPImage10("", false), TABMPSound10("", false));
}

class VisualCommandFixture : public ::testing::Test
{
protected:
    static constexpr int StreamChannels = 16, EffectChannels = 15;

    VisualCommandFixture()
    {
        AddFile("bg\\a.png", SolidPng(100, 50));
        AddFile("bg\\b.png", SolidPng(20, 10));
        AddFile("ev\\c.png", SolidPng(30, 40));
        AddFile("se\\click.ogg", std::vector<uint8_t>{'O', 'g', 'g', 'S'});
        AddFile("anim\\m.b", MotionsFile({"base", "*Enable", "*Disable", "walk"}));
    }

    TImageLibContext Context()
    {
        TImageLibContext c;
        c.data = &data_;
        c.streamChannels = StreamChannels;
        c.effectChannels = EffectChannels;
        return c;
    }
    // A file both in the game data and known to the path resolver.
    void AddFile(const std::string& name, std::vector<uint8_t> bytes)
    {
        disk_.Put(name, std::move(bytes));
        context.files.insert(name);
    }
    bool Run(std::string_view line)
    {
        const TCommandTokens tokens = Tokens(line);
        return RunCommonVisualCommand(context, element, view, 800, 600,
                                      TZanScript::CommandCode(tokens[0]), tokens);
    }
    void RunAll(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            ASSERT_TRUE(Run(line)) << line;
    }
    std::vector<int32_t> Ints(size_t count) const
    {
        return {context.resultInt.begin(),
                context.resultInt.begin() + static_cast<std::ptrdiff_t>(count)};
    }

    FakeFileSystem disk_;
    TGameData data_{disk_};

public:
    TFakeCommandContext context;
    TImageLib element{Context()};
    TObjectView view;
};

} // namespace tsukimi::testing
