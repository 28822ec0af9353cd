// Sound: decoding through TOggData against a bare ov_read loop on the same
// bytes (a 60-second music-like stereo Ogg at q5, and pink noise); mixing 4
// and 16 looping streams through the player (and 16 with the equaliser on);
// and the latency from a play command to its first sample taken by the
// device, in virtual time and under SDL's "dummy" driver.
#include "sound/Sound.h"
#include "data/GameData.h"
#include "platform/audio/Audio.h"
#include "platform/files/FileSystem.h"
#include "sound/OggEncoder.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace tsukimi {
namespace {

// Shared by the decoding benchmarks and their counters: each decode covers this many seconds of
// audio, so `audio_s_per_s` is kSeconds times iterations per second of elapsed time.
constexpr double kSeconds = 60.0;

// Plucked chords over a bass line, a new chord every two seconds.
std::vector<int16_t> MusicLike(double seconds)
{
    // At 60 s this is 2,646,000 frames, and the vector below holds twice that many interleaved
    // left/right samples.
    const size_t frames = static_cast<size_t>(seconds * 44100);
    std::vector<int16_t> out(frames * 2);
    // Semitone offsets from the base frequency; each row is one chord, and its first entry also
    // sets the bass note.
    const int chords[4][3] = {{0, 4, 7}, {5, 9, 12}, {-3, 0, 4}, {7, 11, 14}};
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 44100;
        // A new chord every two seconds, cycling through four; for example, t = 5.0 s gives 5 / 2
        // = 2.5, so bar 2 and the chord {-3, 0, 4}.
        const int bar = static_cast<int>(t / 2.0) % 4;
        // Position within a quarter-second pluck: the envelope below restarts every 0.25 s and
        // decays to exp(-2), about 0.135, just before the next pluck.
        const double u = std::fmod(t, 0.25);
        double l = 0, r = 0;
        for (int k = 0; k < 3; ++k) {
            const double f = 261.63 * std::pow(2.0, chords[bar][k] / 12.0);
            double v = 0;
            // Five harmonics weighted 1/h², which sum to about 1.464 at full phase.
            for (int h = 1; h <= 5; ++h) v += std::sin(2 * M_PI * f * h * t) / (h * h);
            v *= std::exp(-u * 8.0) * 0.18;
            // The root is full in the left channel and the top note full in the right; the other
            // notes go in at 0.7, giving a stereo spread.
            l += v * (k == 0 ? 1.0 : 0.7);
            r += v * (k == 2 ? 1.0 : 0.7);
        }
        // The bass sits at a quarter of the chord root's frequency (65.41 × 4 ≈ 261.63), two
        // octaves down, and is not plucked.
        const double bass = std::sin(2 * M_PI * 65.41 * std::pow(2.0, chords[bar][0] / 12.0) * t) * 0.25;
        // The worst case stays inside int16: 1.464 × 0.18 × (1 + 0.7 + 0.7) + 0.25 ≈ 0.882, and
        // 0.882 × 32000 ≈ 28,230 < 32,767.
        out[i * 2] = static_cast<int16_t>(std::lround((l + bass) * 32000));
        out[i * 2 + 1] = static_cast<int16_t>(std::lround((r + bass) * 32000));
    }
    return out;
}

// Pink noise (Paul Kellet's filter over a fixed white sequence).
std::vector<int16_t> PinkNoise(double seconds)
{
    const size_t frames = static_cast<size_t>(seconds * 44100);
    std::vector<int16_t> out(frames * 2);
    // A fixed seed makes every run encode the same noise, so results can be compared between runs.
    uint32_t state = 1;
    double b[2][7] = {};
    for (size_t i = 0; i < frames * 2; ++i) {
        // A 32-bit linear congruential step; unsigned arithmetic wraps modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^23 give [0, 2); subtracting 1 gives white noise in [-1, 1).
        const double white = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
        // Samples alternate left/right, so each channel keeps its own filter state while drawing
        // alternate values from the one white sequence.
        double* p = b[i % 2];
        p[0] = 0.99886 * p[0] + white * 0.0555179;
        p[1] = 0.99332 * p[1] + white * 0.0750759;
        p[2] = 0.96900 * p[2] + white * 0.1538520;
        p[3] = 0.86650 * p[3] + white * 0.3104856;
        p[4] = 0.55000 * p[4] + white * 0.5329522;
        p[5] = -0.7616 * p[5] - white * 0.0168980;
        const double pink = p[0] + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + white * 0.5362;
        // p[6] is updated after the sum, so it adds the previous sample's white value, a
        // one-sample delay.
        p[6] = white * 0.115926;
        // The scale and clamp bound the output to ±30000 even when the filter peaks.
        out[i] = static_cast<int16_t>(std::lround(std::clamp(pink * 0.11, -1.0, 1.0) * 30000));
    }
    return out;
}

// The function-local statics encode each signal once, on the first call, and every benchmark then
// shares the same bytes; kind 0 selects music and any other value selects noise.
const std::vector<uint8_t>& Encoded(int kind)
{
    static const std::vector<uint8_t> music = EncodeOggVorbis(MusicLike(kSeconds), 2, 44100, 0.5f);
    static const std::vector<uint8_t> noise = EncodeOggVorbis(PinkNoise(kSeconds), 2, 44100, 0.5f);
    return kind == 0 ? music : noise;
}

const char* KindName(int kind)
{
    return kind == 0 ? "music" : "pink noise";
}

// --- Decoding -----------------------------------------------------------------

struct MemorySource
{
    // Points at bytes owned elsewhere; `at` is the read offset that the three callbacks below
    // share.
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

// Behaves like fread: it copies at most what remains past `at` and returns whole items. For
// example, size 1, count 4096 with 100 bytes left copies 100 and returns 100, and 0 bytes left
// returns 0, which ov_read treats as end of stream.
size_t ReadSource(void* to, size_t size, size_t count, void* from)
{
    auto* s = static_cast<MemorySource*>(from);
    const size_t n = std::min(size * count, s->bytes->size() - s->at);
    std::memcpy(to, s->bytes->data() + s->at, n);
    s->at += n;
    return size ? n / size : 0;
}

// Sets `at` relative to the start, the current position or the end, as fseek does, and always
// reports success.
int SeekSource(void* from, ogg_int64_t offset, int whence)
{
    auto* s = static_cast<MemorySource*>(from);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(s->at)
                                                                      : static_cast<int64_t>(s->bytes->size());
    s->at = static_cast<size_t>(base + offset);
    return 0;
}

long TellSource(void* from)
{
    return static_cast<long>(static_cast<MemorySource*>(from)->at);
}

// Reference figure: libvorbisfile decoding straight from memory, with no engine code in the path.
void BM_DecodeBareOvRead(benchmark::State& state)
{
    const auto& bytes = Encoded(static_cast<int>(state.range(0)));
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        // A fresh source and handle each iteration put stream opening and header parsing into
        // every timing, as TOggData's loop also does.
        MemorySource source{&bytes};
        OggVorbis_File vf;
        // The close callback is null because the bytes are not owned by the source.
        ov_open_callbacks(&source, &vf, nullptr, 0, {ReadSource, SeekSource, nullptr, TellSource});
        int section = 0;
        int64_t total = 0;
        // ov_read arguments: little-endian (0), 16-bit words (2), signed (1); the loop stops at
        // end of stream (0) or on an error (negative).
        for (long got; (got = ov_read(&vf, buffer.data(), 4096, 0, 2, 1, &section)) > 0;) total += got;
        ov_clear(&vf);
        benchmark::DoNotOptimize(total);
    }
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
    // kIsRate divides by elapsed seconds, so this reads as seconds of audio decoded per second.
    state.counters["audio_s_per_s"] = benchmark::Counter(kSeconds * static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeBareOvRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeOggData(benchmark::State& state)
{
    const auto& bytes = Encoded(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The decoder is built inside the loop so setup costs match the bare ov_read loop above.
        TOggData decoder(131072);
        decoder.Open(std::make_unique<TMemoryStream>(bytes));
        decoder.Play(false);
        while (decoder.RenderHalf(0) > 0) benchmark::DoNotOptimize(decoder.MixBufferHalf());
    }
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
    state.counters["audio_s_per_s"] = benchmark::Counter(kSeconds * static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeOggData)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// --- Mixing ---------------------------------------------------------------------

// One Mix call per iteration: a half of 16384 frames (0.37 s) from every
// attached looping stream.
void BM_Mix(benchmark::State& state)
{
    // range(0) is the stream count and range(1) turns the equaliser on when it is nonzero.
    const int streams = static_cast<int>(state.range(0));
    const bool equaliser = state.range(1) != 0;
    TOggPlayer player(131072);
    std::vector<std::unique_ptr<TOggData>> decoders;
    for (int i = 0; i < streams; ++i) {
        decoders.push_back(std::make_unique<TOggData>(131072));
        // Streams alternate between music and pink noise.
        decoders.back()->Open(std::make_unique<TMemoryStream>(Encoded(i % 2)));
        decoders.back()->SetVolume(0, 0.2);
        if (equaliser) decoders.back()->SetBandCurve4(0, {1.5f, 1.0f, 0.7f, 1.2f});
        // Looping streams never run dry, so every Mix call does a full half.
        decoders.back()->Play(true);
        player.Attach(i, decoders.back().get());
    }
    for (auto _ : state) player.Mix();
    // CPU time over the audio mixed: the share of a core the mix takes.
    const double half = 16384.0 / 44100.0;
    // kInvert turns audio-seconds per second into CPU seconds per audio second; for example, 3.7
    // ms per Mix over a 0.3715 s half gives about 0.01.
    state.counters["core_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * half,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(std::to_string(streams) + (equaliser ? " streams, equaliser on" : " streams"));
}
BENCHMARK(BM_Mix)->Args({4, 0})->Args({16, 0})->Args({16, 1})->Unit(benchmark::kMillisecond);

// One decoder's half alone, to tell the player's own share of Mix.
void BM_RenderHalf(benchmark::State& state)
{
    TOggData decoder(131072);
    decoder.Open(std::make_unique<TMemoryStream>(Encoded(0)));
    // Looping keeps each RenderHalf a full half even after 60 s of audio has been consumed.
    decoder.Play(true);
    for (auto _ : state) decoder.RenderHalf(0);
}
BENCHMARK(BM_RenderHalf)->Unit(benchmark::kMillisecond);

// --- Latency ----------------------------------------------------------------------

// A sound service over `audio`, with a 1-second stream "s.ogg" on disk.
struct Rig
{
    // The folder name includes the process id, so concurrent runs do not share files.
    std::filesystem::path folder;
    std::unique_ptr<platform::FileSystem> files;
    std::unique_ptr<TGameData> data;
    TDDSD7 dsound;
    std::unique_ptr<TSound> sound;
    std::shared_ptr<TMemoryStream> effect;

    Rig(platform::Audio& audio, platform::Clock& clock, int streamLength)
        : folder(std::filesystem::temp_directory_path() / ("tsukimi-bench-sound-" + std::to_string(getpid()))),
          dsound(&audio, 16)
    {
        // The stream file is written before the file system and game data are created over the
        // folder, and Load below reads it by name.
        std::filesystem::create_directories(folder);
        const auto ogg = EncodeOggVorbis(MusicLike(1.0), 2, 44100, 0.3f);
        std::ofstream(folder / "s.ogg", std::ios::binary).write(reinterpret_cast<const char*>(ogg.data()),
                                                                 static_cast<std::streamsize>(ogg.size()));
        files = platform::CreateNativeFileSystem(folder.string());
        data = std::make_unique<TGameData>(*files);
        dsound.DebugOption = 0;
        dsound.Initialize();
        TSoundEnvironment env;
        env.data = data.get();
        env.clock = &clock;
        sound = std::make_unique<TSound>(dsound, env, streamLength, 1 << 20);
        sound->Streams().Load(0, "s.ogg", 0, false, 0);
        // One second of stereo samples at a constant 8000, so the first sample the device takes
        // from the effect is already nonzero; tone.size() × 2 is its byte length, 176,400.
        std::vector<int16_t> tone(44100 * 2, 8000);
        effect = std::make_shared<TMemoryStream>(tone.data(), tone.size() * 2);
        sound->Effects().LoadMemory(0, effect, false, 0, "tone");
    }
    ~Rig()
    {
        // Runs before any member is destroyed, so the sound service goes while dsound, data, files
        // and the shared effect are still alive.
        sound.reset();
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of the destructor.
        std::filesystem::remove_all(folder, ec);
    }
    void Play(bool stream)
    {
        if (stream)
            sound->Streams().Play(0, false);
        else
            sound->Effects().Play(0, false, 0);
    }
};

// Virtual time: the play command at a random point of a refill period; the
// clock moves 1 ms at a time until the device takes a sound sample.
void BM_LatencyVirtual(benchmark::State& state)
{
    // range(0) picks stream (nonzero) or effect; range(1) is the stream length handed to TSound.
    const bool stream = state.range(0) != 0;
    const int length = static_cast<int>(state.range(1));
    double worst = 0, total = 0;
    int runs = 0;
    for (auto _ : state) {
        platform::VirtualClock clock(1000);
        platform::RecordingAudio audio(clock);
        Rig rig(audio, clock, length);
        // Shifts the play command by 0 to 12 ms between runs (0, 7, 1, 8, 2, 9, 3, 10, 4 over the
        // nine iterations), so it lands at different points of a refill period.
        clock.Sleep(1000 + static_cast<uint32_t>(runs * 7 % 13));
        std::atomic<uint64_t> heard{0};
        // Records the 1-based frame count at the first nonzero sample; for example, FramesTaken
        // 5000 after a 1024-frame block with a hit at i = 10 gives 5000 - 1024 + 5 + 1 = 3982. The
        // + 1 keeps a hit at frame 0 distinct from "nothing yet".
        audio.Mixer().SetSink([&](const int16_t* frames, size_t count) {
            for (size_t i = 0; i < count * 2 && heard == 0; ++i)
                if (frames[i] != 0) heard = audio.FramesTaken() - count + i / 2 + 1;
        });
        const uint64_t start = audio.FramesTaken();
        rig.Play(stream);
        while (heard == 0 && audio.FramesTaken() - start < 44100 * 2) clock.Sleep(1);
        // Frames to milliseconds at 44.1 frames per ms; for example, 441 frames is 10 ms.
        const double latency = static_cast<double>(heard - start) / 44.1;
        worst = std::max(worst, latency);
        total += latency;
        ++runs;
        // The sink captures `heard` by reference, so it is cleared before `heard` goes out of
        // scope.
        audio.Mixer().SetSink(nullptr);
    }
    state.counters["latency_ms"] = total / runs;
    state.counters["worst_ms"] = worst;
    state.SetLabel(std::string(stream ? "stream" : "effect") + ", StreamLength " + std::to_string(length));
}
BENCHMARK(BM_LatencyVirtual)->Args({0, 131072})->Args({1, 131072})->Args({1, 16384})->Iterations(9);

// SDL's "dummy" driver: wall-clock time from the command to the device's
// callback that takes the first sound sample.
void BM_LatencyDummyDriver(benchmark::State& state)
{
    const bool stream = state.range(0) != 0;
    const int length = static_cast<int>(state.range(1));
    // Must be set before the device is opened, so that SDL picks the dummy driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto audio = platform::OpenSdlAudio(&error);
    if (!audio) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto clock = platform::CreateSystemClock();
    double worst = 0, total = 0;
    int runs = 0;
    for (auto _ : state) {
        Rig rig(*audio, *clock, length);
        // Staggers the command by 3 ms per run, so it falls at different offsets from the device
        // callback.
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + runs * 3));
        std::atomic<int64_t> heard{0};
        audio->Mixer().SetSink([&](const int16_t* frames, size_t count) {
            if (heard != 0) return;
            for (size_t i = 0; i < count * 2; ++i)
                if (frames[i] != 0) {
                    // Stored as raw steady_clock ticks, a nonzero value that the main thread
                    // polls.
                    heard = std::chrono::steady_clock::now().time_since_epoch().count();
                    return;
                }
        });
        const auto start = std::chrono::steady_clock::now();
        rig.Play(stream);
        // Polls every 200 µs, so latency is resolved to about that much plus scheduling, with a 3
        // s ceiling.
        while (heard == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const double latency =
            static_cast<double>(heard.load() - start.time_since_epoch().count()) / 1e6; // ns to ms
        worst = std::max(worst, latency);
        total += latency;
        ++runs;
        audio->Mixer().SetSink(nullptr);
    }
    state.counters["latency_ms"] = total / runs;
    state.counters["worst_ms"] = worst;
    state.SetLabel(std::string(stream ? "stream" : "effect") + ", StreamLength " + std::to_string(length));
}
// Real time is needed because the wait happens on the device's thread, which this thread's CPU
// time would not count.
BENCHMARK(BM_LatencyDummyDriver)->Args({0, 131072})->Args({1, 131072})->Args({1, 16384})->Iterations(9)->UseRealTime();

} // namespace
} // namespace tsukimi
