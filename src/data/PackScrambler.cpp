/*
 * Applies or removes the scrambling of pack entries of types 2 and 3; other types are left
 * unchanged. A generator seeded from the entry name, size and key fills a 164-byte table. Each
 * whole 8-byte block is then XORed with a running 64-bit value, which mixes in table words and the
 * plain block. Bytes after the last full block are left as they are. The same routine serves both
 * directions, and `decode` chooses which side counts as plain.
 */
#include "data/PackScrambler.h"

#include "data/DataConstants.h"
#include "data/WordLanes.h"

#include <array>

namespace tsukimi {

namespace {

constexpr size_t TableWords = 41;

uint64_t Halves(uint32_t low, uint32_t high)
{
    return uint64_t{low} | (uint64_t{high} << 32);
}

// (v XOR t) + t in two 32-bit lanes.
uint64_t MixKey(uint64_t v, uint64_t t)
{
    return Add32Lanes(v ^ t, t);
}

// Each 32-bit half shifted left by one on its own.
uint64_t ShiftHalvesLeft(uint64_t v)
{
    return (v << 1) & 0xFFFFFFFEFFFFFFFEu;
}

uint32_t EntrySeed(const constants::TPackScramblerConstants& c, size_t size, std::string_view name,
                   uint32_t key)
{
    uint32_t a = c.startA;
    uint32_t b = c.startB;
    for (size_t i = 0; i < name.size(); ++i) {
        // The first character has weight 0, and weights wrap every 256 characters.
        a += uint32_t{static_cast<uint8_t>(name[i])} * static_cast<uint32_t>(i & 0xFFu);
        b ^= a;
    }
    const auto n = static_cast<uint32_t>(size);
    uint32_t s = ((n ^ c.sizeMix) ^ a) + a + n + 7u * (n & 0xFFFFFFu);
    s ^= key;
    // The seed is 9 times a 24-bit value, so it is at most 9 * 0xFFFFFF.
    s = (s + b) & 0xFFFFFFu;
    return 9u * s;
}

} // namespace

void PackScramble(std::span<uint8_t> data, uint32_t type, std::string_view name, uint32_t key,
                  bool decode, TMTRandom& generator)
{
    if (type != 2 && type != 3) return;
    const auto& c = type == 2 ? constants::kPackScrambler2 : constants::kPackScrambler3;
    generator.SetTempering(c.temperB, c.temperC);
    generator.SetMultiplier(c.multiplier);
    generator.Seed(EntrySeed(c, data.size(), name, key));

    std::array<uint8_t, TableWords * 4> table;
    for (size_t i = 0; i < TableWords; ++i) {
        const uint32_t word = generator.NextWord();
        for (int j = 0; j < 4; ++j)
            table[i * 4 + j] = static_cast<uint8_t>(word >> (8 * j));
    }
    // These two words are drawn before the block check, so the generator advances by 43 words even
    // for entries shorter than 8 bytes.
    const uint32_t first = generator.NextWord();
    uint64_t v = Halves(first, generator.NextWord());
    const size_t blocks = data.size() / 8;
    if (blocks == 0) return;
    const uint32_t word = generator.NextWord();
    // The start offset is 0..127 for type 2 and a multiple of 8 up to 120 for type 3; word 0x2B
    // gives 43 for type 2 and 88 for type 3. An 8-byte read from offset 127 ends at byte 135,
    // inside the 164-byte table.
    size_t k = type == 2 ? (word & 0x7Fu) : (word & 0x0Fu) * 8;

    for (size_t i = 0; i < blocks; ++i) {
        uint8_t* block = data.data() + i * 8;
        v = MixKey(v, LoadU64(table.data() + k));
        const uint64_t input = LoadU64(block);
        const uint64_t output = input ^ v;
        StoreU64(block, output);
        // The chaining always uses the plain block, so encoding and decoding step v through the
        // same values.
        const uint64_t plain = decode ? output : input;
        if (type == 2) {
            v = (v + plain) ^ plain;
            // The offset wraps at 128: for type 2, 126 goes to (126 + 4) & 0x7F = 2.
            k = (k + 4) & 0x7Fu;
        } else {
            v = Add8Lanes(v, plain) ^ plain;
            v = Add16Lanes(ShiftHalvesLeft(v), plain);
            k = (k + 8) & 0x7Fu;
        }
    }
}

} // namespace tsukimi
