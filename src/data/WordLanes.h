#pragma once
// Little-endian words in byte buffers, and sums in independent lanes of a
// 64-bit word: what the pack's block transforms are made of.
#include <bit>
#include <cstdint>
#include <cstring>

namespace tsukimi {

inline uint64_t LoadU64(const uint8_t* p)
{
    uint64_t value;
    std::memcpy(&value, p, 8);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
    return value;
}

inline void StoreU64(uint8_t* p, uint64_t value)
{
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
    std::memcpy(p, &value, 8);
}

// Adds lane by lane, each lane wrapping on its own: the lanes are summed
// without their top bits, which are then put back as the xor of both tops.
constexpr uint64_t AddLanes(uint64_t x, uint64_t y, uint64_t topBits)
{
    return ((x & ~topBits) + (y & ~topBits)) ^ ((x ^ y) & topBits);
}

constexpr uint64_t Add8Lanes(uint64_t x, uint64_t y)
{
    return AddLanes(x, y, 0x8080808080808080u);
}

constexpr uint64_t Add16Lanes(uint64_t x, uint64_t y)
{
    return AddLanes(x, y, 0x8000800080008000u);
}

constexpr uint64_t Add32Lanes(uint64_t x, uint64_t y)
{
    return AddLanes(x, y, 0x8000000080000000u);
}

} // namespace tsukimi
