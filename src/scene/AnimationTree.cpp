/*
 * Builds the nodes of an animation tree, each with a path made by joining its parent's path and
 * its internal name with "_". A layer starts with four keys spaced 1000 apart. A data node answers
 * key=value property lines and counts keys over all motions and layers. Image data owns a
 * cache-held image, an effect-filtered copy and other payloads, and reports its size from the
 * movie, then the image, then the animation.
 */
#include "scene/AnimationTree.h"

#include "data/TextHelpers.h"
#include "graphics/ARGB8888Manager.h"
#include "graphics/ImageEffects.h"
#include "scene/AnimationBMP.h"

#include <algorithm>

namespace tsukimi {

TABMPBaseClass::TABMPBaseClass(std::string internalName, std::string_view parentPath,
                               bool keepPayload)
    : internalName_(std::move(internalName)), keepPayload_(keepPayload)
{
    // E.g. parent "Data" and name "Layer" give "Data_Layer"; an empty parent leaves just the name.
    path_ = parentPath.empty() ? internalName_ : std::string(parentPath) + "_" + internalName_;
}

TABMPLayer10::TABMPLayer10(std::string_view parentPath, bool keepPayload, uint32_t seed_)
    : TABMPBaseClass("Layer", parentPath, keepPayload), seed(seed_)
{
    ResetToDefaults();
}

void TABMPLayer10::ResetToDefaults()
{
    keys.clear();
    SetKeyCount(4);
}

void TABMPLayer10::SetKeyCount(size_t count)
{
    // Requests above MaxKeys are capped; shrinking drops keys from the end.
    count = std::min(count, MaxKeys);
    while (keys.size() > count)
        keys.pop_back();
    while (keys.size() < count) {
        TAnimationKey key = TAnimationKey::Default(static_cast<int>(keys.size()));
        if (!keys.empty())
            key.time = static_cast<int32_t>(static_cast<uint32_t>(keys.back().time) + 1000u);
        keys.push_back(key);
    }
}

TABMPMotion10::TABMPMotion10(std::string_view parentPath, bool keepPayload, uint32_t seed_)
    : TABMPBaseClass("Motion", parentPath, keepPayload), seed(seed_)
{}

TABMPData10::TABMPData10(std::string_view parentPath, bool keepPayload, uint32_t seed_)
    : TABMPBaseClass("Data", parentPath, keepPayload), seed(seed_)
{}

std::string TABMPData10::Property(std::string_view key) const
{
    // Keys match without regard to case, and the first matching line wins; its value is everything
    // after the first '=', untrimmed.
    const std::string wanted = LowerText(key);
    size_t at = 0;
    while (at < properties.size()) {
        size_t end = properties.find_first_of("\r\n", at);
        if (end == std::string::npos) end = properties.size();
        const std::string_view line(properties.data() + at, end - at);
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos && LowerText(line.substr(0, eq)) == wanted)
            return std::string(line.substr(eq + 1));
        // Steps over one break character; a "\r\n" pair leaves an empty line, which has no '=' and
        // is passed over.
        at = end + 1;
    }
    // A missing key gives an empty string.
    return {};
}

uint64_t TABMPData10::KeyCount() const
{
    uint64_t count = 0;
    for (const auto& motion : motions)
        for (const auto& layer : motion->layers)
            count += layer->keys.size();
    return count;
}

std::string_view ImageTypeExtension(uint8_t type)
{
    switch (type) {
    case 0: return ".bmp";
    case 1: return ".jpg";
    case 4: return ".m";
    case 5: return ".argb";
    case 6: return ".b";
    case 7: return ".ogv";
    case 8: return ".mdl";
    // Types 2 and 3 and any unlisted type fall back to ".png".
    default: return ".png";
    }
}

TABMPImageData10::TABMPImageData10(std::string internalName, std::string_view parentPath,
                                   bool keepPayload)
    : TABMPBaseClass(std::move(internalName), parentPath, keepPayload)
{}

TABMPImageData10::~TABMPImageData10()
{
    ReleasePayload();
}

void TABMPImageData10::ReleasePayload()
{
    // The hold goes back to the cache that supplied it before the pointer is dropped.
    if (image_ && cache_) cache_->Release(image_);
    image_.reset();
    filtered_.reset();
    cache_ = nullptr;
    animation.reset();
    movie.reset();
    model.reset();
}

void TABMPImageData10::SetImage(std::shared_ptr<TARGB8888> image, TARGB8888Manager* cache)
{
    if (image_ && cache_) cache_->Release(image_);
    image_ = std::move(image);
    // A null image keeps no cache pointer, so a later release never reaches a stale cache.
    cache_ = image_ ? cache : nullptr;
    Filter();
}

void TABMPImageData10::SetEffect(std::string_view effect)
{
    // An unchanged effect skips the refilter.
    if (effect == effect_) return;
    effect_ = std::string(effect);
    Filter();
}

void TABMPImageData10::Filter()
{
    filtered_.reset();
    // With no effect, no image or no pixel buffer, no filtered copy is kept.
    if (effect_.empty() || !image_ || !image_->Buffer()) return;
    filtered_ = std::make_unique<TARGB8888>();
    filtered_->Assign(*image_);
    ApplyImageEffects(*filtered_, effect_);
}

int TABMPImageData10::Width() const
{
    if (movie) return movie->Width();
    if (image_) return image_->Width();
    // Widths above 0x7FFFFFFF are clamped so the cast to int stays positive.
    if (animation) return static_cast<int>(std::min<uint32_t>(animation->Data().width, 0x7FFFFFFF));
    return 0;
}

int TABMPImageData10::Height() const
{
    if (movie) return movie->Height();
    if (image_) return image_->Height();
    if (animation)
        return static_cast<int>(std::min<uint32_t>(animation->Data().height, 0x7FFFFFFF));
    return 0;
}

TABMPImage10::TABMPImage10(std::string_view parentPath, bool keepPayload)
    : TABMPBaseClass("Image", parentPath, keepPayload)
{}

TABMPSoundData10::TABMPSoundData10(std::string internalName, std::string_view parentPath,
                                   bool keepPayload)
    : TABMPBaseClass(std::move(internalName), parentPath, keepPayload)
{}

TABMPSound10::TABMPSound10(std::string_view parentPath, bool keepPayload)
    : TABMPBaseClass("Sound", parentPath, keepPayload)
{}

} // namespace tsukimi
