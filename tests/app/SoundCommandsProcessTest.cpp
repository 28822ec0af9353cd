// The sound channel objects in a packed game run headless: what they answer
// comes back through --dump-vars, their failures on standard error, and so
// do the files that needed more than decoding (mixed down, refused).
#include "sound/OggEncoder.h"
#include "sound/SoundFixtures.h"
#include "support/EngineProcess.h"
#include "support/TempDir.h"
#include "support/WaveBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using tsukimi::testing::BuiltProgram;
using tsukimi::testing::SpawnEngine;
using tsukimi::testing::TempDir;
using tsukimi::testing::WaitForExit;

// `seconds` of 440 Hz, 44100 Hz stereo.
std::vector<int16_t> Tone(double seconds)
{
    const size_t frames = static_cast<size_t>(seconds * 44100);
    std::vector<int16_t> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] =
            static_cast<int16_t>(std::lround(8000.0 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / 44100.0)));
    return samples;
}

const char* const Script = R"(@@reset
@@top
\gvar,int,A[7]
\gvar,str,S[4]
\scp,snd[0]
\gp
\cal,A[0]=ResultInt[0],S[0]=ResultStr[0]
\l,"sound\tone.ogg"
\p,1
\?p
\cal,A[1]=ResultInt[0]
\gp
\cal,A[2]=ResultInt[0],S[1]=ResultStr[0]
\?tt
\cal,A[3]=ResultInt[0]
\v,128,1000
\?v
\cal,A[4]=ResultInt[0]
\wait,1500
\gv
\cal,A[5]=ResultInt[0]
\sw,0,99
\scp,snd[15]
\?l
\cal,S[2]=ResultStr[0]
\scp,dsnd[14]
\l,"sound\se.wav"
\gf
\cal,S[3]=ResultStr[0]
\p
\?p
\cal,A[6]=ResultInt[0]
\scp,snd[1]
\l,"bad.ogg"
\wait,100000
)";

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SoundCommandsProcess, APackedGameAnswersThroughDumpVarsAndReportsItsFailures)
{
    TempDir game, scratch;
    game.Write("src/System/etc/Game.dat", "GameTitle=Test\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
    game.Write("src/StartUp.s", Script);
    const std::vector<uint8_t> ogg = tsukimi::EncodeOggVorbis(Tone(2.0), 2, 44100, 0.4f, {});
    game.Write("src/sound/tone.ogg", std::string(ogg.begin(), ogg.end()));
    game.Write("src/sound/se.wav", tsukimi::testing::StereoWaveFile(Tone(0.5)));
    game.Write("src/bad.ogg", "RIFF, but no sound in it at all");
    std::filesystem::create_directories(game.Path() / "GameData");
    const std::string pack = BuiltProgram("tsukimi-pack") + " create '" + (game.Path() / "GameData/data0.pack").string() +
                             "' '" + (game.Path() / "src").string() + "' > /dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;

    const std::string vars = (scratch.Path() / "vars.json").string();
    const std::string err = (scratch.Path() / "err.txt").string();
    // In a Japanese locale the engine's messages come without English glosses.
    ASSERT_EQ(WaitForExit(SpawnEngine({"--headless", "--frames", "100", "--dump-vars", vars, game.Str()}, err,
                                      {"LC_ALL", "LC_MESSAGES", "LANG=ja_JP.UTF-8"})),
              0);
    const std::string json = ReadFile(vars);
    // Empty: 0 "NoFile"; looping: 2 and 3 "LoopPlay"; 2 s long; the target
    // volume at once and the reached one after the ramp; the stream swapped
    // from 0 to 15 (99 is clamped); the effect loaded and playing.
    EXPECT_NE(json.find("\"A\": {\"type\": \"int\", \"dims\": [7, 1, 1, 1], \"values\": [0, 2, 3, 2000, 128, 128, 1]}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"values\": [\"NoFile\", \"LoopPlay\", \"sound\\\\tone.ogg\", \"sound\\\\se.wav\"]"),
              std::string::npos)
        << json;
    // Data that is not Ogg Vorbis: the load failure with the name as
    // written, then the decoder's text (the error display then holds the
    // game, as after any script error).
    const std::string errors = ReadFile(err);
    EXPECT_NE(errors.find("\\l：サウンドデータのロードに失敗：bad.ogg\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("ファイルの読み込みに失敗"), std::string::npos) << errors;
}

// Each file that is mixed down or refused gets one line on standard error
// with its name, whichever bank loads it and however often; a 96 kHz file
// plays without a word. (The refused load is a script error too, and the
// last command.)
TEST(SoundCommandsProcess, FilesMixedDownOrRefusedAreNamedOnceOnStandardError)
{
    TempDir game, scratch;
    game.Write("src/System/etc/Game.dat",
               "GameTitle=Test\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
    game.Write("src/StartUp.s",
               "@@reset\r\n@@top\r\n\\scp,snd[0]\r\n\\l,\"six.ogg\"\r\n\\scp,snd[1]\r\n"
               "\\l,\"six.ogg\"\r\n\\scp,dsnd[0]\r\n\\l,\"six.ogg\"\r\n\\scp,snd[3]\r\n"
               "\\l,\"high.ogg\"\r\n\\scp,snd[2]\r\n\\l,\"low.ogg\"\r\n\\wait,100000\r\n");
    const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        game.Write(std::string("src/") + name, std::string(bytes.begin(), bytes.end()));
    };
    write("six.ogg", tsukimi::testing::SweepOgg(44100, 6, 0.5));
    write("low.ogg",
          tsukimi::testing::WithDeclaredRate(tsukimi::testing::SweepOgg(44100, 2, 0.5), 4000));
    write("high.ogg", tsukimi::testing::SweepOgg(96000, 2, 0.5));
    std::filesystem::create_directories(game.Path() / "GameData");
    const std::string pack = BuiltProgram("tsukimi-pack") + " create '" +
                             (game.Path() / "GameData/data0.pack").string() + "' '" +
                             (game.Path() / "src").string() + "' > /dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
    const std::string err = (scratch.Path() / "err.txt").string();
    ASSERT_EQ(WaitForExit(SpawnEngine({"--headless", "--frames", "10", game.Str()}, err)), 0);
    const std::string errors = ReadFile(err);
    const auto count = [&](const std::string& line) {
        int n = 0;
        for (size_t at = errors.find(line); at != std::string::npos; at = errors.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("tsukimi: six.ogg: 6 channels mixed down to stereo\n"), 1) << errors;
    EXPECT_EQ(count("tsukimi: low.ogg: 4000 Hz is not played (8000 to 192000 Hz are)\n"), 1)
        << errors;
    EXPECT_EQ(errors.find("high.ogg"), std::string::npos) << errors;
}

} // namespace
