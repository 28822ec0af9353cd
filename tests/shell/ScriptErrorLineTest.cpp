// The script-error line on standard error: the English gloss after each
// message the engine knows (whatever it appends), only for readers whose
// locale is not Japanese, and file names as the game's data folder spells
// them.
#include "shell/ScriptErrorLine.h"

#include "platform/files/FileSystem.h"
#include "platform/system/TextCodec.h"
#include "script/InterpreterMessages.h"
#include "script/MessageGlosses.h"
#include "script/ScriptMessages.h"
#include "shell/AuthorFileName.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using testing::TempDir;

TEST(MessageGlosses, EveryMessageOfTheReaderEvaluatorAndInterpreterHasAGloss)
{
    namespace im = interpreter_messages;
    namespace sm = script_messages;
    // The texts as the engine reports them (Shift-JIS); a gloss is found by
    // the message's fixed part, with or without what follows it.
    const std::string_view messages[] = {
        sm::UndefinedVariable,
        sm::WrongExpression,
        sm::CalculationError,
        sm::UnclosedBracket,
        sm::SyntaxError,
        sm::ReadLocked,
        sm::ReadOutOfRange,
        sm::NotDeclared,
        sm::WriteLocked,
        sm::WriteOutOfRange,
        sm::ResizeLocked,
        sm::ObjectFreeFailed,
        sm::ObjectCreateFailed,
        sm::IncludeLoop,
        sm::ReadFailed,
        sm::FileNotFound,
        sm::IncludeNotFound,
        sm::SelfInclude,
        im::StopLabelMissing,
        im::LabelInBlock,
        im::UndefinedObject,
        im::UndefinedCommand,
        im::ObjectLacksCommandHead,
        im::NoTarget,
        im::OutOfMemory,
        im::NestingLimit,
        im::IfAssigned,
        im::IfWrong,
        im::ThenOutside,
        im::ElseUnpaired,
        im::ForAssigned,
        im::AnsUnpaired,
        im::EndUnpaired,
        im::GoFailed,
        im::JmpFailed,
        im::SubFailed,
        im::RetUnpaired,
        im::BrkOutside,
        im::CntOutside,
        im::SystemObject,
        im::CalcFailed,
        im::SwapFailed,
        im::KindDiffers,
        im::ScopeNotObject,
        im::NotAvailable,
    };
    for (const std::string_view message : messages) {
        // The engine keeps its messages in Shift-JIS, while EnglishGloss takes UTF-8, so each
        // message is converted first.
        const std::string utf8 = platform::SjisToUtf8(message);
        EXPECT_FALSE(EnglishGloss(utf8).empty()) << utf8;
        // Appending a command tail such as \clkk,1 must not change the gloss, so the lookup goes
        // by the message's fixed part rather than the whole text.
        EXPECT_EQ(EnglishGloss(utf8 + "\\clkk,1"), EnglishGloss(utf8)) << utf8;
    }
    // The longest fixed part wins; a fixed tail after a file name counts.
    EXPECT_EQ(EnglishGloss("ファイルが見つかりません：「a.s」(in:b.s)"),
              "the included file is in no pack");
    // The same file-not-found text with an ASCII colon and no brackets maps to the general pack
    // message, not the include one.
    EXPECT_EQ(EnglishGloss("ファイルが見つかりません:a.s(in:b.s)"), "no pack holds the file");
    // The reader's prefix in front of a message does not stop the match.
    EXPECT_EQ(EnglishGloss(platform::SjisToUtf8(script_messages::ReaderPrefix) +
                           "ファイルが見つかりません:a.s"),
              "no pack holds the file")
        << "the reader's lead before its messages";
    // A fixed tail after a variable file name matches on its own.
    EXPECT_EQ(EnglishGloss("image\\a.pngの読み込みに失敗しました"), "could not be read");
    // Text with no known part, and the empty string, get no gloss at all.
    EXPECT_EQ(EnglishGloss("どこにもない言葉"), "");
    EXPECT_EQ(EnglishGloss(""), "");
}

TEST(ScriptErrorLine, GlossesKnownMessagesOnlyForReadersWhoseLocaleIsNotJapanese)
{
    const TSourcePlace place{"StartUp.s", 25};
    const std::string unknown = platform::Utf8ToSjis("未定義の命令：\\clkk");
    const std::string unglossed = platform::Utf8ToSjis("何かの言葉");
    // The first option is the file system used to respell file names; it is null here, so names
    // stay as given. The second option asks for English, so a known message gets its gloss in
    // brackets.
    EXPECT_EQ(ScriptErrorLine(place, unknown, {nullptr, true}),
              "StartUp.s:25: 未定義の命令：\\clkk (unknown command)\n");
    EXPECT_EQ(ScriptErrorLine(place, unknown, {nullptr, false}),
              "StartUp.s:25: 未定義の命令：\\clkk\n");
    // An unknown message gets no brackets even with English asked for.
    EXPECT_EQ(ScriptErrorLine(place, unglossed, {nullptr, true}), "StartUp.s:25: 何かの言葉\n");
    // With an empty place the line starts with tsukimi: instead of file:line.
    EXPECT_EQ(ScriptErrorLine({}, unknown, {nullptr, false}), "tsukimi: 未定義の命令：\\clkk\n");

    // Each row gives the three locale variables in order of precedence. The first one that is set
    // and not empty decides, and only a Japanese value (ja, or ja_ with more after it) turns
    // glosses off. The row with jam shows that a bare prefix match is not enough.
    const struct
    {
        const char *all, *messages, *lang;
        bool english;
    } locales[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", false},
        {nullptr, nullptr, "ja", false},
        {"", "", "ja_JP.eucJP", false},
        {nullptr, nullptr, "en_GB.UTF-8", true},
        {"C", nullptr, "ja_JP.UTF-8", true}, // LC_ALL comes first
        {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", false},
        {nullptr, nullptr, "jam", true},
        {nullptr, nullptr, nullptr, true}, // no locale: the C locale
        {"POSIX", nullptr, nullptr, true},
    };
    for (const auto& l : locales)
        EXPECT_EQ(WantsEnglishGlosses(l.all, l.messages, l.lang), l.english)
            << (l.all ? l.all : "-") << " " << (l.messages ? l.messages : "-") << " "
            << (l.lang ? l.lang : "-");
}

// Names under data/ match regardless of case and slash direction, and come back in their spelling
// on disk with backslashes. A name with no match, a folder, or a path climbing above the game root
// comes back unchanged.
TEST(AuthorFileName, NamesAFileAsTheDataFolderSpellsItElseAsGiven)
{
    TempDir game;
    game.Write("data/Scene/Chapter1.s", "@@a\n");
    game.Write("data/StartUp.s", "@@top\n");
    game.Write("StartUp.s", "@@top\n");
    const auto files = platform::CreateNativeFileSystem(game.Str());
    EXPECT_EQ(AuthorFileName(*files, "scene\\chapter1.s"), "Scene\\Chapter1.s");
    EXPECT_EQ(AuthorFileName(*files, "SCENE/CHAPTER1.S"), "Scene\\Chapter1.s");
    EXPECT_EQ(AuthorFileName(*files, "startup.s"), "StartUp.s");
    EXPECT_EQ(AuthorFileName(*files, "scene\\Other.s"), "scene\\Other.s");
    EXPECT_EQ(AuthorFileName(*files, "scene"), "scene") << "a folder is no file";
    EXPECT_EQ(AuthorFileName(*files, "..\\..\\startup.s"), "..\\..\\startup.s")
        << "never above the game";
    // Given a file system, the error line prints the name as the data folder spells it.
    EXPECT_EQ(ScriptErrorLine({"scene\\chapter1.s", 2}, "x", {files.get(), false}),
              "Scene\\Chapter1.s:2: x\n");
    EXPECT_EQ(SpelledOnDisk(*files, {}, "STARTUP.S"), "StartUp.s");
}

} // namespace
} // namespace tsukimi
