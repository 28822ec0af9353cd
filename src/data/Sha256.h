#pragma once
// SHA-256 over nettle. Digests are written as 64 upper-case hexadecimal
// digits: the 32 digest bytes in order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sha256_ctx;

namespace tsukimi {

namespace platform {
class FileSystem;
class RandomAccessFile;
} // namespace platform

// A digest taken in pieces.
class TSha256
{
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;

    void Update(const void* data, size_t size);
    // Ends the message; the object starts over afterwards.
    std::array<uint8_t, 32> Final();
    std::string FinalHex();

private:
    std::unique_ptr<sha256_ctx> context_;
};

// Digest of a memory block; empty text for size 0.
std::string Sha256Hex(const void* data, size_t size);
std::string Sha256Hex(std::string_view bytes);
// Digest of a whole open file, read in pieces; empty text on a read error.
std::string Sha256File(const platform::RandomAccessFile& file);
// Digest of a file of the game folder; empty text when it does not exist.
std::string Sha256File(platform::FileSystem& files, std::string_view name);
// Digest of an image's pixels: `height` rows of `width` 32-bit pixels, each
// as its 4 bytes blue, green, red, alpha; rows are `stride` pixels apart.
std::string Sha256Pixels(const uint32_t* pixels, int width, int height, int stride);

} // namespace tsukimi
