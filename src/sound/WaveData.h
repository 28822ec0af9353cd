#pragma once
// Sound files made ready for the effect buffers: RIFF WAVE data converted,
// and Ogg Vorbis files decoded whole, to 16-bit stereo at 44100 Hz (a memory
// stream of left/right frames, no header); and TWaveDataManager, the cache of
// such decoded sounds.
#include "data/Cache.h"
#include "data/MemoryStream.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tsukimi {

// No decoded sound is larger than this.
inline constexpr uint64_t MaxDecodedSoundBytes = uint64_t{128} << 20;

// The RIFF WAVE reader (from position 0): 16-bit PCM, mono or stereo, at
// 44100 or 22050 Hz (or a rate that is resampled); none for anything else.
std::optional<TMemoryStream> LoadWave(TMemoryStream& stream);
// By the extension of `name`, compared exactly: ".wav" or ".ogg"; none for
// others. Undecodable Ogg data throws TOggError. `adaptation` receives what
// was done to play an Ogg file that its author may not expect.
std::optional<TMemoryStream> DecodeSound(TMemoryStream& stream, std::string_view name,
                                         std::string* adaptation = nullptr);

class TWaveDataManager : public TCache<TMemoryStream>
{
public:
    using TCache::TCache;
    // The decoded sound of `stream` (`count` bytes, 0: all); names holding
    // "$$$" are decoded every time and never kept. Null when it does not
    // decode. Give every sound back with Release.
    Pointer Get(TMemoryStream& stream, size_t count, std::string_view key, std::string_view name);
    // Told, with the name, what a decoded file needed to play or why it was
    // refused.
    std::function<void(std::string_view name, std::string_view what)> OnNotice;

protected:
    std::string NormaliseName(std::string_view name) const override;
    Pointer CreateObject(TMemoryStream& stream, size_t count, std::string_view name) override;
    uint64_t ObjectSize(const TMemoryStream& object) const override { return object.Size(); }
};

} // namespace tsukimi
