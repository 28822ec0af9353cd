// The playback services over the recording device: the repeat guard, the
// volume formula, deferred mode, Stop against Pause, the limiter, the
// category table and the sound block of save data.
#include "SoundFixtures.h"
#include "data/FakeFileSystem.h"
#include "data/GameData.h"
#include "sound/Sound.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

// Builds the whole sound stack for one test: a virtual clock starting at 10000 drives a recording
// audio device, TDDSD7 runs over it with 16 channels, and TSound reads its files through TGameData
// over an in-memory file system. These tests advance playback only by sleeping this clock.
struct Services
{
    platform::VirtualClock clock{10000};
    platform::RecordingAudio audio{clock};
    TDDSD7 dsound{&audio, 16};
    testing::FakeFileSystem files;
    TGameData data{files};
    // TSound reads this through env.deferredFlag, so a test turns deferred mode on or off by
    // writing the field, without any call.
    uint8_t deferred = 0;
    std::unique_ptr<TSound> sound;

    // streamLength reaches TSound as the stream buffer length in bytes. The default 16384, at 4
    // bytes per stereo 16-bit frame, is 4096 frames.
    explicit Services(int streamLength = 16384)
    {
        dsound.DebugOption = 0;
        EXPECT_TRUE(dsound.Initialize());
        // The 3 s and 6 s effect lengths matter to the save test, which saves 1.5 s in. At that
        // point both effects are playing, but only the longer one has enough left to be restarted.
        files.Put("bgm.ogg", testing::SweepOgg(44100, 2, 12.0));
        files.Put("voice.ogg", testing::SweepOgg(22050, 1, 3.0));
        files.Put("se3.wav", Wave(3.0));
        files.Put("se6.wav", Wave(6.0));
        TSoundEnvironment env;
        env.data = &data;
        env.clock = &clock;
        env.deferredFlag = &deferred;
        sound = std::make_unique<TSound>(dsound, env, streamLength, 1 << 20);
    }
    // Makes a stereo 44100 Hz WAVE, so one second is 44100 frames of 4 bytes each.
    static std::vector<uint8_t> Wave(double seconds)
    {
        testing::WaveSpec spec;
        spec.samples = testing::Sweep(44100, 2, seconds);
        return testing::MakeWave(spec);
    }
    TDSound& Effects() { return sound->Effects(); }
    TSSound& Streams() { return sound->Streams(); }
};

TEST(EffectBank, PlaysWithinTheRepeatGuardAreDropped)
{
    Services s;
    TDSound& effects = s.Effects();
    ASSERT_TRUE(effects.Load(3, "se3.wav", 0, false, 2));
    EXPECT_EQ(effects.GetName(3), "se3.wav");
    // Position is counted in bytes, 4 per stereo 16-bit frame.
    TDDSDChannel& channel = *s.dsound.Channel(3);
    effects.Play(3, false, 0);
    EXPECT_EQ(effects.GetState(3), psPLAY);
    s.clock.Sleep(20);
    effects.Play(3, false, 0); // 20 ms later: ignored
    // 882 frames is 20 ms at 44100 Hz. The channel simply kept running from the first Play, so the
    // repeat was dropped rather than restarting the sound.
    EXPECT_EQ(channel.Position(), 882u * 4);
    s.clock.Sleep(25);
    effects.Play(3, false, 100); // 45 ms after the first: plays from 100 ms
    // The guard therefore ends somewhere after 20 ms and by 45 ms. This Play restarts the sound at
    // 100 ms, which is 4410 frames in.
    EXPECT_EQ(channel.Position(), 4410u * 4);
    effects.Play(4, false, 0); // a slot without a sound does nothing
    EXPECT_EQ(effects.GetState(4), 0);
    s.clock.Sleep(100);
    effects.Play(3, false, 3500); // past the end: nothing plays
    EXPECT_EQ(effects.GetState(3), psSTOP);
    // Load returns false both for a file that is absent and for a slot number the bank refuses.
    EXPECT_FALSE(effects.Load(3, "missing.wav", 0, false, 2));
    EXPECT_FALSE(effects.Load(99, "se3.wav", 0, false, 2));
}

TEST(EffectBank, VolumeInHundredthsOfADecibel)
{
    const struct
    {
        int volume, factor;
        int32_t expected;
    } cases[] = {{256, 256, 0},       {0, 256, -10000},  {128, 256, -424}, {256, 128, -424},
                 {512, 256, 0},       {256, 0, -10000},  {16, 256, -1591}, {-40, 256, -10000}};
    // Volume and factor act alike: 128 with 256 and 256 with 128 both give -424. Values above 256
    // act as 256 (0 dB), and zero or negative values give the floor of -10000.
    for (const auto& c : cases)
        EXPECT_EQ(TDSound::DirectSoundVolume(c.volume, c.factor), c.expected) << c.volume << " " << c.factor;

    Services s;
    TDSound& effects = s.Effects();
    ASSERT_TRUE(effects.Load(0, "se3.wav", 0, false, 300)); // outside the table: full
    // Category 2 is halved before slot 1 loads into it. So slot 1 plays at -424 while slot 0,
    // whose category lies outside the table, stays at 0.
    s.sound->SetCategoryVolume(2, 128);
    ASSERT_TRUE(effects.Load(1, "se6.wav", 0, false, 2));
    effects.Play(0, false, 0);
    effects.Play(1, false, 0);
    EXPECT_EQ(s.dsound.Channel(0)->Volume(), 0);
    EXPECT_EQ(s.dsound.Channel(1)->Volume(), -424);
    effects.SetVolume(1, 64); // applies at the next play only
    EXPECT_EQ(s.dsound.Channel(1)->Volume(), -424);
}

TEST(DeferredMode, OnlyMusicComesBackAfterASkip)
{
    Services s;
    // Set before anything loads. While the flag is nonzero, Load and Play only note the request:
    // no stream or effect state appears yet.
    s.deferred = 1;
    ASSERT_TRUE(s.Streams().Load(0, "bgm.ogg", 0, false, 0));
    ASSERT_TRUE(s.Streams().Load(1, "voice.ogg", 3, false, 1));
    s.Streams().Play(0, true);
    s.Streams().Play(1, false);
    ASSERT_TRUE(s.Effects().Load(2, "se3.wav", 0, false, 0));
    ASSERT_TRUE(s.Effects().Load(3, "se6.wav", 0, false, 2));
    s.Effects().Play(2, true, 0);
    s.Effects().Play(3, false, 0);
    EXPECT_EQ(s.Streams().GetState(0), psNONE) << "nothing loads while deferred";
    EXPECT_EQ(s.Effects().GetState(2), 0);
    s.deferred = 0;
    // Once the flag is cleared, the replay brings back the looping requests (stream 0 and effect
    // 2) as playing loops. The one-shot requests end up loaded but stopped.
    s.sound->ReplayDeferred();
    EXPECT_EQ(s.Streams().GetState(0), psLOOP);
    EXPECT_EQ(s.Streams().GetState(1), psSTOP) << "a voice asked for during the skip stays silent";
    EXPECT_EQ(s.Streams().GetName(1), "voice.ogg");
    EXPECT_EQ(s.Effects().GetState(2), psLOOP);
    EXPECT_EQ(s.Effects().GetState(3), psSTOP);
}

TEST(StreamBank, StopRewindsPauseKeepsThePlace)
{
    Services s;
    TSSound& streams = s.Streams();
    ASSERT_TRUE(streams.Load(5, "bgm.ogg", 0, false, 0));
    streams.Play(5, false);
    s.clock.Sleep(1000);
    // Positions are in milliseconds; the 12 s file reports a length of 12000.
    const int paused = streams.GetDecodePosition(5);
    EXPECT_GT(paused, 500);
    streams.Pause(5);
    s.clock.Sleep(300);
    EXPECT_EQ(streams.GetDecodePosition(5), paused);
    streams.Play(5, false);
    s.clock.Sleep(300);
    EXPECT_GT(streams.GetDecodePosition(5), paused) << "Play after Pause goes on";
    streams.Stop(5);
    EXPECT_EQ(streams.GetDecodePosition(5), 0);
    streams.Play(5, false);
    EXPECT_EQ(streams.GetState(5), psPLAY);
    EXPECT_EQ(streams.GetLength(5), 12000);
    // ClampStreamLength keeps buffer sizes between 16384 bytes and 4 MiB and makes them a multiple
    // of 16, so 131079 becomes 131072. It takes a 64-bit value, so 2^40 clamps to the top rather
    // than wrapping.
    EXPECT_EQ(TSSound::ClampStreamLength(100), 16384u);
    EXPECT_EQ(TSSound::ClampStreamLength(131079), 131072u) << "a multiple of 16";
    EXPECT_EQ(TSSound::ClampStreamLength(int64_t{1} << 40), 4u << 20);
    // A missing file gives false but the slot still records the name. Bytes that are not a valid
    // Ogg stream throw TOggError instead of returning false.
    EXPECT_FALSE(streams.Load(6, "missing.ogg", 0, false, 0));
    EXPECT_EQ(streams.GetName(6), "missing.ogg") << "the slot reports what was asked for";
    s.files.Put("noise.ogg", std::vector<uint8_t>(300, 9));
    EXPECT_THROW(streams.Load(7, "noise.ogg", 0, false, 0), TOggError);
}

TEST(StreamBank, TheStreamIsHeardFromTheNextHalf)
{
    Services s(16384); // halves of 2048 frames
    std::vector<int16_t> heard;
    // The sink sees every block the mixer produces, as interleaved stereo samples, two per frame.
    s.audio.Mixer().SetSink([&](const int16_t* frames, size_t count) { heard.insert(heard.end(), frames, frames + count * 2); });
    ASSERT_TRUE(s.Streams().Load(0, "bgm.ogg", 0, false, 0));
    s.Streams().Play(0, false);
    s.clock.Sleep(400);
    // The leading zeros are the silence before the stream starts; the first nonzero sample marks
    // the moment it is heard.
    const auto first = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
    ASSERT_NE(first, heard.end());
    // Sample index divided by 2 channels and then by 44100 Hz gives seconds.
    const double latency = static_cast<double>(std::distance(heard.begin(), first)) / 2 / 44100;
    // The bound is the play time of the whole buffer, 16384 bytes at 176400 bytes per second
    // (about 93 ms), plus 512 frames (about 12 ms).
    EXPECT_LE(latency, 16384.0 / 176400 + 512.0 / 44100);
}

TEST(OggPlayerTest, TheLimiterKeepsLoudMixesInRange)
{
    TOggPlayer player(16384);
    int32_t input = 0;
    // Every accumulator value is set to input, so each mix is a constant signal at that level.
    player.SetMixHook([&](int32_t* acc, uint32_t frames) { std::fill(acc, acc + frames * 2, input); });
    // Reads the left sample of the last frame, 2047, in the half that Mix wrote.
    const auto last = [&] { return player.MixBufferHalf()[2 * 2047]; };
    input = 30000;
    player.Mix();
    EXPECT_EQ(last(), 30000) << "within range the defaults change nothing";
    input = 40000;
    for (int i = 0; i < 4; ++i) player.Mix();
    // Over full scale the gain settles after a few mixes. 0x7FFF00 / 40000 is 209, and 40000 * 209
    // / 256 is 32656, just under 32767.
    EXPECT_EQ(last(), 40000 * (0x7FFF00 / 40000) / 256) << "the envelope settles on the peak";
    player.SetLimiter(65534, 65534, 0, 44100, 500);
    player.Mix();
    EXPECT_EQ(last(), 20000) << "a fixed envelope of twice full scale halves";
    player.MasterVolume = 128;
    // A MasterVolume of 128 halves the output again, from 20000 to 10000.
    player.Mix();
    EXPECT_EQ(last(), 10000);
}

TEST(SoundListeners, RunInOrderAndUnregisterRemovesTheLastMatch)
{
    struct Adder : TSoundListener
    {
        int32_t add = 0;
        std::vector<uint32_t> masks;
        void WaveRender(int32_t* buf, uint32_t frames, uint32_t mask, int32_t) override
        {
            // Each listener doubles the buffer and then adds its own constant, so the result shows
            // the order in which the listeners ran.
            for (uint32_t i = 0; i < frames * 2; ++i) buf[i] = buf[i] * 2 + add;
            masks.push_back(mask);
        }
    } one, two;
    one.add = 1;
    two.add = 10;
    TSSoundCallBack list;
    list.Register(&one, 7);
    list.Register(&two, 0);
    // one is registered twice with the same mask, and both entries run.
    list.Register(&one, 7);
    int32_t buf[2] = {0, 0};
    list.Dispatch(buf, 1, 2, 0, true);
    // The three calls take the value from 0 to 1, then to 12, then to 25.
    EXPECT_EQ(buf[0], ((0 * 2 + 1) * 2 + 10) * 2 + 1) << "in list order";
    // Only the later of one's two entries is removed, leaving one then two. The 12 below confirms
    // that order.
    list.Unregister(&one, 7);
    list.Unregister(&two, 5); // no such entry
    buf[0] = 0;
    list.Dispatch(buf, 1, 1, 0, false);
    EXPECT_EQ(buf[0], (0 * 2 + 1) * 2 + 10);
    // one saw mask 2 twice in the first Dispatch and mask 1 once in the second.
    EXPECT_EQ(one.masks, (std::vector<uint32_t>{2, 2, 1}));
}

TEST(SoundState, StreamsResumeFadingInAndOnlyLongEffectsRestart)
{
    Services s;
    ASSERT_TRUE(s.Streams().Load(2, "bgm.ogg", 4, false, 0));
    s.Streams().SetPan(2, 128, 0);
    s.Streams().Play(2, true);
    ASSERT_TRUE(s.Effects().Load(0, "se3.wav", 0, false, 2));
    ASSERT_TRUE(s.Effects().Load(1, "se6.wav", 0, false, 2));
    s.Effects().Play(0, false, 0);
    s.Effects().Play(1, false, 0);
    s.clock.Sleep(1500);
    TMemoryStream saved;
    s.sound->SaveState(saved);
    // The block is made of fixed-size records, 15 for effects and then 16 for streams, whatever
    // the slots hold.
    ASSERT_EQ(saved.Size(), 15 * EffectRecordBytes + 16 * StreamRecordBytes);
    const int position = s.Streams().GetDecodePosition(2);

    // A fresh second stack restores from the block, so nothing carries over except the saved
    // bytes.
    Services t;
    saved.Rewind();
    // ReadState parses into a separate state and ApplyState acts on it, so a block can be checked
    // without touching playback.
    const auto state = t.sound->ReadState(saved);
    ASSERT_TRUE(state);
    t.sound->ApplyState(*state);
    TSSound& streams = t.Streams();
    EXPECT_EQ(streams.GetState(2), psLOOP);
    // The decode position comes back to within 5 ms of where it was saved.
    EXPECT_NEAR(streams.GetDecodePosition(2), position, 5);
    EXPECT_EQ(streams.GetActor(2), 0) << "the actor is not restored";
    EXPECT_EQ(streams.GetTargetVolume(2), 256);
    EXPECT_EQ(streams.GetPan(2), 128);
    EXPECT_EQ(streams.Decoder(2)->GetVolume(), 0.0f) << "it fades in from silence";
    t.clock.Sleep(1000);
    // After 1 s of virtual time the fade-in reaches about half volume.
    EXPECT_NEAR(streams.Decoder(2)->GetVolume(), 0.5, 0.1);
    EXPECT_EQ(t.Effects().GetState(0), psSTOP) << "3 s: saved playing, silent after the load";
    EXPECT_EQ(t.Effects().GetState(1), psPLAY) << "6 s: starts again";

    // A bad block is refused whole and changes nothing.
    TMemoryStream bad(std::vector<uint8_t>(saved.Bytes().begin(), saved.Bytes().end()));
    // Sets one byte inside the first stream record, which begins after the 15 effect records, to a
    // value ReadState refuses.
    bad.Data()[15 * EffectRecordBytes + 144] = 9;
    EXPECT_FALSE(t.sound->ReadState(bad));
    // A refused block leaves its stream at the start.
    EXPECT_EQ(bad.Position(), 0u);
    TMemoryStream shortBlock(std::vector<uint8_t>(saved.Bytes().begin(), saved.Bytes().end() - 1));
    EXPECT_FALSE(t.sound->ReadState(shortBlock));
    // Neither refused read changed the stream that was already restored.
    EXPECT_EQ(streams.GetState(2), psLOOP);
}

TEST(SoundState, RecordsClampWhatTheyWrite)
{
    // Makes one effect record and one stream record, so the stream record starts at offset
    // EffectRecordBytes.
    TSoundState state = TSoundState::Reset(1, 1);
    state.effects[0].name = std::string(300, 'a');
    state.streams[0].actor = 77;
    TMemoryStream out;
    state.Write(out);
    // The 300-character name is cut to 127. The first byte reads 127, and the name reads back as
    // 127 characters.
    EXPECT_EQ(out.Data()[0], 127);
    EXPECT_EQ(out.Data()[EffectRecordBytes + 1173], 0) << "an actor outside 0..31 is written as 0";
    // Every byte from offset 150 to the end of the effect record is written as zero.
    for (size_t i = 150; i < EffectRecordBytes; ++i) ASSERT_EQ(out.Data()[i], 0) << "unused tail at " << i;
    out.Rewind();
    const auto back = TSoundState::Read(out, 1, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->effects[0].name, std::string(127, 'a'));
}

} // namespace
} // namespace tsukimi
