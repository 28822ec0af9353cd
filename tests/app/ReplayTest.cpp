// Replay records of a run: --frame-hashes and --snapshot, from the option
// parser through the recorder to the engine binary.
#include "data/Sha256.h"
#include "shell/CommandLine.h"
#include "shell/FrameRecorder.h"
#include "support/EngineProcess.h"
#include "support/GoldenFrame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>


namespace tsukimi {
namespace {

using testing::TempDir;

TEST(ReplayOptions, FrameHashesAndRepeatableSnapshots)
{
    std::string error;
    // The last argument that is not an option becomes GameDir; options and their values may
    // repeat, as --snapshot does here.
    const auto line =
        ParseCommandLine({"--frame-hashes", "h.txt", "--hash-every", "10", "--snapshot", "0:a.png",
                          "--snapshot", "120:dir/b:c.png", "game"},
                         &error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->FrameHashes, "h.txt");
    EXPECT_EQ(line->HashEvery, 10u);
    ASSERT_EQ(line->Snapshots.size(), 2u);
    EXPECT_EQ(line->Snapshots[0].Frame, 0u);
    EXPECT_EQ(line->Snapshots[0].File, "a.png");
    EXPECT_EQ(line->Snapshots[1].Frame, 120u);
    EXPECT_EQ(line->Snapshots[1].File, "dir/b:c.png") << "only the first colon separates";
    EXPECT_EQ(line->GameDir, "game");

    // Each list must be refused with a message: a missing value, an empty file, a frame without a
    // file or a file without a frame, a negative, non-numeric or overlong frame (twenty nines is
    // above the largest 64-bit value), and a hash interval of zero or not a number.
    const std::vector<std::vector<std::string>> bad = {
        {"--frame-hashes"},
        {"--frame-hashes", ""},
        {"--snapshot"},
        {"--snapshot", "12"},
        {"--snapshot", "12:"},
        {"--snapshot", ":a.png"},
        {"--snapshot", "-1:a.png"},
        {"--snapshot", "x:a.png"},
        {"--snapshot", "99999999999999999999:a.png"},
        {"--hash-every"},
        {"--hash-every", "0"},
        {"--hash-every", "x"},
    };
    for (const auto& args : bad) {
        // Cleared on each pass, so the non-empty check proves that this very argument list
        // produced the message.
        error.clear();
        EXPECT_FALSE(ParseCommandLine(args, &error)) << args.back();
        EXPECT_FALSE(error.empty()) << args.back();
    }
}

// The view is given pixels.data(), so the vector has to live as long as the view is used; stride
// is counted in 32-bit words, not bytes.
platform::FrameView View(const std::vector<uint32_t>& pixels, int width, int height, int stride)
{
    return {pixels.data(), width, height, stride};
}

TEST(FrameRecorder, HashesTheOpaquePixelsAsLittleEndianWords)
{
    // Two rows of two pixels, three apart; the padding must not count and
    // alpha is forced to 0xFF.
    const std::vector<uint32_t> pixels = {0x00112233, 0x80445566, 0xDEADBEEF, 0x12778899, 0xFFAABBCC, 0xDEADBEEF};
    // Worked bytes: 0x00112233 becomes 33 22 11 FF (low byte first, alpha set to FF) and
    // 0x80445566 becomes 66 55 44 FF, while 0xDEADBEEF, the third word of each three-word row,
    // appears nowhere.
    const std::string bytes = "\x33\x22\x11\xFF\x66\x55\x44\xFF\x99\x88\x77\xFF\xCC\xBB\xAA\xFF";
    const std::string expected = Sha256Hex(bytes);
    EXPECT_EQ(TFrameRecorder::FrameHash(pixels.data(), 2, 2, 3), expected);

    // The first argument is the hashing interval (1 means every pass); the second is the snapshot
    // list, left empty here.
    TFrameRecorder recorder(1, {});
    recorder.Presented(View(pixels, 2, 2, 3));
    recorder.EndFrame(0);
    ASSERT_EQ(recorder.Hashes().size(), 1u);
    // Each record is one line, "frame hash", and the hex is 64 upper-case digits, as the two
    // checks after it require.
    EXPECT_EQ(recorder.HashText(), "0 " + expected + "\n");
    EXPECT_EQ(expected.size(), 64u);
    EXPECT_EQ(expected.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(FrameRecorder, OneRecordPerPassThatPresentedItsLastFrame)
{
    const std::vector<uint32_t> black = {0xFF000000}, white = {0xFFFFFFFF};
    TFrameRecorder recorder(1, {});
    recorder.EndFrame(0); // nothing presented in pass 0
    recorder.Presented(View(black, 1, 1, 1));
    // Two presents in one pass: only the last one, white, is hashed for pass 1.
    recorder.Presented(View(white, 1, 1, 1));
    recorder.EndFrame(1);
    // Pass 2 presents nothing new, so it gets no line even though white is still the latest frame;
    // pass 3's black gets the next line.
    recorder.EndFrame(2);
    recorder.Presented(View(black, 1, 1, 1));
    recorder.EndFrame(3);
    const std::string blackHash = TFrameRecorder::FrameHash(black.data(), 1, 1, 1);
    const std::string whiteHash = TFrameRecorder::FrameHash(white.data(), 1, 1, 1);
    EXPECT_EQ(recorder.HashText(), "1 " + whiteHash + "\n3 " + blackHash + "\n");
}

TEST(FrameRecorder, HashesEveryNthFrameWhenAsked)
{
    const std::vector<uint32_t> black = {0xFF000000}, white = {0xFFFFFFFF};
    // With interval 2 only passes 0, 2 and 4 are recorded; black is shown only in pass 2, so the
    // hash must come from the frame presented in the same pass.
    TFrameRecorder recorder(2, {});
    for (uint64_t frame = 0; frame < 5; ++frame) {
        recorder.Presented(View(frame == 2 ? black : white, 1, 1, 1));
        recorder.EndFrame(frame);
    }
    const std::string blackHash = TFrameRecorder::FrameHash(black.data(), 1, 1, 1);
    const std::string whiteHash = TFrameRecorder::FrameHash(white.data(), 1, 1, 1);
    EXPECT_EQ(recorder.HashText(),
              "0 " + whiteHash + "\n2 " + blackHash + "\n4 " + whiteHash + "\n");
}

TEST(FrameRecorder, SnapshotsAreWrittenOpaqueAndMissingFramesReported)
{
    TempDir dir;
    // Worked pixels: 0x10203040 must come back as 0xFF203040, and 0x00FFFFFF as 0xFFFFFFFF, which
    // keeps the colour and forces alpha to opaque.
    const std::vector<uint32_t> pixels = {0x10203040, 0x7F506070, 0xFF000000, 0x00FFFFFF};
    const std::string shot = (dir.Path() / "f1.png").string();
    const std::string never = (dir.Path() / "f9.png").string();
    const std::string unwritable = (dir.Path() / "no-such-folder" / "x.png").string();
    // Interval 0 turns hashing off; frame 1 is asked for twice, the second time into a folder that
    // does not exist, and frame 9 lies past the last pass.
    TFrameRecorder recorder(0, {{1, shot}, {9, never}, {1, unwritable}});
    EXPECT_TRUE(recorder.Wanted());
    recorder.Presented(View(pixels, 2, 2, 2));
    recorder.EndFrame(0);
    recorder.Presented(View(pixels, 2, 2, 2));
    recorder.EndFrame(1);
    EXPECT_TRUE(recorder.Hashes().empty()) << "no hashes were asked for";

    testing::TGoldenImage image;
    ASSERT_TRUE(testing::ReadPng(shot, image));
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.At(0, 0), 0xFF203040u);
    EXPECT_EQ(image.At(1, 0), 0xFF506070u);
    EXPECT_EQ(image.At(1, 1), 0xFFFFFFFFu);

    // Two problems in this order: the failed write for frame 1 first, then frame 9, which never
    // arrived.
    const auto problems = recorder.Problems();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find(unwritable), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("frame 9 was not presented"), std::string::npos) << problems[1];
}

// ---- the engine binary ----

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct RunResult
{
    // Stays -1 unless WaitForExit supplies the engine's exit status.
    int status = -1;
    std::string err;
};

// Runs the engine with `args`; `kernels` (when not empty) caps the blending
// kernels through TSUKIMI_KERNELS.
RunResult RunEngine(const std::vector<std::string>& args, const TempDir& scratch, const std::string& kernels = "")
{
    const std::string errFile = (scratch.Path() / "stderr.txt").string();
    // With no cap the bare name is passed instead of an assignment, so exactly one environment
    // entry is handed over either way.
    const std::string level = kernels.empty() ? "TSUKIMI_KERNELS" : "TSUKIMI_KERNELS=" + kernels;
    RunResult result;
    // Blocks until the engine exits; stderr goes to a single scratch file that each run
    // overwrites, and it is read back after that run.
    result.status = testing::WaitForExit(testing::SpawnEngine(args, errFile, {level}));
    result.err = ReadFile(errFile);
    return result;
}

// A small game whose scene blends: a half-transparent square slides over a
// backdrop while the script waits for clicks.
void MakeGame(const TempDir& dir)
{
    dir.Write("src/System/etc/Game.dat", "GameTitle=Replay\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
    dir.Write("src/StartUp.s", "@@reset\r\n@@top\r\n"
                               "\\gvar,img,back,dot\r\n"
                               "\\scp,back\r\n\\fr,0,0,64,48,$FF203050\r\n\\e,1\r\n"
                               "\\scp,dot\r\n\\fr,0,0,12,12,$FFE0C040\r\n\\p,0,18,10,0\r\n\\e,1\r\n"
                               "\\a,128,0\r\n\\mm,3\r\n\\p,52,18,10,400\r\n"
                               "@@loop\r\n\\clk\r\n\\scp,dot\r\n\\a,255,200\r\n\\jmp,@@loop\r\n");
    std::filesystem::create_directories(dir.Path() / "GameData");
    const std::string command = testing::BuiltProgram("tsukimi-pack") + " create '" + (dir.Path() / "GameData/data0.pack").string() +
                                "' '" + (dir.Path() / "src").string() + "'";
    // Packs src into GameData/data0.pack, the layout the engine expects when it is given the game
    // folder.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Reads "frame hash" pairs separated by whitespace and stops at the first pair that fails to
// parse; e.g. "0 AB\n2 CD\n" gives (0,"AB") and (2,"CD"), and empty text gives an empty vector.
std::vector<std::pair<uint64_t, std::string>> ParseHashes(const std::string& text)
{
    std::vector<std::pair<uint64_t, std::string>> out;
    std::istringstream lines(text);
    uint64_t frame = 0;
    std::string hash;
    while (lines >> frame >> hash)
        out.emplace_back(frame, hash);
    return out;
}

TEST(ReplayProcess, HashesAreTheSameEveryRunAndForEveryKernelLevel)
{
    TempDir scratch, game;
    MakeGame(game);
    game.Write("input.txt", "10 click 30 20\n25 click 30 20\n");
    const std::string input = (game.Path() / "input.txt").string();
    std::vector<std::string> texts;
    // Two uncapped runs check that a run can be repeated; the three capped runs must match the
    // first uncapped run byte for byte.
    for (const std::string kernels : {"", "", "scalar", "sse2", "avx2"}) {
        // Files are named by how many runs came before, hashes-0.txt to hashes-4.txt, so no run
        // reads another run's output.
        const std::string file = (scratch.Path() / ("hashes-" + std::to_string(texts.size()) + ".txt")).string();
        const RunResult r =
            RunEngine({"--headless", "--frames", "40", "--input", input, "--frame-hashes", file, game.Str()},
                      scratch, kernels);
        ASSERT_EQ(r.status, 0) << kernels << ": " << r.err;
        texts.push_back(ReadFile(file));
    }
    const auto hashes = ParseHashes(texts[0]);
    // Forty passes with the default interval give one line per pass, numbered 0 to 39 in order.
    ASSERT_EQ(hashes.size(), 40u) << texts[0];
    for (size_t i = 0; i < hashes.size(); ++i) {
        EXPECT_EQ(hashes[i].first, i);
        EXPECT_EQ(hashes[i].second.size(), 64u);
    }
    std::set<std::string> distinct;
    for (const auto& [frame, hash] : hashes)
        distinct.insert(hash);
    EXPECT_GE(distinct.size(), 10u) << "the square moves and fades, so the kernels have work";
    EXPECT_EQ(texts[1], texts[0]) << "a second run";
    EXPECT_EQ(texts[2], texts[0]) << "scalar kernels";
    EXPECT_EQ(texts[3], texts[0]) << "SSE2 kernels";
    EXPECT_EQ(texts[4], texts[0]) << "AVX2 kernels";
}

TEST(ReplayProcess, FramesAreNumberedLikeTheScriptedInput)
{
    // The screen changes colour in the very pass that delivers the click.
    TempDir scratch, game;
    game.Write("src/System/etc/Game.dat", "GameTitle=Replay\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
    // The left button's press (not its release) advances.
    game.Write("src/StartUp.s", "@@reset\r\n@@top\r\n\\scp,skey\r\n\\a,1,\"click\"\r\n\\gvar,img,back\r\n"
                                "\\scp,back\r\n\\fr,0,0,64,48,$FF203050\r\n\\e,1\r\n\\clk\r\n"
                                "\\scp,back\r\n\\fr,0,0,64,48,$FFE0C040\r\n\\e,1\r\n\\clk\r\n");
    std::filesystem::create_directories(game.Path() / "GameData");
    const std::string pack = testing::BuiltProgram("tsukimi-pack") + " create '" + (game.Path() / "GameData/data0.pack").string() +
                             "' '" + (game.Path() / "src").string() + "'";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
    // The click is the only input, so in this 16-pass run only pass 10 may change the screen.
    game.Write("input.txt", "10 click 5 5\n");
    const std::string hashFile = (scratch.Path() / "hashes.txt").string();
    const RunResult r = RunEngine({"--headless", "--frames", "16", "--input", (game.Path() / "input.txt").string(),
                                   "--frame-hashes", hashFile, game.Str()},
                                  scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto hashes = ParseHashes(ReadFile(hashFile));
    ASSERT_EQ(hashes.size(), 16u);
    // Each frame is compared with the one before it; pass 10 must differ, which places the colour
    // change on the click's own frame rather than one later.
    for (size_t i = 1; i < hashes.size(); ++i) {
        if (i == 10)
            EXPECT_NE(hashes[i].second, hashes[i - 1].second) << "the click of frame 10 shows in frame 10";
        else
            EXPECT_EQ(hashes[i].second, hashes[i - 1].second) << "frame " << i;
    }
}

TEST(ReplayProcess, SnapshotsShowTheFramesTheirHashesName)
{
    TempDir scratch, game;
    MakeGame(game);
    const std::string hashFile = (scratch.Path() / "hashes.txt").string();
    const std::string early = (scratch.Path() / "early.png").string();
    const std::string late = (scratch.Path() / "late.png").string();
    // Snapshots at 3 and 29 pair an early frame of the slide with the last of the 30 passes.
    const RunResult r = RunEngine({"--headless", "--frames", "30", "--frame-hashes", hashFile, "--snapshot",
                                   "3:" + early, "--snapshot", "29:" + late, game.Str()},
                                  scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto hashes = ParseHashes(ReadFile(hashFile));
    ASSERT_EQ(hashes.size(), 30u);
    for (const auto& [frame, file] : {std::pair<size_t, std::string>{3, early}, {29, late}}) {
        testing::TGoldenImage image;
        ASSERT_TRUE(testing::ReadPng(file, image)) << file;
        EXPECT_EQ(image.width, 64);
        EXPECT_EQ(image.height, 48);
        EXPECT_EQ(TFrameRecorder::FrameHash(image.pixels.data(), image.width, image.height, image.width),
                  hashes[frame].second)
            << "frame " << frame;
    }

    const RunResult missing =
        RunEngine({"--headless", "--frames", "5", "--snapshot", "7:" + early, game.Str()}, scratch);
    // Asking for frame 7 in a five-pass run must end the run with status 1 and name the frame on
    // stderr.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("frame 7 was not presented"), std::string::npos) << missing.err;
}

} // namespace
} // namespace tsukimi

namespace tsukimi {
namespace {

TEST(ReplayProcess, RecordedInputReplaysToTheSameFrames)
{
    // Each key or button the map knows moves the square to another place.
    TempDir scratch, game;
    game.Write("src/System/etc/Game.dat", "GameTitle=Record\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
    // Inputs in the skey table advance the script; after each advance n grows and the first two \p
    // arguments wrap at 56 and 40, e.g. n=3 gives 21 and 15.
    game.Write("src/StartUp.s", "@@reset\r\n@@top\r\n\\scp,skey\r\n\\a,65537,\"click\"\r\n\\a,65538,\"click\"\r\n"
                                "\\a,$40041,\"keyclick\"\r\n\\a,$1053,\"keyclick\"\r\n\\a,241,\"keyclick\"\r\n"
                                "\\a,13,\"click\"\r\n\\gvar,img,box\r\n\\gvar,int,n\r\n\\scp,box\r\n"
                                "\\fr,0,0,8,8,$FFE0C040\r\n\\e,1\r\n@@loop\r\n\\scp,box\r\n\\p,n*7%56,n*5%40,1,0\r\n"
                                "\\clk\r\n\\cal,n=n+1\r\n\\jmp,@@loop\r\n");
    std::filesystem::create_directories(game.Path() / "GameData");
    const std::string pack = testing::BuiltProgram("tsukimi-pack") + " create '" +
                             (game.Path() / "GameData/data0.pack").string() + "' '" + (game.Path() / "src").string() + "'";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
    // The input mixes event kinds, with two moves in frame 10 and an S key while Left Ctrl is
    // held, so a replay only matches if the recording keeps event order within a frame and the
    // modifier state.
    game.Write("played.txt", "10 move 3 3\n10 move 20 20\n12 click 20 20\n16 rclick 5 5\n20 keydown A\n"
                             "30 keyup A\n34 keydown Left Ctrl\n34 key S\n35 keyup Left Ctrl\n40 wheel -1.5\n"
                             "44 pad a\n48 mclick 1 1\n");
    // Runs 60 headless passes and returns the hash text; a non-empty record path also writes the
    // input as it was received.
    auto run = [&](const std::string& input, const std::string& hashes, const std::string& record) {
        std::vector<std::string> args = {"--headless", "--frames", "60", "--input", input, "--frame-hashes", hashes};
        if (!record.empty()) {
            args.push_back("--record-input");
            args.push_back(record);
        }
        args.push_back(game.Str());
        const RunResult r = RunEngine(args, scratch);
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadFile(hashes);
    };
    const std::string recorded = (scratch.Path() / "recorded.txt").string();
    // The hand-written input is played and recorded; the recording is then played back without
    // recording, and its hashes must equal the first run's.
    const std::string first = run((game.Path() / "played.txt").string(), (scratch.Path() / "h1.txt").string(), recorded);
    const std::string again = run(recorded, (scratch.Path() / "h2.txt").string(), "");
    EXPECT_EQ(again, first);
    const auto hashes = ParseHashes(first);
    std::set<std::string> distinct;
    for (const auto& [frame, hash] : hashes) distinct.insert(hash);
    // At least seven distinct frames show that the recording kept the actions that move the box,
    // not just the run length.
    EXPECT_GE(distinct.size(), 7u) << "the square moved at each action:\n" << ReadFile(recorded);
}

} // namespace
} // namespace tsukimi
