/*
 * Fills in the image cache's hooks on top of TCache. Names are lower-cased for lookup, and each
 * entry is charged width x height x 4 bytes. A miss decodes through TARGB8888::LoadFromBytes with
 * the stored load options. GetImage reads a payload embedded in a stream and LoadImage reads a
 * data file through TGameData. Both go around the cache for names containing "$$$".
 */
#include "graphics/ARGB8888Manager.h"

#include "data/GameData.h"
#include "data/TextHelpers.h"

namespace tsukimi {
namespace {

bool IsRunTimeName(std::string_view name)
{
    return name.find("$$$") != std::string_view::npos;
}

} // namespace

TARGB8888Manager::TARGB8888Manager(uint64_t limit, TImageLoadOptions options)
    : TCache<TARGB8888>(limit), options_(std::move(options))
{}

std::string TARGB8888Manager::NormaliseName(std::string_view name) const
{
    return LowerText(name);
}

uint64_t TARGB8888Manager::ObjectSize(const TARGB8888& image) const
{
    // Widened to 64 bits before multiplying, so a 4096 x 4096 image counts 67,108,864 bytes
    // without wrapping.
    return static_cast<uint64_t>(image.Width()) * static_cast<uint64_t>(image.Height()) * 4;
}

TARGB8888Manager::Pointer TARGB8888Manager::Decode(TMemoryStream& stream, size_t count,
                                                   std::string_view name) const
{
    const size_t start = stream.Position();
    // A count of 0, or one larger than Remaining reports, is cut to the rest of the stream.
    const size_t length = count == 0 ? stream.Remaining() : std::min(count, stream.Remaining());
    Pointer image = DecodeBytes(stream.Bytes().subspan(start, length), name);
    // Left after the payload whatever happened, so the caller can read on.
    stream.Seek(start + length);
    return image;
}

TARGB8888Manager::Pointer TARGB8888Manager::DecodeBytes(std::span<const uint8_t> bytes,
                                                        std::string_view name) const
{
    auto image = std::make_shared<TARGB8888>();
    try {
        image->LoadFromBytes(bytes, name, options_);
    } catch (const std::exception&) {
        return nullptr;
    }
    // A load that returns without throwing but leaves no buffer also counts as a failure.
    return image->Buffer() != nullptr ? image : nullptr;
}

TARGB8888Manager::Pointer TARGB8888Manager::CreateObject(TMemoryStream& stream, size_t count,
                                                         std::string_view name)
{
    return Decode(stream, count, name);
}

TARGB8888Manager::Pointer TARGB8888Manager::GetImage(TMemoryStream& stream, size_t length,
                                                     std::string_view owner, std::string_view name)
{
    // Run-time names never reach GetOrCreate, so they are neither looked up nor stored.
    if (IsRunTimeName(name)) return Decode(stream, length, name);
    return GetOrCreate(stream, length, owner, name);
}

TARGB8888Manager::Pointer TARGB8888Manager::LoadImage(TGameData& data, std::string_view name)
{
    // "a/b.png" and "A\B.png" are one file and so one entry.
    const std::string normalised = TGameData::NormaliseName(name);
    if (!IsRunTimeName(normalised)) {
        // On a hit the locator is not asked for the file at all.
        if (Pointer cached = Get(normalised, true, true)) return cached;
    }
    const std::shared_ptr<const TMemoryStream> bytes = data.LoadShared(normalised);
    if (!bytes) return nullptr;
    Pointer image = DecodeBytes(bytes->Bytes(), normalised);
    if (!image || IsRunTimeName(normalised)) return image;
    // Add takes the moved pointer, so result keeps a copy to return when the add succeeds.
    Pointer result = image;
    return Add(std::move(image), normalised) ? result : nullptr;
}

} // namespace tsukimi
