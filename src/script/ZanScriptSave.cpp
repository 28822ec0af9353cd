// Saves and loads of TZanScript: the body of a save file element by element,
// the save files in "SaveData\", the memory save slots and the system data.
//
// A load never half-applies: the running game is written to a memory body
// first, and when any element of the loaded body fails, that snapshot is
// read back.
#include "script/ZanScript.h"

#include "data/TextHelpers.h"
#include "script/SaveElementDefaults.h"
#include "script/SaveFileName.h"
#include "script/ZanSaveData.h"

#include <exception>

namespace tsukimi {

namespace {

// WriteBody and ReadBodyElements must stay in step: they handle the same elements in the same
// order, and the later elements are read only when block_ shows that the file's format has them.
// ReadBody resets the interpreter, reads every element, and only after all of them succeed does it
// restore the scene and apply the sound and backlog, which were staged in loadedSound_ and
// loadedBacklog_. MakeSave wraps a body, the descriptions, the thumbnails and the date in a
// TZanSaveData keyed by config_.CodeKey. The file operations go through services_.Files under
// SaveData\, and SaveNameStaysInside screens the names. The system data (system store and logs) is
// kept in a separate file and handled only by an interpreter without a partner.
constexpr std::string_view SaveFolder = "SaveData\\";

} // namespace

std::string TZanScript::SavePath(std::string_view file) const
{
    return std::string(SaveFolder) + std::string(file);
}

// --- The interpreter block ----------------------------------------------------

void TZanScript::FillBlock()
{
    block_.Clock = Clock;
    block_.LockFlags = LockFlags;
    block_.CustomMask = CustomMask;
    block_.CustomCheckMask = CustomCheckMask;
    block_.PlayMode = PlayModeValue;
    block_.CommandsPerFrame = CommandsPerFrame;
    // Copies only as many descriptions as the block's OldDescriptions array holds.
    for (size_t i = 0; i < block_.OldDescriptions.size(); ++i)
        block_.OldDescriptions[i] = descriptions_[i];
    block_.ActOnPartner = ActOnPartner;
    block_.InputMask = InputMask;
    block_.DrawMask = DrawMask;
    block_.MarkCurrentFormat();
}

void TZanScript::TakeBlock()
{
    Clock = block_.Clock;
    LockFlags = block_.LockFlags;
    CustomMask = block_.CustomMask;
    CustomCheckMask = block_.CustomCheckMask;
    PlayModeValue = block_.PlayMode;
    CommandsPerFrame = block_.CommandsPerFrame;
    ActOnPartner = block_.ActOnPartner;
    InputMask = block_.InputMask;
    DrawMask = block_.DrawMask;
    // The stored settings are replaced by their effective form, which ReadBody later passes to
    // ApplyMusicSettings.
    block_.MusicSettings = block_.EffectiveMusicSettings();
}

// The five settings stand for the limiter's minimum, initial level,
// maximum, release step and rate, in that order.
void TZanScript::ApplyMusicSettings()
{
    if (!services_.Sound) return;
    const std::array<int32_t, 5>& m = block_.MusicSettings;
    // The arguments are reordered: minimum, maximum, initial level, rate, then release step.
    services_.Sound->SetLimiter(m[0], m[2], m[1], m[4], m[3]);
}

// --- The body -------------------------------------------------------------------

void TZanScript::WriteBody(TMemoryStream& out)
{
    // Objects and cursors store their state before any element is written.
    if (objects_) objects_->StoreAll();
    for (auto& cursor : cursors_)
        cursor->StoreState();
    thread_.SaveToStream(out);
    reader_.SaveState(&out);
    path_.SaveState(out);
    Backlog().SaveToStream(out);
    // Without a sound service, a reset sound state is written in its place, so the element layout
    // does not change.
    if (services_.Sound)
        services_.Sound->SaveState(out);
    else
        WriteResetSoundState(out);
    for (auto& cursor : cursors_)
        cursor->SaveToStream(out);
    graphic_->SaveState(out);
    keyMap_.SaveToStream(out);
    camera_.SaveCamera(out);
    // Movie and flash states are always written reset, and on reading they are skipped.
    WriteResetMovieState(out);
    textInput_.SaveToStream(out);
    calc_.GameStore().SaveToStream(out);
    calc_.LocalStore().SaveToStream(out);
    // The block is filled just before it is written, so it carries the current fields.
    FillBlock();
    block_.Write(out);
    WriteString(out, FrameEventLabel);
    out.WriteU8(readLogSuppressed_ ? 1 : 0);
    fileLogFilter_.Write(out);
    WriteResetFlashState(out);
    slots_.SaveToStream(out);
    WriteSaveDescriptions(out, descriptions_);
}

bool TZanScript::ReadBodyElements(TMemoryStream& in)
{
    // The order mirrors WriteBody. Any element that fails stops the read at once.
    if (!thread_.LoadFromStream(in) || !reader_.LoadState(&in)) return false;
    path_.LoadState(in);
    // The backlog and sound are only staged here; ReadBody applies them after every element has
    // read.
    loadedBacklog_ = std::make_unique<TZanLogData::TRing>(TZanLogData::ReadRing(in));
    loadedSound_ = services_.Sound ? services_.Sound->ReadState(in) : TSoundState::Read(in);
    if (!loadedSound_) return false;
    for (auto& cursor : cursors_)
        cursor->LoadFromStream(in);
    graphic_->LoadState(in);
    if (!keyMap_.LoadFromStream(in) || !camera_.LoadCamera(in) || !SkipMovieState(in) ||
        !textInput_.LoadFromStream(in))
        return false;
    if (!calc_.GameStore().LoadFromStream(in) || !calc_.LocalStore().LoadFromStream(in))
        return false;
    if (!block_.Read(in)) return false;
    // The block's format level decides which later elements an older file has, and how the file
    // log filter is read.
    const uint8_t level = block_.FormatLevel;
    FrameEventLabel = ReadString(in);
    readLogSuppressed_ = in.ReadU8() != 0;
    if (!fileLogFilter_.Read(in, level)) return false;
    if (block_.HasFlashState() && !SkipFlashState(in)) return false;
    if (block_.HasMemorySaveSlots() && !slots_.LoadFromStream(in)) return false;
    // Files without a descriptions element take them from the block's legacy fields.
    descriptions_ =
        block_.HasSaveDescriptions() ? ReadSaveDescriptions(in) : block_.LegacyDescriptions();
    TakeBlock();
    return true;
}

// Reads a body over a reset interpreter; false when any element fails.
bool TZanScript::ReadBody(TMemoryStream& in)
{
    // The read always starts from a reset interpreter, so a failure leaves a reset state until the
    // caller restores one.
    Reset();
    bool read = false;
    loadingSave_ = true;
    // A short stream, or a kept image in an element block that does not
    // decode, fails the whole body.
    try {
        read = ReadBodyElements(in);
    } catch (const std::exception&) {
        read = false;
    }
    loadingSave_ = false;
    // The scene, sound, music and backlog are applied only after a complete read.
    if (read) RestoreScene();
    // applySound_ is false while the pre-load snapshot is restored, so sound that is already
    // playing is left alone.
    if (read && applySound_ && services_.Sound && loadedSound_)
        services_.Sound->ApplyState(*loadedSound_);
    if (read && applySound_) ApplyMusicSettings();
    if (read && loadedBacklog_) Backlog().SetRing(std::move(*loadedBacklog_));
    // The staged items are dropped whether or not the read succeeded.
    loadedSound_.reset();
    loadedBacklog_.reset();
    return read;
}

void TZanScript::RestoreScene()
{
    for (auto& cursor : cursors_)
        cursor->Restore();
    if (objects_) objects_->RestoreAll();
}

// --- Save files -------------------------------------------------------------------

TZanSaveData TZanScript::MakeSave()
{
    // Every save also writes the system data file.
    SaveSystemData("SystemData.dat");
    TMemoryStream body;
    WriteBody(body);
    TZanSaveData save(config_.CodeKey);
    save.SetBody(body);
    save.SetHeader(descriptions_);
    TThumbnailFiles thumbnails = ThumbnailBitmaps();
    save.SetThumbnailBytes(std::move(thumbnails.Small));
    save.SetLargeThumbnailBytes(std::move(thumbnails.Large));
    save.SetDate(services_.Now ? services_.Now() : 0.0);
    return save;
}

bool TZanScript::SaveGameToStream(TMemoryStream& out, bool compress)
{
    return MakeSave().WriteToStream(out, true, compress);
}

bool TZanScript::SaveGame(std::string_view file, bool compress)
{
    if (file.empty() || !services_.Files || !SaveNameStaysInside(file)) return false;
    return MakeSave().WriteToFile(*services_.Files, SavePath(file), true, compress);
}

bool TZanScript::LoadGameFromStream(TMemoryStream& in)
{
    SaveSystemData("SystemData.dat");
    TZanSaveData save(config_.CodeKey);
    bool loaded = save.ReadFromStream(in, false, true);
    if (loaded) {
        TMemoryStream snapshot;
        // The snapshot must be taken before ReadBody, because ReadBody resets the interpreter.
        WriteBody(snapshot);
        TMemoryStream body = save.TakeBody();
        loaded = ReadBody(body);
        if (!loaded) {
            // The running game comes back as it was; its sound never stopped.
            snapshot.Seek(0);
            applySound_ = false;
            // The result of restoring the snapshot is not checked.
            ReadBody(snapshot);
            applySound_ = true;
        }
    }
    if (!loaded) {
        if (services_.ShowMessage) services_.ShowMessage("ReadSaveFileError");
        return false;
    }
    ResetDrawingTransform();
    CancelPlayMode(true);
    return true;
}

bool TZanScript::LoadGame(std::string_view file)
{
    if (!services_.Files) return false;
    const auto bytes = services_.Files->ReadAll(SavePath(file));
    // A missing or unreadable file becomes an empty stream, which fails to read and shows
    // "ReadSaveFileError".
    TMemoryStream in(bytes ? *bytes : std::vector<uint8_t>{});
    return LoadGameFromStream(in);
}

bool TZanScript::SaveFileExists(std::string_view file)
{
    // A folder with the save's name does not count as a save file.
    return services_.Files && !file.empty() && services_.Files->Exists(SavePath(file)) &&
           !services_.Files->IsFolder(SavePath(file));
}

bool TZanScript::SaveFileReadable(std::string_view file)
{
    return ReadSaveHeader(file).has_value();
}

std::optional<TZanSaveData> TZanScript::ReadSaveHeader(std::string_view file)
{
    if (!SaveFileExists(file)) return std::nullopt;
    TZanSaveData save(config_.CodeKey);
    if (!save.ReadFromFile(*services_.Files, SavePath(file), false, false)) return std::nullopt;
    return save;
}

bool TZanScript::RewriteSaveDescriptions(std::string_view file, std::span<const std::string> texts)
{
    // The file is read in full and written back whole with only the descriptions replaced.
    if (!SaveNameStaysInside(file) || !SaveFileExists(file)) return false;
    TZanSaveData save(config_.CodeKey);
    if (!save.ReadFromFile(*services_.Files, SavePath(file), true, true)) return false;
    save.ReplaceDescriptions(texts);
    return save.WriteToFile(*services_.Files, SavePath(file), true, true);
}

bool TZanScript::DeleteSaveFile(std::string_view file)
{
    return SaveNameStaysInside(file) && SaveFileExists(file) &&
           services_.Files->Delete(SavePath(file));
}

bool TZanScript::CopySaveFile(std::string_view from, std::string_view to)
{
    if (!SaveFileExists(from) || to.empty() || !SaveNameStaysInside(to)) return false;
    const auto bytes = services_.Files->ReadAll(SavePath(from));
    // Replace overwrites any existing target file.
    return bytes && services_.Files->Replace(SavePath(to), *bytes);
}

bool TZanScript::SwapSaveFiles(std::string_view first, std::string_view second)
{
    if (!services_.Files || first.empty() || second.empty() || !SaveNameStaysInside(first) ||
        !SaveNameStaysInside(second))
        return false;
    platform::FileSystem& files = *services_.Files;
    const std::string firstPath = SavePath(first), secondPath = SavePath(second);
    const std::optional<std::string> firstNative = files.Resolve(firstPath);
    // Two names for the same native file need no swap; this needs the first name to resolve.
    if (firstNative && firstNative == files.Resolve(secondPath)) return true;
    // A missing file is an empty slot, whose partner moves; one that is
    // there but cannot be read stops the swap.
    struct TSlot
    {
        std::string path;
        bool readable = true;
        std::optional<std::vector<uint8_t>> bytes;
    };
    auto slot = [&](std::string_view file, const std::string& path) {
        TSlot s{path, true, std::nullopt};
        if (!SaveFileExists(file)) return s;
        s.bytes = files.ReadAll(path);
        s.readable = s.bytes.has_value();
        return s;
    };
    const TSlot a = slot(first, firstPath), b = slot(second, secondPath);
    if (!a.readable || !b.readable) return false;
    // Two empty slots mean there is nothing to swap, which counts as success.
    if (!a.bytes && !b.bytes) return true;
    // Each path receives the other's contents.
    auto item = [](const TSlot& target, const TSlot& source) {
        // A missing source leaves bytes empty, so that path ends up as an empty slot.
        platform::FileSystem::ReplaceItem replace{target.path, std::nullopt};
        if (source.bytes) replace.bytes = std::span<const uint8_t>(*source.bytes);
        return replace;
    };
    // Both paths are changed in a single Replace call.
    return files.Replace(item(a, b), item(b, a));
}

// --- System data ------------------------------------------------------------------

bool TZanScript::SaveSystemData(std::string_view file)
{
    if (!SaveNameStaysInside(file)) return false;
    // A partner, an uninitialised interpreter, or missing services skip the write but still count
    // as success.
    if (partner_ || !initialised_ || !systemData_ || !services_.Files) return true;
    TSystemDataPayload payload;
    TMemoryStream store;
    calc_.SystemStore().SaveToStream(store);
    payload.SystemStore = store.TakeBytes();
    for (auto [log, section] : {std::pair{services_.FileLog, &payload.FileLog},
                                std::pair{services_.ReadLog, &payload.ReadTextLog}}) {
        if (!log) continue;
        TMemoryStream bytes;
        log->SaveToStream(bytes);
        *section = bytes.TakeBytes();
    }
    return systemData_->WriteToFile(*services_.Files, SavePath(file), payload);
}

bool TZanScript::LoadSystemData(std::string_view file)
{
    if (partner_ || !systemData_ || !services_.Files) return false;
    const auto payload = systemData_->ReadFromFile(*services_.Files, SavePath(file));
    if (!payload) return false;
    // The store bytes are copied into a stream of their own.
    TMemoryStream store(std::vector<uint8_t>(payload->SystemStore));
    bool loaded = calc_.SystemStore().LoadFromStream(store);
    // Each log section is read in its own form; one that does not load
    // leaves that log as it was.
    for (auto [log, section] : {std::pair{services_.FileLog, &payload->FileLog},
                                std::pair{services_.ReadLog, &payload->ReadTextLog}}) {
        if (!log) continue;
        TMemoryStream bytes(section->data(), section->size());
        // Each log is tried even after an earlier part has failed, because LoadFromStream is
        // evaluated before `loaded`.
        loaded = log->LoadFromStream(bytes) && loaded;
    }
    // Any part that failed marks the file unloadable.
    if (!loaded) systemData_->MarkUnloadable(SavePath(file));
    return loaded;
}

} // namespace tsukimi
