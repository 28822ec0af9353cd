// TImageLib's files: the animation and its layer images loaded (from the
// game data, or from the run-time "$$$" streams kept with the element), the
// rectangle descriptions, the image and sound slots, and the event labels
// looked up after a load.
#include "scene/ImageLib.h"

#include "data/GameData.h"
#include "data/MTRandom.h"
#include "data/TextHelpers.h"
#include "graphics/ARGB8888Manager.h"
#include "scene/RectAnimation.h"
#include "scene/RuntimeImageName.h"

#include <algorithm>

namespace tsukimi {
namespace {

// The position of each label is its event's number: ImageEventLabel indexes this table by the
// numeric value of a TImageEvent, and LookUpEvents stores the motion found for label i in
// events_[i]. For example, "*OnMouse" at position 2 feeds events_[2].
constexpr std::array<std::string_view, ImageEventCount> EventLabels{
    "*Enable",       "*Disable", "*OnMouse",        "*OffMouse",           "*OnMouseDown",
    "*OnClick",      "*OnCheck", "*OnCheckOnMouse", "*OnCheckOnMouseDown", "*OnCheckOffMouse",
    "*OnCheckClick", "*OnLock",  "*OnLockOnMouse",  "*OnLockOnMouseDown",  "*OnLockOffMouse",
    "*OffCheck",     "*OffLock"};

} // namespace

std::string_view ImageEventLabel(TImageEvent event)
{
    const auto index = static_cast<size_t>(event);
    // A value outside the table gives an empty label instead of reading past the array.
    return index < EventLabels.size() ? EventLabels[index] : std::string_view{};
}

bool TImageLib::Load(std::string_view file, bool force)
{
    // With every layer name empty, LoadNow skips all layer slots and loads only the main
    // animation.
    return Load(file, std::array<std::string, LayerFileCount>{}, force);
}

bool TImageLib::Load(std::string_view file, const std::array<std::string, LayerFileCount>& layers,
                     bool force)
{
    // Entry 0 is the animation file and entries 1 onward are the layer images, in the order the
    // caller gave them.
    std::array<std::string, FileCount> names;
    names[0] = std::string(file);
    for (size_t i = 0; i < layers.size(); ++i)
        names[i + 1] = layers[i];
    // While LoadingSave() reports true, no file is opened: the clamped names are only recorded and
    // the stored motion is reset to "0".
    if (LoadingSave()) {
        for (size_t i = 0; i < names.size(); ++i)
            files_[i] = ClampText(names[i], FileNameCapacity);
        storedMotion_ = "0";
        return true;
    }
    return LoadNow(names, force, false);
}

bool TImageLib::LoadRectangle(std::string_view description)
{
    const auto rect = ParseRectDescription(description);
    // A text that does not parse as a rectangle leaves the current animation and files untouched.
    if (!rect) return false;
    ReleaseFiles();
    animation_->SetData(BuildRectAnimation(*rect));
    // The description itself is kept as the file name, so a restore that passes it back to LoadNow
    // is sent on to this method again.
    files_[0] = ClampText(description, FileNameCapacity);
    LookUpEvents();
    ApplyAnimationSettings();
    ApplySlotOptions();
    return true;
}

std::string TImageLib::ResolveFile(const std::string& name, const std::optional<TKeptStream>& kept)
{
    // An empty name stays empty; LoadNow skips empty layer names but fails on an empty main name.
    if (name.empty()) return {};
    // A run-time name is used as it stands only when a kept stream carries that name or the same
    // name with ".bmp", the form ReadImage gives embedded images. Otherwise the name goes through
    // the game data, and with no game data it resolves to empty.
    if (IsRuntimeName(name) && kept &&
        (kept->name == name || kept->name == WithExtension(name, ".bmp")))
        return name;
    return context_.data != nullptr ? context_.data->ResolveName(name) : std::string{};
}

std::optional<TImageLib::TOpened> TImageLib::OpenFile(const std::string& name, bool preferKept,
                                                      const std::optional<TKeptStream>& kept)
{
    const bool runtime = IsRuntimeName(name);
    // The kept bytes are copied into a new stream, so the kept stream stays whole for later saves
    // and reloads; the opened name is the kept one, which may end in ".bmp".
    const auto fromKept = [&]() -> std::optional<TOpened> {
        if (!runtime || !kept) return std::nullopt;
        if (kept->name != name && kept->name != WithExtension(name, ".bmp")) return std::nullopt;
        TMemoryStream copy(
            std::vector<uint8_t>(kept->data.Bytes().begin(), kept->data.Bytes().end()));
        return TOpened{std::move(copy), kept->name};
    };
    // A restore tries the kept stream first; a normal load tries the game data first and falls
    // back to the kept stream.
    if (preferKept) {
        if (auto opened = fromKept()) return opened;
    }
    if (context_.data != nullptr) {
        if (auto stream = context_.data->LoadData(name)) return TOpened{std::move(*stream), name};
    }
    return fromKept();
}

std::string TImageLib::CacheName(const std::string& name)
{
    if (!IsRuntimeName(name)) return name;
    // Run-time names get a random numeric prefix, such as "4711_" before the name, so two loads of
    // one run-time name get different cache names unless the random numbers match; without a
    // generator the prefix is always 0.
    const uint32_t prefix = context_.random != nullptr ? context_.random->NextBelow(16777215) : 0;
    return std::to_string(prefix) + "_" + name;
}

bool TImageLib::LoadNow(const std::array<std::string, FileCount>& names, bool force,
                        bool preferKept)
{
    // A new load starts a fresh image list; a restore keeps the slots to
    // reload them afterwards.
    if (!preferKept) ClearSlots();
    // No main file means an empty element, which counts as success.
    if (names[0].empty()) {
        ReleaseFiles();
        return true;
    }
    if (ParseRectDescription(names[0])) return LoadRectangle(names[0]);

    // The kept streams are taken out of fileStreams_ here; the main stream and each layer stream
    // are stored back only after they are reopened below.
    auto kept = std::move(fileStreams_);
    std::array<std::string, FileCount> resolved;
    for (size_t i = 0; i < names.size(); ++i)
        resolved[i] = ResolveFile(names[i], kept[i]);
    if (resolved[0].empty()) {
        ReleaseFiles();
        return false;
    }
    const bool anyRuntime = std::any_of(resolved.begin(), resolved.end(),
                                        [](const std::string& n) { return IsRuntimeName(n); });
    // Reloading is skipped only when not forced, no name is a run-time one and the resolved names
    // equal the current files; the kept streams are then put back unchanged.
    if (!force && !anyRuntime && resolved == files_) {
        fileStreams_ = std::move(kept);
        return true;
    }

    SetShown(false, false);
    ReleaseFiles();
    auto main = OpenFile(resolved[0], preferKept, kept[0]);
    bool loaded = false;
    if (main) {
        main->stream.Rewind();
        // A run-time main file is copied into fileStreams_[0] so that SaveToStream can embed it as
        // JPEG data.
        if (IsRuntimeName(resolved[0])) {
            TMemoryStream copy(
                std::vector<uint8_t>(main->stream.Bytes().begin(), main->stream.Bytes().end()));
            fileStreams_[0] = TKeptStream{main->name, std::move(copy)};
        }
        // Only StreamError counts as a failed load here; any other exception leaves this method.
        try {
            loaded = animation_->Load(main->stream, CacheName(main->name));
        } catch (const StreamError&) {
            loaded = false;
        }
    }
    if (!loaded) {
        ReleaseFiles();
        return false;
    }
    // Layer slot n reads name n+1 into image entry n; a layer that fails to load does not fail the
    // whole load.
    for (size_t layer = 0; layer < LayerFileCount; ++layer) {
        const std::string& name = resolved[layer + 1];
        if (name.empty()) continue;
        std::optional<TKeptStream>& keptLayer = kept[layer + 1];
        LoadImageInto(layer, name, preferKept, keptLayer);
        fileStreams_[layer + 1] = std::move(keptLayer);
    }
    // The file names are recorded only after the main animation loaded, so a failed load never
    // records names it could not open.
    for (size_t i = 0; i < resolved.size(); ++i)
        files_[i] = ClampText(resolved[i], FileNameCapacity);
    LookUpEvents();
    ApplyAnimationSettings();
    ApplySlotOptions();
    return true;
}

bool TImageLib::LoadImageInto(size_t index, const std::string& name, bool preferKept,
                              std::optional<TKeptStream>& kept)
{
    auto opened = OpenFile(name, preferKept, kept);
    // The old kept stream is dropped even when opening fails, so a failed open leaves the slot
    // with no stream.
    kept.reset();
    if (!opened) return false;
    opened->stream.Rewind();
    if (IsRuntimeName(name)) {
        TMemoryStream copy(
            std::vector<uint8_t>(opened->stream.Bytes().begin(), opened->stream.Bytes().end()));
        kept = TKeptStream{opened->name, std::move(copy)};
    }
    auto& entries = animation_->Images().entries;
    // Missing entries up to the index are filled with empty "image<n>" placeholders: with one
    // entry and index 3, image1, image2 and image3 are added.
    while (entries.size() <= index)
        entries.push_back(std::make_unique<TABMPImageData10>(
            "image" + std::to_string(entries.size()), animation_->Images().Path(), false));
    TABMPImageData10& entry = *entries[index];
    std::shared_ptr<TARGB8888> image;
    const std::string cacheName = CacheName(opened->name);
    try {
        // The image manager decodes when one is present; otherwise the image is decoded directly,
        // and a failed decode or any std::exception leaves no image.
        if (context_.images != nullptr) {
            image = context_.images->GetImage(opened->stream, 0, animation_->Path(), cacheName);
        } else {
            image = std::make_shared<TARGB8888>();
            if (!image->LoadFromStream(opened->stream, cacheName)) image.reset();
        }
    } catch (const std::exception&) {
        image.reset();
    }
    entry.identity = opened->name;
    // The entry takes the new name even when no image decoded, and the manager is handed over only
    // together with an image.
    entry.SetImage(image, image ? context_.images : nullptr);
    return image != nullptr;
}

void TImageLib::LookUpEvents()
{
    // A label the animation lacks keeps whatever FindMotion returns for a miss, which callers test
    // for as a negative number.
    for (size_t i = 0; i < EventLabels.size(); ++i)
        events_[i] = animation_->FindMotion(EventLabels[i]);
}

void TImageLib::LoadSlotImage(int slot, std::string_view file)
{
    // Slots outside 0 to SlotCount-1 are ignored.
    if (slot < 0 || slot >= SlotCount) return;
    LoadSlotImageNow(slot, std::string(file), false);
    ApplySlotOptions();
}

void TImageLib::LoadSlotImageNow(int slot, const std::string& name, bool preferKept)
{
    const auto index = static_cast<size_t>(slot);
    auto& entries = animation_->Images().entries;
    // An empty name and "@" both empty the slot, which is then recorded as "@", so ReloadSlots
    // clears it again on a restore.
    if (name.empty() || name == "@") {
        slotImages_[index] = "@";
        slotStreams_[index].reset();
        if (index < entries.size() && entries[index]) entries[index]->SetImage(nullptr, nullptr);
        return;
    }
    slotImages_[index] = ClampText(name, FileNameCapacity);
    LoadImageInto(index, name, preferKept, slotStreams_[index]);
}

void TImageLib::LoadSlotSound(int slot, std::string_view file)
{
    if (slot < 0 || slot >= SlotCount) return;
    LoadSlotSoundNow(slot, std::string(file));
    ApplySlotOptions();
}

void TImageLib::LoadSlotSoundNow(int slot, const std::string& name)
{
    const auto index = static_cast<size_t>(slot);
    auto& entries = animation_->Sounds().entries;
    if (name.empty() || name == "@") {
        slotSounds_[index] = "@";
        // Clearing an empty sound slot only empties the payload; the entry and its name stay.
        if (index < entries.size() && entries[index]) entries[index]->payload.clear();
        return;
    }
    slotSounds_[index] = ClampText(name, FileNameCapacity);
    while (entries.size() <= index)
        entries.push_back(std::make_unique<TABMPSoundData10>(
            "sound" + std::to_string(entries.size()), animation_->Sounds().Path(), false));
    TABMPSoundData10& entry = *entries[index];
    entry.identity = name;
    entry.payload.clear();
    const std::string lower = LowerText(name);
    // The type is 0 for names ending in ".wav" in any case and 1 otherwise: "VOICE.WAV" gives 0,
    // "bgm.ogg" gives 1.
    entry.type = lower.size() >= 4 && lower.substr(lower.size() - 4) == ".wav" ? 0 : 1;
    // Without game data the entry keeps its name and type but an empty payload.
    if (context_.data == nullptr) return;
    if (auto stream = context_.data->LoadData(name))
        entry.payload.assign(stream->Bytes().begin(), stream->Bytes().end());
}

void TImageLib::ReloadSlots(bool preferKept)
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        // The name is copied because LoadSlotImageNow rewrites slotImages_ at the same index while
        // it runs.
        const std::string image = slotImages_[static_cast<size_t>(slot)];
        if (!image.empty()) LoadSlotImageNow(slot, image, preferKept);
        const std::string sound = slotSounds_[static_cast<size_t>(slot)];
        if (!sound.empty()) LoadSlotSoundNow(slot, sound);
    }
    ApplySlotOptions();
}

} // namespace tsukimi
