// Ogg Vorbis streams from arbitrary bytes: open, then render, seek (to the
// start, the middle, past the end and each loop point) and skip silence as
// the stream bank does; also decoded whole as an effect.
#include "sound/OggData.h"

#include <cstdlib>
#include <vector>

namespace {

using namespace tsukimi;

void RenderSeeking(TOggData& decoder)
{
    std::vector<int16_t> plain(44100 * 2);
    decoder.Render(plain.data(), static_cast<uint32_t>(plain.size() * 2), false, 0);
    for (int i = 0; i < 4; ++i)
        decoder.RenderHalf(0);
    const double length = decoder.Length();
    std::vector<double> targets = {0.0, length / 2, length + 1.0, 0.5};
    for (int slot = 0; slot < TOggData::LoopSlots; ++slot) {
        const TOggLoopSlot loop = decoder.Loop(slot);
        if (loop.count != 0) targets.insert(targets.end(), {loop.trigger - 0.01, loop.target});
    }
    for (const double target : targets) {
        decoder.Seek(target);
        decoder.RenderHalf(0);
    }
    decoder.SkipSilence(100);
    (void)decoder.GetPlayPosition();
    (void)decoder.GetLevel(2);
    decoder.Render(plain.data(), 4096, false, 0);
    decoder.Stop();
    decoder.Play(false);
    decoder.Render(plain.data(), 4096, false, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        TOggData decoder(16384);
        decoder.Open(std::make_unique<TMemoryStream>(data, size));
        decoder.SetBand(3, 0, 2.0f);
        decoder.SetAGC(30000, 7, 0.05f, 1.0f);
        decoder.Play(true);
        RenderSeeking(decoder);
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
