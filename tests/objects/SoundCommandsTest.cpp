// The sound channel objects "snd" and "dsnd" on the real sound services over
// the recording device: each command's bank call and answer, the waits on a
// channel, "\swap", deferred sound during a scene skip, and a save and load
// in the middle of the music.
#include "ManagerFixture.h"
#include "data/FakeFileSystem.h"
#include "data/GameData.h"
#include "platform/system/TextCodec.h"
#include "script/LabelLog.h"
#include "sound/Sound.h"
#include "sound/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tsukimi::testing {
namespace {

// These are the expected host texts, converted with Utf8ToSjis so they compare equal to what the
// host records. The stream and effect load texts differ only in the colon after \\l.
const std::string StreamLoadFailed = platform::Utf8ToSjis("\\l：サウンドデータのロードに失敗：");
const std::string EffectLoadFailed = platform::Utf8ToSjis("\\l:サウンドデータのロードに失敗：");
const std::string Unreadable = platform::Utf8ToSjis("ファイルの読み込みに失敗");

// The scripts from memory, every other name from the game data.
class SoundSceneSource : public MapSource
{
public:
    explicit SoundSceneSource(TGameData& data) : data_(data) {}
    // The scripts held in memory are tried first. An empty answer falls through to the game data,
    // which holds the sound files.
    std::string ResolveName(std::string_view name) override
    {
        const std::string script = MapSource::ResolveName(name);
        return script.empty() ? data_.ResolveName(name) : script;
    }
    std::optional<TMemoryStream> LoadData(std::string_view name) override
    {
        auto script = MapSource::LoadData(name);
        return script ? std::move(script) : data_.LoadData(name);
    }

private:
    TGameData& data_;
};

// An interpreter and its objects over the scripts and the sounds, playing
// on the recording device.
struct SoundScene
{
    // The audio device and the sound services both run on this virtual clock, so Tick controls
    // exactly how much time the sound has played.
    platform::VirtualClock clock{10000};
    platform::RecordingAudio audio{clock};
    // This device has 16 channels. The effect test below finds the stream channel count of 16 and
    // one effect channel fewer.
    TDDSD7 dsound{&audio, 16};
    FakeFileSystem files;
    TGameData data{files};
    SoundSceneSource source{data};
    // The same flag is handed to the sound services and to the script services. The scene skip
    // test watches it switch to 1 and back to 0.
    uint8_t deferred = 0;
    std::unique_ptr<TSound> sound;
    ErrorHost host;
    PointerInput input;
    TLabelLog readLog, fileLog;
    std::unique_ptr<TZanObjectManager> objects;
    std::unique_ptr<TZanScript> script;

    // The members are declared so that each is built after what it uses: clock, device, files,
    // data, then source. The constructor then builds the sound services over the initialized
    // device, the objects over the sound services, and the interpreter over the objects. The
    // fixture files are a 12 s stereo bgm, a 3 s mono voice, a 1 s wave, bytes that are no sound
    // at all, and an Ogg file with a damaged setup header.
    SoundScene()
    {
        dsound.DebugOption = 0;
        EXPECT_TRUE(dsound.Initialize());
        files.Put("bgm.ogg", SweepOgg(44100, 2, 12.0));
        files.Put("voice\\v1.ogg", SweepOgg(22050, 1, 3.0));
        files.Put("se.wav", Wave(1.0));
        files.Put("bad.ogg", std::string_view("RIFF not a sound at all, only bytes"));
        files.Put("damaged.ogg", DamageSetupHeader(SweepOgg(44100, 2, 3.0), 1));
        TSoundEnvironment env;
        env.data = &data;
        env.clock = &clock;
        env.deferredFlag = &deferred;
        // The 16384 is the buffer size that the volume ramp test counts as 93 ms of output.
        sound = std::make_unique<TSound>(dsound, env, 16384, 1 << 20);
        TObjectEnvironment environment;
        environment.screenWidth = ScriptedScene::Width;
        environment.screenHeight = ScriptedScene::Height;
        environment.sound = sound.get();
        objects = std::make_unique<TZanObjectManager>(environment);
        TZanScriptConfig config;
        config.ScreenWidth = ScriptedScene::Width;
        config.ScreenHeight = ScriptedScene::Height;
        config.QuietPaths = false;
        script = std::make_unique<TZanScript>("GameThread", &source, &host, objects.get(), config);
        TZanScriptServices services;
        services.Input = &input;
        services.ReadLog = &readLog;
        services.FileLog = &fileLog;
        services.Sound = sound.get();
        services.DeferredSoundFlag = &deferred;
        services.Files = &files;
        EXPECT_TRUE(script->Initialize(nullptr, services));
        // Registers ClickCode as "click", so the codes pushed into `input` can end waits and
        // trigger jumps.
        script->KeyMap().AddKey(ClickCode, "click", "", "", "");
    }
    static std::vector<uint8_t> Wave(double seconds)
    {
        WaveSpec spec;
        spec.samples = Sweep(44100, 2, seconds);
        return MakeWave(spec);
    }
    // Runs `lines` as the script "test.s" from @@main.
    void Start(std::string_view lines)
    {
        // Every "\n" becomes "\r\n" before the text is stored as test.s. \\go then starts @@main
        // in that script.
        std::string text = "@@main\r\n";
        for (char c : lines) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
        source.Put("test.s", text);
        script->ExecuteLine("\\go,@@main,\"test.s\"");
    }
    void Run(std::string_view line) { script->ExecuteLine(line); }
    // The clock advances before each script tick, so the sound sees the elapsed milliseconds when
    // the frame runs.
    void Tick(uint32_t ms = 25, int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            clock.Sleep(ms);
            script->Tick(ms, true, true);
        }
    }
    int32_t Int(std::string_view expression) { return script->Evaluate(expression).Number; }
    std::string Str(std::string_view expression) { return script->Evaluate(expression).Text; }
    TSSound& Streams() { return sound->Streams(); }
    TDSound& Effects() { return sound->Effects(); }
};

// One command line and what it leaves in ResultInt[0], ResultStr[0], and
// whether it cleared the results it found (ResultInt[1] set to 77 before).
struct Step
{
    std::string line;
    int32_t answer = 0;
    std::string text;
    bool clears = false;
};

// Before each line, ResultInt[0] is set to -1, ResultInt[1] to 77 and ResultStr[0] to "-". An
// answer therefore shows as a changed value, and clearing shows as ResultInt[1] reading 0. A text
// of "*" marks an action whose results are not read. An empty text leaves ResultStr[0] unchecked.
void RunSteps(SoundScene& s, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        s.Run("\\cal,ResultInt[0]=-1,ResultInt[1]=77,ResultStr[0]=\"-\"");
        s.Run(step.line);
        if (step.text == "*") continue; // an action: nothing to read
        EXPECT_EQ(s.Int("ResultInt[0]"), step.answer) << step.line;
        if (!step.text.empty()) EXPECT_EQ(s.Str("ResultStr[0]"), step.text) << step.line;
        EXPECT_EQ(s.Int("ResultInt[1]"), step.clears ? 0 : 77) << step.line << ": clearing";
    }
}

TEST(SoundChannelCommands, StreamCommandsCallTheBankAndAnswerByTheResultConventions)
{
    SoundScene s;
    s.Run("\\scp,snd[3]");
    // The \\? queries clear the results, while \\gp, \\gf, \\tt, \\gt and \\gv answer without
    // clearing. \\p,1 gives state 2, LoopPlay. A plain \\p gives 1, Play. 12000 is the 12 s length
    // of bgm.ogg. \\pan,-300 is held at -256. \\?v gives the ramp's target, 128, while \\gv still
    // reads the current 256.
    const std::vector<Step> steps = {
        {"\\gp", 0, "NoFile", false},
        {"\\t,1", 0, "*"},
        {"\\l,\"bgm.ogg\"", 0, "*"},
        {"\\?l", 0, "bgm.ogg", true},
        {"\\gf", 1, "bgm.ogg", false},
        {"\\?p", 0, "", true},
        {"\\gp", 1, "Stop", false},
        {"\\?t", 1, "", true},
        {"\\vtn,2", 0, "*"},
        {"\\?vtn", 2, "", true},
        {"\\p,1", 0, "*"},
        {"\\?p", 2, "", true},
        {"\\gp", 3, "LoopPlay", false},
        {"\\p", 0, "*"},
        {"\\?p", 1, "", true},
        {"\\gp", 2, "Play", false},
        {"\\?tt", 12000, "", true},
        {"\\tt", 12000, "", false},
        {"\\gt", 12000, "", false},
        {"\\v,128,1000", 0, "*"},
        {"\\?v", 128, "", true},
        {"\\gv", 256, "", false}, // the ramp has not moved yet
        {"\\pan,-300,0", 0, "*"},
        {"\\?pan", -256, "", true},
        {"\\sk,3000", 0, "*"},
        {"\\?sk", 3000, "", true},
        {"\\eq,4,255,128,128,255,0", 0, "*"},
        {"\\eq,5,1,1,1,1,1,0", 0, "*"}, // neither 4 nor 8 points: ignored
        {"\\i", 0, "*"},
        {"\\gp", 0, "NoFile", false},
        {"\\?l", 0, "", true},
        {"\\?v", 256, "", true},
        {"\\?t", 0, "", true},
    };
    RunSteps(s, steps);
    EXPECT_TRUE(s.host.errors.empty()) << s.host.errors.front();
}

TEST(SoundChannelCommands, GainControlFormsAndTheSwapOfClampedChannels)
{
    SoundScene s;
    s.Run("\\scp,snd[0]");
    s.Run("\\l,\"bgm.ogg\"");
    struct Gain
    {
        std::string line;
        std::array<int32_t, 4> values;
    };
    // A single argument takes the third place, between the presets 256, 7 and 50. The value 255
    // reads back as 256. An empty fourth argument also uses the presets. A fourth argument of 0
    // turns all four values to 0.
    const Gain gains[] = {
        {"\\agc,99", {256, 7, 99, 50}},
        {"\\agc,255,20,255,40", {256, 20, 256, 40}},
        {"\\agc,10,20,30,", {256, 7, 10, 50}}, // argument 4 empty: the preset form
        {"\\agc,10,20,30,0", {0, 0, 0, 0}},     // a zero turns it off
    };
    for (const Gain& g : gains) {
        s.Run(g.line);
        s.Run("\\?agc");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.Int("ResultInt[" + std::to_string(i) + "]"), g.values[static_cast<size_t>(i)]) << g.line;
    }
    // 99 is clamped to channel 15. The swap from channel 15 with -4 clamps -4 to 0, which moves
    // the file back.
    s.Run("\\sw,0,99");
    EXPECT_EQ(s.Streams().GetName(15), "bgm.ogg") << "99 is clamped to the last of 16 channels";
    EXPECT_EQ(s.Streams().GetName(0), "");
    s.Run("\\scp,snd[15]");
    s.Run("\\sw,-4,15");
    EXPECT_EQ(s.Streams().GetName(0), "bgm.ogg");
}

TEST(SoundChannelCommands, EffectCommandsCallTheBankAndAnswerByTheResultConventions)
{
    SoundScene s;
    EXPECT_EQ(s.objects->SoundChannelCount(), 16) << "the counts come from the sound services";
    s.Run("\\scp,dsnd[14]");
    // Unlike the stream bank, \\gf here answers 0 and clears the results. \\mv,50 sets what \\gv
    // reads back as 50, and \\s returns \\?p to 0.
    const std::vector<Step> steps = {
        {"\\gp", 0, "NoFile", false},
        {"\\t,2", 0, "*"},
        {"\\l,\"se.wav\"", 0, "*"},
        {"\\?l", 0, "se.wav", true},
        {"\\gf", 0, "se.wav", true},
        {"\\?t", 2, "", true},
        {"\\?p", 0, "", true},
        {"\\gp", 1, "Stop", false},
        {"\\p,1", 0, "*"},
        {"\\?p", 2, "", true},
        {"\\gp", 3, "LoopPlay", false},
        {"\\v,100", 0, "*"},
        {"\\?v", 100, "", true},
        {"\\mv,50", 0, "*"},
        {"\\gv", 50, "", false},
        {"\\s", 0, "*"},
        {"\\?p", 0, "", true},
        {"\\i", 0, "*"},
        {"\\gp", 0, "NoFile", false},
        {"\\?l", 0, "", true},
    };
    RunSteps(s, steps);
    EXPECT_TRUE(s.host.errors.empty());
    for (const TBuiltInObject& object : s.objects->BuiltInObjects())
        if (object.kind == "dsnd") EXPECT_EQ(object.count, 15) << "one effect channel less than the device's 16";
}

TEST(SoundChannelCommands, FailedLoadsReportTheNameAsWrittenAndLeaveTheSlotEmpty)
{
    SoundScene s;
    s.Run("\\scp,snd[2]");
    s.Run("\\l,\"bgm.ogg\"");
    s.Run("\\t,1");
    s.Run("\\l,\"bad.ogg\"");
    // The report carries the name exactly as written and is followed by the decoder's own text.
    EXPECT_TRUE(s.host.Has(StreamLoadFailed + "bad.ogg"));
    EXPECT_TRUE(s.host.Has(Unreadable)) << "the decoder's text follows";
    s.Run("\\gp");
    EXPECT_EQ(s.Str("ResultStr[0]"), "NoFile") << "no half-loaded slot";
    s.Run("\\?t");
    EXPECT_EQ(s.Int("ResultInt[0]"), 1) << "the category set by \\t stays";
    // The failed load leaves the channel without a file, keeps the category and sets DropNextTime
    // to 1.
    EXPECT_EQ(s.script->DropNextTime, 1) << "a failed load drops the next frame's time too";

    // Damage in the setup header that the Ogg layer accepts: refused at the
    // load with the same texts, and a seek and play afterwards touch nothing.
    s.host.errors.clear();
    s.Run("\\l,\"damaged.ogg\"");
    EXPECT_TRUE(s.host.Has(StreamLoadFailed + "damaged.ogg"));
    EXPECT_TRUE(s.host.Has(Unreadable));
    // After the refused load, the seek and play must leave the channel reporting NoFile.
    s.Run("\\sk,500");
    s.Run("\\p");
    s.Run("\\gp");
    EXPECT_EQ(s.Str("ResultStr[0]"), "NoFile");

    s.host.errors.clear();
    s.Run("\\scp,dsnd[0]");
    s.Run("\\l,\"bad.ogg\"");
    // A file that cannot be decoded and a file that does not exist both get the effect load text.
    // The missing file also gets a file system report with its name.
    s.Run("\\l,\"missing.wav\"");
    EXPECT_TRUE(s.host.Has(EffectLoadFailed + "bad.ogg"));
    EXPECT_TRUE(s.host.Has(EffectLoadFailed + "missing.wav"));
    EXPECT_TRUE(s.host.Has(platform::Utf8ToSjis("FileIO：指定されたファイルが見つかりません：") + "missing.wav"));
    s.Run("\\gp");
    EXPECT_EQ(s.Str("ResultStr[0]"), "NoFile");

    // Categories outside the table play at the full category level.
    s.Run("\\scp,snd[2]");
    // Category 300 is outside the table, yet after 20 frames (500 ms) the channel still plays and
    // has a decoder.
    s.Run("\\t,300");
    s.Run("\\l,\"bgm.ogg\"");
    s.Run("\\p");
    s.Tick(25, 20);
    s.Run("\\?p");
    EXPECT_EQ(s.Int("ResultInt[0]"), 1);
    ASSERT_NE(s.Streams().Decoder(2), nullptr);
}

// Stop rewinds, Pause keeps the place; both through "\s".
TEST(SoundChannelCommands, StopRewindsWhilePauseKeepsThePlace)
{
    // Each pass uses a fresh scene. 60 frames of 25 ms play 1500 ms, and 20 more frames play 500
    // ms after the restart. A resumed pause must be past 1200 ms, and a rewound stop must be
    // before 800 ms.
    for (const bool pause : {false, true}) {
        SoundScene s;
        s.Run("\\scp,snd[0]");
        s.Run("\\l,\"bgm.ogg\"");
        s.Run("\\p");
        s.Tick(25, 60);
        s.Run(pause ? "\\s,1" : "\\s");
        s.Run("\\p");
        s.Tick(25, 20);
        s.Run("\\?nt");
        const int32_t position = s.Int("ResultInt[0]");
        if (pause)
            EXPECT_GT(position, 1200) << "pause continues where it was";
        else
            EXPECT_LT(position, 800) << "stop starts again from the beginning";
    }
}

// The ramp of "\v,128,1000": the target at once, the level within a second
// and one buffer, and half the amplitude in the output.
TEST(SoundChannelCommands, VolumeRampHalvesTheOutputWithinASecond)
{
    SoundScene s;
    std::vector<int16_t> heard;
    // The sink receives interleaved stereo frames, so count frames carry count*2 samples.
    s.audio.Mixer().SetSink([&](const int16_t* frames, size_t count) { heard.insert(heard.end(), frames, frames + count * 2); });
    s.Run("\\scp,snd[0]");
    s.Run("\\l,\"bgm.ogg\"");
    s.Run("\\p");
    s.Tick(25, 40);
    const auto peak = [&](size_t from) {
        int p = 0;
        for (size_t i = from; i < heard.size(); ++i) p = std::max(p, std::abs(static_cast<int>(heard[i])));
        return p;
    };
    // 8820 samples are 4410 stereo frames, which is 100 ms at 44100 Hz. The peak is taken over the
    // last 100 ms heard.
    const int full = peak(heard.size() - 8820);
    s.Run("\\v,128,1000");
    s.Run("\\?v");
    EXPECT_EQ(s.Int("ResultInt[0]"), 128);
    // One second and one buffer (16384 bytes: 93 ms).
    s.Tick(25, 44);
    s.Run("\\gv");
    EXPECT_EQ(s.Int("ResultInt[0]"), 128);
    // 200 ms more ensures that the whole 100 ms window measured next was produced after the ramp
    // ended.
    s.Tick(25, 8);
    const int half = peak(heard.size() - 8820);
    EXPECT_NEAR(static_cast<double>(half) / full, 0.5, 0.05);
}

TEST(SoundChannelCommands, TwoEffectPlaysInOneFrameGiveOneOnset)
{
    SoundScene s;
    s.Run("\\scp,dsnd[1]");
    s.Run("\\l,\"se.wav\"");
    s.Tick();
    s.Run("\\p");
    TDDSDChannel& channel = *s.dsound.Channel(1);
    s.clock.Sleep(10);
    s.Run("\\p");
    // 441 frames are the 10 ms slept at 44100 Hz. A restart by the second \\p would have moved the
    // position back.
    EXPECT_EQ(channel.Position(), 441u * 4) << "the second play is inside the repeat guard";
}

TEST(SoundChannelWaits, SndtEndsAtThePositionOnStopOrByAClickWithAJump)
{
    {
        // The wait is given up to 400 frames (10 s). ResultInt[5] turns 1 only once the line after
        // \\sndt has run.
        SoundScene s;
        s.Start("\\scp,snd[0]\n\\l,\"bgm.ogg\"\n\\p\n\\sndt,0,2000\n\\cal,ResultInt[5]=1\n\\wait,100000\n");
        int frames = 0;
        for (; frames < 400 && s.Int("ResultInt[5]") != 1; ++frames) s.Tick();
        s.Run("\\?nt");
        EXPECT_GE(s.Int("ResultInt[0]"), 2000);
        EXPECT_LT(s.Int("ResultInt[0]"), 2100) << "it ended when the position reached 2000 ms";
    }
    {
        SoundScene s;
        // Channel 99 is clamped to 15, and the 100000 ms position is never reached. The wait
        // therefore ends when the 3 s voice stops.
        s.Start("\\scp,snd[15]\n\\l,\"voice\\v1.ogg\"\n\\p\n\\sndt,99,100000\n"
                "\\cal,ResultInt[5]=1\n\\wav,15\n\\wait,100000\n");
        int frames = 0;
        for (; frames < 400 && s.Int("ResultInt[5]") != 1; ++frames) s.Tick();
        EXPECT_NEAR(frames * 25, 3000, 200) << "channel 99 is clamped to 15; the wait ends when it stops";
    }
    {
        SoundScene s;
        s.Start("\\scp,snd[0]\n\\l,\"bgm.ogg\"\n\\p\n\\sndt,0,100000,@@jumped\n\\cal,ResultInt[5]=2\n"
                "\\wait,100000\n@@jumped\n\\cal,ResultInt[5]=1,ResultInt[6]=ResultClkInt\n\\wait,100000\n");
        // 40 frames put the music at about 1000 ms before the click. The click is queued as an
        // input code and gets two frames to take effect.
        s.Tick(25, 40);
        s.input.codes.push_back(ClickCode);
        s.Tick();
        s.Tick();
        EXPECT_EQ(s.Int("ResultInt[5]"), 1) << "the click jumped";
        EXPECT_NEAR(s.Int("ResultInt[6]"), 1000, 150) << "ResultClkInt is the channel's position";
    }
}

TEST(SoundChannelWaits, WavWaitsForWhatIsHeardAndEndsOnAClick)
{
    SoundScene s;
    s.Start("\\scp,snd[1]\n\\l,\"voice\\v1.ogg\"\n\\p\n\\wav,1\n\\cal,ResultInt[5]=1\n"
            "\\p\n\\wav,1\n\\cal,ResultInt[5]=2\n\\wait,100000\n");
    // 40 frames are 1 s of the 3 s voice, so the first \\wav is still waiting. 100 more frames
    // reach 3.5 s, and the voice has ended.
    s.Tick(25, 40);
    EXPECT_EQ(s.Int("ResultInt[5]"), 0);
    s.Tick(25, 100);
    EXPECT_EQ(s.Int("ResultInt[5]"), 1) << "the voice ended";
    s.Tick(25, 20);
    // The second \\wav waits on a voice that has been playing for 0.5 s, so only the click can end
    // it here.
    s.input.codes.push_back(ClickCode);
    s.Tick();
    s.Tick();
    EXPECT_EQ(s.Int("ResultInt[5]"), 2) << "a click ends the wait";
}

TEST(SoundChannelObjects, SwapOfTwoChannelObjectsSwapsTheirChannels)
{
    SoundScene s;
    s.Run("\\scp,snd[4]");
    s.Run("\\l,\"bgm.ogg\"");
    s.Run("\\scp,dsnd[2]");
    s.Run("\\l,\"se.wav\"");
    s.Run("\\swap,snd[4],snd[9]");
    s.Run("\\swap,dsnd[2],dsnd[7]");
    EXPECT_EQ(s.Streams().GetName(9), "bgm.ogg");
    EXPECT_EQ(s.Streams().GetName(4), "");
    EXPECT_EQ(s.Effects().GetName(7), "se.wav");
    EXPECT_EQ(s.Effects().GetName(2), "");
    EXPECT_TRUE(s.host.errors.empty());
}

TEST(SoundChannelObjects, NamesResolveThroughTheRegisteredFoldersAndCountOnce)
{
    SoundScene s;
    // flog is given "voice\\" and path registers "voice", so "v1.ogg" resolves to "voice\\v1.ogg"
    // and is counted under that name.
    s.Run("\\scp,flog");
    s.Run("\\a,\"voice\\\"");
    s.Run("\\scp,path");
    s.Run("\\a,\"voice\"");
    s.Run("\\scp,snd[1]");
    s.Run("\\l,\"v1.ogg\"");
    EXPECT_EQ(s.Streams().GetName(1), "voice\\v1.ogg");
    EXPECT_EQ(s.fileLog.Get("voice\\v1.ogg"), 1) << "one load, one count";
    s.Run("\\scp,dsnd[1]");
    s.Run("\\l,\"v1.ogg\"");
    EXPECT_EQ(s.fileLog.Get("voice\\v1.ogg"), 2);
    s.Run("\\fexs,\"v1.ogg\"");
    EXPECT_EQ(s.fileLog.Get("voice\\v1.ogg"), 2) << "\\fexs does not count";
    EXPECT_TRUE(s.host.errors.empty());
}

// During a scene skip the banks only record what is wanted; when it ends the
// music (category 0) plays and the voice (category 1) stays silent.
TEST(SoundChannelObjects, ASceneSkipDefersTheSoundAndOnlyTheMusicResumes)
{
    SoundScene s;
    // The flag is only copied to `deferred` on a tick, which is why a tick comes before the check.
    s.script->SceneSkipActive = true;
    s.Tick();
    EXPECT_EQ(s.deferred, 1);
    s.Run("\\scp,snd[0]");
    s.Run("\\l,\"bgm.ogg\"");
    // \\p,1 loops the music on category 0, while \\t,1 puts the voice on category 1.
    s.Run("\\p,1");
    s.Run("\\scp,snd[1]");
    s.Run("\\t,1");
    s.Run("\\l,\"voice\\v1.ogg\"");
    s.Run("\\p");
    s.Run("\\?p");
    EXPECT_EQ(s.Int("ResultInt[0]"), 0) << "nothing plays yet";
    s.Tick(25, 4);
    EXPECT_EQ(s.Streams().GetState(0), psNONE);
    s.script->SceneSkipActive = false;
    // The tick after the skip ends clears the flag, and only the looped music starts.
    s.Tick();
    EXPECT_EQ(s.deferred, 0);
    EXPECT_EQ(s.Streams().GetState(0), psLOOP) << "the music resumes";
    EXPECT_NE(s.Streams().GetState(1), psPLAY) << "the voice stays silent";
    EXPECT_NE(s.Streams().GetState(1), psLOOP);
}

TEST(SoundChannelObjects, ASavedGameResumesTheMusicAtItsPlaceFadingIn)
{
    SoundScene s;
    s.Start("\\scp,snd[0]\n\\l,\"bgm.ogg\"\n\\p,1\n\\wait,100000\n");
    // \\p,1 loops the music. 120 frames of 25 ms put it 3 s in. The decode position is remembered
    // right after the save so that the load can be compared with it.
    s.Tick(25, 120); // 3 s
    ASSERT_TRUE(s.script->SaveGame("a.svd"));
    const int saved = s.Streams().GetDecodePosition(0);
    // \\i empties the channel, so after the load the state and position can only have come from
    // the save.
    s.Run("\\i");
    s.Tick(25, 4);
    ASSERT_TRUE(s.script->LoadGame("a.svd"));
    s.Tick();
    EXPECT_EQ(s.Streams().GetState(0), psLOOP);
    EXPECT_NEAR(s.Streams().GetDecodePosition(0), saved, 400);
    EXPECT_LT(s.Streams().GetVolume(0), 64) << "fading in";
    // After 1.1 s the volume lies between 96 and 192 of 256. After 2.2 s it has reached the full
    // 256.
    s.Tick(25, 44);
    EXPECT_GT(s.Streams().GetVolume(0), 96);
    EXPECT_LT(s.Streams().GetVolume(0), 192);
    s.Tick(25, 44);
    EXPECT_EQ(s.Streams().GetVolume(0), 256) << "over two seconds";
}

} // namespace
} // namespace tsukimi::testing
