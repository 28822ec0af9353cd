// WAVE files from arbitrary bytes through the effect loader's reader.
#include "sound/WaveData.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tsukimi::TMemoryStream stream(data, size);
    const auto decoded = tsukimi::LoadWave(stream);
    // Whatever loads is whole stereo frames, within the cap.
    if (decoded && (decoded->Size() % 4 != 0 || decoded->Size() > tsukimi::MaxDecodedSoundBytes)) std::abort();
    return 0;
}
