/*
 * Reads and writes fixed-layout little-endian records through a span the caller owns.
 * TRecordWriter stores each field at a given byte offset and TRecordReader reads it back from the
 * same offset, so a record's layout is the matching list of offsets used on both sides. Neither
 * class checks offsets; each field must lie inside the span.
 */
#pragma once
// Fields of the packed little-endian save records: integers, byte arrays,
// floats and short strings (a length byte, then the bytes) at fixed
// offsets of a record of known size.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace tsukimi {

class TRecordWriter
{
public:
    explicit TRecordWriter(std::span<uint8_t> bytes) : bytes_(bytes) {}
    void U8(size_t offset, uint8_t value) { bytes_[offset] = value; }
    // Lowest byte first: 0x11223344 becomes 44 33 22 11 at offset through offset + 3.
    void U32(size_t offset, uint32_t value)
    {
        for (size_t i = 0; i < 4; ++i)
            bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    // Stored as its two's-complement bits, so -1 becomes FF FF FF FF.
    void I32(size_t offset, int32_t value) { U32(offset, static_cast<uint32_t>(value)); }
    // Element i goes to offset + 4 * i, with no gap between elements.
    template <size_t N> void I32s(size_t offset, const std::array<int32_t, N>& values)
    {
        for (size_t i = 0; i < N; ++i)
            I32(offset + 4 * i, values[i]);
    }
    template <size_t N> void U32s(size_t offset, const std::array<uint32_t, N>& values)
    {
        for (size_t i = 0; i < N; ++i)
            U32(offset + 4 * i, values[i]);
    }
    template <size_t N> void U8s(size_t offset, const std::array<uint8_t, N>& values)
    {
        std::copy(values.begin(), values.end(), bytes_.begin() + static_cast<ptrdiff_t>(offset));
    }
    // Copies the float's bits into a 32-bit word and stores that: 1.0f (0x3F800000) is written 00
    // 00 80 3F.
    void Float(size_t offset, float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        U32(offset, bits);
    }
    // One length byte, then up to `capacity` bytes; the rest stays zero.
    void Short(size_t offset, const std::string& text, size_t capacity)
    {
        const size_t length = std::min(text.size(), capacity);
        bytes_[offset] = static_cast<uint8_t>(length);
        std::copy_n(text.begin(), length, bytes_.begin() + static_cast<ptrdiff_t>(offset + 1));
    }

private:
    std::span<uint8_t> bytes_;
};

class TRecordReader
{
public:
    explicit TRecordReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint8_t U8(size_t offset) const { return bytes_[offset]; }
    uint32_t U32(size_t offset) const
    {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(bytes_[offset + i]) << (8 * i);
        return value;
    }
    // Reinterprets the unsigned word, the inverse of the writer's I32.
    int32_t I32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
    template <size_t N> void I32s(size_t offset, std::array<int32_t, N>& values) const
    {
        for (size_t i = 0; i < N; ++i)
            values[i] = I32(offset + 4 * i);
    }
    template <size_t N> void U32s(size_t offset, std::array<uint32_t, N>& values) const
    {
        for (size_t i = 0; i < N; ++i)
            values[i] = U32(offset + 4 * i);
    }
    template <size_t N> void U8s(size_t offset, std::array<uint8_t, N>& values) const
    {
        std::copy_n(bytes_.begin() + static_cast<ptrdiff_t>(offset), N, values.begin());
    }
    float Float(size_t offset) const
    {
        const uint32_t bits = U32(offset);
        float value = 0;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    // A length byte above `capacity` is clamped to it.
    std::string Short(size_t offset, size_t capacity) const
    {
        // A length byte of 40 with capacity 32 returns the 32 bytes after it.
        const size_t length = std::min<size_t>(bytes_[offset], capacity);
        const auto* first = reinterpret_cast<const char*>(bytes_.data() + offset + 1);
        return std::string(first, length);
    }

private:
    std::span<const uint8_t> bytes_;
};

} // namespace tsukimi
