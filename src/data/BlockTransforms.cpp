// The block scrambler, name scrambler, lane checksum, checksummed wrapper and
// text CRC. The byte-pair container lives in PackExpand.cpp and
// PackCompress.cpp.
#include "data/BlockTransforms.h"

#include "data/DataConstants.h"
#include "data/WordLanes.h"

#include <array>

namespace tsukimi {

namespace {

// Reads four bytes as a little-endian word regardless of the host's byte order; p must have at
// least four readable bytes.
uint32_t LoadU32(const uint8_t* p)
{
    return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Puts the same 32-bit value in both halves, so the two 32-bit lanes of a 64-bit word start out
// equal.
constexpr uint64_t BothHalves(uint32_t value)
{
    return (uint64_t{value} << 32) | value;
}

constexpr uint64_t ChecksumStep = 0x0307030703070307u;

uint32_t FoldLanes(uint64_t a)
{
    return static_cast<uint32_t>(a) ^ static_cast<uint32_t>(a >> 32);
}

} // namespace

// Only whole 8-byte blocks are changed; the last size % 8 bytes are left as they are. The key
// depends on the length and seed, so both must match between encode and decode. Each block's key
// also takes in the previous block's plain bytes: on encode the input block is plain, and on
// decode the output is. That is why feedback picks block or result by direction, and why decode
// undoes encode.
void BlockScramble(std::span<uint8_t> data, bool decode, uint32_t seed)
{
    const uint32_t f = (static_cast<uint32_t>(data.size()) + seed) ^ constants::kBlockScrambleMix;
    uint64_t feedback = BothHalves(f);
    uint64_t key = BothHalves(constants::kBlockScrambleStart);
    const uint64_t step = BothHalves(constants::kBlockScrambleStep);
    const size_t blocks = data.size() / 8;
    uint8_t* p = data.data();
    for (size_t i = 0; i < blocks; ++i, p += 8) {
        key = Add32Lanes(key, step) ^ feedback;
        const uint64_t block = LoadU64(p);
        const uint64_t result = block ^ key;
        feedback = decode ? result : block;
        StoreU64(p, result);
    }
}

// The length never changes. Each byte is XORed with a mask built from its 1-based position j (mod
// 256) and m, which comes from the length and key, so the same call both scrambles and
// unscrambles. Example: with m = 0, the first byte is XORed with (1 ^ 0) + 1 = 2.
std::string NameScramble(std::string_view text, uint32_t key)
{
    std::string result(text);
    const uint32_t m =
        (static_cast<uint32_t>(result.size()) + (key ^ constants::kNameScrambleMix)) & 0xFFu;
    for (size_t i = 1; i <= result.size(); ++i) {
        const uint32_t j = static_cast<uint32_t>(i) & 0xFFu;
        result[i - 1] =
            static_cast<char>(static_cast<uint8_t>(result[i - 1]) ^ (((j ^ m) + j) & 0xFFu));
    }
    return result;
}

// Trailing bytes past the last whole 8-byte block are not counted, and input shorter than 8 bytes
// gives 0. The key and the sum are kept as 16-bit lanes inside one 64-bit word.
uint32_t PackCheckSum(std::span<const uint8_t> data)
{
    const size_t blocks = data.size() / 8;
    uint64_t key = 0;
    uint64_t sum = 0;
    const uint8_t* p = data.data();
    for (size_t i = 0; i < blocks; ++i, p += 8) {
        key = Add16Lanes(key, ChecksumStep);
        sum = Add16Lanes(sum, LoadU64(p) ^ key);
    }
    return FoldLanes(sum);
}

// Works word by word: four little-endian 16-bit lanes per block, each lane's key rising by 0x0307
// per block and each sum wrapping at 16 bits. Example: one block of zeros leaves every lane sum at
// 0x0307, so low = high = 0x03070307 and the result is 0.
uint32_t PackCheckSumReference(std::span<const uint8_t> data)
{
    std::array<uint16_t, 4> key{};
    std::array<uint16_t, 4> sum{};
    for (size_t block = 0; block + 8 <= data.size(); block += 8) {
        for (size_t lane = 0; lane < 4; ++lane) {
            const uint8_t* p = data.data() + block + lane * 2;
            key[lane] = static_cast<uint16_t>(key[lane] + 0x0307u);
            const uint16_t word = static_cast<uint16_t>(p[0] | (p[1] << 8));
            sum[lane] = static_cast<uint16_t>(sum[lane] + (word ^ key[lane]));
        }
    }
    const uint32_t low = sum[0] | (uint32_t{sum[1]} << 16);
    const uint32_t high = sum[2] | (uint32_t{sum[3]} << 16);
    return low ^ high;
}

// The 12-byte header holds three little-endian words (magic, checksum of the payload, payload
// size), and the payload follows. ReadChecked expects exactly this layout.
void WriteChecked(std::span<const uint8_t> payload, TMemoryStream& out)
{
    out.WriteU32(CheckedMagic);
    out.WriteU32(PackCheckSum(payload));
    out.WriteU32(static_cast<uint32_t>(payload.size()));
    out.WriteBytes(payload);
}

// in is advanced past the header and payload only on success; any failure leaves its position
// unchanged. The size is compared with bytes.size() - 12 after the 12-byte minimum is known, so
// the subtraction cannot wrap.
std::optional<TMemoryStream> ReadChecked(TMemoryStream& in)
{
    const std::span<const uint8_t> bytes = in.RemainingBytes();
    if (bytes.size() < 12) return std::nullopt;
    const uint32_t magic = LoadU32(bytes.data());
    const uint32_t checksum = LoadU32(bytes.data() + 4);
    const uint32_t size = LoadU32(bytes.data() + 8);
    if (magic != CheckedMagic || size > bytes.size() - 12) return std::nullopt;
    const std::span<const uint8_t> payload = bytes.subspan(12, size);
    if (PackCheckSum(payload) != checksum) return std::nullopt;
    in.Skip(12 + size_t{size});
    return TMemoryStream(payload.data(), payload.size());
}

// Each byte is fed in starting from its lowest bit, into a 16-bit register that starts at 0 and
// uses 0x1021 as feedback. The final register is bit-reversed and written as four upper-case hex
// digits, most significant first. Empty input gives "0000".
std::string Crc16Text(std::span<const uint8_t> data)
{
    uint32_t r = 0;
    for (const uint8_t byte : data) {
        for (int bit = 0; bit < 8; ++bit) {
            const uint32_t top = (r >> 15) & 1u;
            r = ((r << 1) & 0xFFFFu) ^ ((byte >> bit) & 1u);
            if (top) r ^= 0x1021u;
        }
    }
    uint32_t reversed = 0;
    for (int bit = 0; bit < 16; ++bit)
        reversed |= ((r >> bit) & 1u) << (15 - bit);
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int i = 0; i < 4; ++i)
        text[i] = Digits[(reversed >> (12 - 4 * i)) & 0xFu];
    return text;
}

std::string Crc16Text(std::string_view text)
{
    return Crc16Text(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace tsukimi
