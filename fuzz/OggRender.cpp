// Ogg Vorbis streams from arbitrary bytes: open, then render, seek and skip
// silence as the stream bank does; also decoded whole as an effect.
#include "sound/OggData.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tsukimi;
    try {
        TOggData decoder(16384);
        decoder.Open(std::make_unique<TMemoryStream>(data, size));
        decoder.SetBand(3, 0, 2.0f);
        decoder.SetAGC(30000, 7, 0.05f, 1.0f);
        decoder.Play(true);
        std::vector<int16_t> plain(44100 * 2);
        decoder.Render(plain.data(), static_cast<uint32_t>(plain.size() * 2), false, 0);
        for (int i = 0; i < 4; ++i) decoder.RenderHalf(0);
        decoder.Seek(0.5);
        decoder.SkipSilence(100);
        (void)decoder.GetPlayPosition();
        (void)decoder.GetLevel(2);
        decoder.Render(plain.data(), 4096, false, 0);
    } catch (const TOggError&) {
    }
    try {
        TMemoryStream stream(data, size);
        const auto whole = TOggData::DecodeWhole(stream);
        if (whole && whole->Size() % 1024 != 0) std::abort();
    } catch (const TOggError&) {
    }
    return 0;
}
