// Runs the built tsukimi-pack (found through TSUKIMI_BIN) on real files.
#include "data/FilePack.h"
#include "data/MemoryFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace tsukimi {
namespace {

namespace fs = std::filesystem;

// The whole file in binary; a file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, so nested paths such as System/etc/Game.dat can be written.
// Binary mode keeps "\r\n" bytes as they are.
void WriteText(const fs::path& path, std::string_view text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Each test works in a fresh root_ under the system temp folder. TearDown deletes it.
class PackTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("TSUKIMI_BIN");
        tool_ = fs::path(bin ? bin : "bin") / "tsukimi-pack";
        if (!fs::exists(tool_)) GTEST_SKIP() << tool_ << " not built";
        // The folder name joins gtest's random seed and the test name, so different tests never
        // share a folder.
        root_ = fs::temp_directory_path() /
                ("tsukimi-pack-test-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run with the same seed and name.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override
    {
        // root_ stays empty when SetUp skipped before setting it, so nothing is removed then.
        if (!root_.empty()) fs::remove_all(root_);
    }

    // Exit status; standard output and error land in out_ and err_.
    int Run(const std::string& arguments)
    {
        // Unlike the other fixtures, no cd happens here: arguments carry absolute paths through
        // Quote.
        const fs::path out = root_ / "stdout.txt", err = root_ / "stderr.txt";
        const std::string command = "\"" + tool_.string() + "\" " + arguments + " >\"" +
                                    out.string() + "\" 2>\"" + err.string() + "\"";
        // The raw wait status is returned, not WEXITSTATUS. An exit code of 1 therefore compares
        // as 1 << 8, as at 469 and 503.
        const int status = std::system(command.c_str());
        out_ = ReadText(out);
        err_ = ReadText(err);
        return status;
    }
    // Keeps a path with spaces or non-ASCII names together as one shell argument.
    std::string Quote(const fs::path& path) const { return "\"" + path.string() + "\""; }

    // Runs the tool with its standard error on a terminal of its own (and
    // standard output on /dev/null); exit status; what the terminal showed,
    // its line ends as written, lands in shown_.
    int RunOnTerminal(const std::vector<std::string>& arguments)
    {
        shown_.clear();
        // The master end is read here. The slave end becomes the tool's fd 2, so the tool sees a
        // terminal on standard error.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        // Returns -1 before any fork if the pair cannot be set up, and the callers' ASSERT_EQ(…,
        // 0) then fails.
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
        const std::string name = ptsname(master);
        // Held open here so that the terminal outlives the tool for the reads.
        const int terminal = open(name.c_str(), O_RDWR | O_NOCTTY);
        termios mode{};
        // With OPOST cleared, the terminal does not rewrite "\n" as "\r\n". Every '\r' or '\n'
        // counted later is then one the tool wrote itself.
        tcgetattr(terminal, &mode);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST); // "\n" stays "\n"
        tcsetattr(terminal, TCSANOW, &mode);
        // execv does no PATH lookup, so argv[0] must be the tool's full path. The strings in `all`
        // must outlive the char pointers in argv.
        std::vector<std::string> all = {tool_.string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        // In the child, standard output goes to /dev/null and standard error to the terminal, then
        // the tool is started.
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(terminal, 2);
            execv(argv[0], argv.data());
            // Reached only if execv fails. _exit leaves the copied parent state, such as gtest's
            // buffers, unflushed.
            _exit(127);
        }
        int status = -1;
        // While the child runs, each pass polls for up to 20 ms and reads whatever arrived; after
        // data it loops at once. After the child has been reaped, polls with a 0 ms timeout drain
        // what is left, and the loop ends at the first empty poll.
        for (bool running = true;;) {
            pollfd ready{master, POLLIN, 0};
            if (poll(&ready, 1, running ? 20 : 0) > 0) {
                char buffer[4096];
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n > 0) {
                    shown_.append(buffer, static_cast<size_t>(n));
                    continue;
                }
            }
            if (!running) break;
            // WNOHANG returns 0 while the child is alive. Once the child is reaped, status is
            // filled in and running turns false.
            running = waitpid(pid, &status, WNOHANG) == 0;
        }
        close(terminal);
        close(master);
        // Like Run, this is the raw wait status, so 0 means a normal exit with code 0.
        return status;
    }

    fs::path tool_;
    fs::path root_;
    std::string out_;
    std::string err_;
    std::string shown_;
};

TEST_F(PackTool, CreateListExtractRoundTripsEveryFormat)
{
    const fs::path source = root_ / "src";
    WriteText(source / "StartUp.s", "@@top\r\n");
    WriteText(source / "System" / "etc" / "Game.dat", "GameTitle=demo\r\n");
    WriteText(source / "画像" / "背景.txt", std::string(5000, 'x')); // UTF-8 names become CP932
    // An empty string means the defaults. The last set uses the "--option=value" spelling.
    const std::string options[] = {"", "--format 1 --scramble 0 --compress none",
                                   "--format 2 --scramble 1 --compress all",
                                   "--format=3 --scramble=2 --hash"};
    for (const std::string& option : options) {
        SCOPED_TRACE(option);
        // Each pass overwrites the same pack, so after the loop it holds the last format's output.
        const fs::path pack = root_ / "data0.pack";
        ASSERT_EQ(Run("create " + Quote(pack) + " " + Quote(source) + " " + option), 0) << err_;
        // The .hash file next to the pack appears only with --hash. It is removed at the end of
        // each pass, so the next pass checks from a clean state.
        EXPECT_EQ(fs::exists(root_ / "data0.hash"), option.find("--hash") != std::string::npos);
        ASSERT_EQ(Run("list " + Quote(pack)), 0) << err_;
        // Names are listed in lower case with backslash separators. The Japanese names are printed
        // back in UTF-8.
        EXPECT_EQ(out_, "startup.s\nsystem\\etc\\game.dat\n画像\\背景.txt\n");

        const fs::path target = root_ / "out";
        // Emptying the target keeps the previous format's extraction from satisfying these checks.
        fs::remove_all(target);
        ASSERT_EQ(Run("extract " + Quote(pack) + " " + Quote(target)), 0) << err_;
        EXPECT_EQ(ReadText(target / "startup.s"), "@@top\r\n");
        EXPECT_EQ(ReadText(target / "system" / "etc" / "game.dat"), "GameTitle=demo\r\n");
        EXPECT_EQ(ReadText(target / "画像" / "背景.txt"), std::string(5000, 'x'));
        fs::remove(root_ / "data0.hash");
    }
    // The pack header fields the writer fills: zero footer padding, true sizes.
    const std::string bytes = ReadText(root_ / "data0.pack");
    // The pack is parsed in memory. Entry 2 is the 5000-byte file, and its stored size must be
    // below 5000 because it compresses.
    TFilePack pack(std::make_unique<TMemoryFile>(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    ASSERT_FALSE(pack.Bad()) << pack.Error();
    EXPECT_EQ(pack.Entries()[2].expandedSize, 5000u);
    EXPECT_LT(pack.Entries()[2].storedSize, 5000u);
    // Bytes 292 to 1059 of the footer, 768 of them, must all be zero.
    const std::string unread = bytes.substr(bytes.size() - pack::FooterSize + 292, 768);
    EXPECT_EQ(unread, std::string(768, '\0'));
}

TEST_F(PackTool, CompressAndExpandAContainer)
{
    const std::string text = "compress me, compress me, compress me again and again\n";
    WriteText(root_ / "plain.txt", text);
    ASSERT_EQ(Run("compress " + Quote(root_ / "plain.txt") + " " + Quote(root_ / "packed.bin")), 0)
        << err_;
    // The first four bytes must equal the container's fixed signature.
    EXPECT_EQ(ReadText(root_ / "packed.bin").substr(0, 4), "\x31\x50\x43\xFF");
    ASSERT_EQ(Run("expand " + Quote(root_ / "packed.bin") + " " + Quote(root_ / "back.txt")), 0)
        << err_;
    EXPECT_EQ(ReadText(root_ / "back.txt"), text);
}

// On a terminal the long commands show their progress and end with a
// summary line; with --quiet, or with standard error in a file, nothing.
TEST_F(PackTool, OnATerminalLongCommandsShowProgressAndEndWithASummary)
{
    const fs::path source = root_ / "src";
    // 3000 + 1500 + 500 = 5000 bytes, which shows as "5.0 kB", and a.bin alone shows as "3.0 kB".
    // A kB is therefore 1000 bytes here.
    WriteText(source / "a.bin", std::string(3000, 'a'));
    WriteText(source / "b.bin", std::string(1500, 'b'));
    WriteText(source / "c" / "d.bin", std::string(500, 'd'));
    const std::string pack = (root_ / "data0.pack").string(), out = (root_ / "out").string();
    // Packed sizes vary with compression, so they are matched by pattern.
    const std::string size = R"([0-9.]+ (bytes|kB))";
    const struct
    {
        std::vector<std::string> arguments;
        std::string progress; // the last progress line; empty: none
        std::string summary;  // a pattern
    } cases[] = {
        {{"create", pack, source.string()},
         "\rtsukimi-pack: packing 3/3 files, 5.0 kB of 5.0 kB",
         "tsukimi-pack: 3 files, 5.0 kB in, " + size + " out, [0-9]+\\.[0-9] s *\n"},
        {{"extract", pack, out},
         "\rtsukimi-pack: extracting 3/3 files, 5.0 kB of 5.0 kB",
         "tsukimi-pack: 3 files, " + size + " in, 5.0 kB out, [0-9]+\\.[0-9] s *\n"},
        {{"compress", (source / "a.bin").string(), out + ".z"},
         "",
         "tsukimi-pack: 1 file, 3.0 kB in, " + size + " out, [0-9]+\\.[0-9] s *\n"},
        {{"expand", out + ".z", out + ".a"},
         "",
         "tsukimi-pack: 1 file, " + size + " in, 3.0 kB out, [0-9]+\\.[0-9] s *\n"},
    };
    // The order matters: extract reads the pack that create wrote, and expand reads the out.z that
    // compress wrote.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        ASSERT_EQ(RunOnTerminal(c.arguments), 0) << shown_;
        EXPECT_NE(shown_.find(c.progress), std::string::npos) << shown_;
        // A '\r' may appear only when a progress line is expected, so compress and expand must
        // redraw nothing.
        EXPECT_EQ(c.progress.empty(), shown_.find('\r') == std::string::npos) << shown_;
        // One line in all, ending in the summary (after the progress line's
        // last redraw).
        EXPECT_EQ(std::count(shown_.begin(), shown_.end(), '\n'), 1) << shown_;
        // "$" pins the summary to the very end of what was shown. " *" allows trailing spaces that
        // blank out a longer progress line.
        EXPECT_TRUE(std::regex_search(shown_, std::regex(c.summary + "$"))) << shown_;

        // The same command again with --quiet must show nothing on the terminal.
        std::vector<std::string> quiet = c.arguments;
        quiet.push_back("--quiet");
        ASSERT_EQ(RunOnTerminal(quiet), 0) << shown_;
        EXPECT_EQ(shown_, "") << "with --quiet";
        // A third run through Run puts standard error in a file. The tool must then stay silent
        // even without --quiet.
        std::string line;
        for (const std::string& a : c.arguments)
            line += Quote(a) + " ";
        ASSERT_EQ(Run(line), 0) << err_;
        EXPECT_EQ(err_, "") << "standard error in a file";
    }
    // After all cases, out.a holds a.bin's bytes, since compress and then expand must round trip.
    EXPECT_EQ(ReadText(out + ".a"), std::string(3000, 'a'));
}

TEST_F(PackTool, BadInputFailsWithOneLineNamingTheFile)
{
    WriteText(root_ / "junk.pack", "this is not a pack");
    WriteText(root_ / "empty", "");
    // Each pair holds a command and the text its error must contain. "--format 7" is an
    // unsupported format, and "frobnicate" is not a command.
    const std::pair<std::string, std::string> cases[] = {
        {"list " + Quote(root_ / "junk.pack"), "junk.pack"},
        {"list " + Quote(root_ / "missing.pack"), "missing.pack"},
        {"extract " + Quote(root_ / "junk.pack") + " " + Quote(root_ / "x"), "junk.pack"},
        {"expand " + Quote(root_ / "junk.pack") + " " + Quote(root_ / "x"), "junk.pack"},
        {"create " + Quote(root_ / "o.pack") + " " + Quote(root_ / "nowhere"), "nowhere"},
        {"create " + Quote(root_ / "o.pack") + " " + Quote(root_) + " --format 7", "--format"},
        {"frobnicate", "frobnicate"},
    };
    // Any non-zero status passes, but the error must be exactly one line.
    for (const auto& [arguments, named] : cases) {
        EXPECT_NE(Run(arguments), 0) << arguments;
        EXPECT_NE(err_.find(named), std::string::npos) << arguments << ": " << err_;
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << arguments << ": " << err_;
    }
}

// The bytes of one entry of a pack.
std::string EntryBytes(const fs::path& packPath, std::string_view name)
{
    // Names are compared exactly as stored, so callers pass them in lower case. An entry that
    // fails to load gives "", and a name not in the pack gives "(missing)". Neither can match real
    // content.
    const std::string bytes = ReadText(packPath);
    TFilePack pack(std::make_unique<TMemoryFile>(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    for (size_t i = 0; i < pack.Count(); ++i) {
        if (pack.Entries()[i].name != name) continue;
        const auto data = pack.LoadEntry(i);
        return data ? std::string(reinterpret_cast<const char*>(data->Data()), data->Size()) : "";
    }
    return "(missing)";
}

TEST_F(PackTool, CreateConvertsUtf8TextToShiftJisAndLeavesEverythingElse)
{
    const fs::path source = root_ / "src";
    // The same character written in UTF-8 and in Shift-JIS.
    const std::string moonUtf8 = "\xE6\x9C\x88", moonSjis = "\x8C\x8E";
    const struct
    {
        const char* file;
        std::string written, packed, packedRaw;
    } cases[] = {
        {"bom.s", "\xEF\xBB\xBF@@top\n\\cal,s=\"\"\n", "@@top\r\n\\cal,s=\"\"\r\n",
         "\xEF\xBB\xBF@@top\n\\cal,s=\"\"\n"},
        {"moon.txt", moonUtf8 + "\r\n" + moonUtf8 + "\n", moonSjis + "\r\n" + moonSjis + "\r\n",
         moonUtf8 + "\r\n" + moonUtf8 + "\n"},
        // Valid UTF-8 without a multi-byte character: ASCII, which is Shift-JIS too.
        {"ascii.s", "@@top\n\\clk\n", "@@top\n\\clk\n", "@@top\n\\clk\n"},
        {"sjis.dat", "Title=" + moonSjis + "\n", "Title=" + moonSjis + "\n",
         "Title=" + moonSjis + "\n"},
        {"picture.png", moonUtf8, moonUtf8, moonUtf8},
    };
    for (const auto& c : cases)
        WriteText(source / c.file, c.written);
    const fs::path pack = root_ / "data0.pack";
    ASSERT_EQ(Run("create " + Quote(pack) + " " + Quote(source)), 0) << err_;
    // Only the two converted files are reported, one line each, in this order.
    EXPECT_EQ(
        out_,
        "converted from UTF-8 to Shift-JIS: bom.s\nconverted from UTF-8 to Shift-JIS: moon.txt\n");
    for (const auto& c : cases)
        EXPECT_EQ(EntryBytes(pack, c.file), c.packed) << c.file;
    // With --raw, nothing is converted or reported, and every entry is stored byte for byte as
    // written.
    ASSERT_EQ(Run("create " + Quote(pack) + " " + Quote(source) + " --raw"), 0) << err_;
    EXPECT_EQ(out_, "");
    for (const auto& c : cases)
        EXPECT_EQ(EntryBytes(pack, c.file), c.packedRaw) << c.file << " with --raw";
}

TEST_F(PackTool, ACharacterWithoutAShiftJisFormStopsCreateWithItsPlace)
{
    const fs::path source = root_ / "src";
    WriteText(source / "StartUp.s", "@@top\n\\cal,s=\"caf\xC3\xA9\"\n"); // é: line 2, column 12
    const fs::path pack = root_ / "data0.pack";
    // Exit code 1, in raw wait-status form.
    EXPECT_EQ(Run("create " + Quote(pack) + " " + Quote(source)), 1 << 8);
    // The message gives path:line:column, the code point and the bytes found.
    EXPECT_EQ(
        err_,
        "tsukimi-pack: " + (source / "StartUp.s").string() +
            ":2:12: U+00E9 \"\xC3\xA9\" has no Shift-JIS (CP932) form; nothing was written\n");
    // The failed create leaves no partial pack behind.
    EXPECT_FALSE(fs::exists(pack));
}

TEST_F(PackTool, InitWritesAGameThatPacksAndRunsStrictly)
{
    const fs::path game = root_ / "first";
    ASSERT_EQ(Run("init " + Quote(game)), 0) << err_;
    for (const char* file :
         {"README.md", "data/StartUp.s", "data/System/etc/Game.dat", "data/image/background.png",
          "data/image/character.png", "data/sound/chime.ogg"})
        EXPECT_TRUE(fs::exists(game / file)) << file;
    // The screen size of today's games, which docs/first-game.md lays out for.
    const std::string definition = ReadText(game / "data/System/etc/Game.dat");
    EXPECT_NE(definition.find("ScreenWidth=1280\n"), std::string::npos) << definition;
    EXPECT_NE(definition.find("ScreenHeight=720\n"), std::string::npos) << definition;
    // "OggS" is the Ogg container's signature.
    EXPECT_EQ(ReadText(game / "data/sound/chime.ogg").substr(0, 4), "OggS");
    EXPECT_NE(ReadText(game / "README.md").find("tsukimi-pack create GameData/data0.pack data"),
              std::string::npos);
    // Packs the data into GameData/data0.pack, the command the README gives.
    ASSERT_EQ(Run("create " + Quote(game / "GameData" / "data0.pack") + " " + Quote(game / "data")),
              0)
        << err_;
    // The engine binary is looked for next to the tool.
    const fs::path engine = tool_.parent_path() / "tsukimi";
    // The engine runs headless in strict mode for 30 frames. Its standard error is kept so a
    // failure can show it.
    const std::string command = "\"" + engine.string() + "\" --headless --strict --frames 30 " +
                                Quote(game) + " 2>" + Quote(root_ / "engine.txt");
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadText(root_ / "engine.txt");
    // A clean run must leave no ERRORLOG.txt in the game folder.
    EXPECT_FALSE(fs::exists(game / "ERRORLOG.txt"));

    // A second init leaves the game as it is.
    const std::string script = ReadText(game / "data/StartUp.s");
    // A second init must exit with 1, report "already exists" and leave StartUp.s unchanged.
    EXPECT_EQ(Run("init " + Quote(game)), 1 << 8);
    EXPECT_NE(err_.find("already exists"), std::string::npos) << err_;
    EXPECT_EQ(ReadText(game / "data/StartUp.s"), script);
}

} // namespace
} // namespace tsukimi
