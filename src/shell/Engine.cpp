/*
 * Runs the engine once from its command line. It parses the options and answers help, version and
 * check without opening anything. Otherwise it guards against a second copy of the same game,
 * builds a headless or real platform, and hands frame, audio, text-log, input and save hooks to
 * the main form through the run options and system parts. Each later hook on run.FrameDone keeps
 * the earlier one and calls it first. The recorders and writers the hooks capture are locals
 * declared before the platform and the form that use them. After the form returns, the outputs are
 * checked and written in a fixed order, and the first failure decides the exit status.
 */
#include "shell/Engine.h"

#include "data/TextHelpers.h"
#include "graphics/PngWriter.h"
#include "platform/Platform.h"
#include "platform/audio/AudioWaveWriter.h"
#include "platform/process/Instance.h"
#include "platform/process/ShutdownSignal.h"
#include "script/ZanScript.h"
#include "shell/CommandLine.h"
#include "shell/Form1.h"
#include "shell/FrameRecorder.h"
#include "shell/InputRecorder.h"
#include "shell/ScriptChecker.h"
#include "shell/ScriptErrorLine.h"
#include "shell/TextLogFile.h"
#include "data/TextHelpers.h"
#include "shell/VariableDump.h"
#include "shell/Version.h"
#include "shell/ZanSystem.h"

#include <cstdio>
#include <new>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tsukimi {
namespace {

// Reads the whole file in binary mode, so line endings reach the parser unchanged; false only when
// the file cannot be opened.
bool ReadTextFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

// Uses the last frame the form kept, which it only keeps when run.KeepFrames is set; prints why
// and returns false when no frame was presented or when encoding or writing fails.
bool WriteScreenshot(const std::string& path, const TForm1& form)
{
    const platform::Size size = form.LastSize();
    const auto& pixels = form.LastPixels();
    if (size.width <= 0 || size.height <= 0 || pixels.empty()) {
        std::fprintf(stderr, "tsukimi: %s: no frame was presented\n", path.c_str());
        return false;
    }
    const auto png = EncodePng(pixels.data(), size.width, size.height, size.width, true);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!png || !out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()))) {
        std::fprintf(stderr, "tsukimi: %s: cannot write the screenshot\n", path.c_str());
        return false;
    }
    return true;
}

// Truncates any existing file; an empty text still gives true when the file opens, leaving an
// empty file.
bool WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out.write(text.data(), static_cast<std::streamsize>(text.size())));
}

// The game thread's stores as JSON, or empty when the game thread is not an
// interpreter (a stand-in).
std::string DumpVariables(TZanSystem& system)
{
    auto* script = dynamic_cast<TZanScript*>(&system.GameScript());
    if (!script) return {};
    TZanCalculation& calc = script->Calculation();
    return VariablesAsJson(calc.SystemStore(), calc.GameStore());
}

// The hash file and the snapshots' problems; false after any problem.
bool WriteReplayRecords(const TCommandLine& options, const TFrameRecorder& recorder)
{
    // Every recorded problem is printed before the hash file is written, and the hash file is only
    // written when a path was given.
    bool ok = true;
    for (const auto& problem : recorder.Problems()) {
        std::fprintf(stderr, "tsukimi: %s\n", problem.c_str());
        ok = false;
    }
    if (!options.FrameHashes.empty() && !WriteTextFile(options.FrameHashes, recorder.HashText())) {
        std::fprintf(stderr, "tsukimi: %s: cannot write the frame hashes\n", options.FrameHashes.c_str());
        ok = false;
    }
    return ok;
}

} // namespace

int RunEngine(const std::vector<std::string>& args, const char* argv0)
{
    std::string error;
    const auto options = ParseCommandLine(args, &error);
    // A parse failure exits with status 2, before any signal handlers, instance guard or platform
    // exist.
    if (!options) {
        std::fprintf(stderr, "tsukimi: %s (run tsukimi --help for usage)\n", error.c_str());
        return 2;
    }
    if (options->Help) {
        std::fputs(CommandLineUsage(), stdout);
        return 0;
    }
    if (options->Version) {
        std::printf("tsukimi %s\n", EngineVersion());
        return 0;
    }
    // The check's own status is returned; no platform or window is made.
    if (options->Check)
        return CheckGame(options->GameDir);
    platform::InstallShutdownSignals();
    TRunOptions run;
    run.Frames = options->Frames;
    // The form only keeps the last presented pixels when a screenshot was asked for.
    run.KeepFrames = !options->Screenshot.empty();
    if (!options->InputFile.empty()) {
        std::string text;
        if (!ReadTextFile(options->InputFile, text)) {
            std::fprintf(stderr, "tsukimi: %s: cannot read the input file\n", options->InputFile.c_str());
            return 2;
        }
        // An input file that cannot be read or parsed stops the run with status 2 before the
        // instance guard is taken.
        if (!run.Input.Parse(text, &error)) {
            std::fprintf(stderr, "tsukimi: %s: %s\n", options->InputFile.c_str(), error.c_str());
            return 2;
        }
    }

    // One engine binary serves many games: the same game cannot run twice,
    // two different games can.
    const std::string gameDir = platform::CanonicalPath(options->GameDir);
    // The name joins the ASCII-lowercased program file name with the canonical game folder, so
    // only the same program on the same folder collides; a refused guard exits with 0.
    const auto guard = platform::AcquireInstance("Application_" + LowerText(platform::ProgramFileName(argv0), LowerMode::Ascii) +
                                                 gameDir);
    if (!guard)
        return 0;

    // Outlive the platform, whose presenter and sound device report to them.
    TFrameRecorder recorder(options->FrameHashes.empty() ? 0 : options->HashEvery,
                            options->Snapshots);
    platform::AudioWaveWriter audioDump;
    if (!options->AudioDump.empty()) {
        if (!audioDump.Open(options->AudioDump)) {
            std::fprintf(stderr, "tsukimi: %s: cannot write the audio dump\n", options->AudioDump.c_str());
            return 2;
        }
        // Once audio exists, every block the mixer produces is appended to the dump; the sink is
        // removed again after the run, before the dump is closed.
        run.AudioReady = [&audioDump](platform::Audio& audio) {
            audio.Mixer().SetSink([&audioDump](const int16_t* frames, size_t count) { audioDump.Append(frames, count); });
        };
    }
    std::unique_ptr<platform::Platform> platform;
    if (options->Headless) {
        platform = platform::CreateHeadlessPlatform(gameDir);
    } else {
        platform = platform::CreateRealPlatform(gameDir, &error);
        if (!platform) {
            std::fprintf(stderr, "tsukimi: cannot open the window: %s\n", error.c_str());
            return 1;
        }
    }
    if (recorder.Wanted()) {
        // Wrapping the presenter sends every presented frame through the recorder, and FrameDone
        // closes each frame in it.
        platform->presenter = std::make_unique<TRecordingPresenter>(std::move(platform->presenter), recorder);
        run.FrameDone = [&recorder](uint64_t frame) { recorder.EndFrame(frame); };
    }
    TTextLogFile textLog;
    TZanSystemParts parts;
    parts.Parameters = options->Parameters;
    parts.LocalTimeStart = options->LocalTime;
    if (!options->TextLog.empty()) {
        if (!textLog.Open(options->TextLog)) {
            std::fprintf(stderr, "tsukimi: %s: cannot write the text log\n", options->TextLog.c_str());
            return 2;
        }
        parts.TextLog = [&textLog](std::string_view line) { textLog.Line(line); };
        // The earlier FrameDone runs first, then the log moves to the next frame's number, so
        // lines written during the coming pass carry frame + 1.
        run.FrameDone = [&textLog, done = std::move(run.FrameDone)](uint64_t frame) {
            if (done) done(frame);
            textLog.SetFrame(frame + 1);
        };
    }
    TInputRecorder inputRecorder;
    if (!options->RecordInput.empty())
        run.PlayerEvent = [&inputRecorder](uint64_t frame, const platform::Event& event) {
            inputRecorder.Record(frame, event);
        };
    TForm1 form(*platform, std::move(parts));
    if (!options->SaveAt.empty()) {
        // Frame N starts right after pass N - 1.
        run.FrameDone = [&form, done = run.FrameDone, saves = options->SaveAt](uint64_t frame) {
            if (done)
                done(frame);
            for (const TSnapshotOption& at : saves)
                if (frame + 1 == at.Frame && form.System() &&
                    !form.System()->GameScript().SaveGame(at.File))
                    std::fprintf(stderr, "tsukimi: SaveData\\%s: the game could not be saved\n",
                                 at.File.c_str());
        };
    }
    // Modal answers are only recorded when the platform has a modal layer, each tagged with the
    // form's current pass.
    if (!options->RecordInput.empty() && platform->modal)
        platform->modal->SetAnswerObserver([&inputRecorder, &form](const platform::ModalAnswer& answer) {
            inputRecorder.RecordAnswer(form.CurrentPass(), answer);
        });
    bool stoppedByError = false;
    // Every script error is printed; under --strict only the first one closes the form, and the
    // status 3 is given at the end.
    form.OnScriptError = [&](const TSourcePlace& place, std::string_view message) {
        std::fputs(ScriptErrorLine(place, message, form.ScriptErrorStyle()).c_str(), stderr);
        if (options->Strict && !stoppedByError) {
            stoppedByError = true;
            form.SetCloseNow();
        }
    };
    std::string dump;
    bool dumped = false;
    if (!options->DumpVars.empty()) {
        // The dumped flag tells a shutdown that never reached the system apart from one whose dump
        // came back empty.
        form.BeforeShutdown = [&](TZanSystem& system) {
            dump = DumpVariables(system);
            dumped = true;
        };
    }
    int status = 1;
    bool outOfMemory = false;
    // On std::bad_alloc, status stays 1.
    try {
        status = form.Run(run);
    } catch (const std::bad_alloc&) {
        // Outside a script command (which reports it and goes on). The
        // form still shuts the engine down in order, keeping the system data.
        std::fprintf(stderr, "tsukimi: out of memory\n");
        outOfMemory = true;
    }
    // The mixer sink is detached whatever the outcome, so the audio dump receives nothing more
    // once the run is over.
    if (platform->audio)
        platform->audio->Mixer().SetSink(nullptr);
    // After running out of memory, none of the outputs are written.
    if (outOfMemory) return 1;
    if (!options->AudioDump.empty() && !audioDump.Close()) {
        std::fprintf(stderr, "tsukimi: %s: cannot write the audio dump\n", options->AudioDump.c_str());
        // A nonzero status from the run is kept; a clean run turns into 1.
        return status == 0 ? 1 : status;
    }
    // The screenshot and the replay records are only written after a clean run.
    if (status == 0 && !options->Screenshot.empty() && !WriteScreenshot(options->Screenshot, form))
        return 1;
    if (status == 0 && recorder.Wanted() && !WriteReplayRecords(*options, recorder))
        return 1;
    // The text log, the recorded input and the variables are checked or written whatever the run's
    // status.
    if (!options->TextLog.empty() && !textLog.Good()) {
        std::fprintf(stderr, "tsukimi: %s: cannot write the text log\n", options->TextLog.c_str());
        return status == 0 ? 1 : status;
    }
    if (!options->RecordInput.empty() && !WriteTextFile(options->RecordInput, inputRecorder.Text())) {
        std::fprintf(stderr, "tsukimi: %s: cannot write the recorded input\n", options->RecordInput.c_str());
        return 1;
    }
    if (!options->DumpVars.empty()) {
        if (!dumped) {
            std::fprintf(stderr, "tsukimi: %s: the engine did not start; no variables\n", options->DumpVars.c_str());
            return status == 0 ? 1 : status;
        }
        // An empty dump is written as empty "system" and "game" objects.
        if (!WriteTextFile(options->DumpVars, dump.empty() ? std::string("{\"system\": {}, \"game\": {}}\n") : dump)) {
            std::fprintf(stderr, "tsukimi: %s: cannot write the variables\n", options->DumpVars.c_str());
            return 1;
        }
    }
    // The strict stop becomes status 3 only when the form itself returned 0, after all other
    // outputs were handled.
    if (status == 0 && stoppedByError) {
        std::fputs("tsukimi: stopped at the first script error (--strict)\n", stderr);
        return 3;
    }
    return status;
}

} // namespace tsukimi
