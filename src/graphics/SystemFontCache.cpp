/*
 * Keys, hashes and stores rendered system-font glyphs in a fixed table of 256 slots. Find reuses
 * the hash of the face-and-size prefix while consecutive keys share it. It checks the ring of
 * recent slots, then scans the parallel hashes_ array. On a miss it overwrites the round-robin
 * slot with a glyph that Render rasterizes oversampled through platform::Fonts and reduces to a
 * cell-size coverage mask with ink bounds.
 */
#include "graphics/SystemFontCache.h"

#include "graphics/GlyphReduce.h"

#include <algorithm>
#include <cstring>

namespace tsukimi {
namespace {

constexpr int RegularWeight = 400;
constexpr int MaxWeight = 1000;

template <typename T> void PutBytes(uint8_t*& out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i) *out++ = static_cast<uint8_t>(uint64_t(value) >> (8 * i));
}

} // namespace

void TGlyphKey::SetFace(std::string_view name, bool atSign)
{
    face.fill(0);
    const size_t at = atSign ? 1 : 0;
    if (atSign) face[0] = '@';
    // A name is cut to 30 bytes, or to 29 after the "@"; the remaining bytes stay zero.
    std::memcpy(face.data() + at, name.data(), std::min(name.size(), FaceCapacity - at));
    faceHash_ = 0;
    // The zero padding is hashed too, so every face hash covers all 30 bytes.
    for (const char c : face) faceHash_ = ((faceHash_ << 1) | (faceHash_ >> 31)) + static_cast<uint8_t>(c);
}

std::string_view TGlyphKey::Face() const
{
    const auto end = std::find(face.begin(), face.end(), '\0');
    return std::string_view(face.data(), static_cast<size_t>(end - face.begin()));
}

bool TGlyphKey::operator==(const TGlyphKey& o) const
{
    return face == o.face && vertical == o.vertical && weight == o.weight &&
           oversampling == o.oversampling && height == o.height && width == o.width &&
           code == o.code && bold == o.bold && italic == o.italic;
}

namespace {

uint32_t Continue(uint32_t hash, const uint8_t* bytes, const uint8_t* end)
{
    for (const uint8_t* p = bytes; p != end; ++p) hash = ((hash << 1) | (hash >> 31)) + *p;
    return hash;
}

} // namespace

uint32_t TGlyphKey::PrefixHash() const
{
    uint8_t bytes[17];
    uint8_t* out = bytes;
    PutBytes(out, vertical);
    PutBytes(out, weight);
    PutBytes(out, oversampling);
    PutBytes(out, height);
    PutBytes(out, width);
    return Continue(faceHash_, bytes, out);
}

uint32_t TGlyphKey::HashFrom(uint32_t prefix) const
{
    uint8_t bytes[6];
    uint8_t* out = bytes;
    PutBytes(out, code);
    PutBytes(out, bold);
    PutBytes(out, italic);
    return Continue(prefix, bytes, out);
}

uint32_t TGlyphKey::Hash() const
{
    return HashFrom(PrefixHash());
}

bool TGlyphKey::SamePrefix(const TGlyphKey& o) const
{
    return face == o.face && vertical == o.vertical && weight == o.weight &&
           oversampling == o.oversampling && height == o.height && width == o.width;
}

uint32_t TSystemFontCache::HashOf(const TGlyphKey& key)
{
    // Runs of one style share everything but the character.
    if (!prefixKnown_ || !key.SamePrefix(prefixKey_)) {
        // The key's fields are compared, not its hash, so a change in any prefix field starts a
        // fresh prefix.
        prefixKey_ = key;
        prefix_ = key.PrefixHash();
        prefixKnown_ = true;
    }
    return key.HashFrom(prefix_);
}

const TGlyph& TSystemFontCache::Find(const TGlyphKey& key)
{
    if (purgeWanted_ && next_ % 8 == 0) Purge();
    const uint32_t hash = HashOf(key);
    for (const int slot : ring_) {
        if (slot < 0) continue;
        TSlot& s = slots_[static_cast<size_t>(slot)];
        // A ring entry may name a slot that has since been refilled, so the key itself is compared
        // too.
        if (s.used && s.hash == hash && s.key == key) return s.glyph;
    }
    // The hashes lie side by side (an unused slot's is never compared).
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (hashes_[static_cast<size_t>(slot)] != hash) continue;
        TSlot& s = slots_[static_cast<size_t>(slot)];
        if (!s.used || !(s.key == key)) continue;
        EnterRing(slot);
        return s.glyph;
    }
    ++misses_;
    const int slot = next_;
    next_ = (next_ + 1) % SlotCount;
    TSlot& s = slots_[static_cast<size_t>(slot)];
    // The slot at the round-robin index is overwritten whether or not it held a glyph, and it
    // counts as empty until Render is done.
    s.used = false;
    std::vector<uint8_t> storage = std::move(s.glyph.mask); // keeps its capacity
    storage.clear();
    s.glyph = TGlyph{};
    s.glyph.mask = std::move(storage);
    Render(key, s.glyph);
    s.key = key;
    s.hash = hash;
    s.used = true;
    hashes_[static_cast<size_t>(slot)] = hash;
    if (s.glyph.width >= PurgeSize || s.glyph.height >= PurgeSize) purgeWanted_ = true;
    EnterRing(slot);
    return s.glyph;
}

bool TSystemFontCache::Holds(const TGlyphKey& key) const
{
    return std::any_of(slots_.begin(), slots_.end(),
                       [&](const TSlot& s) { return s.used && s.key == key; });
}

void TSystemFontCache::EnterRing(int slot)
{
    ring_[static_cast<size_t>(ringNext_)] = slot;
    ringNext_ = (ringNext_ + 1) % RingSize;
}

void TSystemFontCache::Purge()
{
    for (TSlot& s : slots_) {
        if (!s.used || (s.glyph.width < PurgeSize && s.glyph.height < PurgeSize)) continue;
        s.used = false;
        // Unlike reuse in Find, this frees the mask. hashes_ and ring_ keep their entries, which
        // Find then skips through its used check.
        s.glyph = TGlyph{};
    }
    purgeWanted_ = false;
}

int TSystemFontCache::FaceHandle(std::string_view face)
{
    // Across and down keys, with and without "@", share one handle; the direction is passed to
    // Rasterize separately.
    if (!face.empty() && face.front() == '@') face.remove_prefix(1);
    for (const TFace& f : faces_)
        if (f.name == face) return f.handle;
    const int handle = fonts_.OpenFace(face);
    faces_.push_back({std::string(face), handle});
    return handle;
}

void TSystemFontCache::Render(const TGlyphKey& key, TGlyph& glyph)
{
    const int64_t width = std::max(key.width, 0), height = std::max(key.height, 0);
    int s = std::clamp<int>(key.oversampling, 1, 16);
    while (s > 1 && width * s * height * s > MaxWorkPixels) --s;
    // A cell over the limit even at oversampling 1 is rasterized without pixels, for its advances
    // only.
    const bool draw = width * height <= MaxWorkPixels;
    // A negative weight means regular; otherwise the weight is 400 plus the key's weight, at most
    // 1000. Bold raises it to at least 700.
    int weight = key.weight < 0 ? RegularWeight : std::min(RegularWeight + key.weight, MaxWeight);
    if (key.bold) weight = std::max(weight, 700);
    const int face = FaceHandle(key.Face());
    fonts_.Rasterize(face, key.code, key.vertical != 0, weight, static_cast<int>(width * s),
                     static_cast<int>(height * s), draw, work_);
    glyph.advanceX = work_.advanceX / s;
    glyph.advanceY = work_.advanceY / s;
    // A glyph that is not drawn, or whose work mask has an unexpected size, keeps its 0 x 0 mask
    // and empty ink.
    if (!draw || work_.pixels.size() != static_cast<size_t>(width * s * height * s)) return;
    glyph.width = static_cast<int>(width);
    glyph.height = static_cast<int>(height);
    glyph.mask.resize(static_cast<size_t>(width * height));
    ReduceGlyph(work_.pixels.data(), glyph.width, glyph.height, s, glyph.mask.data());
    // The ink of the work mask, in mask pixels.
    if (work_.inkRight > work_.inkLeft && work_.inkBottom > work_.inkTop) {
        // Ink edges round outward: at s = 2, work columns 5 to 9 become mask columns 2 to 5.
        glyph.inkLeft = work_.inkLeft / s;
        glyph.inkTop = work_.inkTop / s;
        glyph.inkRight = std::min((work_.inkRight + s - 1) / s, glyph.width);
        glyph.inkBottom = std::min((work_.inkBottom + s - 1) / s, glyph.height);
    }
}

} // namespace tsukimi
