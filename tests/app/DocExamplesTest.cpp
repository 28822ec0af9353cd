// Runs the runnable examples of the author's reference, docs/scripting.md.
//
// A runnable example is a ```tsukimi block followed (after blank lines
// only) by an ```expect block of `name = value` lines. The example is packed
// as StartUp.s (converted to Shift-JIS; "@@reset" and "@@top" are put in
// front unless it has its own "@@top"), run on the real interpreters for a
// few seconds of game time with a click every ten frames, and then every
// `name` (any expression) must evaluate to `value`: a decimal number, or a
// text in double quotes. No script error may be reported.
#include "platform/system/TextCodec.h"
#include "script/ZanScript.h"
#include "sound/OggEncoder.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef TSUKIMI_TEST_SOURCE_DIR
#define TSUKIMI_TEST_SOURCE_DIR "."
#endif

namespace tsukimi {
namespace {

using testing::EngineFixture;

struct TExpectation
{
    std::string name;
    bool text = false;
    std::string value;
};

struct TDocExample
{
    int line = 0; // of the ```tsukimi fence, 1-based
    std::string script;
    std::vector<TExpectation> expect;
};

std::string Trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Returns false with `error` naming the line when an expect line is malformed.
bool ParseExpectation(const std::string& line, TExpectation& out, std::string& error)
{
    const size_t eq = line.rfind(" = ");
    if (eq == std::string::npos) {
        error = "an expect line is 'name = value': " + line;
        return false;
    }
    out.name = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 3));
    out.text = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    out.value = out.text ? value.substr(1, value.size() - 2) : value;
    return !out.name.empty();
}

std::vector<TDocExample> ExtractExamples(const std::string& markdown, std::string& error)
{
    std::vector<std::string> lines;
    std::istringstream in(markdown);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::vector<TDocExample> out;
    auto block = [&](size_t& i) {
        std::string body;
        for (++i; i < lines.size() && Trim(lines[i]) != "```"; ++i)
            body += lines[i] + "\n";
        ++i;
        return body;
    };
    for (size_t i = 0; i < lines.size();) {
        if (Trim(lines[i]) != "```tsukimi") {
            ++i;
            continue;
        }
        TDocExample example;
        example.line = static_cast<int>(i) + 1;
        example.script = block(i);
        size_t next = i;
        while (next < lines.size() && Trim(lines[next]).empty())
            ++next;
        if (next >= lines.size() || Trim(lines[next]) != "```expect")
            continue; // shown only
        i = next;
        std::istringstream expect(block(i));
        for (std::string line; std::getline(expect, line);) {
            if (Trim(line).empty())
                continue;
            TExpectation e;
            if (!ParseExpectation(line, e, error))
                return {};
            example.expect.push_back(e);
        }
        out.push_back(std::move(example));
    }
    return out;
}

std::string ReadDoc()
{
    const char* source = std::getenv("TSUKIMI_SOURCE");
    std::ifstream in(std::string(source && *source ? source : TSUKIMI_TEST_SOURCE_DIR) + "/docs/scripting.md",
                     std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The example as the engine reads it: Shift-JIS with CR LF line ends.
std::string StartUpFor(const std::string& script)
{
    std::string text = script.find("@@top") == std::string::npos ? "@@reset\n\\go,@@top\n@@top\n" : "";
    text += script;
    std::string crlf;
    for (const char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return platform::Utf8ToSjis(crlf);
}

// "sound\tone.ogg" of the examples: two seconds of 440 Hz, 44100 Hz stereo.
const std::string& ToneOgg()
{
    static const std::string tone = [] {
        std::vector<int16_t> samples(88200 * 2);
        for (size_t i = 0; i < 88200; ++i)
            samples[2 * i] = samples[2 * i + 1] =
                static_cast<int16_t>(std::lround(8000.0 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / 44100.0)));
        const std::vector<uint8_t> bytes = EncodeOggVorbis(samples, 2, 44100, 0.4f, {});
        return std::string(bytes.begin(), bytes.end());
    }();
    return tone;
}

void RunExample(const TDocExample& example)
{
    EngineFixture f;
    f.WritePack({{"system\\etc\\game.dat", "GameTitle=Docs\r\nScreenWidth=64\r\nScreenHeight=48\r\n"},
                 {"startup.s", StartUpFor(example.script)},
                 {"sound\\tone.ogg", ToneOgg()},
                 {"sysstartup.s", "@@none\r\n"}});
    f.RecreateForm();
    f.form->AppIdle();
    ASSERT_EQ(f.form->BootState(), 1u);
    for (int frame = 0; frame < 200; ++frame) {
        if (frame % 10 == 5 && frame < 150) {
            platform::Event e;
            e.kind = platform::EventKind::MouseDown;
            e.x = 1;
            e.y = 1;
            f.Window().Inject(e);
            e.kind = platform::EventKind::MouseUp;
            f.Window().Inject(e);
        }
        for (const auto& event : f.Window().PollEvents())
            f.form->Dispatch(event);
        f.form->AppIdle();
    }
    const auto& errors = f.Engine().ScriptErrors();
    for (const auto& error : errors)
        ADD_FAILURE() << "script error: " << platform::SjisToUtf8(error);
    auto& script = dynamic_cast<TZanScript&>(f.Engine().GameScript());
    for (const auto& e : example.expect) {
        const TReturnValue value = script.Evaluate(platform::Utf8ToSjis(e.name));
        if (e.text)
            EXPECT_EQ(platform::SjisToUtf8(value.Text), e.value) << e.name;
        else
            EXPECT_EQ(std::to_string(value.Number), e.value) << e.name;
    }
}

TEST(DocExamples, ExtractionFindsBlocksAndTheirExpectations)
{
    std::string error;
    const auto examples = ExtractExamples("text\n```tsukimi\n\\cal,a=1\n```\n\n```expect\na = 1\ns = \"x y\"\n```\n"
                                          "```tsukimi\nshown only\n```\nmore\n```expect\nb = 2\n```\n",
                                          error);
    ASSERT_EQ(examples.size(), 1u) << error;
    EXPECT_EQ(examples[0].line, 2);
    EXPECT_EQ(examples[0].script, "\\cal,a=1\n");
    ASSERT_EQ(examples[0].expect.size(), 2u);
    EXPECT_EQ(examples[0].expect[1].name, "s");
    EXPECT_TRUE(examples[0].expect[1].text);
    EXPECT_EQ(examples[0].expect[1].value, "x y");
    EXPECT_TRUE(ExtractExamples("```tsukimi\nx\n```\n```expect\nno equals sign\n```\n", error).empty());
    EXPECT_FALSE(error.empty());
}

TEST(DocExamples, EveryRunnableExampleOfTheScriptingReferenceGivesItsValues)
{
    const std::string doc = ReadDoc();
    ASSERT_FALSE(doc.empty()) << "docs/scripting.md not found (TSUKIMI_SOURCE)";
    std::string error;
    const auto examples = ExtractExamples(doc, error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_GE(examples.size(), 10u) << "the reference keeps its examples runnable";
    for (const auto& example : examples) {
        SCOPED_TRACE("docs/scripting.md:" + std::to_string(example.line));
        RunExample(example);
    }
}

} // namespace
} // namespace tsukimi
