/*
 * Wraps a nettle SHA-256 context behind a pointer, so the header needs no nettle include, and
 * builds digest helpers on it. The helpers cover memory blocks, whole files read in 64 KiB pieces,
 * and image rows taken as blue, green, red, alpha bytes. Every helper formats the 32 digest bytes
 * as upper-case hexadecimal, high nibble first.
 */
#include "data/Sha256.h"

#include "platform/files/FileSystem.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace tsukimi {
namespace {

constexpr size_t kFilePiece = 1 << 16;

std::string ToHex(const std::array<uint8_t, 32>& digest)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(64);
    for (uint8_t b : digest) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

} // namespace

TSha256::TSha256() : context_(std::make_unique<sha256_ctx>())
{
    sha256_init(context_.get());
}

TSha256::~TSha256() = default;

void TSha256::Update(const void* data, size_t size)
{
    // A zero size never reaches nettle, so data may be null then.
    if (size > 0) sha256_update(context_.get(), size, static_cast<const uint8_t*>(data));
}

std::array<uint8_t, 32> TSha256::Final()
{
    static_assert(SHA256_DIGEST_SIZE == 32);
    std::array<uint8_t, 32> digest{};
    sha256_digest(context_.get(), digest.size(), digest.data()); // and starts over
    return digest;
}

std::string TSha256::FinalHex()
{
    return ToHex(Final());
}

std::string Sha256Hex(const void* data, size_t size)
{
    // An empty block gives empty text, not the digest of the empty message.
    if (size == 0) return {};
    TSha256 sha;
    sha.Update(data, size);
    return sha.FinalHex();
}

std::string Sha256Hex(std::string_view bytes)
{
    return Sha256Hex(bytes.data(), bytes.size());
}

std::string Sha256File(const platform::RandomAccessFile& file)
{
    TSha256 sha;
    std::vector<uint8_t> piece(kFilePiece);
    const uint64_t size = file.Size();
    // A zero-size file skips the loop and yields the digest of the empty message, unlike
    // Sha256Hex.
    for (uint64_t offset = 0; offset < size;) {
        const auto n = static_cast<size_t>(std::min<uint64_t>(kFilePiece, size - offset));
        // One failed read discards everything hashed so far.
        if (!file.ReadAt(offset, piece.data(), n)) return {};
        sha.Update(piece.data(), n);
        offset += n;
    }
    return sha.FinalHex();
}

std::string Sha256File(platform::FileSystem& files, std::string_view name)
{
    const auto file = files.OpenRead(name);
    if (!file) return {};
    return Sha256File(*file);
}

std::string Sha256Pixels(const uint32_t* pixels, int width, int height, int stride)
{
    if (!pixels || width <= 0 || height <= 0) return {};
    TSha256 sha;
    // Only `width` pixels per row are hashed; any stride padding between rows is skipped.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> row;
    for (int y = 0; y < height; ++y) {
        const uint32_t* line = pixels + static_cast<ptrdiff_t>(y) * stride;
        if constexpr (std::endian::native == std::endian::little) {
            sha.Update(line, rowBytes); // the words' bytes are blue, green, red, alpha
            continue;
        }
        row.resize(rowBytes);
        // Rebuilds each word lowest byte first so big-endian hosts give the same digest:
        // 0x80FF0010 is hashed as 10 00 FF 80.
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 4; ++k)
                row[4 * x + k] = static_cast<uint8_t>(line[x] >> (8 * k));
        sha.Update(row.data(), row.size());
    }
    return sha.FinalHex();
}

} // namespace tsukimi
