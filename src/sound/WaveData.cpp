/*
 * Decodes sound files into 16-bit stereo 44100 Hz PCM held in memory streams. LoadWave walks the
 * RIFF chunks, keeps the format chunk and converts the first data chunk: it doubles 22050 Hz
 * frames, resamples other supported rates and widens mono to stereo. DecodeSound picks the WAV or
 * Ogg path from the name's last four characters. TWaveDataManager::CreateObject decodes once and
 * reports any adaptation text through OnNotice. Whether decoding succeeds or not, it leaves the
 * source stream after the span it was given.
 */
#include "sound/WaveData.h"

#include "data/TextHelpers.h"
#include "sound/OggData.h"
#include "sound/Resampler.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tsukimi {
namespace {

bool SameId(const std::string& id, const char* expected)
{
    // The comparison ignores case, so "riff" or "Fmt " match too.
    if (id.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(id[i])) != std::tolower(static_cast<unsigned char>(expected[i])))
            return false;
    return true;
}

struct WaveFormat
{
    uint16_t tag = 0, channels = 0, align = 0, bits = 0;
    uint32_t rate = 0, byteRate = 0;
};

bool Accepted(const WaveFormat& f)
{
    // Accepts only uncompressed 16-bit PCM, mono or stereo, at 44100, 22050 or a rate the
    // resampler supports.
    return f.tag == 1 && (f.channels == 1 || f.channels == 2) && f.bits == 16 &&
           (f.rate == 44100 || f.rate == 22050 || TResampler::Supports(static_cast<int>(f.rate)));
}

// The chunk's end, or none when its size runs past the data.
std::optional<size_t> ChunkEnd(const TMemoryStream& stream, uint32_t size)
{
    // Comparing against Remaining keeps Position + size within the data.
    if (size > stream.Remaining()) return std::nullopt;
    return stream.Position() + size;
}

std::optional<TMemoryStream> ConvertData(TMemoryStream& stream, uint32_t declared, const WaveFormat& format)
{
    // The declared size is not trusted: only the bytes that are there.
    const uint64_t n = std::min<uint64_t>(declared, stream.Remaining());
    // A frame is 4 bytes in stereo and 2 in mono; any trailing partial frame is dropped.
    const uint64_t frames = format.channels == 2 ? n / 4 : n / 2;
    const uint64_t factor = format.rate == 22050 ? 2 : 1;
    uint64_t outBytes = frames * 4 * factor;
    // Resampled output is estimated from the rate ratio plus 4096 bytes of slack. For example,
    // 1000 frames at 32000 Hz give 1000*4*44100/32000 = 5512, plus 4096, which is 9608. At 22050
    // Hz, 250 frames give 2000 bytes.
    if (format.rate != 44100 && format.rate != 22050) outBytes = frames * 4 * 44100 / format.rate + 4096;
    // The cap is checked before any buffer is allocated.
    if (outBytes > MaxDecodedSoundBytes) return std::nullopt;
    const uint8_t* in = stream.Data() + stream.Position();
    const auto sample = [in](uint64_t index) {
        return static_cast<int16_t>(static_cast<uint16_t>(in[index * 2] | (in[index * 2 + 1] << 8)));
    };
    std::vector<int16_t> stereo(static_cast<size_t>(frames * 2));
    for (uint64_t i = 0; i < frames; ++i) {
        if (format.channels == 2) {
            stereo[i * 2] = sample(i * 2);
            stereo[i * 2 + 1] = sample(i * 2 + 1);
        } else {
            // Mono copies each sample to both sides.
            stereo[i * 2] = stereo[i * 2 + 1] = sample(i);
        }
    }
    TMemoryStream out;
    if (format.rate == 44100) {
        out.WriteBytes(stereo.data(), stereo.size() * 2);
    } else if (format.rate == 22050) {
        // Each 22050 Hz frame is written twice, giving 8 output bytes per input frame.
        out.SetSize(static_cast<size_t>(frames * 8));
        auto* o = reinterpret_cast<int16_t*>(out.Data());
        for (uint64_t i = 0; i < frames; ++i) {
            o[i * 4] = o[i * 4 + 2] = stereo[i * 2];
            o[i * 4 + 1] = o[i * 4 + 3] = stereo[i * 2 + 1];
        }
    } else {
        const auto converted =
            TResampler::ConvertAll(static_cast<int>(format.rate), stereo.data(), static_cast<size_t>(frames));
        out.WriteBytes(converted.data(), converted.size() * 2);
    }
    // Rewound so that the caller reads from the first sample.
    out.Rewind();
    return out;
}

} // namespace

std::optional<TMemoryStream> LoadWave(TMemoryStream& stream)
{
    try {
        stream.Seek(0);
        std::optional<WaveFormat> format;
        TMemoryStream output;
        for (;;) {
            // Fewer than 4 bytes left before any data chunk yields an empty stream, not none.
            if (stream.Remaining() < 4) return output;
            const std::string id = stream.ReadChars(4);
            if (SameId(id, "RIFF")) {
                // The RIFF size is read and ignored; the form type must be WAVE.
                stream.ReadU32();
                if (!SameId(stream.ReadChars(4), "WAVE")) return std::nullopt;
            } else if (SameId(id, "fmt ")) {
                const uint32_t size = stream.ReadU32();
                const auto end = ChunkEnd(stream, size);
                // A size under 16 cannot hold the six fields read next.
                if (!end || size < 16) return std::nullopt;
                WaveFormat f;
                f.tag = stream.ReadU16();
                f.channels = stream.ReadU16();
                f.rate = stream.ReadU32();
                f.byteRate = stream.ReadU32();
                f.align = stream.ReadU16();
                f.bits = stream.ReadU16();
                if (!Accepted(f)) return std::nullopt;
                format = f;
                // Jumps past any extension bytes after the 16 that were read.
                stream.Seek(*end);
            } else if (SameId(id, "fact")) {
                const auto end = ChunkEnd(stream, stream.ReadU32());
                if (!end) return std::nullopt;
                stream.Seek(*end);
            } else if (SameId(id, "data")) {
                // A data chunk before fmt fails.
                if (!format) return std::nullopt;
                return ConvertData(stream, stream.ReadU32(), *format);
            } else {
                // Any other chunk id fails the whole file.
                return std::nullopt;
            }
        }
    } catch (const StreamError&) {
        return std::nullopt;
    }
}

std::optional<TMemoryStream> DecodeSound(TMemoryStream& stream, std::string_view name,
                                         std::string* adaptation)
{
    if (name.size() >= 4) {
        const std::string_view extension = name.substr(name.size() - 4);
        // The match is case-sensitive, so ".WAV" gets none.
        if (extension == ".wav") return LoadWave(stream);
        if (extension == ".ogg") return TOggData::DecodeWhole(stream, adaptation);
    }
    return std::nullopt;
}

TWaveDataManager::Pointer TWaveDataManager::Get(TMemoryStream& stream, size_t count, std::string_view key,
                                                std::string_view name)
{
    // Names containing "$$$" are decoded fresh through CreateObject instead of going through
    // GetOrCreate.
    if (name.find("$$$") != std::string_view::npos) return CreateObject(stream, count, name);
    (void)key;
    return GetOrCreate(stream, count, {}, name);
}

std::string TWaveDataManager::NormaliseName(std::string_view name) const
{
    return LowerText(name);
}

TWaveDataManager::Pointer TWaveDataManager::CreateObject(TMemoryStream& stream, size_t count, std::string_view name)
{
    const size_t position = stream.Position();
    const auto skip = [&] {
        // A count of 0 leaves the stream where decoding stopped; otherwise the stream moves to
        // position + count, clamped to its size.
        if (count != 0) stream.Seek(std::min(position + count, stream.Size()));
    };
    try {
        std::string adaptation;
        auto decoded = DecodeSound(stream, name, &adaptation);
        skip();
        if (!decoded) return nullptr;
        // An adaptation is reported only on success, and only when it is non-empty.
        if (OnNotice && !adaptation.empty()) OnNotice(name, adaptation);
        return std::make_shared<TMemoryStream>(std::move(*decoded));
    } catch (const TOggError& error) {
        skip();
        // Ogg errors carry words for OnNotice; other exceptions return none silently.
        if (OnNotice && !error.Detail().empty()) OnNotice(name, error.Detail());
        return nullptr;
    } catch (const std::exception&) {
        skip();
        return nullptr;
    }
}

} // namespace tsukimi
