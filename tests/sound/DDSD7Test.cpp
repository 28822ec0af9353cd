// The sound layer over the device: channels, shared static buffers, the
// refill loop of streaming buffers, and error reports.
#include "sound/DDSD7.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tsukimi {
namespace {

// Builds a 16-channel sound layer over a recording device on a virtual clock. Every report goes
// into log, and Initialize must succeed.
struct Rig
{
    platform::VirtualClock clock{0};
    platform::RecordingAudio audio{clock};
    TDDSD7 dsound{&audio, 16};
    std::vector<std::string> log;
    Rig()
    {
        dsound.DebugOption = dsoLog;
        dsound.Log = [this](std::string_view text) { log.emplace_back(text); };
        EXPECT_TRUE(dsound.Initialize());
    }
};

// Channels 0 to 15 exist. Each out-of-range request logs one message, so 16 and -1 give two
// entries. A layer with no device throws TDDSDError from Initialize under dsoRaise and is left not
// ready.
TEST(DDSD7Test, ChannelsOutsideTheRangeAreReported)
{
    Rig rig;
    EXPECT_TRUE(rig.dsound.Channel(0));
    EXPECT_TRUE(rig.dsound.Channel(15));
    EXPECT_FALSE(rig.dsound.Channel(16));
    EXPECT_FALSE(rig.dsound.Channel(-1));
    ASSERT_EQ(rig.log.size(), 2u);
    EXPECT_EQ(rig.log[0], "チャンネル番号16は無効です、0～15の範囲で指定してください(Error Code(ffffffff))");

    TDDSD7 none(nullptr, 4);
    none.DebugOption = dsoRaise;
    EXPECT_THROW(none.Initialize(), TDDSDError);
    EXPECT_FALSE(none.Ready());
}

// Both channels hold one buffer, so playing one makes the other report playing at the same
// position: 100 ms at 44100 Hz is 4410 frames of 4 bytes. Stopping either stops both. A size of 0
// and 8 bits are each refused, adding one log line apiece.
TEST(DDSD7Test, TwoChannelsShareOneStaticBuffer)
{
    Rig rig;
    auto wave = TDDSDWaveData::Create(rig.dsound, false, 44100 * 4, true, 16, 44100);
    ASSERT_TRUE(wave);
    TDDSDChannel& a = *rig.dsound.Channel(0);
    TDDSDChannel& b = *rig.dsound.Channel(1);
    a.SetWave(wave);
    b.SetWave(wave);
    a.Play(0);
    EXPECT_EQ(b.Status(), platform::AudioStatusPlaying);
    rig.clock.Sleep(100);
    EXPECT_EQ(b.Position(), 4410u * 4);
    b.Stop();
    EXPECT_EQ(a.Status(), 0u) << "stopping one stops the sound for both";
    // The channels keep the buffer alive after its owner lets go.
    wave.reset();
    a.PlayLooping(0);
    rig.clock.Sleep(10);
    EXPECT_EQ(b.Status(), platform::AudioStatusPlaying | platform::AudioStatusLooping);
    EXPECT_FALSE(TDDSDWaveData::Create(rig.dsound, false, 0, true, 16, 44100));
    EXPECT_FALSE(TDDSDWaveData::Create(rig.dsound, false, 4000, true, 8, 44100));
    EXPECT_EQ(rig.log.size(), 2u) << "each buffer that cannot be made is reported";
}

// At 16-bit stereo, 16384 bytes is a 4096-frame ring whose halves are 8192 bytes each. Refills
// start only once playing begins, ask for 8192 bytes each time and alternate between offsets 8192
// and 0, five times in 200 ms. Stopping ends them.
TEST(DDSD7Test, AStreamingBufferRefillsTheHalfItLeftOnlyWhilePlaying)
{
    Rig rig;
    auto wave = TDDSDWaveData::Create(rig.dsound, true, 16384, true, 16, 44100);
    ASSERT_TRUE(wave);
    std::vector<std::pair<uint32_t, uint32_t>> requests; // offset, count
    wave->OnRefill = [&](TDDSDWaveData&, TDDSDChannel*, uint32_t count, uint32_t offset) {
        requests.emplace_back(offset, count);
    };
    TDDSDChannel& channel = *rig.dsound.Channel(15);
    channel.SetWave(wave);
    rig.clock.Sleep(200);
    EXPECT_TRUE(requests.empty()) << "not playing: no refill";
    channel.PlayLooping(0);
    rig.clock.Sleep(200); // 8820 frames: two passes of a 4096-frame ring
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {8192, 8192}, {0, 8192}, {8192, 8192}, {0, 8192}, {8192, 8192}};
    EXPECT_EQ(requests, expected);
    channel.Stop();
    requests.clear();
    rig.clock.Sleep(200);
    EXPECT_TRUE(requests.empty()) << "a stopped streaming buffer never refills";
}

} // namespace
} // namespace tsukimi
