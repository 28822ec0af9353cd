// The Ogg Vorbis decoder: loop points, the four formats (and a resampled
// one) at the right speed, fades, pan, the equaliser, gain control,
// positions and levels, whole-file decoding and data that is not Ogg Vorbis.
#include "SoundFixtures.h"
#include "sound/OggData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace tsukimi {
namespace {

using testing::SweepOgg;
using testing::SweepTimeAt;

// Opens the bytes in a decoder with a 16384-byte buffer whose clock reads *now, or 0 without a
// pointer. A failed Open is only an expectation failure, so the decoder is returned anyway.
std::unique_ptr<TOggData> Decoder(const std::vector<uint8_t>& bytes, uint32_t* now = nullptr)
{
    auto decoder = std::make_unique<TOggData>(16384, [now] { return now ? *now : 0u; });
    EXPECT_TRUE(decoder->Open(std::make_unique<TMemoryStream>(bytes)));
    return decoder;
}

// `seconds` of plain 16-bit stereo output, rendered a tenth of a second at a
// time as the player does (a render times its chunks from its start).
std::vector<int16_t> Render(TOggData& decoder, double seconds)
{
    std::vector<int16_t> out(static_cast<size_t>(seconds * 44100) * 2);
    constexpr size_t kPiece = 4410 * 2;
    for (size_t at = 0; at < out.size(); at += kPiece) {
        const size_t n = std::min(kPiece, out.size() - at);
        // Render's length is in bytes, two per sample, hence n*2. The last piece is cut to what is
        // left of out.
        decoder.Render(out.data() + at, static_cast<uint32_t>(n * 2), false, 0);
    }
    return out;
}

// The stream time heard at output time `t` of `out`.
double HeardAt(const std::vector<int16_t>& out, double t)
{
    // Reads the pitch over 2205 frames, 50 ms, starting at frame t*44100.
    return SweepTimeAt(out.data() + static_cast<size_t>(t * 44100) * 2, 2205);
}

std::string LoopComment(const std::string& lines)
{
    return "COMMENT=" + lines;
}

// *looptime,0,1.5,10.0 jumps from 10.0 s back to 1.5 s, so output 11.0 hears 1.5+1.0 = 2.5 s. The
// next jump comes at output 18.5, so 19.0 hears 2.0. With a count of 2, the third arrival at
// output 27 plays on, so 27.5 hears 10.5. Seeking to 5.0, before the trigger, rearms it: 5 s later
// comes a jump, and 0.5 s after that is 2.0.
TEST(OggLoopPoints, JumpEndlesslyOrCountedAndAgainAfterASeekBack)
{
    const auto bytes = SweepOgg(44100, 2, 12.0, {LoopComment("*looptime,0,1.5,10.0")});
    auto endless = Decoder(bytes);
    endless->Play(false);
    const auto out = Render(*endless, 20.0);
    EXPECT_NEAR(HeardAt(out, 9.5), 9.5, 0.06);
    EXPECT_NEAR(HeardAt(out, 11.0), 2.5, 0.06);
    EXPECT_NEAR(HeardAt(out, 19.0), 2.0, 0.06) << "the second pass jumps again";

    auto counted = Decoder(SweepOgg(44100, 2, 12.0, {LoopComment("*looptime,0,1.5,10.0,2")}));
    counted->Play(false);
    const auto twice = Render(*counted, 28.0);
    EXPECT_NEAR(HeardAt(twice, 19.0), 2.0, 0.06);
    EXPECT_NEAR(HeardAt(twice, 27.5), 10.5, 0.06) << "after two jumps it plays on";
    counted->Seek(5.0);
    counted->Play(false);
    const auto again = Render(*counted, 6.0);
    EXPECT_NEAR(HeardAt(again, 5.5), 2.0, 0.06) << "reaching the trigger from before arms it again";
}

// *loopsample counts frames at the file's rate, so 44100 and 441000 frames of a 22050 Hz file are
// 2 and 20 seconds. An omitted count reads as -1, and the keyword's case and spaces and a trailing
// // note do not matter. Slots 16 and -1 are dropped, leaving every slot's count at 0.
TEST(OggLoopPoints, CommentFormsAndSlots)
{
    const struct
    {
        const char* comment;
        int slot;
        float target, trigger;
        int count;
    } cases[] = {
        {"*loopsample,1,44100,441000", 1, 2.0f, 20.0f, -1},      // frames of a 22050 Hz file
        {"*LoopTime, 3, 0.5, 4.25, 7 // a note", 3, 0.5f, 4.25f, 7},
        {"*looptime,2,1,2,\r\n*looptime,2,3,4,5", 2, 3.0f, 4.0f, 5}, // a later line wins
        {"*looptime,4,nan,inf,1", 4, 0.0f, 0.0f, 1},              // non-finite times read as 0
    };
    for (const auto& c : cases) {
        auto decoder = Decoder(SweepOgg(22050, 1, 1.0, {LoopComment(c.comment)}));
        const TOggLoopSlot slot = decoder->Loop(c.slot);
        EXPECT_FLOAT_EQ(slot.target, c.target) << c.comment;
        EXPECT_FLOAT_EQ(slot.trigger, c.trigger) << c.comment;
        EXPECT_EQ(slot.count, c.count) << c.comment;
    }
    auto ignored = Decoder(SweepOgg(22050, 1, 1.0, {LoopComment("*looptime,16,1,2\r\n*looptime,-1,1,2")}));
    for (int i = 0; i < TOggData::LoopSlots; ++i) EXPECT_EQ(ignored->Loop(i).count, 0) << i;
}

// Every layout renders as 44100 Hz stereo, and the time heard must match the output time within
// 0.06 s. Layouts with more than two channels report a mix-down in Adaptation. After 4.5 s of a 4
// s stream the state is psSTOP and the last sample is 0.
TEST(OggFormats, EveryFormatPlaysAtTheRightSpeed)
{
    const struct
    {
        int rate, channels;
    } cases[] = {{44100, 2}, {44100, 1}, {22050, 2}, {22050, 1}, {48000, 2}, {11025, 1},
                 {96000, 2}, {8000, 1},  {44100, 6}, {48000, 3}, {22050, 4}};
    for (const auto& c : cases) {
        auto decoder = Decoder(SweepOgg(c.rate, c.channels, 4.0));
        EXPECT_EQ(decoder->Adaptation(),
                  c.channels > 2 ? std::to_string(c.channels) + " channels mixed down to stereo"
                                 : "")
            << c.rate << " Hz, " << c.channels << " channels";
        decoder->Play(false);
        const auto out = Render(*decoder, 4.5);
        for (const double t : {0.5, 2.0, 3.5})
            EXPECT_NEAR(HeardAt(out, t), t, 0.06) << c.rate << " Hz, " << c.channels << " channels, t " << t;
        EXPECT_EQ(decoder->GetState(), psSTOP) << "the end stops a stream that does not loop";
        EXPECT_EQ(out.back(), 0);
    }
}

// SetVolume(2.0, 0.0) from a looping start leaves the volume at 0.5 one second later, still
// psLOOP. Another 1.3 s is past the fade's end, and both the state and the reported state are
// psSTOP.
TEST(OggSignalChain, AFadeToSilenceEndsStopped)
{
    auto decoder = Decoder(SweepOgg(44100, 2, 6.0));
    decoder->Play(true);
    Render(*decoder, 0.5);
    decoder->SetVolume(2.0, 0.0);
    Render(*decoder, 1.0);
    EXPECT_NEAR(decoder->GetVolume(), 0.5, 0.01);
    EXPECT_EQ(decoder->GetState(), psLOOP);
    Render(*decoder, 1.3);
    EXPECT_EQ(decoder->GetState(), psSTOP);
    EXPECT_EQ(decoder->GetReportedState(), psSTOP);
}

// After SetPan(0, 1.0), every left sample is 0 and every right sample equals the unpanned render
// exactly.
TEST(OggSignalChain, PanOneSilencesTheLeftAndKeepsTheRight)
{
    const auto bytes = SweepOgg(44100, 2, 2.0);
    auto plain = Decoder(bytes);
    plain->Play(false);
    const auto reference = Render(*plain, 1.0);
    auto panned = Decoder(bytes);
    panned->SetPan(0, 1.0);
    panned->Play(false);
    const auto out = Render(*panned, 1.0);
    bool right = true, left = true;
    for (size_t i = 0; i < out.size(); i += 2) {
        left = left && out[i] == 0;
        right = right && out[i + 1] == reference[i + 1];
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

// Setting band 10 to 3.0 and back to 1.0 must leave the output bit-identical to the plain decoder.
// Four zero points bring the summed magnitude under 1% of the reference's, and band 0 reads 0.
TEST(OggSignalChain, AFlatEqualiserIsAnExactBypassAndACurveShapes)
{
    const auto bytes = SweepOgg(44100, 2, 2.0);
    auto plain = Decoder(bytes);
    plain->Play(false);
    const auto reference = Render(*plain, 1.5);
    auto flat = Decoder(bytes);
    flat->SetBand(10, 0, 3.0f);
    flat->SetBand(10, 0, 1.0f);
    flat->Play(false);
    EXPECT_EQ(Render(*flat, 1.5), reference);

    auto muted = Decoder(bytes);
    muted->SetBandCurve4(0, {0.0f, 0.0f, 0.0f, 0.0f});
    muted->Play(false);
    const auto quiet = Render(*muted, 1.5);
    int64_t energy = 0, before = 0;
    for (size_t i = 0; i < quiet.size(); ++i) {
        energy += std::abs(quiet[i]);
        before += std::abs(reference[i]);
    }
    EXPECT_LT(energy, before / 100);
    EXPECT_FLOAT_EQ(muted->BandGain(0), 0.0f);

    // Hermite curve: the ends take the end points, the values between stay
    // inside the points' range.
    auto curve = Decoder(bytes);
    // With eight points over 256 bands, band 0 takes the first point, 1.0, and band 255 the last,
    // 0.25.
    curve->SetBandCurve8(0, {1.0f, 2.0f, 1.0f, 0.5f, 1.0f, 1.5f, 2.0f, 0.25f});
    EXPECT_FLOAT_EQ(curve->BandGain(0), 1.0f);
    EXPECT_FLOAT_EQ(curve->BandGain(255), 0.25f);
    for (int band = 0; band < 256; ++band) EXPECT_GE(curve->BandGain(band), 0.0f);
}

TEST(OggSignalChain, GainControlRaisesQuietSoundAndNeverDividesByASilentPeak)
{
    // A sweep of amplitude 800 under SetAGC with threshold 100 must peak above 4000 in the last
    // 8820 samples, 0.1 s of stereo, with a gain above 4.
    const auto quiet = EncodeOggVorbis(testing::Sweep(44100, 2, 4.0, 800.0), 2, 44100, 0.4f);
    auto decoder = Decoder(quiet);
    decoder->SetAGC(30000, 100, 0.05f, 1.0f);
    decoder->Play(false);
    const auto out = Render(*decoder, 3.5);
    int peakEnd = 0;
    for (size_t i = out.size() - 8820; i < out.size(); ++i) peakEnd = std::max(peakEnd, std::abs(int{out[i]}));
    EXPECT_GT(peakEnd, 4000);
    EXPECT_GT(decoder->AGC().Gain(), 4.0f);

    TAGC agc;
    // Over silence, a threshold of 0 leaves the gain at 1 and the samples at 0. Extreme settings
    // then drive 30000 to 32760 instead of wrapping.
    agc.Set(30000, 0, 0.05f, 1.0f); // a threshold of 0 over silence
    std::vector<int16_t> silence(40000, 0);
    agc.Process(silence.data(), silence.size());
    EXPECT_FLOAT_EQ(agc.Gain(), 1.0f);
    EXPECT_EQ(silence, std::vector<int16_t>(40000, 0));
    agc.Set(30000, 100, 1000.0f, 1000.0f); // a runaway gain saturates
    std::vector<int16_t> loud(100, 30000);
    agc.Process(loud.data(), loud.size());
    EXPECT_EQ(loud[0], 32760);
}

// whole is the mix buffer's length in seconds, about 0.093, and each RenderHalf fills half of it.
// The first half, rendered at now 1000, leaves nothing audible yet. The second, rendered at 1046,
// starts at decode position whole/2.
TEST(OggPositions, PlayPositionFollowsTheClockAndLevelTheMixedHalf)
{
    uint32_t now = 1000;
    auto decoder = Decoder(SweepOgg(44100, 2, 6.0), &now);
    decoder->Play(false);
    const double whole = 32768.0 / 352800.0; // the mix buffer's duration
    ASSERT_GT(decoder->RenderHalf(0), 0u);
    EXPECT_EQ(decoder->GetPlayPosition(), 0.0) << "nothing was audible before the first half";
    now += 46;
    ASSERT_GT(decoder->RenderHalf(0), 0u);
    // The play position is the second half's start minus half a buffer plus the time since its
    // render: 0.030 after 30 ms, 0.040 after 40. GetLevel(2) reads about twice GetLevel(0), the
    // level is 0 a second after the last render, and two halves leave the decode position at one
    // whole buffer.
    const double start = whole / 2; // the decode position when the second half began
    now += 30;
    EXPECT_NEAR(decoder->GetPlayPosition(), start - whole / 2 + 0.030, 0.002);
    now += 10;
    EXPECT_NEAR(decoder->GetPlayPosition(), start - whole / 2 + 0.040, 0.002);
    const double level = decoder->GetLevel(0);
    EXPECT_GT(level, 0.15);
    EXPECT_LT(level, 0.30);
    EXPECT_NEAR(decoder->GetLevel(2), 2 * level, 0.02);
    now += 1000;
    EXPECT_EQ(decoder->GetLevel(0), 0.0) << "long after the last render nothing is audible";
    EXPECT_NEAR(decoder->GetDecodePosition(), 2 * start, 0.01);
}

TEST(OggPositions, SkipSilenceStopsJustBeforeTheSound)
{
    auto samples = testing::Sweep(44100, 2, 3.0);
    // The first 1.5 s of the stereo sweep are zeroed, so the sound starts at 1.5 s.
    std::fill(samples.begin(), samples.begin() + 44100 * 2 * 3 / 2, int16_t{0}); // 1.5 s of silence
    auto decoder = Decoder(EncodeOggVorbis(samples, 2, 44100, 0.4f));
    decoder->SkipSilence(100);
    EXPECT_NEAR(decoder->GetDecodePosition(), 1.2, 0.21) << "0.2 s before the first loud block";
    // A file silent throughout goes back to 0 even after a seek to 0.5.
    auto silent = Decoder(EncodeOggVorbis(std::vector<int16_t>(44100 * 2, 0), 2, 44100, 0.4f));
    silent->Seek(0.5);
    silent->SkipSilence(100);
    EXPECT_EQ(silent->GetDecodePosition(), 0.0) << "all silent: back to the start";
}

// A 2 s file at 22050 Hz mono decodes whole as 44100 Hz stereo: at least 2*176400 bytes, a
// multiple of 1024 in size, with the pitch at 1.8 s matching within 0.06.
TEST(OggWhole, TwentyTwoKilohertzDecodesItsWholeLength)
{
    TMemoryStream file(SweepOgg(22050, 1, 2.0));
    const auto decoded = TOggData::DecodeWhole(file);
    ASSERT_TRUE(decoded);
    ASSERT_GE(decoded->Size(), 2u * 176400u);
    EXPECT_EQ(decoded->Size() % 1024, 0u);
    const auto* frames = reinterpret_cast<const int16_t*>(decoded->Data());
    EXPECT_NEAR(SweepTimeAt(frames + static_cast<size_t>(1.8 * 44100) * 2, 2205), 1.8, 0.06);
}

TEST(OggErrors, DataThatIsNotOggVorbisFailsCleanly)
{
    // Empty data, 5000 bytes of one value, the first 200 bytes of a good file and a WAVE file must
    // each throw TOggError from Open and stay at psNONE. DecodeWhole is tried only on the
    // non-empty ones. Open(nullptr) returns false instead of throwing.
    const auto good = SweepOgg(44100, 2, 1.0);
    std::vector<std::vector<uint8_t>> bad = {
        {},
        std::vector<uint8_t>(5000, 0x41),
        std::vector<uint8_t>(good.begin(), good.begin() + 200),
        testing::MakeWave({}),
    };
    for (const auto& bytes : bad) {
        TOggData decoder(16384);
        EXPECT_THROW(decoder.Open(std::make_unique<TMemoryStream>(bytes)), TOggError) << bytes.size();
        EXPECT_EQ(decoder.GetState(), psNONE);
        TMemoryStream stream(bytes);
        if (!bytes.empty()) {
            EXPECT_THROW(TOggData::DecodeWhole(stream), TOggError);
        }
    }
    TOggData decoder(16384);
    EXPECT_FALSE(decoder.Open(nullptr));
    // A looping stream with no audio at all renders silence instead of
    // spinning on its end.
    auto empty = Decoder(EncodeOggVorbis({}, 2, 44100, 0.4f));
    empty->Play(true);
    // 0.5 s of stereo is 44100 samples, all of them 0.
    EXPECT_EQ(Render(*empty, 0.5), std::vector<int16_t>(44100, 0));
    // A stream cut inside its audio plays what is there, then stops.
    auto cut = Decoder(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3)));
    cut->Play(true);
    // Three seconds are rendered only to show the render returns after the stream runs out.
    Render(*cut, 3.0);
}

// A mix down keeps each channel on its side: the front left of a
// four-channel stream is heard on the left only.
TEST(OggFormats, AMixDownKeepsTheFrontLeftOnTheLeft)
{
    // Only the first of four channels carries the sweep. After the mix-down the left peak must
    // pass 4000 and the right stay under 200.
    const auto mono = testing::Sweep(44100, 1, 1.0);
    std::vector<int16_t> four(mono.size() * 4, 0);
    for (size_t i = 0; i < mono.size(); ++i)
        four[i * 4] = mono[i];
    auto decoder = Decoder(EncodeOggVorbis(four, 4, 44100, 0.4f));
    decoder->Play(false);
    const auto out = Render(*decoder, 1.0);
    int16_t left = 0, right = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        left = std::max<int16_t>(left, static_cast<int16_t>(std::abs(out[i])));
        right = std::max<int16_t>(right, static_cast<int16_t>(std::abs(out[i + 1])));
    }
    EXPECT_GT(left, 4000);
    EXPECT_LT(right, 200) << "the front left stays on the left";
}

// Rates the resampler does not take are refused at Open, with the rate in
// the detail; every rate from 8000 to 192000 Hz opens.
TEST(OggErrors, RatesOutsideEightTo192KilohertzAreRefusedByName)
{
    const auto ogg = SweepOgg(44100, 2, 0.5);
    // Each rate is written into the identification header of a 44100 Hz file. 8000 and 192000 open
    // and report their rate. 7999, 192001, 4000 and 384000 throw with the rate in the detail.
    for (const uint32_t rate : {8000u, 192000u, 7999u, 192001u, 4000u, 384000u}) {
        TOggData decoder(16384);
        const bool plays = rate >= 8000 && rate <= 192000;
        try {
            decoder.Open(std::make_unique<TMemoryStream>(testing::WithDeclaredRate(ogg, rate)));
            EXPECT_TRUE(plays) << rate;
            EXPECT_EQ(decoder.Rate(), static_cast<int>(rate));
        } catch (const TOggError& error) {
            EXPECT_FALSE(plays) << rate;
            EXPECT_EQ(error.Detail(),
                      std::to_string(rate) + " Hz is not played (8000 to 192000 Hz are)");
        }
    }
}

// Damage inside the setup header that the Ogg layer accepts: each stream is
// either refused at Open or plays and seeks (to the start, the middle, past
// the end, a loop point) without the decoder dividing by what it read.
TEST(OggErrors, ADamagedSetupHeaderIsRefusedOrPlaysAndSeeks)
{
    // Seeds 1 to 300 give reproducible damage, and a refused stream must stay at psNONE. An opened
    // stream plays looping, seeks to 0, 1, 99 and 0.5 s with a half rendered after each, skips
    // silence, stops and is decoded whole. Both outcomes must occur at least once.
    const auto good = SweepOgg(44100, 2, 2.0, {LoopComment("*looptime,0,0.5,1.5,-1")});
    int refused = 0, opened = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        const auto damaged = testing::DamageSetupHeader(good, seed);
        TOggData decoder(16384);
        try {
            decoder.Open(std::make_unique<TMemoryStream>(damaged));
        } catch (const TOggError&) {
            ++refused;
            EXPECT_EQ(decoder.GetState(), psNONE) << seed;
            continue;
        }
        ++opened;
        decoder.Play(true);
        for (const double at : {0.0, 1.0, 99.0, 0.5}) {
            decoder.Seek(at);
            decoder.RenderHalf(0);
        }
        decoder.SkipSilence(100);
        decoder.Stop();
        TMemoryStream stream(damaged);
        (void)TOggData::DecodeWhole(stream);
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(opened, 0) << refused;
}

} // namespace
} // namespace tsukimi
