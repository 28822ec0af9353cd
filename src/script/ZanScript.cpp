/*
 * Runs one script. reader_ supplies command lines, calc_ evaluates arguments and holds the
 * variable stores, thread_ keeps the routines and their blocks, and objects_ receives commands
 * sent to targets and draws objects. The constructor wires these together with callbacks that
 * route every message into Report and every resolved file into the file log. Initialize must
 * follow: it takes the services, seeds random_, loads the scene-skip overlay, loads system data
 * when there is no partner, and resets. Drawing for the screen, for thumbnails and for the
 * graphic's own recorder all goes through RecordScene. graphicTouched_ and reportAllBands_ track
 * pixels written outside a frame.
 */
#include "script/ZanScript.h"

#include "data/GameData.h"
#include "data/TextHelpers.h"
#include "script/CommandCodes.h"
#include "script/InterpreterMessages.h"
#include "script/SaveThumbnail.h"
#include "script/SceneDebugLine.h"
#include "script/ScriptText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tsukimi {

namespace msg = interpreter_messages;

// When the limit is reached, this reports, leaves Entered() false and does not count the entry.
// The destructor decrements only when it counted, so the nesting count stays balanced.
TZanScript::TNestingGuard::TNestingGuard(TZanScript& script) : script_(script)
{
    entered_ = script_.nesting_ < NestingLimit;
    if (entered_)
        ++script_.nesting_;
    else
        script_.Report(msg::NestingLimit);
}

TZanScript::TNestingGuard::~TNestingGuard()
{
    if (entered_) --script_.nesting_;
}

namespace {

// "a\\b\\c.s" -> "a\\b\\".
uint32_t MillisecondSeed()
{
    // Only seeds random_, so cutting the millisecond count to 32 bits only changes which seed is
    // used.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace

TZanScript::TZanScript(std::string name, TScriptSource* source, TZanScriptHost* host,
                       TScriptObjects* objects, TZanScriptConfig config)
    : name_(std::move(name)), host_(host), objects_(objects), config_(config),
      reader_(
          source, [this](std::string_view m) { Report(m); }, config.Settings),
      calc_(
          objects ? objects->Callbacks() : nullptr, [this](std::string_view m) { Report(m); },
          config.Settings),
      thread_(name_, [this](std::string_view m) { Report(m); })
{
    // Made when none is given, so every store from StoreSystem to StoreLocal counts against one
    // shared budget.
    if (!config_.MemoryBudget) config_.MemoryBudget = std::make_shared<TScriptMemoryBudget>();
    for (int store = StoreSystem; store <= StoreLocal; ++store)
        calc_.Store(store).SetMemoryBudget(config_.MemoryBudget.get());
    // Set here and set again in Initialize, which clears it unless a read log is given.
    reader_.OnLabelLine = [this](std::string_view key, int offset) { ReadLineLogged(key, offset); };
    // Before the reader frees its lines, KeepLastLine moves lastLine_ onto a copy of its own.
    reader_.SetBeforeLinesFreed([this] { KeepLastLine(); });
    // A file exists only when there is a source that has it. The current folder comes from the
    // reader's current file name, and each resolved name is passed on to FileResolved.
    path_ = TZanPath(
        [source](std::string_view name) { return source && source->Exists(name); },
        [this] { return FolderOfName(reader_.CurrentFileName()); },
        [this](std::string_view name) { FileResolved(name); },
        [this](std::string_view m) { Report(m); }, config.QuietPaths);
    TImageLibContext images = config_.Images;
    // Every image library shares the loadingSave_ flag, and uses random_ unless the config
    // supplies its own random source.
    images.loadingSave = &loadingSave_;
    if (!images.random) images.random = &random_;
    for (auto& cursor : cursors_) cursor = std::make_unique<TImageLib>(images);
    sceneSkip_ = std::make_unique<TImageLib>(images);
    // Negative sizes are clamped to 0; a zero-wide graphic makes RenderScene and SceneBitmap
    // return early.
    graphic_ = std::make_unique<TZanGraphic>(images, std::max(config_.ScreenWidth, 0),
                                             std::max(config_.ScreenHeight, 0));
    graphic_->SetTextureFilterMode(config_.TextureFilterMode);
    graphic_->SetSkipTransitions(config_.SkipTransitions);
    // The scene-skip overlay alone draws no transitions and takes no
    // captures.
    graphic_->SetOverlayFlag(&SceneSkipActive);
    graphic_->SetSceneRecorder([this](TARGB8888CellDraw& draw) { RecordScene(draw, true, DrawGroups); });
    camera_.SetShake(config_.CameraShake);
    if (objects_) objects_->Attach(*this);
    // Resets here so the state is complete before Initialize, which resets again once the
    // services, including OnReset, are known.
    Reset();
}

std::string TZanScript::SceneDebugText() const
{
    return SceneDebugLine(camera_, *graphic_);
}

void TZanScript::Render(const TRenderOptions& options)
{
    RenderScene(options, DrawGroups);
}

void TZanScript::RecordScene(TARGB8888CellDraw& draw, bool overlays, uint32_t groupMask)
{
    if (SceneSkipActive) {
        // A scene skip shows only its own overlay.
        sceneSkip_->Draw(draw, DrawMask, 0, 1, 1, 0, 0);
        return;
    }
    // Mode 1 is the one AllowsPlayMode ties to LockView. In it, cursors are not drawn and
    // DrawObjects gets false for its fourth argument.
    const bool view = PlayModeValue == 1;
    if (overlays && !view) {
        for (auto& cursor : cursors_) cursor->Draw(draw, DrawMask, 0, 1, 1, 0, 0);
    }
    if (!objects_) return;
    // The view of a render that gives one, else the camera's.
    const TCameraView seen = givenView_ ? *givenView_ : camera_.Current();
    // The caller's groups are narrowed further by the current block's DrawGroupMask.
    objects_->DrawObjects(draw, DrawMask, groupMask & block_.DrawGroupMask, !view, &seen);
}

void TZanScript::RenderScene(const TRenderOptions& options, uint32_t groupMask)
{
    // Without a screen nothing would ever take the recorded cells.
    TARGB8888CellDraw& draw = graphic_->CellDraw();
    if (draw.Width() <= 0) return;
    // Pixels drawn over the back buffer (the debugger, another view) are
    // drawn over again.
    if (graphicTouched_) draw.InvalidateAll();
    // givenView_ lives only for this RecordScene call and is reset right after, so the graphic's
    // own scene recorder falls back to the camera's view.
    if (options.GivesView())
        givenView_ = TCameraView{options.ViewX, options.ViewY, options.ViewZoomX, options.ViewZoomY,
                                 options.ViewAngle};
    RecordScene(draw, options.Overlays, groupMask);
    givenView_.reset();
    TFrameDrawParams params;
    params.priorityLimit = options.MaximumZ;
    params.halfLine = options.Interlace;
    graphic_->DrawFrame(params);
    // The screen still shows the pixels drawn over the last frame: every
    // band must be shown once more.
    reportAllBands_ = graphicTouched_;
    // Cleared after the frame, so unless pixels are touched again, the next frame's band counts
    // are reported through BandRedraws.
    graphicTouched_ = false;
}

std::vector<uint8_t> TZanScript::SceneBitmap(const TRenderOptions& options)
{
    if (graphic_->Width() <= 0) return {};
    RenderScene(options, DrawGroups);
    // The screen's next frame draws and shows every band again.
    graphicTouched_ = true;
    TMemoryStream bitmap;
    if (!graphic_->SaveScreenBmp(bitmap)) return {};
    return bitmap.TakeBytes();
}

TZanScript::TThumbnailFiles TZanScript::ThumbnailBitmaps()
{
    const int width = config_.ScreenWidth, height = config_.ScreenHeight;
    const int thumbWidth = config_.ThumbnailWidth, thumbHeight = config_.ThumbnailHeight;
    // Any non-positive screen or thumbnail size gives two empty files.
    if (width <= 0 || height <= 0 || thumbWidth <= 0 || thumbHeight <= 0) return {};
    // A compositor of its own: the screen's band lists stay as they are.
    TARGB8888CellDraw scene;
    TARGB8888 thumb;
    if (!scene.SetSize(width, height) || !thumb.SetSize(thumbWidth, thumbHeight, ThumbnailLimits))
        return {};
    // With overlays false no cursor is drawn, and while the scene skip is active only its overlay
    // is recorded.
    RecordScene(scene, false, DrawGroups & block_.ThumbnailGroupMask);
    scene.Render({});
    scene.Target().Downscale(thumb);
    TThumbnailFiles files{EncodeThumbnailBmp(thumb), {}};
    TARGB8888 large;
    // The large picture is made only with ThumbnailScale 2 and only when its size can be set; a
    // 160x120 thumbnail gives a 320x240 24-bit picture. Otherwise Large stays empty, which the
    // save writes as no large picture.
    if (config_.ThumbnailScale == 2 && large.SetSize(thumbWidth * 2, thumbHeight * 2, ThumbnailLimits)) {
        scene.Target().Downscale(large);
        files.Large = EncodeThumbnailBmp(large, 24);
    }
    return files;
}

const uint8_t* TZanScript::BandRedraws(int& count) const
{
    const TARGB8888CellDraw& draw = graphic_->CellDraw();
    count = draw.RedrawCountSize();
    // Returns null with count 0 while pixels written outside a frame must be shown again, or when
    // there are no counts.
    if (graphicTouched_ || reportAllBands_ || count == 0) {
        count = 0;
        return nullptr;
    }
    return draw.RedrawCounts();
}

void TZanScript::UpdateCursorLayers(uint32_t elapsed)
{
    const TScriptRoutine* routine = thread_.CurrentRoutine();
    const int state = routine ? routine->WaitState : 0;
    const bool timed = routine && routine->WaitTime > 0;
    const int mode = PlayModeValue;
    // The motion label follows the wait state and play mode. Wait state 4 with no wait time picks
    // *OnClick in mode 0 and *OnAuto in mode 2, state 9 picks *OnButton in any mode, and any other
    // combination keeps *Default.
    std::string_view label = "*Default";
    if (state == 3 && mode == 0) label = "*OnWait";
    else if (state == 4 && !timed && mode == 0) label = "*OnClick";
    else if (((state == 4 && !timed) || state == 8) && mode == 2) label = "*OnAuto";
    else if (state == 7 && mode == 0) label = "*OnMessage";
    else if (state == 8 && mode == 0) label = "*OnScroll";
    else if (state == 9) label = "*OnButton";
    else if (state == 10 && mode == 0) label = "*OnWave";
    TImageLib& cursor = *cursors_[0];
    // Falls back to *Default when the cursor has no motion for the chosen label.
    if (!cursor.SetMotionByLabel(label, false)) cursor.SetMotionByLabel("*Default", false);
    TARGB8888CellDraw* draw = &graphic_->CellDraw();
    cursor.Update(draw, elapsed);
    // The second cursor only advances; its motion is never chosen here.
    cursors_[1]->Update(draw, elapsed);
    if (SceneSkipActive) sceneSkip_->Update(draw, elapsed);
}

void TZanScript::PointerPosition(int& x, int& y) const
{
    // Both coordinates are 0 when there is no input service.
    x = services_.Input ? services_.Input->PointerX() : 0;
    y = services_.Input ? services_.Input->PointerY() : 0;
}

void TZanScript::DeclareBuiltInObjects()
{
    if (!objects_) return;
    TValue& store = calc_.GameStore();
    for (const TBuiltInObject& object : objects_->BuiltInObjects()) {
        TArraySizes sizes;
        sizes.D1 = object.count;
        // Each built-in object becomes a readable one-dimensional object array in the game store,
        // sized by its count.
        store.Declare(object.variable, object.kind, false, VariableReadable, ElementObject, 0, sizes);
    }
}

// The back buffer itself: presentation reads the bands where they were
// drawn.
platform::FrameView TZanScript::Graphic() const
{
    // Reads the back buffer for presentation. MutableGraphic instead hands out the cell draw's
    // target for writing.
    const TALSGBitmap* buffer = graphic_->BackBuffer().Buffer();
    if (!buffer || buffer->Width() <= 0 || buffer->Height() <= 0) return {};
    return {buffer->Row(0), buffer->Width(), buffer->Height(), buffer->StridePixels()};
}

platform::MutableFrame TZanScript::MutableGraphic()
{
    TALSGBitmap* buffer = graphic_->CellDraw().MutableTarget().Buffer();
    if (!buffer || buffer->Width() <= 0 || buffer->Height() <= 0) return {};
    // Marks the pixels as touched, so the next RenderScene invalidates every cell and BandRedraws
    // reports no counts until a frame has been shown again.
    graphicTouched_ = true;
    return {buffer->Row(0), buffer->Width(), buffer->Height(), buffer->StridePixels()};
}

TZanScript::~TZanScript()
{
    // Written under the same name that Initialize loads.
    SaveSystemData("SystemData.dat");
}

bool TZanScript::Initialize(TZanScript* partner, TZanScriptServices services)
{
    services_ = std::move(services);
    path_.SetTrace(services_.PathTrace);
    // Without a read-text log nobody needs to hear of each line.
    reader_.OnLabelLine = nullptr;
    if (services_.ReadLog)
        reader_.OnLabelLine = [this](std::string_view key, int offset) { ReadLineLogged(key, offset); };
    // Only logs, to stderr, when a resume lands at a different offset from the one saved.
    reader_.OnResumeMoved = [](std::string_view label, int offset, int savedOffset) {
        std::fprintf(stderr, "save: resumed %.*s at +%d (saved +%d)\n", static_cast<int>(label.size()),
                     label.data(), offset, savedOffset);
    };
    // A failing save-folder check returns false before seeding, loading or Reset, and initialised_
    // stays unset.
    if (services_.EnsureSaveFolder && !services_.EnsureSaveFolder()) return false;
    random_.Seed(MillisecondSeed());
    LoadSceneSkipOverlay();
    partner_ = partner;
    // Only a script without a partner owns system data; a partner script instead reads its
    // partner's system store, which is set after Reset.
    if (!partner_) {
        systemData_.emplace(config_.CodeKey);
        LoadSystemData("SystemData.dat");
    }
    Reset();
    if (partner_) calc_.SetSystemStoreOverride(&partner_->calc_.SystemStore());
    initialised_ = true;
    return true;
}

void TZanScript::LoadSceneSkipOverlay()
{
    TGameData* data = config_.Images.data;
    if (!data) return;
    const char* debugSkip = "System\\etc\\DebugSkip.b";
    // The debug overlay is used whenever the game data resolves its name; otherwise the normal
    // scene-skip overlay is loaded.
    sceneSkip_->Load(!data->ResolveName(debugSkip).empty() ? debugSkip : "System\\SceneSkip\\SceneSkip.b");
}

void TZanScript::Reset()
{
    if (services_.OnReset) services_.OnReset();
    FrameEventLabel.clear();
    calc_.ResetVariables();
    if (objects_) objects_->Reset();
    for (auto& cursor : cursors_) cursor->Reset();
    DeclareBuiltInObjects();
    reader_.Clear();
    reader_.ClearReplacements();
    path_.Clear();
    camera_.ResetCamera();
    keyMap_.ClearKeys();
    textInput_.Reset();
    thread_.Clear();
    // A fresh thread holds one routine with one block in the Call state.
    thread_.AddNew().AddNew().BlockState = static_cast<uint8_t>(TBlockState::Call);
    PlayModeValue = 0;
    CommandsPerFrame = 65536;
    ActOnPartner = 0;
    LockFlags = AllLocks;
    CustomMask = 0x0FFFFFFF;
    InputMask = DrawMask = 0xFFFFFF;
    SceneSkipActive = false;
    SceneSkipAvailable = false;
    graphic_->Reset();
    UserClick = false;
    PauseFrames = DropNextTime = ExtraTime = Clock = 0;
    block_.Reset();
    fileLogFilter_ = {};
    descriptions_ = {};
    readLogSuppressed_ = false;
    heldTime_ = 0;
    clickCooldown_ = 0;
}

void TZanScript::Report(std::string_view message)
{
    // Set even without a host; RunCall stops stepping as soon as it is set.
    errorRaised_ = true;
    if (host_) host_->ReportScriptErrorAt(message, reader_.ErrorPlace());
}

TScriptRoutine& TZanScript::EnsureRoutine()
{
    // Builds a routine and a block when either is missing, so the reference returned always has at
    // least one block.
    if (thread_.Count() == 0) thread_.AddNew().AddNew().BlockState = 1;
    TScriptRoutine& routine = *thread_.CurrentRoutine();
    if (routine.Count() == 0) routine.AddNew().BlockState = 1;
    return routine;
}

uint32_t TZanScript::CommandCode(std::string_view token)
{
    // Only the backslash and up to four characters after it count, lower-cased: "\\Wait" and
    // "\\WAITX" both give the code of "wait", and "\\ab" gives that of "ab". Text without a
    // leading backslash gives 0.
    if (token.empty() || token[0] != '\\') return 0;
    const std::string lower = LowerText(token.substr(1, std::min<size_t>(token.size() - 1, 4)));
    return PackCommand(lower);
}

std::unique_ptr<TParsedCommand> TZanScript::ParseCommand(std::string_view text, bool braceWords)
{
    auto command = std::make_unique<TParsedCommand>();
    TArguments& args = command->Args;
    SplitArgumentsInto(text, ',', TParsedCommand::MinEntries, braceWords, args);
    // Padding to MinEntries lets callers index args up to that count. ArgEnd then drops trailing
    // empty entries, so ["\\a","1","",""] gives ArgEnd 2, and Compiled gets a slot only for those
    // arguments.
    if (args.size() < TParsedCommand::MinEntries) args.resize(TParsedCommand::MinEntries);
    command->Code = CommandCode(args[0]);
    command->ArgEnd = args.size();
    while (command->ArgEnd > 0 && args[command->ArgEnd - 1].empty())
        --command->ArgEnd;
    command->Compiled.resize(std::min(command->ArgEnd, TParsedCommand::MinEntries));
    command->Text = text;
    return command;
}

TParsedCommand& TZanScript::Parse(std::string_view text)
{
    if (const auto it = parsed_.find(text); it != parsed_.end()) return *it->second;
    // Entries are never freed while a command runs, so the reference stays
    // good through nested execution.
    if (parsed_.size() >= ParseCacheLimit && executing_ == 0) parsed_.clear();
    const auto placed = parsed_.emplace(std::string(text), nullptr).first;
    // ParseCommand gets the key string stored in the map, not the caller's text.
    placed->second = ParseCommand(placed->first, config_.Settings.OldStringWordEnable);
    return *placed->second;
}

void TZanScript::KeepLastLine()
{
    // Nothing to do when lastLine_ already views the copy.
    if (lastLine_.data() == lastLineCopy_.data()) return;
    lastLineCopy_.assign(lastLine_);
    lastLine_ = lastLineCopy_;
}

TReturnValue TZanScript::EvaluateArgument(const TArguments& a, size_t i, bool withText)
{
    // The compiled form is cached only for the arguments of the command now running and only
    // within Compiled's slots; anything else is evaluated fresh each time.
    if (current_ && &current_->Args == &a && i < current_->Compiled.size()) {
        std::shared_ptr<void>& compiled = current_->Compiled[i];
        return withText ? calc_.Evaluate(a[i], Level(), compiled)
                        : calc_.EvaluateNumber(a[i], Level(), compiled);
    }
    return calc_.Evaluate(a[i], Level());
}

void TZanScript::ClearResults(bool strings, bool integers, bool objects)
{
    TValue& store = calc_.GameStore();
    if (strings) store.ResetVariable("ResultStr", 0, true);
    if (integers) store.ResetVariable("ResultInt", 0, true);
    if (objects) store.ResetVariable("ResultObj", 0, true);
}

bool TZanScript::LabelLine(const TArguments& a)
{
    // A label line starts with "@@" and has at least one more character; "@@" alone is not one.
    if (a[0].size() <= 2 || a[0][0] != '@' || a[0][1] != '@') return false;
    // A label inside a nested block is reported but still passed.
    if (CurrentRoutine().Count() > 1) Report(msg::LabelInBlock);
    LabelPassed();
    return true;
}

void TZanScript::LabelPassed()
{
    const std::string file = reader_.LabelFile(reader_.CurrentLabelName());
    // The path keeps its trailing backslash: "a\\b\\c.s" gives "a\\b\\". A name with no backslash
    // gives an empty path.
    const size_t slash = file.find_last_of('\\');
    calc_.GameStore().SetString("SelfFileName", 0, file);
    calc_.GameStore().SetString(
        "SelfFilePath", 0, slash == std::string::npos ? std::string() : file.substr(0, slash + 1));
}

void TZanScript::SendToTargets(uint32_t code, const TArguments& a, std::string_view line)
{
    const TScriptRoutine& routine = CurrentRoutine();
    if (routine.Targets[0].empty()) {
        Report(std::string(msg::UndefinedCommand) + std::string(line));
        Report(msg::NoTarget);
        return;
    }
    // With ActOnPartner set and a partner present, commands go to the partner's objects.
    TScriptObjects* objects = (ActOnPartner != 0 && partner_) ? partner_->objects_ : objects_;
    const std::array<std::string, 16> targets = routine.Targets; // a handler may change them
    for (const std::string& target : targets) {
        // Targets fill from the front, so the first empty one ends the list.
        if (target.empty()) break;
        std::string kind = "none";
        const TDispatchResult result =
            objects ? objects->DispatchFrom(*this, target, code, a, kind) : TDispatchResult::NotFound;
        if (result == TDispatchResult::NotFound) {
            Report(std::string(msg::UndefinedObject) + target);
        } else if (result == TDispatchResult::UnknownCommand) {
            Report(std::string(msg::UndefinedCommand) + std::string(line));
            Report(std::string(msg::ObjectLacksCommandHead) + kind +
                   std::string(msg::ObjectLacksCommandTail));
        }
    }
}

void TZanScript::ExecuteText(std::string_view text)
{
    // Each piece after the first is run as a command of its own with its backslash put back, and
    // empty pieces are skipped.
    const std::vector<std::string> pieces = SplitText("\\", text, true, 0, true);
    for (size_t i = 1; i < pieces.size(); ++i) {
        if (!pieces[i].empty()) ExecuteLine("\\" + pieces[i]);
    }
}

void TZanScript::RunEventLabel(std::string_view rawLabel, std::string_view label, bool asSubr,
                               std::string_view text)
{
    std::string_view chosen;
    // The "@@!" form is preferred; when neither label exists, nothing runs.
    if (!rawLabel.empty() && reader_.FindLabel(rawLabel) >= 0)
        chosen = rawLabel;
    else if (!label.empty() && reader_.FindLabel(label) >= 0)
        chosen = label;
    else
        return;
    // For the thread-stop event this builds \subr,@@!OnThreadStopEvent,self,"" when that label
    // exists.
    RunCall(std::string(asSubr ? "\\subr," : "\\sub,") + std::string(chosen) + ",self,\"" +
            std::string(text) + "\"");
}

void TZanScript::RunLabelCall(std::string_view label, std::string_view arguments)
{
    if (label.empty() || reader_.FindLabel(label) < 0) return;
    RunCall("\\subr," + std::string(label) + ",self," + std::string(arguments));
}

void TZanScript::RunCall(const std::string& call)
{
    TNestingGuard guard(*this);
    if (!guard.Entered()) return;
    // Steps commands until the thread falls back to its depth before the call, an error is raised,
    // the script ends, a wait state other than 0 or 1 appears, or 65537 commands have run.
    const int remembered = thread_.Count();
    ExecuteText(call);
    for (int i = 0; i < 65537 && thread_.Count() > remembered; ++i) {
        if (errorRaised_ || reader_.AtEnd()) break;
        const uint8_t state = CurrentRoutine().WaitState;
        if (state != 0 && state != 1) break;
        const std::string_view command = reader_.ReadCommand();
        ExecuteLine(command, reader_.LastCommandSlot());
    }
    // A routine left waiting is abandoned: return to where it was called.
    if (thread_.Count() > remembered) ReturnTo(remembered);
}

TReturnValue TZanScript::Evaluate(std::string_view text)
{
    return calc_.Evaluate(text, Level());
}

std::optional<int32_t> TZanScript::ReadInteger(std::string_view reference)
{
    const int level = Level();
    const TValueAdr adr = calc_.ParseReference(reference, false, level);
    const TReferenceHit hit = calc_.FindReference(adr.Name, level);
    // Gives nullopt for an unknown name or a value that is not an integer.
    if (hit.Store == StoreNone) return std::nullopt;
    TReturnValue value;
    if (!calc_.Store(hit.Store).ReadElement(hit.Index, adr.Index, false, value, true) ||
        !value.IsInteger())
        return std::nullopt;
    return value.Number;
}

bool TZanScript::WriteInteger(std::string_view reference, int32_t value)
{
    // Writes only where the reference already reads back as an integer.
    return ReadInteger(reference).has_value() && calc_.AssignInteger(reference, Level(), value);
}

bool TZanScript::SetInteger(std::string_view name, int element, int32_t value)
{
    return calc_.GameStore().SetInteger(name, element, value);
}

bool TZanScript::SetString(std::string_view name, int element, std::string_view value)
{
    return calc_.GameStore().SetString(name, element, value);
}

bool TZanScript::SetObject(std::string_view name, int element, std::string_view value)
{
    return calc_.GameStore().SetObject(name, element, value);
}

void TZanScript::SetPlayMode(int mode)
{
    // Any mode outside 0 to 4 becomes 0.
    PlayModeValue = static_cast<uint8_t>(mode >= 0 && mode <= 4 ? mode : 0);
}

bool TZanScript::AllowsPlayMode(int mode) const
{
    switch (mode) {
    case 0:
        return true;
    case 1:
        return (LockFlags & LockView) == 0;
    case 2:
        return (LockFlags & LockAuto) == 0;
    case 3:
    case 4: {
        if ((LockFlags & LockSkip) != 0) return false;
        const TScriptRoutine* routine = thread_.CurrentRoutine();
        // Wait state 9 (the *OnButton state) blocks both skip modes; mode 4 also needs the current
        // line to have been read before.
        if (routine && routine->WaitState == 9) return false;
        return mode == 3 || HasRead();
    }
    default:
        return false;
    }
}

void TZanScript::CancelPlayMode(bool)
{
    // The argument is ignored; every cancel returns to mode 0.
    PlayModeValue = 0;
}

void TZanScript::FireThreadStopEvent()
{
    RunEventLabel("@@!OnThreadStopEvent", "@@OnThreadStopEvent", true, {});
}

void TZanScript::FireThreadResumeEvent()
{
    RunEventLabel("@@!OnThreadResumeEvent", "@@OnThreadResumeEvent", true, {});
}

TSystemRequest TZanScript::TakeRequest()
{
    TSystemRequest request{PendingEvent, EventText};
    // Only the event is cleared; EventText stays until it is set again.
    PendingEvent = 0;
    return request;
}

TScriptPosition TZanScript::Position() const
{
    TScriptPosition position;
    const std::string label = reader_.CurrentLabelName();
    position.CurrentFile = reader_.LabelFile(label);
    // Line numbers are 1-based: the label's line in its file, plus the offset from the label, plus
    // 1.
    position.CurrentLine =
        std::to_string(reader_.LabelFileLine(label) + reader_.LineOffsetFromLabel() + 1);
    position.CurrentText = label;
    position.CommandText = LastLine();
    const std::string& loaded = reader_.CurrentFileName();
    // SameTextLower gives 0 on a match. When the current label is in the loaded file, the caller
    // is the current place itself.
    if (SameTextLower(position.CurrentFile, loaded) == 0) {
        position.CallerFile = position.CurrentFile;
        position.CallerLine = position.CurrentLine;
        position.CallerText = position.CurrentText;
        return position;
    }
    // Searches from the innermost routine and block for one whose label is in the loaded file;
    // when none is found, the caller line is "0" and CallerText stays empty.
    for (int r = thread_.Count() - 1; r >= 0; --r) {
        const TScriptRoutine& routine = *thread_.Item(r);
        for (int b = routine.Count() - 1; b >= 0; --b) {
            const TScriptBlock& block = *routine.Item(b);
            if (block.Label.empty() || SameTextLower(reader_.LabelFile(block.Label), loaded) != 0)
                continue;
            position.CallerFile = loaded;
            position.CallerLine =
                std::to_string(reader_.LabelFileLine(block.Label) + block.LineOffset + 1);
            position.CallerText = block.Label;
            return position;
        }
    }
    position.CallerFile = loaded;
    position.CallerLine = "0";
    return position;
}

void TZanScript::ReadLineLogged(std::string_view labelKey, int lineOffset)
{
    TLabelLog* log = services_.ReadLog;
    // Nothing is recorded while the log is suppressed.
    if (!log || readLogSuppressed_) return;
    // Skipping read text stops at the first line not read before.
    if (log->RecordLine(labelKey, lineOffset) && PlayModeValue == 4) CancelPlayMode(true);
}

bool TZanScript::HasRead() const
{
    const TLabelLog* log = services_.ReadLog;
    if (!log) return false;
    const auto& labels = reader_.Labels();
    const int index = reader_.CurrentLabel();
    if (index >= 0 && index < static_cast<int>(labels.size())) {
        const TLabelData& label = labels[static_cast<size_t>(index)];
        // The key is the label's file followed by its name, with the lines counted since that
        // label.
        return log->IsRead(label.File + label.Name, reader_.LinesSinceLabel());
    }
    // Between labels: the nearest routine whose first block holds a label.
    for (int r = thread_.Count() - 1; r >= 0; --r) {
        const TScriptRoutine& routine = *thread_.Item(r);
        if (routine.Count() == 0 || routine.Item(0)->Label.empty()) continue;
        const TScriptBlock& block = *routine.Item(0);
        // The label's key as the reader gives it (its file may be an
        // include); a label of another script file by the block's file.
        const int found = reader_.FindLabel(block.Label);
        const bool known = found >= 0 && found < static_cast<int>(labels.size()) &&
                           SameTextLower(block.File, reader_.CurrentFileName()) == 0;
        const std::string key = known ? labels[static_cast<size_t>(found)].File + labels[static_cast<size_t>(found)].Name
                                      : block.File + block.Label;
        return log->IsRead(key, block.LineOffset);
    }
    return false;
}

void TZanScript::FileResolved(std::string_view name)
{
    // Any non-zero LoggingOff stops the counting.
    if (!services_.FileLog || fileLogFilter_.LoggingOff != 0) return;
    CountFileUse(*services_.FileLog, fileLogFilter_.Patterns, name);
}

} // namespace tsukimi
