// A headless game whose animation plays an embedded effect through its sound
// keys: the samples reach the recording device at the keys' times, and two
// runs hand the device the same bytes; effects (a "dsnd" channel and the
// sound keys) follow the player's effect volume and mute.
#include "support/EngineProcess.h"
#include "support/TempDir.h"
#include "support/WaveBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using tsukimi::testing::BuiltProgram;
using tsukimi::testing::SpawnEngine;
using tsukimi::testing::TempDir;
using tsukimi::testing::WaitForExit;

// 100 ms of a square wave, 44100 Hz stereo.
std::string ToneWave()
{
    std::vector<int16_t> samples;
    for (int i = 0; i < 4410; ++i) {
        const int16_t v = (i / 50) % 2 ? -5000 : 5000;
        samples.push_back(v);
        samples.push_back(v);
    }
    return tsukimi::testing::StereoWaveFile(samples);
}

// `before` runs on the game thread before the animation starts.
void MakeGame(const TempDir& dir, const std::string& before = "")
{
    dir.Write("anim/tone.wav", ToneWave());
    dir.Write("anim/a.json", R"({"name": "a", "width": 8, "height": 8, "length": 2000,
        "sounds": [{"label": "tone", "file": "tone.wav"}],
        "motions": [{"name": "m", "layers": [{"name": "s", "keys": [
            {"time": 0},
            {"time": 300, "action": "sound", "params": [0, 0, 0, 0], "sound": "tone"},
            {"time": 800, "action": "sound", "params": [0, 0, 0, 1], "sound": "tone"},
            {"time": 2000}]}]}]})");
    const std::string anim = BuiltProgram("tsukimi-anim") + " build '" + (dir.Path() / "anim/a.json").string() + "' '" +
                             (dir.Path() / "src/a.b").string() + "'";
    std::filesystem::create_directories(dir.Path() / "src");
    ASSERT_EQ(std::system(anim.c_str()), 0) << anim;
    dir.Write("src/System/etc/Game.dat", "GameTitle=Test\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
    dir.Write("src/tone.wav", ToneWave());
    dir.Write("src/StartUp.s",
              "@@reset\r\n@@top\r\n" + before +
                  "\\gvar,img,A\r\n\\scp,A\r\n\\l,\"a.b\"\r\n\\e,1\r\n\\wait,5000\r\n");
    std::filesystem::create_directories(dir.Path() / "GameData");
    const std::string pack = BuiltProgram("tsukimi-pack") + " create '" + (dir.Path() / "GameData/data0.pack").string() +
                             "' '" + (dir.Path() / "src").string() + "'";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
}

std::string RunAndDump(const TempDir& game, const TempDir& scratch, const std::string& name)
{
    const std::string dump = (scratch.Path() / name).string();
    const std::string err = (scratch.Path() / (name + ".err")).string();
    EXPECT_EQ(WaitForExit(SpawnEngine({"--headless", "--frames", "60", "--audio-dump", dump, game.Str()}, err)), 0);
    std::ifstream in(dump, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The largest sample of the dump.
int Peak(const std::string& wave)
{
    int peak = 0;
    for (size_t at = 44; at + 2 <= wave.size(); at += 2) {
        const auto value = static_cast<int16_t>(static_cast<uint8_t>(wave[at]) |
                                                static_cast<uint8_t>(wave[at + 1]) << 8);
        peak = std::max(peak, std::abs(static_cast<int>(value)));
    }
    return peak;
}

// Frames where a sound starts after at least 50 ms of silence.
std::vector<size_t> Onsets(const std::string& wave)
{
    std::vector<size_t> onsets;
    size_t quiet = 2205;
    for (size_t at = 44, frame = 0; at + 4 <= wave.size(); at += 4, ++frame) {
        const bool silent = wave.compare(at, 4, std::string(4, '\0')) == 0;
        if (!silent && quiet >= 2205) onsets.push_back(frame);
        quiet = silent ? quiet + 1 : 0;
    }
    return onsets;
}

TEST(EngineSound, AnimationSoundKeysAreHeardAtTheirTimesTheSameEveryRun)
{
    TempDir game, scratch;
    MakeGame(game);
    if (HasFatalFailure()) return;
    const std::string first = RunAndDump(game, scratch, "1.wav");
    const std::string second = RunAndDump(game, scratch, "2.wav");
    ASSERT_GT(first.size(), 44u + 44100u * 4);
    EXPECT_TRUE(first == second) << "two headless runs give identical bytes";
    const auto onsets = Onsets(first);
    ASSERT_EQ(onsets.size(), 2u);
    // 500 ms apart, give or take one frame (25 ms) and one refill check.
    const double gap = static_cast<double>(onsets[1] - onsets[0]) / 44100.0;
    EXPECT_NEAR(gap, 0.5, 0.028);
}

// Effects take the effect category's volume (SEVolume, 0 when SEMute=1)
// at every play: a "dsnd" channel of type 2 at the start, the animation's
// sound keys after it. The factor follows the effect bank's curve:
// 128 of 256 is -4.24 dB, a peak of 5000 * 0.6136.
TEST(EngineSound, EffectsFollowThePlayersEffectVolumeAndMute)
{
    TempDir game, scratch;
    MakeGame(game, "\\scp,dsnd[5]\r\n\\t,2\r\n\\l,\"tone.wav\"\r\n\\p\r\n");
    if (HasFatalFailure()) return;
    const struct
    {
        const char* settings;
        int peak;
    } cases[] = {{"SEVolume=256", 5000},
                 {"SEVolume=128", 3068},
                 {"SEVolume=0", 0},
                 {"SEVolume=256\r\nSEMute=1", 0}};
    for (const auto& c : cases) {
        game.Write("GameData/System/config.txt", std::string(c.settings) + "\r\n");
        const std::string dump = RunAndDump(game, scratch, "se.wav");
        EXPECT_EQ(Onsets(dump).size(), c.peak > 0 ? 3u : 0u) << c.settings;
        EXPECT_NEAR(Peak(dump), c.peak, 3) << c.settings;
    }
}

} // namespace
