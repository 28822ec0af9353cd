// The sound device: the mixer's gains, sharing, wrap, cursors, mute and
// clamping; the virtual clock's timers and the recording device that follows
// it; the SDL device under SDL's "dummy" and "disk" drivers.
#include "platform/audio/Audio.h"
#include "platform/audio/AudioWaveWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace tsukimi::platform {
namespace {

// frames holds int16 samples, so the buffer's size and the write are both twice its length in
// bytes. The default format is stereo at 44100 Hz.
std::shared_ptr<AudioBuffer> Buffer(AudioMixer& mixer, const std::vector<int16_t>& frames, int channels = 2,
                                    int rate = 44100)
{
    AudioFormat format;
    format.channels = channels;
    format.rate = rate;
    auto buffer = mixer.CreateBuffer(static_cast<uint32_t>(frames.size() * 2), format);
    EXPECT_TRUE(buffer && buffer->Write(0, frames.data(), static_cast<uint32_t>(frames.size() * 2)));
    return buffer;
}

std::vector<int16_t> Mix(AudioMixer& mixer, size_t frames)
{
    // Mixer output is always stereo, so each frame needs two int16 slots.
    std::vector<int16_t> out(frames * 2);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(AudioGain, HundredthsOfADecibelInQ16)
{
    const struct
    {
        int32_t level;
        int32_t gain;
    } cases[] = {{0, 65536}, {300, 65536}, {-600, 32846}, {-2000, 6554}, {-10000, 0}, {-30000, 0}};
    for (const auto& c : cases) EXPECT_EQ(AudioGainQ16(c.level), c.gain) << c.level;
    EXPECT_EQ(AudioGainQ16(-5000), 207);
}

TEST(AudioMixerTest, SumsGainsPanAndClampsToSixteenBits)
{
    AudioMixer mixer;
    auto loud1 = Buffer(mixer, {30000, -30000, 1000, 1000});
    auto loud2 = Buffer(mixer, {30000, -30000, 1000, 1000});
    loud1->Play(false);
    loud2->Play(false);
    auto out = Mix(mixer, 2);
    // 30000 + 30000 clamps to 32767 and -60000 to -32768, while 1000 + 1000 passes through as
    // 2000.
    EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 2000, 2000}));

    auto panned = Buffer(mixer, {10000, 10000});
    panned->SetPan(10000); // full right: the left side is silent
    panned->SetVolume(-600);
    panned->Play(false);
    out = Mix(mixer, 1);
    // The right side gets 10000 scaled by the -600 gain: (10000 × 32846) >> 16 = 5011.
    EXPECT_EQ(out, (std::vector<int16_t>{0, static_cast<int16_t>((10000 * 32846) >> 16)}));
}

TEST(AudioMixerTest, OnceStopsAtTheEndLoopingWrapsAndMonoAndHalfRateSpread)
{
    AudioMixer mixer;
    auto once = Buffer(mixer, {1, 1, 2, 2});
    once->Play(false);
    EXPECT_EQ(Mix(mixer, 3), (std::vector<int16_t>{1, 1, 2, 2, 0, 0}));
    EXPECT_EQ(once->Status(), 0u);

    auto looping = Buffer(mixer, {1, 1, 2, 2, 3, 3});
    // Position is in bytes. With four bytes per stereo frame, 8 is the third frame, so mixing
    // starts at 3,3 and then wraps to the first frame.
    looping->SetPosition(8);
    looping->Play(true);
    EXPECT_EQ(looping->Status(), AudioStatusPlaying | AudioStatusLooping);
    EXPECT_EQ(Mix(mixer, 4), (std::vector<int16_t>{3, 3, 1, 1, 2, 2, 3, 3}));
    looping->Stop();

    auto mono = Buffer(mixer, {5, 6}, 1, 22050);
    mono->Play(false);
    // A mono sample goes to both channels, and at half the output rate each one fills two output
    // frames. After both samples are used the buffer stops and leaves zeros.
    EXPECT_EQ(Mix(mixer, 5), (std::vector<int16_t>{5, 5, 5, 5, 6, 6, 6, 6, 0, 0}));
}

TEST(AudioMixerTest, CursorsAndWritesWrapAroundTheRing)
{
    AudioMixer mixer;
    auto ring = Buffer(mixer, std::vector<int16_t>(2 * 1000, 0)); // 4000 bytes
    uint32_t play = 0, write = 0;
    ring->Cursors(play, write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, AudioPeriodFrames * 4);
    ring->Play(true);
    Mix(mixer, 700);
    ring->Cursors(play, write);
    EXPECT_EQ(play, 2800u);
    // The write cursor stays a fixed lead ahead of the play cursor, modulo the 4000-byte size. 700
    // frames × 4 = 2800, and 2800 + 2048 = 4848 wraps to 848.
    EXPECT_EQ(write, (2800u + 2048u) % 4000u);
    // A write across the end continues at the start.
    const int16_t marks[4] = {7, 7, 9, 9};
    // Four of the eight bytes fit at 3996 and the other four land at offset 0.
    ASSERT_TRUE(ring->Write(3996, marks, 8));
    ring->SetPosition(3996);
    EXPECT_EQ(Mix(mixer, 2), (std::vector<int16_t>{7, 7, 9, 9}));
    // An offset at the size, or a length larger than the buffer, is refused.
    EXPECT_FALSE(ring->Write(4000, marks, 4));
    EXPECT_FALSE(ring->Write(0, marks, 4004));
}

TEST(AudioMixerTest, WithoutStickyFocusAnInactiveWindowIsSilentButTimeGoesOn)
{
    AudioMixer mixer;
    auto tone = Buffer(mixer, std::vector<int16_t>(200, 1000));
    tone->Play(true);
    mixer.SetWindowActive(false);
    EXPECT_EQ(Mix(mixer, 10)[0], 1000) << "sticky focus (the default) keeps it audible";
    mixer.SetStickyFocus(false);
    EXPECT_EQ(Mix(mixer, 10), std::vector<int16_t>(20, 0));
    uint32_t play = 0, write = 0;
    tone->Cursors(play, write);
    // Mixing continued while silent: 20 frames × 4 bytes = 80.
    EXPECT_EQ(play, 80u);
    mixer.SetWindowActive(true);
    EXPECT_EQ(Mix(mixer, 1)[0], 1000);
}

TEST(VirtualClockTimers, FireInTimeOrderAfterTheObserversHearTheTime)
{
    // The clock starts at 100. Observers receive times counted from that start, and timers repeat
    // at their period.
    VirtualClock clock(100);
    std::vector<std::string> events;
    const auto observer = clock.AddObserver([&](uint64_t t) { events.push_back("t" + std::to_string(t)); });
    const auto three = clock.AddTimer(3, [&] { events.push_back("3ms"); });
    clock.AddTimer(5, [&] { events.push_back("5ms"); });
    clock.Sleep(7);
    // At each deadline the observers hear the time before the timer runs. Sleep also reports its
    // end time, 7.
    EXPECT_EQ(events, (std::vector<std::string>{"t3", "3ms", "t5", "5ms", "t6", "3ms", "t7"}));
    EXPECT_EQ(clock.Now(), 107u);
    events.clear();
    clock.RemoveTimer(three);
    clock.RemoveObserver(observer);
    clock.Advance(3);
    // Only the 5 ms timer is left, and it fires again at 10.
    EXPECT_EQ(events, (std::vector<std::string>{"5ms"}));
}

TEST(RecordingAudioTest, TakesExactlyTheFramesDueByTheVirtualTime)
{
    VirtualClock clock(5000);
    RecordingAudio audio(clock);
    for (const uint32_t step : {1u, 3u, 7u, 10u, 979u}) {
        clock.Sleep(step);
        // Frames are taken from the whole elapsed time, not per step, so rounding never drifts. 1
        // ms gives 44, 4 ms gives 176, and 1000 ms gives exactly 44100.
        EXPECT_EQ(audio.FramesTaken(), clock.Elapsed() * 44100 / 1000) << clock.Elapsed();
    }
    int ticks = 0;
    {
        const auto ticker = audio.StartTicker(3, [&] { ++ticks; });
        clock.Sleep(30);
    }
    clock.Sleep(30);
    // A 3 ms ticker over 30 ms ticks 10 times. Leaving the scope ends it, so the next 30 ms add
    // none.
    EXPECT_EQ(ticks, 10);
}

TEST(AudioWaveWriterTest, WritesAHeaderWithTheSizes)
{
    testing::TempDir dir;
    const std::string path = (dir.Path() / "out.wav").string();
    AudioWaveWriter writer;
    ASSERT_TRUE(writer.Open(path));
    const int16_t frames[4] = {1, -2, 300, -400};
    writer.Append(frames, 2);
    ASSERT_TRUE(writer.Close());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 44-byte header plus two stereo frames of 4 bytes each makes 52. Byte 4 holds the RIFF size
    // 52 - 8 = 44, and byte 40 holds the data size 8.
    ASSERT_EQ(bytes.size(), 52u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 44u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[40]), 8u);
    // Data starts at 44, so byte 46 is the low byte of the second sample; -2 is 0xFFFE
    // little-endian.
    EXPECT_EQ(static_cast<uint8_t>(bytes[46]), 0xFEu); // -2
}

// SDL's own drivers without a sound server: "dummy" takes samples in real
// time, "disk" writes them to a file.
TEST(SdlAudioTest, DummyAndDiskDriversTakeTheMix)
{
    testing::TempDir dir;
    const std::string file = (dir.Path() / "sdl.raw").string();
    for (const char* driver : {"dummy", "disk"}) {
        // The variables must be set before OpenSdlAudio, which reads them. Only the disk driver
        // writes the file read after the loop.
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "5", 1);
        std::string error;
        auto audio = OpenSdlAudio(&error);
        ASSERT_TRUE(audio) << driver << ": " << error;
        auto tone = audio->Mixer().CreateBuffer(4000, AudioFormat{});
        std::vector<int16_t> samples(2000, 1234);
        tone->Write(0, samples.data(), 4000);
        tone->Play(true);
        const auto start = std::chrono::steady_clock::now();
        // Wait until 4096 frames are mixed, or give up after five seconds.
        while (audio->Mixer().FramesMixed() < 4096 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GE(audio->Mixer().FramesMixed(), 4096u) << driver;
        // Closing each device before the next driver opens one.
        audio.reset();
    }
    // The device may take silence before the tone starts.
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> samples;
    for (int16_t value = 0; in.read(reinterpret_cast<char*>(&value), 2);) samples.push_back(value);
    const auto first = std::find_if(samples.begin(), samples.end(), [](int16_t v) { return v != 0; });
    ASSERT_GE(std::distance(first, samples.end()), 4);
    // Four samples make two stereo frames of the tone.
    EXPECT_EQ(std::vector<int16_t>(first, first + 4), std::vector<int16_t>(4, 1234));
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
} // namespace tsukimi::platform
