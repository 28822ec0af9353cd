// WAVE loading as a table of files, the extension rule, and the wave cache.
#include "SoundFixtures.h"
#include "sound/WaveData.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using testing::MakeWave;
using testing::WaveSpec;

// The values i * 7 - 1000 are all distinct, so a sample copied to the wrong place or in the wrong
// order shows up.
std::vector<int16_t> Ramp(size_t count)
{
    std::vector<int16_t> values(count);
    for (size_t i = 0; i < count; ++i) values[i] = static_cast<int16_t>(i * 7 - 1000);
    return values;
}

// Wraps the bytes in a memory stream and hands it to LoadWave. The result is the converted PCM, or
// nothing.
std::optional<TMemoryStream> Load(const std::vector<uint8_t>& bytes)
{
    TMemoryStream stream(bytes);
    return LoadWave(stream);
}

TEST(LoadWaveTest, AcceptedFormatsBecomeStereoAt44100)
{
    WaveSpec stereo;
    stereo.samples = Ramp(400);
    auto out = Load(MakeWave(stereo));
    ASSERT_TRUE(out);
    // 400 samples of 2 bytes each make 800 bytes.
    EXPECT_EQ(std::vector<uint8_t>(out->Data(), out->Data() + out->Size()),
              std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(stereo.samples.data()),
                                   reinterpret_cast<const uint8_t*>(stereo.samples.data()) + 800))
        << "44100 Hz stereo is copied as it is";

    WaveSpec mono;
    mono.channels = 1;
    mono.rate = 22050;
    mono.samples = Ramp(500); // 1000 bytes
    out = Load(MakeWave(mono));
    ASSERT_TRUE(out);
    // Each 22050 Hz mono sample becomes four values: two frames for the doubled rate, each
    // carrying the sample in both channels. So 1000 bytes grow to 4000.
    ASSERT_EQ(out->Size(), 4000u);
    const auto* frames = reinterpret_cast<const int16_t*>(out->Data());
    for (size_t i = 0; i < 500; ++i)
        for (size_t k = 0; k < 4; ++k) ASSERT_EQ(frames[i * 4 + k], mono.samples[i]) << i;

    for (const uint32_t rate : {48000u, 96000u, 192000u}) {
        WaveSpec resampled = mono;
        resampled.rate = rate;
        // rate / 10 samples is 0.1 s, which at 44100 Hz is 4410 frames of 4 bytes each. The check
        // allows 8 frames of slack.
        resampled.samples = Ramp(rate / 10);
        out = Load(MakeWave(resampled));
        ASSERT_TRUE(out) << rate;
        EXPECT_NEAR(static_cast<double>(out->Size()) / 4, 4410, 8)
            << rate << " Hz is resampled to 44100 Hz";
    }
}

TEST(LoadWaveTest, RefusedFilesGiveNone)
{
    const auto with = [](auto change) {
        WaveSpec spec;
        spec.samples = Ramp(100);
        change(spec);
        return MakeWave(spec);
    };
    std::vector<uint8_t> noWave = with([](WaveSpec&) {});
    // In a RIFF header, offset 8 holds the WAVE form type.
    noWave[8] = 'X';
    // A bare data chunk with no RIFF header and no fmt chunk.
    std::vector<uint8_t> dataFirst = {'d', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4};
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"8-bit", with([](WaveSpec& s) { s.bits = 8; })},
        {"three channels", with([](WaveSpec& s) { s.channels = 3; })},
        {"float samples", with([](WaveSpec& s) { s.tag = 3; })},
        {"7999 Hz", with([](WaveSpec& s) { s.rate = 7999; })},
        {"192001 Hz", with([](WaveSpec& s) { s.rate = 192001; })},
        {"a short fmt chunk", with([](WaveSpec& s) { s.fmtSize = 14; })},
        {"LIST before data", with([](WaveSpec& s) { s.chunksBeforeData = {"LIST"}; })},
        {"RIFF without WAVE", noWave},
        {"data before fmt", dataFirst},
    };
    // Each file gives no result, whatever the fault: sample format, rate range, fmt chunk size or
    // chunk order. A LIST chunk before data is refused, while a fact chunk there is skipped, as
    // shown below.
    for (const auto& c : cases) EXPECT_FALSE(Load(c.bytes)) << c.what;
}

TEST(LoadWaveTest, TheDeclaredSizeIsNotTrusted)
{
    WaveSpec lying;
    lying.channels = 1;
    lying.rate = 22050;
    lying.samples = Ramp(50); // 100 bytes
    // The data chunk claims 0xFFFFFFFF bytes, but only 100 follow.
    lying.declared = 0xFFFFFFFF;
    auto out = Load(MakeWave(lying));
    ASSERT_TRUE(out);
    // 50 samples become 400 bytes, the same four-fold growth as mono 22050 Hz above.
    EXPECT_EQ(out->Size(), 400u) << "only the bytes that are there";

    // More than 128 MiB of output is refused, counted in 64 bits.
    WaveSpec huge;
    huge.channels = 1;
    huge.rate = 22050;
    // 16 MiB + 2 samples is 32 MiB + 4 bytes of input. Four-fold, that is 128 MiB + 8 bytes of
    // output, just over the limit.
    huge.samples.assign((size_t{32} << 20) / 2 + 2, 1);
    EXPECT_FALSE(Load(MakeWave(huge)));

    // Chunks after "data" are never read; a fact chunk before it is skipped.
    WaveSpec extra;
    extra.samples = Ramp(8);
    extra.chunksBeforeData = {"fact"};
    auto bytes = MakeWave(extra);
    // Appends a chunk header with a huge size after the data chunk.
    bytes.insert(bytes.end(), {'L', 'I', 'S', 'T', 0xFF, 0xFF, 0xFF, 0x7F});
    out = Load(bytes);
    ASSERT_TRUE(out);
    // 8 stereo 44100 Hz samples are copied as they are: 16 bytes.
    EXPECT_EQ(out->Size(), 16u);
}

TEST(DecodeSoundTest, ExtensionsCompareExactly)
{
    WaveSpec spec;
    spec.samples = Ramp(8);
    TMemoryStream stream(MakeWave(spec));
    // Only an exact lowercase .wav suffix decodes. An uppercase suffix, another suffix, or a name
    // without a dot all give nothing.
    EXPECT_TRUE(DecodeSound(stream, "se\\a.wav"));
    EXPECT_FALSE(DecodeSound(stream, "se\\a.WAV"));
    EXPECT_FALSE(DecodeSound(stream, "se\\a.mp3"));
    EXPECT_FALSE(DecodeSound(stream, "wav"));
}

TEST(WaveDataManagerTest, DecodedOnceWhileCachedAndVirtualNamesEveryTime)
{
    TWaveDataManager cache(1 << 20);
    WaveSpec spec;
    spec.samples = Ramp(64);
    const auto bytes = MakeWave(spec);
    TMemoryStream first(bytes), second(bytes);
    const auto a = cache.Get(first, first.Size(), "se\\a.wav", "se\\a.wav");
    cache.Release(a);
    // Names that differ only in case find the same entry, which stays cached after Release.
    const auto b = cache.Get(second, second.Size(), "SE\\A.wav", "SE\\A.wav");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b) << "the second load finds the first decode";
    EXPECT_EQ(second.Position(), second.Size()) << "the stream is passed over as if read";
    cache.Release(b);

    TMemoryStream v1(bytes), v2(bytes);
    // Names starting with $$$fileimport, are decoded on every Get and never cached. The two
    // handles differ, and Count stays at the one entry from above.
    const auto x = cache.Get(v1, v1.Size(), "$$$fileimport,a.wav", "$$$fileimport,a.wav");
    const auto y = cache.Get(v2, v2.Size(), "$$$fileimport,a.wav", "$$$fileimport,a.wav");
    ASSERT_TRUE(x && y);
    EXPECT_NE(x, y);
    EXPECT_EQ(cache.Count(), 1u);

    TMemoryStream broken(std::vector<uint8_t>(100, 7));
    // Only 60 of the stream's 100 bytes belong to this sound.
    EXPECT_FALSE(cache.Get(broken, 60, "bad.ogg", "bad.ogg"));
    EXPECT_EQ(broken.Position(), 60u) << "a failed decode still moves past its bytes";
}

} // namespace
} // namespace tsukimi
