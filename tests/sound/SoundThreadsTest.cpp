// The refill ticker on a real thread and a device pulled by another thread
// while the engine thread loads, plays, stops, seeks and swaps: nothing may
// deadlock (the run must end within a bound) or race (see make test-tsan).
#include "SoundFixtures.h"
#include "data/FakeFileSystem.h"
#include "data/GameData.h"
#include "sound/Sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace tsukimi {
namespace {

// Tickers on real threads; the test pulls the device itself.
class PulledAudio final : public platform::Audio
{
public:
    std::string Name() const override { return "pulled"; }
    // Ticks run on their own threads through StartThreadTicker, so TSound's refill work really
    // races the engine thread instead of following a virtual clock.
    std::unique_ptr<platform::AudioTicker> StartTicker(uint32_t periodMs, std::function<void()> tick) override
    {
        return platform::StartThreadTicker(periodMs, std::move(tick));
    }
};

TEST(SoundThreads, EngineWorkAgainstTheRefillThreadAndTheDevice)
{
    PulledAudio audio;
    auto clock = platform::CreateSystemClock();
    TDDSD7 dsound(&audio, 16);
    dsound.DebugOption = 0;
    ASSERT_TRUE(dsound.Initialize());
    testing::FakeFileSystem files;
    files.Put("a.ogg", testing::SweepOgg(44100, 2, 2.0, {"COMMENT=*looptime,0,0.2,1.5"}));
    files.Put("b.ogg", testing::SweepOgg(22050, 1, 1.0));
    testing::WaveSpec spec;
    spec.samples = testing::Sweep(44100, 2, 0.2);
    files.Put("c.wav", testing::MakeWave(spec));
    TGameData data(files);
    TSoundEnvironment env;
    env.data = &data;
    env.clock = clock.get();

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> pulled{0};
    // All the engine work runs inside an async task, so the main thread can give up after 60 s
    // instead of hanging.
    auto work = std::async(std::launch::async, [&] {
        // Built inside the task. Its destructor runs after the device thread is joined below, so
        // teardown also falls within the time limit.
        TSound sound(dsound, env, 16384, 1 << 20);
        // Pulls 512 frames from the mixer roughly every half millisecond, taking the place of a
        // sound card's callback.
        std::thread device([&] {
            int16_t block[512 * 2];
            while (!stop) {
                audio.Mixer().Mix(block, 512);
                pulled += 512;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        TSSound& streams = sound.Streams();
        TDSound& effects = sound.Effects();
        // Reuses four slots over 60 rounds. Files, loop flags, swaps and stops vary by round, so
        // each call meets slots in many different states.
        for (int round = 0; round < 60; ++round) {
            const int slot = round % 4;
            streams.Load(slot, round % 2 ? "a.ogg" : "b.ogg", 0, true, 0);
            streams.Play(slot, round % 3 == 0);
            streams.SetVolume(slot, 200, 50);
            streams.SetBandCurve4(slot, {128, 256, 256, 128}, 20);
            effects.Load(slot, "c.wav", 0, round % 5 == 0, 2);
            effects.Play(slot, round % 2 == 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            streams.Seek(slot, 300);
            streams.Swap(slot, (slot + 1) % 4);
            effects.Swap(slot, (slot + 2) % 4);
            (void)streams.GetPlayPosition(slot);
            (void)streams.GetLevel(slot, 2);
            // Running is switched off on rounds 0, 7, 14 and so on, and back on three rounds
            // later.
            if (round % 7 == 0) sound.SetRunning(false);
            if (round % 7 == 3) sound.SetRunning(true);
            streams.Stop((slot + 3) % 4);
            effects.Stop(slot);
        }
        sound.SetRunning(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // stop is set only after ResetAll, so the device keeps pulling while every slot is reset.
        sound.ResetAll();
        stop = true;
        device.join();
    });
    // A future from std::async waits for its task in its destructor. On a timeout the test
    // therefore has to abort rather than return.
    if (work.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fputs("SoundThreads: deadlock (no end within 60 s)\n", stderr);
        std::abort(); // the stuck threads cannot be joined
    }
    work.get();
    // Shows that the device thread really ran mixes.
    EXPECT_GT(pulled.load(), 0u);
}

} // namespace
} // namespace tsukimi
