/*
 * Drives the main window through its life: the constructor installs default boot hooks and
 * script-error output, and Run loops over scripted and window events and calls AppIdle, whose
 * first pass runs BootEngine and whose later passes tick the engine system. Boot opens the packs,
 * reads the message table, game definition and user settings, then sizes and centres the window
 * and builds the display, sound, pack and engine system in that order. Any boot failure goes
 * through Halt, which ends the loop with status 1. Closing goes through FormClose, which may ask
 * the player, reset the game or call a script label instead of allowing it. FormDestroy saves the
 * user settings, deletes the backup save and releases the parts at most once, at the end of Run or
 * from the destructor.
 */
#include "shell/Form1.h"
#include "data/TextReplace.h"

#include "data/TextHelpers.h"
#include "graphics/IcoDecoder.h"
#include "platform/process/ShutdownSignal.h"
#include "platform/system/Processor.h"
#include "platform/system/TextCodec.h"
#include "shell/DirectXPack.h"
#include "shell/DisplayLog.h"
#include "shell/EngineTexts.h"
#include "shell/LooseScriptNotice.h"
#include "shell/PlayerFolder.h"
#include "shell/ScriptErrorLine.h"
#include "shell/SystemConfig.h"
#include "shell/TaskTray.h"
#include "sound/DDSD7.h"
#include "sound/VorbisFileDLL.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tsukimi {
namespace {

// The shortest gap in milliseconds between two tray polls in PollTray, so the minimised state is
// checked at most twice a second.
constexpr uint32_t kTrayPollMs = 500;

// A game-relative name in UTF-8 with "/" separators.
std::string SlashSeparated(std::string text)
{
    // Only backslashes change; a name with no backslash comes back as it was, ready for
    // GameFolderPath to append after a "/".
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

} // namespace

int FilterWindowKey(int virtualKey)
{
    // Any other code, including 0 and negative values, passes through unchanged.
    switch (virtualKey) {
    case 121: // F10
    case 18:  // Alt
    case 91:  // left Windows
    case 92:  // right Windows
    case 93:  // Applications
        return 0;
    default: return virtualKey;
    }
}

TForm1::TForm1(platform::Platform& platform, TZanSystemParts parts)
    : platform_(platform), parts_(std::move(parts)), dialogs_(*platform.dialogs, appTitle_, platform.modal.get()),
      gameData_(std::make_unique<TGameData>(*platform.files))
{
    // By default this ends the whole process; tests swap it so a checksum failure or a failed
    // back-buffer reset can be observed without exiting.
    HaltProcess = [](int status) { std::exit(status); };
    // Set before OnScriptError so the default output below formats file names and glosses with
    // this style.
    errorStyle_ = {platform.files.get(), WantsEnglishGlosses()};
    // The lambda captures this, so it reads errorStyle_ as it stands at each error, not as it was
    // here.
    OnScriptError = [this](const TSourcePlace& place, std::string_view message) {
        std::fputs(ScriptErrorLine(place, message, errorStyle_).c_str(), stderr);
    };
    gameData_->SetLooseScriptNotice(LooseScriptNoticeToStderr(*platform.files));
    InstallDefaultHooks();
    // Starting the throttle here makes PollTray's first check measure from construction rather
    // than from clock zero.
    lastTrayPoll_ = platform_.clock->Now();
}

TForm1::~TForm1()
{
    // A halted run skips the orderly shutdown, so after a boot failure no settings are written and
    // the backup save is left in place.
    if (!destroyed_ && !halted_)
        FormDestroy();
    // Cleared even when FormDestroy was skipped: the logger lambda captures this, and the
    // presenter belongs to the platform, not to this form.
    platform_.presenter->Log = nullptr;
}

namespace {

// Resolved against the game folder's file system, not the packs; MovePlayerFilesIfReadOnly may
// redirect its writes.
constexpr char kUserSettingsFile[] = "GameData\\System\\config.txt";

std::string AsText(const TMemoryStream& stream)
{
    // The bytes are copied unchanged, so the text keeps the pack's own encoding; nothing is
    // converted here.
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size());
}

} // namespace

void TForm1::InstallDefaultHooks()
{
    hooks_.ProcessorCheck = [] { return platform::ProcessorHasMmx(); };
    // At least one opened pack counts as success; a count of zero becomes false.
    hooks_.OpenGameData = [this] { return gameData_->OpenPacks("GameData\\") > 0; };
    hooks_.MessageText = [this]() -> std::optional<std::string> {
        // The .dat name is tried first and the .txt one only when it is absent; if neither is
        // found the result is nullopt.
        for (const char* name : {"System\\etc\\Message.dat", "System\\etc\\Message.txt"})
            if (auto data = gameData_->LoadData(name))
                return AsText(*data);
        return std::nullopt;
    };
    hooks_.LoadGameDefinition = [this] { return LoadEngineFiles(); };
    hooks_.LoadUserSettings = [this] { LoadUserSettingsFile(); };
    // Installing the failure callback together with the flag ties every checksum failure to
    // ShowCrcError, which ends the process.
    hooks_.SetCrcCheck = [this](bool on) {
        gameData_->SetCrcCheck(on);
        gameData_->SetCrcFailure([this](const std::string& entry) { ShowCrcError(entry); });
    };
    // A name counts as present when ResolveName finds an entry for it; an empty result means
    // absent.
    hooks_.DataExists = [this](std::string_view name) { return !gameData_->ResolveName(name).empty(); };
    hooks_.WriteUserSettings = [this] { SaveUserSettingsFile(); };
    hooks_.CloseGameData = [this] { gameData_->ClosePacks(); };
}

bool TForm1::LoadEngineFiles()
{
    // Without Game.dat nothing else here runs: the lower-case mode, the defaults and the icon are
    // all left as they were.
    auto definition = gameData_->LoadData("System\\etc\\Game.dat");
    if (!definition)
        return false;
    ReadGameDefinition(TSettingsText(AsText(*definition)), settings_.Game);
    // The game definition picks how names are lower-cased for later lookups: Ansi mode when the
    // old pack flag is set, ASCII otherwise.
    SetLowerTextMode(settings_.Game.OldFilePackMBCSMode ? LowerMode::Ansi : LowerMode::Ascii);
    // Config.txt in the packs supplies the defaults; it is optional, and when missing
    // settings_.Defaults stays untouched.
    if (auto defaults = gameData_->LoadData("System\\etc\\Config.txt"))
        ReadUserSettings(TSettingsText(AsText(*defaults)), settings_.Defaults);
    LoadIcon();
    return true;
}

void TForm1::LoadIcon()
{
    // A missing or damaged icon leaves the standard one.
    auto data = gameData_->LoadData("system\\etc\\icon.ico");
    if (!data)
        return;
    // A file that fails to decode is skipped silently too, and the window keeps its current icon.
    if (auto icon = DecodeIco(data->Bytes()))
        platform_.window->SetIcon(icon->Pixels.data(), icon->Width, icon->Height);
}

void TForm1::LoadUserSettingsFile()
{
    // A missing file leaves settings_.User as it was, so the pack defaults and earlier values
    // stand.
    if (auto bytes = platform_.files->ReadAll(kUserSettingsFile))
        ReadUserSettings(TSettingsText(std::string(bytes->begin(), bytes->end())), settings_.User);
}

void TForm1::SaveUserSettingsFile()
{
    auto& files = *platform_.files;
    std::string old;
    if (auto bytes = files.ReadAll(kUserSettingsFile))
        old.assign(bytes->begin(), bytes->end());
    // Starting from the old file's text lets WriteUserSettings update it in place; with no old
    // file it starts from no text.
    TSettingsText text(old);
    WriteUserSettings(text, settings_.User);
    const std::string out = text.Text();
    // Written through the safe replace: a failed write keeps the old file.
    files.MakeFolders("GameData\\System");
    files.Replace(kUserSettingsFile, std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
}

std::string TForm1::GameFolderPath(std::string_view below) const
{
    // Example: root "/games/x" and "SaveData" give "/games/x/SaveData"; a root already ending in
    // "/" gets no second slash, an empty `below` returns the root alone, and an empty root returns
    // `below` alone.
    std::string path = platform_.files->RootPath();
    if (!below.empty()) {
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += below;
    }
    return path;
}

void TForm1::ShowCrcError(const std::string& entry)
{
    // The "%%%n" marker joins message and entry; the console copy turns it into a space and
    // converts it to UTF-8, while the dialog gets the raw text.
    const std::string text = messages_.Get("CRCCHECKERROR") + "%%%n" + entry;
    std::fprintf(stderr, "tsukimi: %s\n", platform::SjisToUtf8(ReplaceAllIgnoreCase(text, "%%%n", " ")).c_str());
    std::fprintf(stderr, "tsukimi: %s: the pack entry %s fails its checksum\n", GameFolderPath("GameData").c_str(),
                 platform::SjisToUtf8(entry).c_str());
    // The dialog comes first; HaltProcess then ends the process, so nothing after a checksum
    // failure runs unless a test has replaced it.
    dialogs_.ShowDialog1("", text, messages_.Get("OK"));
    Halt(text);
    HaltProcess(1);
}

void TForm1::Halt(const std::string& text)
{
    // This only sets flags; Run and AppIdle stop on halted_, and the destructor then skips
    // FormDestroy.
    halted_ = true;
    haltText_ = text;
}

void TForm1::HaltWithText(const char* text, const std::string& english)
{
    // Headless runs print only the English line; the button label is the literal "OK" because this
    // path also serves failures that come before the message table is loaded.
    if (!platform_.headless)
        std::fprintf(stderr, "tsukimi: %s\n", platform::SjisToUtf8(ReplaceAllIgnoreCase(text, "%%%n", " ")).c_str());
    std::fprintf(stderr, "tsukimi: %s\n", english.c_str());
    dialogs_.ShowDialog1("", text, "OK");
    Halt(text);
}

void TForm1::HaltWithKey(const char* key, const std::string& english)
{
    const std::string text = messages_.Get(key);
    // A key with no message falls back to the key itself, printed even in headless runs, so
    // standard error still names the error.
    if (!platform_.headless || text.empty()) {
        const std::string shown = text.empty() ? std::string(key)
                                               : platform::SjisToUtf8(ReplaceAllIgnoreCase(text, "%%%n", " "));
        std::fprintf(stderr, "tsukimi: %s\n", shown.c_str());
    }
    std::fprintf(stderr, "tsukimi: %s\n", english.c_str());
    dialogs_.ShowDialog1("", text, messages_.Get("OK"));
    // With no message for the key, the halt text is the key, so HaltText() still names the error.
    Halt(text.empty() ? std::string(key) : text);
}

void TForm1::BootEngine()
{
    auto& window = *platform_.window;
    // Each failing step halts and returns at once; bootState_ stays 0, and halted_ keeps AppIdle
    // from trying the boot again.
    if (!hooks_.ProcessorCheck())
        return HaltWithText(texts::kNeedMmx, "this processor lacks the MMX instructions the engine needs");
    if (!hooks_.OpenGameData()) {
        const std::string& why = gameData_->LastError();
        // An error text mentioning no pack found, or none at all, gives the folder and the pack
        // names searched; any other text is treated as a path, e.g. "GameData\data3.pack" becomes
        // the root plus "/GameData/data3.pack".
        return HaltWithText(texts::kNoPackageData,
                            why.find("no pack found") != std::string::npos || why.empty()
                                ? "no pack found in " + GameFolderPath("GameData") + " (data0.pack .. data15.pack)"
                                : GameFolderPath(SlashSeparated(platform::SjisToUtf8(why))));
    }
    // A missing message table is tolerated; later HaltWithKey calls fall back to the key when a
    // message is empty.
    if (auto text = hooks_.MessageText())
        messages_.Load(*text);
    if (!hooks_.LoadGameDefinition())
        return HaltWithText(texts::kNoGameDefinition,
                            "no pack in " + GameFolderPath("GameData") + " holds System\\etc\\Game.dat");
    // appTitle_ has to be set before MovePlayerFilesIfReadOnly, which names the player's folder
    // after it.
    appTitle_ = settings_.Game.GameTitle;
    window.SetCaption(appTitle_);
    MovePlayerFilesIfReadOnly();
    // The system-information, Ogg Vorbis and regular-expression libraries
    // are part of the engine here; those steps cannot fail.
    TVorbisFileDLL::Instance().LoadLibraryFile("DLL\\wuvorbis.dll");
    // Half-written files of a run that was killed while saving.
    for (const char* folder : {"", "SaveData", "GameData\\System"})
        platform_.files->RemoveStaleTemporaries(folder);
    // Loaded after the game definition and before the checksum switch, because the switch reads
    // settings_.User.CRCCheck.
    hooks_.LoadUserSettings();
    hooks_.SetCrcCheck(settings_.User.CRCCheck == 1);

    const platform::Size desktop = window.DesktopSize();
    // The screen size is normalised before it sets the client area.
    TDirectXPack::NormaliseScreenSize(settings_.Game);
    window.SetClientSize(settings_.Game.ScreenWidth, settings_.Game.ScreenHeight);
    const platform::Size client = window.ClientSize();
    // The window is centred using the client size it really got; e.g. a 1920×1080 desktop and a
    // 640×480 client put its corner at (640, 300).
    window.SetPosition((desktop.width - client.width) / 2, (desktop.height - client.height) / 2);
    window.Show();
    // With no engine system yet this paint only clears the presenter; the 100 ms pause follows it.
    FormPaint();
    platform_.clock->Sleep(100);

    const char* logSwitch = std::getenv("TSUKIMI_DISPLAY_LOG");
    // Any non-empty value whose first character is not '0' turns the log on, e.g. "1" or "yes";
    // "0" or "00" leave it off.
    displayLog_ = std::make_unique<TDisplayLog>(*platform_.files, logSwitch && *logSwitch && *logSwitch != '0');
    // The lambda captures this, which is why FormDestroy and the destructor clear it again.
    platform_.presenter->Log = [this](const std::string& text) { displayLog_->Write(text); };
    if (!platform_.presenter->Ready())
        return HaltWithKey("DirectDrawERROR", "the display could not be opened");
    if (!InitialiseSound())
        return HaltWithKey("DirectSoundERROR", "no sound device could be opened");
    // The pack gets pointers to dialogs_ and messages_, which live as long as this form.
    pack_ = std::make_unique<TDirectXPack>(window, *platform_.presenter, settings_, &dialogs_, &messages_);
    pack_->SetDesktopSize(desktop);
    pack_->ApplyScreenMode();

    // dsound_ exists at this point because InitialiseSound succeeded; the engine system shares the
    // form's settings, messages, dialogs and title.
    TZanSystemEnvironment env{platform_, settings_, messages_, dialogs_, appTitle_, gameData_.get(), dsound_.get()};
    system_ = std::make_unique<TZanSystem>(env, parts_);
    system_->KeepPresentedFrames(keepFrames_);
    system_->CloseWindow = [this] { Close(); };
    // A failed back-buffer reset records its halt text and then ends the process with status 1.
    system_->Halt = [this] {
        Halt(messages_.Get("BackBufferResetERROR"));
        HaltProcess(1);
    };
    system_->DataExists = hooks_.DataExists;
    // Forwarding through the member at call time means a replacement set after boot still takes
    // effect; an empty one drops the error.
    system_->OnScriptError = [this](const TSourcePlace& place, std::string_view message) {
        if (OnScriptError)
            OnScriptError(place, message);
    };
    // On failure the half-built system is dropped so the shutdown never uses it; the message
    // blames the save folder.
    if (!system_->Setup(*pack_)) {
        system_.reset();
        return HaltWithKey("EngineSetupERROR",
                           GameFolderPath("SaveData") + ": the save folder could not be created");
    }
    system_->ActiveCallback = [this](bool active) { SystemActiveChanged(active); };
    tray_ = std::make_unique<TTaskTray>();
    tray_->MinimiseCallback = [this](bool iconic) { TrayIconicChanged(iconic); };
    // The first poll reports the window's current minimised state at once.
    tray_->Poll(window.IsMinimised());
    window.Show();
    // From here on AppIdle ticks the engine and Run counts passes.
    bootState_ = 1;
    system_->Start();
}

// Boot step 14. A desktop without a working sound server still plays the
// game: the failure is logged, and a silent device takes the samples in real
// time (waits on sound still end). TSUKIMI_REQUIRE_AUDIO=1 makes it fatal.
bool TForm1::InitialiseSound()
{
    // A platform that already supplies audio skips both the SDL attempt and the silent fallback.
    if (!platform_.audio) {
        std::string error;
        platform_.audio = platform::OpenSdlAudio(&error);
        if (!platform_.audio) {
            const std::string text = messages_.Get("DirectSoundERROR");
            const std::string shown = text.empty() ? std::string("DirectSoundERROR") : text;
            std::fprintf(stderr, "tsukimi: %s (%s)\n",
                         platform::SjisToUtf8(ReplaceAllIgnoreCase(shown, "%%%n", " ")).c_str(), error.c_str());
            // Besides standard error, the failure is appended to ERRORLOG.txt as a CRLF-ended
            // line.
            const std::string line = "[ERROR] " + shown + "\r\n";
            platform_.files->Append("ERRORLOG.txt",
                                    std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
            const char* require = std::getenv("TSUKIMI_REQUIRE_AUDIO");
            // Only the exact value "1" makes it fatal; boot then halts with DirectSoundERROR.
            if (require && std::string_view(require) == "1")
                return false;
            platform_.audio = platform::CreateSilentAudio();
            platform_.window->SetCaption(appTitle_ + " (no sound device)");
        }
    }
    // AudioReady gets whichever output was chosen, real or silent.
    if (audioReady_)
        audioReady_(*platform_.audio);
    const char* logSwitch = std::getenv("TSUKIMI_SOUND_LOG");
    const bool log = logSwitch && *logSwitch && *logSwitch != '0';
    soundLog_ = std::make_unique<TDisplayLog>(*platform_.files, log, "ddsd.debug");
    dsound_ = std::make_unique<TDDSD7>(platform_.audio.get(), 16);
    // Halting on error is always on; logging is added only when the sound log switch is on.
    dsound_->DebugOption = static_cast<uint8_t>(dsoHaltOnError | (log ? dsoLog : 0));
    dsound_->StickyFocus = settings_.User.DirectSoundStickFocus == 1;
    dsound_->Log = [this](std::string_view text) { soundLog_->Write(text); };
    // A false return makes BootEngine halt with DirectSoundERROR.
    if (!dsound_->Initialize())
        return false;
    // The component starts with the window's current focus; SystemActiveChanged keeps it in step
    // afterwards.
    dsound_->SetWindowActive(platform_.window->IsActive());
    return true;
}

void TForm1::MovePlayerFilesIfReadOnly()
{
    auto& files = *platform_.files;
    if (files.RootWritable())
        return;
    // Unset variables are passed as empty strings; an empty folder from PlayerDataFolder means no
    // player folder could be chosen.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::string folder = PlayerDataFolder(appTitle_, files.RootPath(), xdg ? xdg : "", home ? home : "");
    if (!folder.empty() && files.RedirectWrites(folder))
        std::fprintf(stderr, "tsukimi: the game folder cannot be written; saves and settings go to %s\n", folder.c_str());
    else
        std::fprintf(stderr, "tsukimi: the game folder cannot be written, nor %s; nothing will be saved\n",
                     folder.empty() ? "a folder of the player's" : folder.c_str());
}

void TForm1::AppIdle()
{
    if (closed_ || halted_)
        return;
    // busy_ guards against re-entry: an idle pass reached while another runs, e.g. during the exit
    // dialog, only sleeps 4 ms.
    if (busy_) {
        platform_.clock->Sleep(4);
        return;
    }
    busy_ = 1;
    if (tray_)
        tray_->SetMode(static_cast<uint8_t>(std::clamp(settings_.User.TaskTrayMode, 0, 255)));
    if (closeNow_ == 1) {
        Close();
        busy_ = 0;
        return;
    }
    // The boot runs on the first idle pass only; after a failed boot halted_ stops every later
    // pass.
    if (bootState_ == 0)
        BootEngine();
    if (bootState_ == 1 && !halted_) {
        PollTray();
        // A tick result of 2 closes without asking, since closeNow_ makes FormClose skip the
        // dialog and the close label.
        if (system_->Tick() == 2) {
            closeNow_ = 1;
            Close();
        }
    }
    busy_ = 0;
}

void TForm1::PollTray()
{
    const uint32_t now = platform_.clock->Now();
    // Unsigned subtraction keeps the gap right across the clock wrapping, e.g. last 0xFFFFFF00 and
    // now 0x100 give 512.
    if (now - lastTrayPoll_ < kTrayPollMs)
        return;
    lastTrayPoll_ = now;
    tray_->Poll(platform_.window->IsMinimised());
}

void TForm1::Dispatch(const platform::Event& event)
{
    using platform::EventKind;
    switch (event.kind) {
    case EventKind::Close: Close(); break;
    case EventKind::Expose:
        // The client area may have a new size (full screen arrives late on
        // some desktops): the picture's place follows it.
        if (pack_)
            pack_->UpdateGameRect();
        FormPaint();
        break;
    default:
        // Input before boot is dropped, as there is no engine system to take it.
        if (system_)
            system_->Input().Apply(event);
        break;
    }
}

void TForm1::FormPaint()
{
    if (system_)
        system_->Paint();
    else
        platform_.presenter->Clear();
}

bool TForm1::Close()
{
    // Once closed it returns true without asking again; a refusal from FormClose leaves the window
    // open.
    if (closed_)
        return true;
    if (!FormClose())
        return false;
    closed_ = true;
    return true;
}

bool TForm1::FormClose()
{
    bool allow = true;
    const auto& game = settings_.Game;
    // closeNow_ of 1 (a quitting tick, SetCloseNow or the frame limit) skips both the question and
    // the close label.
    if (closeNow_ != 1) {
        if (game.FormCloseEventLabel.empty()) {
            busy_ = 1;
            // busy_ is held while the modal dialog runs, so idle passes reached from inside it
            // only sleep.
            const int answer = dialogs_.ShowExitDialog("", messages_.Get("APPCLOSE_Text"), messages_.Get("APPCLOSE_Exit"),
                                                       messages_.Get("APPCLOSE_Reset"), messages_.Get("APPCLOSE_Cancel"));
            busy_ = 0;
            // -1 is cancel and 0 is reset, and both keep the window open; any other answer allows
            // the close.
            if (answer == -1) {
                allow = false;
            } else if (answer == 0) {
                if (system_)
                    system_->ResetGame();
                allow = false;
            }
            // Input gathered while the dialog was open is cleared so it doesn't reach the game.
            if (system_)
                system_->Input().Clear();
        } else if (system_) {
            // With a close label set, the script handles the request and the window stays open;
            // during a movie the label is not called.
            if (!system_->GameScript().MovieRunning())
                system_->CallSystemLabel(game.FormCloseEventLabel);
            allow = false;
        }
    }
    // With a free label, closing needs the game to be at that label in Startup.s; otherwise the
    // game is reset there and the close refused, with closeNow_ cleared so the label's own close
    // request is not forced through.
    if (!game.FormFreeEventLabel.empty() && allow && system_ && bootState_ == 1) {
        auto& script = system_->GameScript();
        const bool there = EqualsIgnoreAsciiCase(script.CurrentFile(), "Startup.s") &&
                           script.CurrentLabel() == game.FormFreeEventLabel;
        if (!there) {
            allow = false;
            closeNow_ = 0;
            system_->ResetGame(game.FormFreeEventLabel, "Startup.s");
        }
    }
    return allow;
}

void TForm1::SystemActiveChanged(bool active)
{
    if (dsound_)
        dsound_->SetWindowActive(active);
    const auto& user = settings_.User;
    // On activation either setting can resume the engine; on deactivation only DeactiveSystemStop
    // pauses it.
    if (active) {
        if (user.DeactiveSystemStop == 1)
            system_->SetRunning(true);
        if (user.MinimizeSystemStop == 0)
            system_->SetRunning(true);
    } else if (user.DeactiveSystemStop == 1) {
        system_->SetRunning(false);
    }
}

void TForm1::TrayIconicChanged(bool iconic)
{
    const uint8_t value = iconic ? 1 : 0;
    // Repeated reports of the same state are ignored, so each label fires once per change.
    if (value == lastIconic_ || !system_)
        return;
    const auto& user = settings_.User;
    const auto& game = settings_.Game;
    // Minimising pauses the engine only when deactivation isn't already set to pause it.
    if (user.DeactiveSystemStop == 0 && (game.MinimizeSystemStop == 1 || user.MinimizeSystemStop == 1))
        system_->SetRunning(!iconic);
    if (iconic && !game.FormMinimizeEnableEventLabel.empty())
        system_->CallSystemLabel(game.FormMinimizeEnableEventLabel);
    if (!iconic && !game.FormMinimizeDisableEventLabel.empty())
        system_->CallSystemLabel(game.FormMinimizeDisableEventLabel);
    lastIconic_ = value;
}

void TForm1::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    if (system_) {
        // The last frame is copied before the system is released so LastPixels and LastSize stay
        // readable afterwards.
        lastPixels_ = system_->PresentedPixels();
        lastSize_ = system_->PresentedSize();
    }
    if (system_ && BeforeShutdown)
        BeforeShutdown(*system_);
    // Settings are written only when boot got far enough to build both the pack and the system.
    if (system_ && pack_)
        hooks_.WriteUserSettings();
    if (system_)
        system_->GameScript().DeleteSaveFile("BackUpSaveData.svd");
    // The order is fixed: the engine system first, then the display pack, tray and sound, and the
    // game data closed last.
    system_.reset();
    pack_.reset();
    tray_.reset();
    dsound_.reset();
    platform_.presenter->Log = nullptr;
    hooks_.CloseGameData();
}

int TForm1::Run(const TRunOptions& options)
{
    uint64_t ticks = 0;
    // UINT64_MAX marks no pass delivered yet, so the scripted events for pass 0 arrive on the
    // first loop.
    uint64_t delivered = UINT64_MAX;
    keepFrames_ = options.KeepFrames;
    audioReady_ = options.AudioReady;
    while (!closed_ && !halted_) {
        // A termination signal: shut down in order without asking.
        if (platform::ShutdownRequested()) {
            closed_ = true;
            break;
        }
        // Scripted events and modal answers for a pass are delivered once, even while passes
        // repeat during boot, since ticks only advance once bootState_ is 1.
        if (delivered != ticks) {
            delivered = ticks;
            for (const auto& event : options.Input.EventsFor(ticks)) {
                if (options.PlayerEvent)
                    options.PlayerEvent(ticks, event);
                Dispatch(event);
            }
            if (platform_.modal)
                for (auto& answer : options.Input.AnswersFor(ticks)) platform_.modal->QueueAnswer(answer);
        }
        for (const auto& event : platform_.window->PollEvents()) {
            // Injected events are still dispatched but not reported as the player's.
            if (options.PlayerEvent && !event.injected)
                options.PlayerEvent(ticks, event);
            Dispatch(event);
        }
        if (closed_ || halted_)
            break;
        currentPass_ = ticks;
        AppIdle();
        if (bootState_ == 1) {
            if (options.FrameDone)
                options.FrameDone(ticks);
            ++ticks;
        }
        if (options.Frames && ticks >= *options.Frames) {
            // Close without asking, as a quitting tick does; a close the game
            // keeps refusing ends after a grace period all the same.
            closeNow_ = 1;
            // Example: with Frames 100 every pass from 100 on asks to close, and at pass 10100 the
            // loop ends whatever the game answers.
            if (ticks >= *options.Frames + 10000 && !closed_) {
                closed_ = true;
            }
        }
    }
    // A halt returns 1 without FormDestroy, so nothing is saved; the destructor skips it too.
    if (halted_)
        return 1;
    FormDestroy();
    return 0;
}

} // namespace tsukimi
