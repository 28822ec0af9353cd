// Effect strings on small images from arbitrary bytes: the first two bytes
// give the size, the next ones the pixels, the rest is the effect string.
// Nothing may crash, and every kernel level must give the scalar bits.
#include "graphics/FilterKernels.h"
#include "graphics/ImageEffects.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tsukimi;
    if (size < 2) return 0;
    const int width = 1 + data[0] % 40, height = 1 + data[1] % 20;
    const size_t pixelBytes = std::min(size - 2, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    TARGB8888 source;
    source.SetSize(width, height);
    for (size_t i = 0; i < pixelBytes; ++i)
        reinterpret_cast<uint8_t*>(source.Buffer()->Row(static_cast<int>(i / 4 / static_cast<size_t>(width))))
            [(i / 4 % static_cast<size_t>(width)) * 4 + i % 4] = data[2 + i];
    source.UpdateBorder();
    const std::string_view effects(reinterpret_cast<const char*>(data + 2 + pixelBytes), size - 2 - pixelBytes);

    TARGB8888 scalar;
    scalar.Assign(source);
    ApplyImageEffects(scalar, effects, kernels::ScalarFilterTable());
    for (const TKernelLevel level : AvailableKernelLevels()) {
        TARGB8888 image;
        image.Assign(source);
        ApplyImageEffects(image, effects, FilterKernelsForLevel(level));
        for (int y = 0; y < height; ++y)
            if (std::memcmp(image.Buffer()->Row(y), scalar.Buffer()->Row(y), static_cast<size_t>(width) * 4) != 0)
                __builtin_trap();
    }
    return 0;
}
