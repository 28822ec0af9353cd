// What the machine answers scripts: the fixed table and the readers of
// meminfo and os-release, the player's folders from a user-dirs.dirs, the
// languages of locale names and of the environment, the shell's split of
// parameters, and identifiers that repeat under a seed.
#include "platform/process/Shell.h"
#include "platform/system/Languages.h"
#include "platform/system/RandomBytes.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/UserFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

namespace tsukimi::platform {
namespace {

// The fixed table gives the same numbers on any machine, so its answers are checked by value. The
// machine's own answers vary, so only their presence is checked.
TEST(SystemInfo, FixedTableIgnoresCaseAndReadersParseTheirFiles)
{
    const std::unique_ptr<SystemInfo> fixed = CreateFixedSystemInfo();
    // "MEM,Total" still matches, so the lookup ignores case. The answer is a decimal string of
    // bytes.
    EXPECT_EQ(fixed->Query("MEM,Total"), "4294967296");
    EXPECT_EQ(fixed->Query("drive,avail,1"), "53687091200");
    // A key the fixed table lacks gives an empty optional, not a default string.
    EXPECT_FALSE(fixed->Query("cpu"));

    const char* meminfo = "MemTotal:       16318480 kB\nMemFree:  1 kB\nMemAvailable:   9000 kB\n";
    // The kB figure is multiplied by 1024: 16318480 × 1024 = 16710123520, and 9000 × 1024 =
    // 9216000.
    EXPECT_EQ(MemInfoBytes(meminfo, "MemTotal"), "16710123520");
    EXPECT_EQ(MemInfoBytes(meminfo, "MemAvailable"), "9216000");
    EXPECT_FALSE(MemInfoBytes(meminfo, "SwapTotal"));
    // A field without a number, such as "lots", gives no value rather than zero.
    EXPECT_FALSE(MemInfoBytes("MemTotal: lots\n", "MemTotal"));

    const char* release =
        "PRETTY_NAME=\"Debian GNU/Linux 12\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID='12'\n";
    // Both double and single quotes are stripped. The PRETTY_NAME line comes first but does not
    // answer "NAME", so the whole key before '=' must match.
    EXPECT_EQ(OsReleaseValue(release, "NAME"), "Debian GNU/Linux");
    EXPECT_EQ(OsReleaseValue(release, "VERSION_ID"), "12");
    EXPECT_FALSE(OsReleaseValue(release, "ID"));

    // The machine answers its keys, whatever they are here.
    const std::unique_ptr<SystemInfo> machine = CreateMachineSystemInfo({"/"});
    for (const char* key : {"cpu,vendor", "cpu,cores", "mem,total", "os,kernel", "drive,total"})
        EXPECT_TRUE(machine->Query(key)) << key;
    // Only the folder list passed in, here just "/", backs the drive keys.
    EXPECT_FALSE(machine->Query("drive,total,7")) << "no such folder";
    EXPECT_FALSE(machine->Query("nothing"));
}

// The user-dirs file mixes a $HOME path, an absolute path with a trailing slash, a relative path
// and a CRLF line end. Folders it does not name fall back to places below HOME.
TEST(UserFolders, FromUserDirsWithDefaultsBelowTheHome)
{
    testing::TempDir config;
    config.Write("user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                   "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\r\n"
                                   "XDG_PICTURES_DIR=\"/srv/pictures/\"\n"
                                   "XDG_MUSIC_DIR=\"relative\"\n");
    // HOME ends in a slash, yet the expected paths have no doubled slash. XDG_CONFIG_HOME points
    // at the temporary folder, so the file written above is the one read.
    std::map<std::string, std::string> variables = {{"HOME", "/home/u/"},
                                                    {"XDG_CONFIG_HOME", config.Str()}};
    // The lookup reads the map by reference, so the later edits to variables change what
    // UserFolder sees without building a new lookup.
    const EnvironmentLookup environment =
        [&variables](const char* name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        if (it == variables.end()) return std::nullopt;
        return it->second;
    };
    // The expected paths drop the CR and the trailing slash and never use the relative entry.
    // Numbers 0 and 16 share a folder, and number 3 has none.
    const std::map<int, std::optional<std::string>> expected = {
        {5, "/home/u/Papers"},
        {39, "/srv/pictures"},
        {13, "/home/u/Music"},
        {0, "/home/u/Desktop"},
        {16, "/home/u/Desktop"},
        {14, "/home/u/Videos"},
        {26, "/home/u/.local/share"},
        {20, "/home/u/.local/share/fonts"},
        {40, "/home/u"},
        {3, std::nullopt},
    };
    for (const auto& [number, path] : expected)
        EXPECT_EQ(UserFolder(number, environment), path) << number;
    // Once XDG_DATA_HOME is set, number 28 answers it in place of a path below HOME.
    variables["XDG_DATA_HOME"] = "/data";
    EXPECT_EQ(UserFolder(28, environment), "/data");
    // Without HOME, number 40, which answered the home folder itself, has no answer.
    variables.erase("HOME");
    EXPECT_FALSE(UserFolder(40, environment));
}

// Within a language the region picks the second number: en_US gives 1 and en_GB 2, zh_TW gives 1
// and zh_CN 2. C, POSIX, the empty name and the unknown "jav_ID" all give 9, 1, the same pair as
// en_US.
TEST(Languages, LocaleNamesAndTheirOrderInTheEnvironment)
{
    const std::map<std::string, std::pair<int, int>> locales = {
        {"ja_JP.UTF-8", {17, 1}}, {"en_US.UTF-8", {9, 1}}, {"en_GB", {9, 2}},
        {"zh_CN.GB2312", {4, 2}}, {"zh_TW.UTF-8", {4, 1}}, {"ko_KR", {18, 1}},
        {"fr_FR@euro", {12, 1}},  {"de", {7, 1}},          {"C", {9, 1}},
        {"POSIX", {9, 1}},        {"jav_ID", {9, 1}},      {"", {9, 1}},
    };
    for (const auto& [name, pair] : locales) {
        const LanguagePair found = LanguageOfLocale(name);
        EXPECT_EQ(std::make_pair(found.primary, found.sub), pair) << name;
    }
    // LC_MESSAGES wins over LANG and LC_ALL wins over both, as the next checks show. With no
    // variables at all the answer is 9, as for "C".
    std::map<std::string, std::string> variables = {{"LANG", "de_DE.UTF-8"},
                                                    {"LC_MESSAGES", "ko_KR"}};
    const EnvironmentLookup environment =
        [&variables](const char* name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        if (it == variables.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(UserLanguage(environment).primary, 18);
    variables["LC_ALL"] = "ja_JP.UTF-8";
    EXPECT_EQ(UserLanguage(environment).primary, 17);
    variables.clear();
    EXPECT_EQ(UserLanguage(environment).primary, 9);
    // The LANG line is found past the comment line, and its quotes are removed.
    EXPECT_EQ(LocaleFileLang("# default\nLANG=\"fr_FR.UTF-8\"\n"), "fr_FR.UTF-8");
}

TEST(Shell, ParametersSplitAtSpacesAndRequestsAreRecorded)
{
    // Runs of spaces, leading and trailing ones included, produce no empty parameters.
    EXPECT_EQ(SplitParameters("  -a  b c "), (std::vector<std::string>{"-a", "b", "c"}));
    EXPECT_TRUE(SplitParameters("   ").empty());
    RecordingShell shell;
    // The path keeps its space because it is passed whole; only the parameter string is split.
    shell.Open("/opt/moon tool/run", "--say 'a b'");
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].path, "/opt/moon tool/run");
    EXPECT_EQ(shell.Requests()[0].arguments, (std::vector<std::string>{"--say", "'a", "b'"}))
        << "no shell quoting: each space separates";
}

// Two generators seeded with 7 give equal first values, and one generator's second value differs
// from its first. The system source is only checked for two different draws in a row.
TEST(RandomBytes, SeededSequencesRepeatAndMove)
{
    const auto a = CreateSeededRandomBytes(7), b = CreateSeededRandomBytes(7);
    const auto first = a->Next16();
    EXPECT_EQ(first, b->Next16());
    EXPECT_NE(first, a->Next16());
    const auto system = CreateSystemRandomBytes();
    EXPECT_NE(system->Next16(), system->Next16());
}

} // namespace
} // namespace tsukimi::platform
