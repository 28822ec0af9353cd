#pragma once
// TSystemFontCache: the 256 glyphs of the system fonts rendered last. A
// lookup checks the four slots most recently found or filled first, then
// every slot; a miss renders the glyph at its oversampling, reduces it to a
// coverage mask and stores it in the next slot of a round-robin index.
// Glyphs of 200 pixels or more in either dimension are purged again at the
// next lookup made while the round-robin index is a multiple of 8.
#include "platform/fonts/Fonts.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tsukimi {

struct TGlyphKey
{
    static constexpr size_t FaceCapacity = 30;

    std::array<char, FaceCapacity> face{}; // cut to 30 bytes, zero-padded
    uint8_t vertical = 0;
    int32_t weight = 0; // added to the regular weight 400
    int32_t oversampling = 1;
    int32_t height = 0, width = 0;
    uint32_t code = 0;
    uint8_t bold = 0, italic = 0;

    // `face` as the cache stores it: a leading "@" for vertical text.
    void SetFace(std::string_view name, bool atSign = false);
    std::string_view Face() const;
    bool operator==(const TGlyphKey& other) const;
    // Rotate left by one, then add, over the key's bytes (the face's part is
    // worked out once by SetFace).
    uint32_t Hash() const;
    // The same in two parts: up to the cell size, then the rest from there.
    uint32_t PrefixHash() const;
    uint32_t HashFrom(uint32_t prefix) const;
    bool SamePrefix(const TGlyphKey& other) const;

private:
    uint32_t faceHash_ = 0;
};

struct TGlyph
{
    int width = 0, height = 0;    // of the mask; 0 x 0 when only measured
    std::vector<uint8_t> mask;    // coverage 0..255, row by row
    int advanceX = 0, advanceY = 0;
    // The rectangle of the mask that holds any coverage (empty: none).
    int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
};

class TSystemFontCache
{
public:
    static constexpr int SlotCount = 256;
    static constexpr int RingSize = 4;
    static constexpr int PurgeSize = 200;
    // Largest oversampled work mask, in pixels: above it the oversampling is
    // lowered, and at 1 the glyph is only measured.
    static constexpr int64_t MaxWorkPixels = int64_t{4096} * 4096;

    explicit TSystemFontCache(platform::Fonts& fonts) : fonts_(fonts) {}

    // The glyph for the key, rendered on a miss. The reference holds until
    // the next lookup.
    const TGlyph& Find(const TGlyphKey& key);

    // For tests and the debugger: how many lookups rendered a glyph, and
    // whether a slot holds one.
    uint64_t Misses() const { return misses_; }
    bool Holds(const TGlyphKey& key) const;
    int RoundRobin() const { return next_; }
    platform::Fonts& Fonts() { return fonts_; }

private:
    struct TSlot
    {
        bool used = false;
        uint32_t hash = 0;
        TGlyphKey key;
        TGlyph glyph;
    };
    void Render(const TGlyphKey& key, TGlyph& glyph);
    void Purge();
    void EnterRing(int slot);
    uint32_t HashOf(const TGlyphKey& key);
    int FaceHandle(std::string_view face);

    platform::Fonts& fonts_;
    std::array<TSlot, SlotCount> slots_{};
    std::array<uint32_t, SlotCount> hashes_{};
    // The hash of the key part shared by the last lookups.
    TGlyphKey prefixKey_;
    uint32_t prefix_ = 0;
    bool prefixKnown_ = false;
    std::array<int, RingSize> ring_{-1, -1, -1, -1};
    int ringNext_ = 0;
    int next_ = 0;
    bool purgeWanted_ = false;
    uint64_t misses_ = 0;
    platform::GlyphMask work_;
    struct TFace
    {
        std::string name;
        int handle;
    };
    std::vector<TFace> faces_;
};

} // namespace tsukimi
