// The element's save block: the state record, the default option texts, the
// embedded run-time images, the slots and the layer visibility.
#include "data/TextHelpers.h"
#include "graphics/ARGB8888.h"
#include "scene/ImageElementRecord.h"
#include "scene/ImageLib.h"
#include "scene/RuntimeImageName.h"
#include "scene/ImageMotion.h"

#include <algorithm>

namespace tsukimi {

namespace {

constexpr int JpegQuality = 95;
constexpr size_t LayerCount = TImageElementRecord::LayerCount;


// Zero percentages and zooms are stored as -1 so that a stored 0 reads as
// the default.
int32_t StoreNonZero(int value)
{
    // Zero is written as -1 because a stored 0 reads back as the default: on load -1 gives 0, 0
    // gives the fallback, such as ZoomUnit for zooms, and other values stay as they are.
    return value == 0 ? -1 : value;
}
int LoadNonZero(int32_t stored, int fallback)
{
    if (stored == -1) return 0;
    return stored == 0 ? fallback : stored;
}

// A kept run-time image as JPEG data; none when it does not decode.
std::optional<std::vector<uint8_t>> EncodeJpeg(const TMemoryStream* kept, std::string_view name)
{
    if (kept == nullptr) return std::nullopt;
    // The kept bytes are decoded from a copy, so the kept stream itself is not read.
    TMemoryStream copy(std::vector<uint8_t>(kept->Bytes().begin(), kept->Bytes().end()));
    TARGB8888 image;
    try {
        if (!image.LoadFromStream(copy, name)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    TMemoryStream out;
    if (!image.SaveJpeg(&out, JpegQuality)) return std::nullopt;
    return out.TakeBytes();
}

// Embedded JPEG data turned into a BMP stream; none when it does not decode.
std::optional<TMemoryStream> JpegToBmp(std::vector<uint8_t> bytes)
{
    TMemoryStream in(std::move(bytes));
    TARGB8888 image;
    try {
        if (!image.LoadJpeg(in)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    TMemoryStream out;
    if (!image.SaveBmp(&out)) return std::nullopt;
    // The stream is rewound so that the loader reads the BMP from its beginning.
    out.Rewind();
    return out;
}

void WriteImage(TMemoryStream& stream, std::string_view name, const std::vector<uint8_t>& jpeg)
{
    // The name is written with a ".jpg" extension, followed by the data size and the bytes.
    WriteString(stream, WithExtension(name, ".jpg"));
    stream.WriteU32(static_cast<uint32_t>(jpeg.size()));
    stream.WriteBytes(jpeg.data(), jpeg.size());
}

// Name, size and data of an embedded image; the data only when size > 0.
struct TEmbedded
{
    std::string name;
    std::optional<TMemoryStream> bmp;
    bool embedded = false;
};

TEmbedded ReadImage(TMemoryStream& stream)
{
    TEmbedded result;
    result.name = ReadString(stream);
    const uint32_t size = stream.ReadU32();
    // A size of 0 marks a slot with only a name and no image data.
    if (size == 0) return result;
    stream.Require(size);
    result.embedded = true;
    // The image counts as embedded even when its JPEG fails to decode; the name turns to ".bmp" to
    // match the BMP stream that ResolveFile and OpenFile look for.
    result.bmp = JpegToBmp(stream.ReadBlock(size));
    result.name = WithExtension(result.name, ".bmp");
    return result;
}

} // namespace

TImageElementRecord TImageLib::BuildRecord() const
{
    const TAnimationBMP& a = *animation_;
    TImageElementRecord r;
    r.drawn = drawn_ ? 1 : 0;
    r.enabled = enabled_ ? 1 : 0;
    r.soundVolume = soundVolume_;
    r.motion = a.CurrentMotion();
    for (size_t i = 0; i < LayerCount; ++i) {
        r.clocks[i] = RoundHalfAway(a.LayerClock(static_cast<int>(i)));
        r.pauses[i] = RoundHalfAway(a.LayerPause(static_cast<int>(i)));
    }
    r.position = {x_.current, y_.current, z_.current};
    r.alpha = alpha_;
    r.streamChannel = streamChannel_;
    r.effectBase = effectBase_;
    for (size_t i = 0; i < FileCount; ++i)
        r.files[i] = files_[i];
    r.extraHit = {extraHit_.x1, extraHit_.y1, extraHit_.x2, extraHit_.y2};
    r.lastMouse = {lastMouse_.x, lastMouse_.y};
    r.reveal = {reveal_.x1, reveal_.y1, reveal_.x2, reveal_.y2};
    r.start = {x_.start, y_.start, z_.start};
    r.target = {x_.target, y_.target, z_.target};
    r.motionRemaining = motionRemaining_;
    r.motionDuration = motionDuration_;
    r.fadeStartAlpha = fadeStartAlpha_;
    r.fadeTargetAlpha = fadeTargetAlpha_;
    r.fadeRemaining = fadeRemaining_;
    r.fadeDuration = fadeDuration_;
    r.easingType = static_cast<uint8_t>(easingType_);
    r.userInts = userInts_;
    r.userStrings = userStrings_;
    r.anchorX = anchorX_;
    r.anchorY = anchorY_;
    r.inputMask = static_cast<int32_t>(inputMask_);
    r.drawMask = static_cast<int32_t>(drawMask_);
    r.navigation = {navigation_.x, navigation_.y};
    r.lastNotified = lastNotified_;
    r.paused = paused_ ? 1 : 0;
    r.speed = StoreNonZero(speed_);
    r.soundSync = soundSync_ ? 1 : 0;
    r.syncLoop = syncLoop_;
    r.syncStart = syncStart_;
    r.lipSync = lipSyncGain_;
    r.exclusive = exclusiveMouse_ ? 1 : 0;
    r.tabNumber = tabNumber_;
    // The sound type is stored plus one so that a stored 0 can mean "none recorded", which
    // ApplyRecord reads as type 2.
    r.soundTypePlusOne = soundType_ + 1;
    r.easingParameter = StoreNonZero(easingParameter_);
    r.zoomX = {StoreNonZero(zoomX_.current), StoreNonZero(zoomX_.start),
               StoreNonZero(zoomX_.target)};
    r.zoomY = {StoreNonZero(zoomY_.current), StoreNonZero(zoomY_.start),
               StoreNonZero(zoomY_.target)};
    // The slot flag is always set on write, so the slot section below is always present in new
    // saves.
    r.slotFlag = 1;
    r.version = TImageElementRecord::CurrentVersion;
    r.blendMode = blendMode_;
    r.filterMode = static_cast<uint8_t>(filterMode_);
    for (size_t i = 0; i < 16; ++i)
        r.transform[i] = static_cast<float>(transform_.m[i]);
    r.depth = {depth_.current, depth_.start, depth_.target};
    r.roundHalf = roundHalf_ ? 1 : 0;
    for (size_t i = 0; i < TAnimationBMP::FlagCount; ++i) {
        r.flags[i] = a.Flag(i);
        r.registers[i] = a.JumpRegister(i);
    }
    r.runningClock = RoundHalfAway(a.Remainder());
    r.tone = {tone_.current, tone_.start, tone_.target};
    r.tone2 = {tone2_.current, tone2_.start, tone2_.target};
    for (size_t i = 0; i < TAnimationBMP::ExternalCount; ++i)
        r.external[i] = RoundHalfAway(a.ExternalValue(i));
    return r;
}

void TImageLib::SaveToStream(TMemoryStream& stream)
{
    TImageElementRecord record = BuildRecord();
    // Only run-time files with a kept stream are embedded, and each one's flag is set only when
    // encoding worked; the reader reads an image exactly where the flag is set, so flags and
    // written images must agree.
    std::array<std::optional<std::vector<uint8_t>>, FileCount> fileImages;
    for (size_t i = 0; i < FileCount; ++i) {
        if (!IsRuntimeName(files_[i]) || !fileStreams_[i]) continue;
        fileImages[i] = EncodeJpeg(&fileStreams_[i]->data, fileStreams_[i]->name);
        record.streamFlags[i] = fileImages[i] ? 1 : 0;
    }
    record.Write(stream);
    for (const auto& text : defaultOptions_)
        WriteString(stream, text);
    for (size_t i = 0; i < FileCount; ++i)
        if (fileImages[i]) WriteImage(stream, files_[i], *fileImages[i]);
    // Each slot writes a name and a size; the size is 0 when the slot is not run-time, has no
    // stream, or its image fails to encode.
    for (size_t i = 0; i < SlotCount; ++i) {
        std::optional<std::vector<uint8_t>> jpeg;
        if (IsRuntimeName(slotImages_[i]) && slotStreams_[i])
            jpeg = EncodeJpeg(&slotStreams_[i]->data, slotStreams_[i]->name);
        if (jpeg) {
            WriteImage(stream, slotImages_[i], *jpeg);
        } else {
            WriteString(stream, slotImages_[i]);
            stream.WriteU32(0);
        }
    }
    for (const auto& name : slotSounds_)
        WriteString(stream, name);
    for (const auto& text : slotOptions_)
        WriteString(stream, text);
    // One byte per layer records whether the layer is enabled.
    for (size_t i = 0; i < LayerCount; ++i)
        stream.WriteU8(animation_->LayerEnabled(static_cast<int>(i)) ? 1 : 0);
}

void TImageLib::ApplyRecord(const TImageElementRecord& r)
{
    soundVolume_ = r.soundVolume;
    // Each eased value is read as current, start and target, in the order BuildRecord wrote them.
    x_ = {r.position[0], r.start[0], r.target[0]};
    y_ = {r.position[1], r.start[1], r.target[1]};
    z_ = {r.position[2], r.start[2], r.target[2]};
    zoomX_ = {LoadNonZero(r.zoomX[0], ZoomUnit), LoadNonZero(r.zoomX[1], ZoomUnit),
              LoadNonZero(r.zoomX[2], ZoomUnit)};
    zoomY_ = {LoadNonZero(r.zoomY[0], ZoomUnit), LoadNonZero(r.zoomY[1], ZoomUnit),
              LoadNonZero(r.zoomY[2], ZoomUnit)};
    depth_ = {r.depth[0], r.depth[1], r.depth[2]};
    motionRemaining_ = std::max(0, r.motionRemaining);
    motionDuration_ = std::max(0, r.motionDuration);
    easingType_ = r.easingType;
    easingParameter_ = LoadNonZero(r.easingParameter, 100);
    alpha_ = std::clamp(r.alpha, 0, 255);
    fadeStartAlpha_ = std::clamp(r.fadeStartAlpha, 0, 255);
    fadeTargetAlpha_ = std::clamp(r.fadeTargetAlpha, 0, 255);
    fadeRemaining_ = std::max(0, r.fadeRemaining);
    fadeDuration_ = std::max(0, r.fadeDuration);
    // Records older than version 3 carry no tones, so the tone resets to 0xFFFFFF and the second
    // tone to 0.
    if (r.version < 3) {
        tone_.Set(0xFFFFFF);
        tone2_.Set(0);
    } else {
        tone_ = {r.tone[0] & 0xFFFFFF, r.tone[1] & 0xFFFFFF, r.tone[2] & 0xFFFFFF};
        tone2_ = {r.tone2[0] & 0xFFFFFF, r.tone2[1] & 0xFFFFFF, r.tone2[2] & 0xFFFFFF};
    }
    SetAnchor(r.anchorX, r.anchorY);
    roundHalf_ = r.roundHalf != 0;
    inputMask_ = static_cast<uint32_t>(r.inputMask);
    drawMask_ = static_cast<uint32_t>(r.drawMask);
    exclusiveMouse_ = r.exclusive != 0;
    navigation_ = {r.navigation[0], r.navigation[1]};
    tabNumber_ = r.tabNumber;
    lastMouse_ = {r.lastMouse[0], r.lastMouse[1]};
    // Press tracking is not saved, so a restored element starts with no button down.
    tracking_ = pressed_ = false;
    lastButtons_ = 0;
    extraHit_ = {r.extraHit[0], r.extraHit[1], r.extraHit[2], r.extraHit[3]};
    reveal_ = {r.reveal[0], r.reveal[1], r.reveal[2], r.reveal[3]};
    blendMode_ = r.blendMode;
    filterMode_ = r.filterMode;
    speed_ = LoadNonZero(r.speed, 100);
    paused_ = r.paused != 0;
    soundSync_ = r.soundSync != 0;
    syncStart_ = r.syncStart;
    syncLoop_ = r.syncLoop;
    lipSyncGain_ = r.lipSync;
    SetStreamChannel(r.streamChannel);
    SetEffectChannelBase(r.effectBase);
    // A stored 0 gives type 2; otherwise the stored value minus one is kept within 0 to 255: 1
    // gives 0 and 300 gives 255.
    soundType_ =
        r.soundTypePlusOne == 0
            ? 2
            : static_cast<int>(std::clamp<int64_t>(int64_t{r.soundTypePlusOne} - 1, 0, 255));
    userInts_ = r.userInts;
    userStrings_ = r.userStrings;
    lastNotified_ = r.lastNotified;
}

void TImageLib::LoadFromStream(TMemoryStream& stream)
{
    // Everything is read first, so a block cut short changes nothing.
    const TImageElementRecord record = TImageElementRecord::Read(stream);
    std::array<std::string, DefaultOptionCount> defaults;
    for (auto& text : defaults)
        text = ReadString(stream);
    std::array<std::optional<TKeptStream>, FileCount> files;
    for (size_t i = 0; i < FileCount; ++i) {
        // Images are read only where the record's flag says one was written, keeping the reader in
        // step with SaveToStream.
        if (record.streamFlags[i] == 0) continue;
        TEmbedded image = ReadImage(stream);
        if (image.bmp) files[i] = TKeptStream{image.name, std::move(*image.bmp)};
    }
    std::array<std::string, SlotCount> slotImages, slotSounds, slotOptions;
    std::array<std::optional<TKeptStream>, SlotCount> slotStreams;
    // The slot section exists only when the record's flag says so; without it the current slot
    // options stay as they are.
    const bool slots = record.slotFlag != 0;
    if (slots) {
        for (size_t i = 0; i < SlotCount; ++i) {
            TEmbedded image = ReadImage(stream);
            slotImages[i] = image.name;
            if (image.bmp) slotStreams[i] = TKeptStream{image.name, std::move(*image.bmp)};
        }
        for (auto& name : slotSounds)
            name = ReadString(stream);
        for (auto& text : slotOptions)
            text = ReadString(stream);
    }
    std::array<uint8_t, LayerCount> visible;
    visible.fill(1);
    // Version 0 records have no visibility bytes, so every layer stays enabled.
    if (record.version != 0) stream.ReadBytes(visible.data(), visible.size());

    ApplyRecord(record);
    defaultOptions_ = defaults;
    if (slots) slotOptions_ = slotOptions;
    // The embedded streams are set before LoadNow, which takes them and, as a restore, opens them
    // before the game data.
    fileStreams_ = std::move(files);
    // Slots are cleared here because LoadNow does not clear them on a restore.
    ClearSlots();
    if (!record.files[0].empty()) {
        LoadNow(record.files, true, true);
    } else {
        ReleaseFiles();
    }
    if (slots) {
        // The slots are set and reloaded only after the main animation, so their images go into
        // the newly loaded image list.
        slotImages_ = slotImages;
        slotSounds_ = slotSounds;
        slotStreams_ = std::move(slotStreams);
        ReloadSlots(true);
    }
    ApplyAnimationSettings();

    TAnimationBMP& a = *animation_;
    SetMotion(record.motion, true);
    for (size_t i = 0; i < LayerCount; ++i) {
        const int layer = static_cast<int>(i);
        a.SetLayerClock(layer, static_cast<float>(record.clocks[i]));
        a.SetLayerPause(layer, static_cast<float>(record.pauses[i]));
        a.SetLayerEnabled(layer, visible[i] != 0);
    }
    for (size_t i = 0; i < TAnimationBMP::FlagCount; ++i) {
        // Records older than version 2 have no flags or jump registers, so every flag becomes 0
        // and every register 255.
        a.SetFlag(i, record.version < 2 ? 0 : record.flags[i]);
        a.SetJumpRegister(i, record.version < 2 ? 255 : record.registers[i]);
    }
    for (size_t i = 0; i < TAnimationBMP::ExternalCount; ++i)
        a.SetExternalValue(i, static_cast<float>(record.external[i]));
    a.SetRemainder(static_cast<float>(record.runningClock));
    // Drawn and enabled are set after all reloads, and the stored enabled state is set to match
    // them.
    drawn_ = record.drawn != 0;
    enabled_ = record.enabled != 0;
    storedEnabled_ = enabled_;
    RebuildTransform();
}

} // namespace tsukimi
