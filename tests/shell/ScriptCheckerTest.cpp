// The script checker on a small game with one fault of each kind: it finds
// each at its file and line and nothing on the lines that are right.
#include "shell/ScriptChecker.h"

#include "data/PackWriter.h"
#include "platform/files/FileSystem.h"
#include "platform/system/TextCodec.h"
#include "shell/NearMiss.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using testing::TempDir;

// Writes GameData/data0.pack with `entries` (engine name, bytes).
void WritePack(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<TPackSource> sources;
    for (const auto& [name, bytes] : entries)
        sources.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    const TBuiltPack built = BuildPack(sources, {});
    dir.Write("GameData/data0.pack", std::string(built.pack.begin(), built.pack.end()));
}

std::vector<TCheckFinding> Check(const std::vector<std::pair<std::string, std::string>>& entries,
                                 std::vector<std::string> dllKinds = {})
{
    TempDir dir;
    WritePack(dir, entries);
    const auto files = platform::CreateNativeFileSystem(dir.Str());
    TGameData data(*files);
    EXPECT_EQ(data.OpenPacks("GameData\\"), 1) << data.LastError();
    std::vector<std::string> scripts;
    for (const std::string& name : data.EntryNames())
        if (name.size() > 2 && name.substr(name.size() - 2) == ".s") scripts.push_back(name);
    TScriptChecker checker(data, {}, std::move(dllKinds));
    return checker.CheckAll(scripts);
}

std::string Sjis(const std::string& utf8)
{
    return platform::Utf8ToSjis(utf8);
}

TEST(ScriptChecker, FindsOneFaultOfEachKindAtItsLine)
{
    const std::string startUp =
        Sjis("@@reset\r\n"
             "\\go,@@top\r\n"
             "@@top\r\n"
             "\\waitt,10\\clkk\r\n"                       // 4: the four-letter rule; a near miss
             "\\gvar,imgg,bg\r\n"                         // 5: an unknown kind
             "\\gvar,img,pic\\scp,pic\r\n"                // 6
             "\\l,\"image\\bg.png\"\r\n"                  // 7: in the pack
             "\\l,\"image\\none.png\"\r\n"                // 8: in no pack
             "\\sub,@@main,\"scene\\a.s\"\r\n"            // 9: label and file exist
             "\\sub,@@other,\"scene\\a.s\"\r\n"           // 10: no such label there
             "\\jmp,@@lost\r\n"                           // 11: no such label here
             "\\go,@@top,\"scene\\gone.s\"\r\n"           // 12: no such script
             "@@@macros.s\r\n"                            // 13
             "@@@missing.s\r\n"                           // 14: a missing include
             "\\cal,n=1 //「月」\r\n"                     // 15: Shift-JIS text is fine
             "@oops\r\n"                                  // 16: a single @
             "\\sub,@@helper\r\n"                         // 17: a label of the include
             "\\clk,100,,@@top\\clk,100,,@@nowhere\r\n"); // 18: a wait's jump label
    const auto findings = Check({
        {"startup.s", startUp},
        {"macros.s", "@@helper\r\n\\ret\r\n\\cal,a=\"\x85\x40\"\r\n"}, // 3: no CP932 character
        {"scene\\a.s", "@@main\r\n\\subroutine\r\n\\ret\r\n"},         // \subroutine is \subr
        {"scene\\utf8.s", "\xEF\xBB\xBF@@main\r\n\\ret\r\n"},
        {"image\\bg.png", "png"},
        {"system\\etc\\game.dat", "GameTitle=x\r\n"},
    });
    struct Expected
    {
        std::string file;
        int line;
        std::string problem;
    } expected[] = {
        // a file as the engine names it when it starts it
        {"macros.s", 3, "not Shift-JIS (CP932) text: byte 0x85 at byte 9"},
        {"scene\\utf8.s", 1, "the file is UTF-8 text packed as it is"},
        {"StartUp.s", 4, "unknown command `\\clkk`; did you mean `\\clk`?"},
        {"StartUp.s", 5, "unknown object kind `imgg` in `\\gvar`; did you mean `img`?"},
        {"StartUp.s", 8, "`\\l`: no pack holds `image\\none.png`"},
        {"StartUp.s", 10, "`\\sub`: no label `@@other` in `scene\\a.s`"},
        {"StartUp.s", 11, "`\\jmp`: no label `@@lost` in this script"},
        {"StartUp.s", 12, "`\\go`: no pack holds the script `scene\\gone.s`"},
        {"StartUp.s", 14, "ファイルが見つかりません：「missing.s」"},
        {"StartUp.s", 16, "`@oops` is no command"},
        {"StartUp.s", 18, "`\\clk`: no label `@@nowhere` in this script"},
    };
    std::string all;
    for (const TCheckFinding& f : findings)
        all += f.File + ":" + std::to_string(f.Line) + ": " + f.Problem + "\n";
    ASSERT_EQ(findings.size(), std::size(expected)) << all;
    for (size_t i = 0; i < findings.size(); ++i) {
        EXPECT_EQ(findings[i].File, expected[i].file) << all;
        EXPECT_EQ(findings[i].Line, expected[i].line) << all;
        EXPECT_NE(findings[i].Problem.find(expected[i].problem), std::string::npos) << all;
    }
}

TEST(ScriptChecker, FindsBlocksLeftOpenAtTheEndOfTheirLabelAndAStrayEnd)
{
    const auto findings = Check({{"startup.s", "@@reset\r\n"
                                               "\\go,@@top\r\n"
                                               "@@top\r\n"
                                               "\\if,a==1\r\n"         // 4: open when @@more starts
                                               "\\for,i=0,i<3,i++\r\n" // 5
                                               "\\case,i\\ans,1\\end\r\n" // 6: closed on its line
                                               "\\END\r\n"                // 7: closes the \\for
                                               "@@more\r\n"
                                               "\\for,,\\brk\r\n" // 9
                                               "\\end\\end\r\n"   // 10: the second closes nothing
                                               "\\case,1\r\n"}}); // 11: open at the end of the file
    const std::vector<std::pair<int, std::string>> expected = {
        {4, "`\\if` is never closed: no `\\end` before the end of the label `@@top`"},
        {10, "`\\end` closes no block"},
        {11, "`\\case` is never closed: no `\\end` before the end of the label `@@more`"},
    };
    std::string all;
    for (const TCheckFinding& f : findings)
        all += f.File + ":" + std::to_string(f.Line) + ": " + f.Problem + "\n";
    ASSERT_EQ(findings.size(), expected.size()) << all;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(findings[i].Line, expected[i].first) << all;
        EXPECT_EQ(findings[i].Problem.rfind(expected[i].second, 0), 0u) << all;
    }
}

TEST(ScriptChecker, KnowsEveryKindAndCommandOfTheLanguageNotOnlyThoseBuiltSoFar)
{
    // Commands of kinds whose workers come later, object kinds of the whole
    // system, and the kind a script object DLL adds.
    const auto findings = Check(
        {{"startup.s", "@@reset\r\n@@top\r\n"
                       "\\gvar,msg,m\\gvar,btn,b\\gvar,timer,t\\gvar,list,l\\gvar,theora,mv\r\n"
                       "\\gvar,mydll,x\\gvar,str,s\\var,obj,o\r\n"
                       "\\scp,m\\t,text\\ts,0,0,100,20\\?mc\\wf,\"voice\\none\"\r\n"
                       "\\scp,snd\\pan,0,0\\?nv,1\\scp,cfg\\dvbm\\fn2,0,\"x\"\r\n"
                       "\\scp,reg\\?vl,l,0,\"x\"\\scp,inp\\kl2,1,2\\scp,eff\\fdo,0,100\r\n"
                       "\\btn,0\\sndt,0,0\\zenc,\"a\"\\bspl,\"a\",\"b\"\r\n"}},
        {"mydll"});
    std::string all;
    for (const TCheckFinding& f : findings)
        all += f.File + ":" + std::to_string(f.Line) + ": " + f.Problem + "\n";
    EXPECT_TRUE(findings.empty()) << all;
}

TEST(NearMiss, SuggestsTheClosestNameWithinOneOrTwoSteps)
{
    const std::vector<std::string_view> names = {"wait", "clk", "cal", "sub", "subr", "gvar"};
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"wiat", "wait"}, // a swap is one step
        {"clkk", "clk"},   {"ck", "clk"}, {"gvra", "gvar"},
        {"subroutin", ""}, {"zzz", ""},   {"gvr", "gvar"},
    };
    for (const auto& [written, suggested] : cases)
        EXPECT_EQ(NearestName(written, names), suggested) << written;
}

} // namespace
} // namespace tsukimi
