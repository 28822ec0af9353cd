#pragma once
// One script thread set: the reader, the evaluator with its stores, the call
// stack, and the per-frame driver that runs commands, waits for time and
// input, and hands system events to the engine. The engine creates two:
// "GameThread" and "SystemThread" (whose system store is the game thread's).
//
// Block, jump and global commands are handled here; every other command goes
// to the current routine's target objects through TScriptObjects.
#include "data/MTRandom.h"
#include "graphics/ARGB8888CellDraw.h"
#include "scene/Camera.h"
#include "scene/ImageLib.h"
#include "scene/ZanGraphic.h"
#include "scene/ZanLogData.h"
#include "script/ScriptCallStack.h"
#include "script/ScriptInput.h"
#include "script/ScriptObjects.h"
#include "script/ZanCalculation.h"
#include "script/ZanPath.h"
#include "script/FileLogFilterBlock.h"
#include "script/LabelLog.h"
#include "script/ParsedCommand.h"
#include "script/SaveStreamHelpers.h"
#include "script/ZanInterpreterBlock.h"
#include "script/ZanReader.h"
#include "script/ZanSaveData.h"
#include "script/ZanStackSaveData.h"
#include "script/ZanSystemDataFile.h"
#include "script/TextInputSettings.h"
#include "script/ZanSystemKey.h"
#include "script/ZanScriptInterface.h"
#include "sound/SoundInterface.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

struct TZanScriptConfig
{
    TScriptSettings Settings;
    // Any input action leaves auto, skip and view modes (else only view).
    bool OldPlayModeAutoCancel = false;
    // Added to the auto countdown by a "\clk" without time.
    int32_t AutoPlayClickTime = 0;
    // OldFileErrorLevel: the path resolver reports nothing.
    bool QuietPaths = true;
    // The game's CodeKey: the seed of save and system data files.
    uint32_t CodeKey = 52046;
    // The back buffer's size (the game's screen).
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    // The save thumbnail's size (ThumWidth, ThumHeight).
    int ThumbnailWidth = 128;
    int ThumbnailHeight = 96;
    // ThumbScale: 2 adds the large picture to saves.
    int ThumbnailScale = 1;
    // What the cursor layers and the scene-skip overlay load through.
    TImageLibContext Images;
    // What the variable stores may hold (shared by the engine's two
    // interpreters); null: a budget of the default size of its own.
    std::shared_ptr<TScriptMemoryBudget> MemoryBudget;
    // TextureFilterMode: 1 or 2 replaces the filter of every cell.
    int TextureFilterMode = 0;
    // SkipTransitions: screen transitions end at the next update.
    bool SkipTransitions = false;
    // The option to drop loading time: after a fade command the next
    // frame's elapsed time counts as 0.
    bool DropLoadingTime = false;
    // CameraShake: off, the camera's easing 6 eases out without shaking.
    bool CameraShake = true;
};

// The engine services an interpreter is initialised with (any may be null).
struct TZanScriptServices
{
    TScriptInputSource* Input = nullptr;
    // The engine's two label logs, shared by both interpreters; the game
    // thread keeps them in the system data.
    TLabelLog* ReadLog = nullptr;
    TLabelLog* FileLog = nullptr;
    // Makes sure "SaveData\" exists; false stops Initialize.
    std::function<bool()> EnsureSaveFolder;
    // The engine's reset hook, called first by Reset.
    std::function<void()> OnReset;
    // Whether a file exists in the game's folder ("GameData\Movie\...").
    std::function<bool(std::string_view)> NativeFileExists;
    // The game folder, where "SaveData\" lives; null: nothing is saved.
    platform::FileSystem* Files = nullptr;
    // Shows a message of the message table with the button "OK".
    std::function<void(std::string_view key)> ShowMessage;
    // The local time as a day count since 1899-12-30.
    std::function<double()> Now;
    // The sound services whose state saves carry; null: a silent block.
    TSoundInterface* Sound = nullptr;
    // Runs the text input dialog over these settings (the entered text is
    // left in them, also after cancel); true when confirmed. Unset: never
    // shown, never confirmed.
    std::function<bool(TTextInputSettings&)> TextDialog;
    // The settings' deferred-sound byte: set while a scene skip runs (null:
    // this interpreter's skips leave the sound alone).
    uint8_t* DeferredSoundFlag = nullptr;
    // Told of every name the path resolver looks up (null: nobody).
    TZanPath::Trace PathTrace;
    // The engine's backlog, which saves carry and "log" acts on (null: the
    // interpreter keeps one of its own).
    TZanLogData* Backlog = nullptr;
};

class TZanScript final : public TZanScriptInterface
{
public:
    static constexpr int NestingLimit = 64;
    static constexpr int32_t ClockLimit = 0x0FFFFFFF;
    static constexpr uint32_t AllLocks = 0x0FFFFFFF;
    // The pass groups the scene is drawn with (1..11).
    static constexpr uint32_t DrawGroups = 4094;
    enum : uint16_t {
        LockScreen = 1,
        LockSave = 2,
        LockLoad = 4,
        LockConfig = 8,
        LockLog = 16,
        LockView = 32,
        LockAuto = 64,
        LockSkip = 128,
        LockJump = 256,
        LockMenu = 512,
        LockReset = 1024,
        LockMinimize = 2048,
    };

    // `source`, `host` and `objects` must outlive the interpreter.
    TZanScript(std::string name, TScriptSource* source, TZanScriptHost* host,
               TScriptObjects* objects, TZanScriptConfig config = {});
    ~TZanScript() override;
    TZanScript(const TZanScript&) = delete;
    TZanScript& operator=(const TZanScript&) = delete;

    // `partner`: the game thread, for the system thread; null otherwise.
    bool Initialize(TZanScript* partner, TZanScriptServices services);

    static uint32_t CommandCode(std::string_view token);
    // `slot`: where the reader keeps this command's parsed form (null: the
    // interpreter keeps it by the command's text).
    void ExecuteLine(std::string_view line, std::unique_ptr<TParsedCommand>* slot = nullptr);
    void ExecuteText(std::string_view text);
    void Tick(uint32_t elapsedMs, bool inputEnabled, bool runScript);
    // kind 0 mouse click, 1 key or automatic, 2 other button.
    void Advance(int x, int y, bool automatic, int kind);
    void RunEventLabel(std::string_view rawLabel, std::string_view label, bool asSubr,
                       std::string_view text);
    // "\\subr," + label + ",self," + arguments, the arguments unquoted (so
    // they may be several), run at once as an event label is; nothing when
    // the reader does not know the label.
    void RunLabelCall(std::string_view label, std::string_view arguments);
    TReturnValue Evaluate(std::string_view text);
    std::optional<int32_t> ReadInteger(std::string_view reference) override;
    bool WriteInteger(std::string_view reference, int32_t value) override;
    bool SetInteger(std::string_view name, int element, int32_t value);
    bool SetString(std::string_view name, int element, std::string_view value);
    bool SetObject(std::string_view name, int element, std::string_view value);

    // The error flag: set by every report, cleared by the engine.
    bool ErrorRaised() const { return errorRaised_; }
    void ClearErrorFlag() override { errorRaised_ = false; }
    void Report(std::string_view message);

    TZanReader& Reader() { return reader_; }
    TZanCalculation& Calculation() { return calc_; }
    TZanPath& Path() { return path_; }
    // The camera over this interpreter's scene.
    TCamera& Camera() { return camera_; }
    TZanSystemKey& KeyMap() { return keyMap_; }
    // The text input dialog's settings ("dlg"), kept in saves.
    TTextInputSettings& TextInput() { return textInput_; }
    // Shows the text input dialog through the engine; true when confirmed.
    bool RunTextDialog() { return services_.TextDialog && services_.TextDialog(textInput_); }
    const TZanSystemKey& KeyMap() const { return keyMap_; }
    TLabelLog* ReadLog() const { return services_.ReadLog; }
    // The engine's backlog, or this interpreter's own when it was given none.
    TZanLogData& Backlog() { return services_.Backlog ? *services_.Backlog : ownBacklog_; }
    TLabelLog* FileLog() const { return services_.FileLog; }
    bool ReadLogLocked() const { return readLogSuppressed_; }
    void SetReadLogLocked(bool locked) { readLogSuppressed_ = locked; }
    // The file log's lock and patterns (LoggingOff is the lock).
    TFileLogFilterBlock& FileLogFilter() { return fileLogFilter_; }
    // Whether the current position is in the read-text log.
    bool HasRead() const;
    // A file the path resolver found: counted in the file log unless its
    // lock is set.
    void FileResolved(std::string_view name);
    TScriptObjects* Objects() const { return objects_; }
    const std::shared_ptr<TScriptMemoryBudget>& MemoryBudget() const { return config_.MemoryBudget; }

    // --- What object command handlers use (TObjectCommandContext).
    // Argument `i` of the command being executed, evaluated with its
    // compiled form kept. Without `withText` an integer's text is left
    // unspecified.
    TReturnValue EvaluateArgument(const std::vector<std::string>& a, size_t i, bool withText = true);
    // Resets every element of "ResultStr", "ResultInt" and/or "ResultObj".
    void ClearResults(bool strings, bool integers, bool objects);
    void SetResultInt(int element, int32_t value);
    void SetResultStr(int element, std::string_view value);
    // The pointer in game pixels ((0, 0) without input).
    void PointerPosition(int& x, int& y) const;

    // --- The scene: the two cursor layers (0 the cursor, 1 the system
    // cursor), the scene-skip overlay, the screen with its transitions and
    // the frame compositor.
    TImageLib& CursorLayer(int index) { return *cursors_[index == 1 ? 1 : 0]; }
    TImageLib& SceneSkipLayer() { return *sceneSkip_; }
    TZanGraphic& Screen() { return *graphic_; }
    TARGB8888CellDraw& CellDraw() { return graphic_->CellDraw(); }
    const TZanScriptConfig& Config() const { return config_; }
    // Set while a save's body is read back: elements then only record
    // what they are to show until the restore.
    const bool* LoadingSaveFlag() const { return &loadingSave_; }
    // The cursor layers' part of the object update: the first plays the
    // motion of the current wait, then both advance.
    void UpdateCursorLayers(uint32_t elapsed);
    // Renders the scene at the compositor's size into the back buffer:
    // cursor layers (with `overlays`, not in view mode), then the objects
    // of `groupMask`.
    void RenderScene(const TRenderOptions& options, uint32_t groupMask);
    // Whether this frame must be presented whole without half-line mode
    // (a transition started or ended); asking clears it.
    bool TakeFreshFrame() override { return graphic_->TakeFresh(); }
    // The scene at the thumbnail size with the thumbnail group mask, as the
    // 15-bit bitmap file of a save, and with a thumbnail scale of 2 as a
    // 24-bit one at twice that size; empty without a screen.
    struct TThumbnailFiles
    {
        std::vector<uint8_t> Small, Large;
    };
    TThumbnailFiles ThumbnailBitmaps();
    std::vector<uint8_t> ThumbnailBitmap() { return ThumbnailBitmaps().Small; }
    TScriptThread& Thread() { return thread_; }
    TScriptRoutine& CurrentRoutine()
    {
        TScriptRoutine* routine = thread_.CurrentRoutine();
        return routine && routine->Count() > 0 ? *routine : EnsureRoutine();
    }
    TMTRandom& Random() { return random_; }
    TZanScript* Partner() const { return partner_; }
    // The local-store level of the current routine.
    int Level() const { return thread_.Count() - 1; }

    // TZanScriptInterface.
    const std::string& Name() const override { return name_; }
    void ExecuteCommandText(std::string_view text) override { ExecuteText(text); }
    void Reset() override;
    void Step(uint32_t elapsed, bool inputEnabled, bool runScript) override
    {
        Tick(elapsed, inputEnabled, runScript);
    }
    void Render(const TRenderOptions& options) override;
    std::vector<uint8_t> SceneBitmap(const TRenderOptions& options) override;
    platform::FrameView Graphic() const override;
    platform::MutableFrame MutableGraphic() override;
    platform::FrameView ContextImage() const override { return Graphic(); }
    TARGB8888CellDraw* DrawContext() override { return &graphic_->CellDraw(); }
    std::string LayoutName(TScreenLayoutName which) const override
    {
        return block_.Labels[static_cast<size_t>(which)];
    }
    void RefreshGraphic() override {}
    void RequestRedraw() override { graphic_->MarkFresh(); }
    int PlayMode() const override { return PlayModeValue; }
    void SetPlayMode(int mode) override;
    bool AllowsPlayMode(int mode) const override;
    uint32_t Locks() const override { return LockFlags; }
    void CancelPlayMode(bool force) override;
    void FireThreadStopEvent() override;
    void FireThreadResumeEvent() override;
    // Saves to "SaveData\\" + file; false (no message) when it cannot be
    // written, and the file is then as it was.
    bool SaveGame(std::string_view file) override { return SaveGame(file, true); }
    bool SaveGame(std::string_view file, bool compress);
    // The whole save file into `out`.
    bool SaveGameToStream(TMemoryStream& out, bool compress);
    // Loads "SaveData\\" + file. A file that cannot be read, or whose body
    // does not load whole, shows "ReadSaveFileError" and leaves the running
    // game exactly as it was.
    bool LoadGame(std::string_view file) override;
    bool LoadGameFromStream(TMemoryStream& in);
    bool SaveFileExists(std::string_view file) override;
    // The save file exists and its header reads.
    bool SaveFileReadable(std::string_view file) override;
    bool DeleteSaveFile(std::string_view file) override;
    bool CopySaveFile(std::string_view from, std::string_view to);
    bool SwapSaveFiles(std::string_view first, std::string_view second) override;
    // The header of a save file (no thumbnail, no body); nothing when the
    // file cannot be read as a save of this game.
    std::optional<TZanSaveData> ReadSaveHeader(std::string_view file);
    // Writes a save again, scrambled and compressed, with description texts
    // 0.. from `texts` (the others, the date, thumbnail and body as they
    // were). False, the file as it was, when it cannot be read or written.
    bool RewriteSaveDescriptions(std::string_view file, std::span<const std::string> texts);
    // Only the thread without a partner (the game thread) keeps the system
    // data; for the other these do nothing.
    bool SaveSystemData(std::string_view file);
    bool LoadSystemData(std::string_view file);
    TZanStackSaveData& MemorySlots() { return slots_; }
    TSaveDescriptions& SaveDescriptions() { return descriptions_; }
    TZanInterpreterBlock& Block() { return block_; }
    void SetAfterLoadLabel(std::string_view label) override { afterLoadLabel_ = label; }
    TSystemRequest TakeRequest() override;
    std::string CurrentFile() const override { return reader_.CurrentFileName(); }
    std::string CurrentLabel() const override { return reader_.CurrentLabelName(); }
    TScriptPosition Position() const override;
    std::string SceneDebugText() const override;
    const uint8_t* BandRedraws(int& count) const override;
    bool BindsPadKeys() const override { return keyMap_.BindsKeys(256, 270); }

    // State the engine and the system commands read and set.
    uint32_t ActOnPartner = 0;
    uint8_t PlayModeValue = 0;
    int32_t CommandsPerFrame = 65536;
    int32_t PauseFrames = 0;
    int32_t DropNextTime = 0;
    int32_t ExtraTime = 0;
    int32_t Clock = 0;
    int32_t AutoCountdown = 0;
    uint8_t PendingEvent = 0;
    std::string EventText, EventTarget;
    // The last line given to ExecuteLine.
    std::string_view LastLine() const { return lastLine_; }
    std::string FrameEventLabel;
    uint32_t LockFlags = AllLocks;
    uint32_t CustomMask = 0x0FFFFFFF;
    uint32_t CustomCheckMask = 0;
    // Compared with the elements' input and output masks.
    uint32_t InputMask = 0xFFFFFF;
    uint32_t DrawMask = 0xFFFFFF;
    // A scene skip runs: the scene-skip overlay is all that is drawn.
    bool SceneSkipActive = false;
    // Set by a click the player made (not an automatic advance), cleared by
    // the next frame's input step.
    bool UserClick = false;
    // The milliseconds the last frame counted.
    uint32_t LastFrameMs = 0;
    // Scene skipping is offered (the menu's scene-skip entries).
    bool SceneSkipAvailable = false;
    // The skip flag of this frame: a skipping play mode or a scene skip.
    bool Skipping() const { return skipFlag_; }
    // The sound services (null: none).
    TSoundInterface* Sound() const { return services_.Sound; }
    // The block's music settings on the stream limiter, as after a load.
    void ApplyMusicSettings();

private:
    using TArguments = std::vector<std::string>;
    using THandler = TCommandHandler;
    struct TextHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    static constexpr size_t ParseCacheLimit = 16384;
    static std::unique_ptr<TParsedCommand> ParseCommand(std::string_view text, bool braceWords);
    // The parsed form of a command that has no place in a loaded line.
    TParsedCommand& Parse(std::string_view text);
    // ExecuteLine of a command met for the first time (parsed and kept in
    // `slot`), or of one without a slot; null for a line that is no command.
    TParsedCommand* Prepare(std::string_view line, std::unique_ptr<TParsedCommand>* slot);
    void ReportOutOfMemory(const TParsedCommand& command);
    // The last line is a copy from here on (the reader frees what it views).
    void KeepLastLine();
    // Runs the handler that takes the command; false when none does (the
    // command then goes to the targets).
    bool Dispatch(TParsedCommand& command);
    // Past the last non-empty entry of `a`.
    size_t ArgumentEnd(const TArguments& a) const;
    // The kind and number of argument `i` (TZanCalculation::EvaluateInteger).
    TValueKind EvaluateArgumentInteger(const TArguments& a, size_t i, int32_t& number);
    TScriptRoutine& EnsureRoutine();
    void DeclareBuiltInObjects();
    // Executes the call text and runs the routine it calls until it
    // returns, waits, fails or has run 65537 lines (nested at most
    // NestingLimit deep).
    void RunCall(const std::string& call);
    void LoadSceneSkipOverlay();
    void RecordScene(TARGB8888CellDraw& draw, bool overlays, uint32_t groupMask);

    // Counts nested event labels and "\exop" texts; beyond NestingLimit it
    // reports and refuses.
    class TNestingGuard
    {
    public:
        explicit TNestingGuard(TZanScript& script);
        ~TNestingGuard();
        TNestingGuard(const TNestingGuard&) = delete;
        TNestingGuard& operator=(const TNestingGuard&) = delete;
        bool Entered() const { return entered_; }

    private:
        TZanScript& script_;
        bool entered_ = false;
    };

    // Save body.
    void WriteBody(TMemoryStream& out);
    bool ReadBody(TMemoryStream& in);
    bool ReadBodyElements(TMemoryStream& in);
    void RestoreScene();
    void FillBlock();
    void TakeBlock();
    std::string SavePath(std::string_view file) const;
    TZanSaveData MakeSave();

    // Frame steps.
    void TakeInput(bool& inputEnabled);
    void ApplyAction(const TInputAction& action);
    void PostEvent(uint8_t event, uint16_t lock, const TInputAction& action);
    void AutomaticAdvance();
    uint32_t AdvanceTime(uint32_t elapsedMs);
    void RunFrameEvents();
    void CommandLoop();
    // The deferred-sound flag follows the scene skip; its end replays.
    void SyncDeferredSound();
    void StepWaitState();
    void UpdateObjects(uint32_t elapsed);
    void ReadLineLogged(std::string_view labelKey, int lineOffset);
    void Navigate(int action);
    void TakeButtonResult(const TButtonHit& hit);

    // Command handlers; each returns true when it took the command.
    bool BlockCommand(uint32_t code, const TArguments& a);
    bool JumpCommand(uint32_t code, const TArguments& a);
    bool LabelLine(const TArguments& a);
    bool GlobalCommand(uint32_t code, const TArguments& a);
    bool WaitCommand(uint32_t code, const TArguments& a);
    bool VariableCommand(uint32_t code, const TArguments& a);
    void Calculate(const TArguments& a);
    void Calculate(TParsedCommand& command);
    bool StringCommand(uint32_t code, const TArguments& a);
    bool ControlCommand(uint32_t code, const TArguments& a);
    void SendToTargets(uint32_t code, const TArguments& a, std::string_view line);
    void LabelPassed();

    // Block and call helpers.
    void RecordPosition(TScriptBlockBase& block);
    void If(const TArguments& a, bool skipping);
    void For(const TArguments& a, bool skipping);
    void Case(const TArguments& a, bool skipping);
    void Answer(const TArguments& a);
    void End();
    bool Go(const TArguments& a, bool keepRoutines);
    bool Call(const TArguments& a, bool keepResults);
    void Return(const TArguments& a);
    void ReturnTo(int routineIndex);
    void StopStep();
    void Stop(const TArguments& a);
    void Play();

    // Argument conventions.
    TZanScript& Scoped();
    int32_t Int(std::string_view argument);
    std::string Text(std::string_view argument, bool braceForm = false);
    std::string LabelArgument(std::string_view argument);
    std::string FileArgument(std::string_view argument);
    void FileExists(const TArguments& a);
    void ResetResults();
    void TakeResults(TScriptBlockBaseResult& results);
    void RestoreResults(const TScriptBlockBaseResult& results);
    void DropLocalsAbove(int routineCount);

    std::string name_;
    TZanScriptHost* host_;
    TScriptObjects* objects_;
    TZanScriptConfig config_;
    TZanScriptServices services_;
    TZanScript* partner_ = nullptr;
    TZanReader reader_;
    TZanCalculation calc_;
    TScriptThread thread_;
    TMTRandom random_;
    TZanPath path_;
    TCamera camera_;
    // The view a render gives, while it records its cells.
    std::optional<TCameraView> givenView_;
    TZanSystemKey keyMap_;
    TTextInputSettings textInput_;
    TZanInterpreterBlock block_;
    TFileLogFilterBlock fileLogFilter_;
    TZanStackSaveData slots_;
    TSaveDescriptions descriptions_;
    std::optional<TZanSystemDataFile> systemData_;
    bool initialised_ = false;
    bool readLogSuppressed_ = false;
    bool loadingSave_ = false;
    // A save's sound block, read with the body and applied once all of it
    // has been read (never when the running game is put back).
    std::optional<TSoundState> loadedSound_;
    // The backlog of a body being read, taken once the whole body has read.
    std::unique_ptr<TZanLogData::TRing> loadedBacklog_;
    TZanLogData ownBacklog_;
    bool applySound_ = true;
    bool graphicTouched_ = false, reportAllBands_ = false;
    std::unique_ptr<TZanGraphic> graphic_;
    std::array<std::unique_ptr<TImageLib>, 2> cursors_;
    std::unique_ptr<TImageLib> sceneSkip_;
    std::unordered_map<std::string, std::unique_ptr<TParsedCommand>, TextHash, std::equal_to<>> parsed_;
    int executing_ = 0;
    TParsedCommand* current_ = nullptr;
    // The last line: a view of the reader's line while that lives, else of
    // lastLineCopy_.
    std::string_view lastLine_;
    std::string lastLineCopy_;
    std::string afterLoadLabel_;
    bool errorRaised_ = false;
    bool skipFlag_ = false;
    bool noWait_ = false;
    int nesting_ = 0;
    uint32_t heldTime_ = 0;
    int clickCooldown_ = 0;
    uint64_t ticks_ = 0;
};

} // namespace tsukimi
