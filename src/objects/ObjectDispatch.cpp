/*
 * Routes a command code to the handler sets of the object's kind. The sets are chained with ||, so
 * the first set that takes the code ends the search and later sets never see it. Drawing kinds
 * first try the common visual commands, with the "mem" copy in front. Message windows and buttons
 * then try the message commands, and buttons finally try their own set. Service kinds hand the
 * command to a set that acts on the owning interpreter, its objects or the sound services. The
 * result tells the caller whether any handler took the line.
 */
#include "objects/ObjectDispatch.h"

#include "objects/ButtonCommands.h"
#include "objects/CameraCommands.h"
#include "objects/ClipCommands.h"
#include "objects/CommonVisualCommands.h"
#include "objects/EffectCommands.h"
#include "objects/FileCommands.h"
#include "objects/ListCommands.h"
#include "objects/LogCommands.h"
#include "objects/MathCommands.h"
#include "objects/MiscCommands.h"
#include "objects/MessageCommands.h"
#include "objects/MessageTextCommands.h"
#include "objects/ObjectDataButton.h"
#include "objects/ObjectDataFile.h"
#include "objects/ObjectDataMessage.h"
#include "objects/ObjectDataScrollBar.h"
#include "objects/ObjectDataServices.h"
#include "objects/ObjectDataTimer.h"
#include "objects/ObjectDataVisual.h"
#include "objects/ObjectKinds.h"
#include "objects/PathCommands.h"
#include "objects/ReplaceCommands.h"
#include "objects/SaveDataCommands.h"
#include "objects/ScrollBarCommands.h"
#include "objects/SoundCommands.h"
#include "objects/SystemKeyCommands.h"
#include "objects/SystemObjectCommands.h"
#include "objects/TextDialogCommands.h"
#include "objects/TimerCommands.h"
#include "objects/ZanObjectManager.h"
#include "script/CommandCodes.h"
#include "script/ZanScript.h"
#include "sound/Sound.h"

namespace tsukimi {

namespace {

// "\\mem": the comment lines of the element's animation into a list.
void CopyMemo(const TObjectCommandSite& site, const TImageLib& element,
              const TCommandTokens& tokens)
{
    // Argument 1 names the list object that receives the lines.
    const TReturnValue target = site.context.Argument(tokens, 1);
    auto* list =
        dynamic_cast<TZanObjectDataStringList*>(site.objects.FindObject(target.Text, true));
    // A missing target, or one that is not a list, is reported, yet the command still counts as
    // taken.
    if (!list) {
        site.context.Report(MemoNeedsList);
        return;
    }
    list->Lines() = AnimationMemoLines(element);
}

bool VisualChain(const TObjectCommandSite& site, TZanObjectDataCustom& object, uint32_t code,
                 const TCommandTokens& tokens)
{
    // A record that does not draw answers false and leaves the code to the next handler in the
    // chain.
    auto* visual = dynamic_cast<TZanObjectDataVisual*>(&object);
    if (!visual) return false;
    // "mem" is caught here before the common visual set sees it.
    if (code == PackCommand("mem")) {
        CopyMemo(site, visual->Element(), tokens);
        return true;
    }
    return RunCommonVisualCommand(site.context, visual->Element(), object.View(), site.screen.width,
                                  site.screen.height, code, tokens);
}

// "snd" and "dsnd": the channel is the element index of the name.
bool SoundChain(const TObjectCommandSite& site, TZanObjectDataCustom& object, uint32_t code,
                const TCommandTokens& tokens)
{
    auto* channel = dynamic_cast<TZanObjectDataSound*>(&object);
    TObjectEnvironment& env = site.objects.Environment();
    // Without a sound channel record, or without sound services, the command is not taken.
    if (!channel || !env.sound) return false;
    TZanScript& owner = site.owner;
    const bool drop = env.loadTimeDrop;
    // The callback captures loadTimeDrop now. When it was set, the callback makes the owner count
    // no time on its next frame. The owner is captured by reference.
    const TSoundCommandSite sound{site.context, channel->Channel(), [&owner, drop] {
                                      if (drop) owner.DropNextTime = 1;
                                  }};
    // "snd" plays on the stream bank; every other kind reaching here ("dsnd") plays on the effect
    // bank.
    if (object.Kind() == kinds::Snd)
        return RunStreamSoundCommand(sound, &env.sound->Streams(), code, tokens);
    return RunEffectSoundCommand(sound, &env.sound->Effects(), code, tokens);
}

// The message commands. The text log takes a message window's text when
// it goes to the backlog or the window is cleared.
bool MessageChain(const TObjectCommandSite& site, TZanObjectDataCustom& object, TMessageLib& window,
                  uint32_t code, const TCommandTokens& tokens)
{
    TTextLog& log = site.objects.TextLog();
    // Only "msg" records feed the text log; buttons pass through here unlogged.
    const bool logged = object.Kind() == kinds::Msg && log.Active();
    const bool clears = code == PackCommand("cc") || code == PackCommand("tlt");
    // The window's text is handed to the log before the command runs, so "cc" and "tlt" are logged
    // while the text is still there.
    if (logged && (clears || code == PackCommand("lg"))) log.Message(object.Name(), window);
    const bool taken = RunMessageCommand(site.context, window, code, tokens) ||
                       RunMessageTextCommand(site.context, window, code, tokens);
    // After a clearing command the log is told of the clear, whether or not a handler took the
    // command.
    if (logged && clears) log.Cleared(object.Name(), window);
    return taken;
}

} // namespace

bool RunObjectCommand(const TObjectCommandSite& site, TZanObjectDataCustom& object, uint32_t code,
                      const TCommandTokens& tokens)
{
    // The static_casts below assume that each kind number is always built with its matching record
    // class. Bar is checked with dynamic_cast instead and answers false on a mismatch.
    switch (object.Kind()) {
    case kinds::Msg:
        return VisualChain(site, object, code, tokens) ||
               MessageChain(site, object, static_cast<TZanObjectDataMessage&>(object).Window(),
                            code, tokens);
    case kinds::Btn:
    case kinds::SBtn: {
        // The button is handed to MessageChain as its message window, then to the button set.
        TButtonLib& button = static_cast<TZanObjectDataButton&>(object).Button();
        return VisualChain(site, object, code, tokens) ||
               MessageChain(site, object, button, code, tokens) ||
               RunButtonCommand(site.context, button, code, tokens);
    }
    case kinds::Img:
    case kinds::SImg:
    // The cursor kinds reach the interpreter's cursor layer through Element().
    case kinds::Csr:
    case kinds::SCsr:
        return VisualChain(site, object, code, tokens);
    case kinds::Bar: {
        auto* record = dynamic_cast<TZanObjectDataScrollBar*>(&object);
        return record && RunScrollBarCommand(site.context, record->Bar(), object.View(),
                                             site.screen.width, site.screen.height, code, tokens);
    }
    case kinds::Snd:
    case kinds::DSnd:
        return SoundChain(site, object, code, tokens);
    case kinds::Sys:
        return RunSystemObjectCommand(site, code, tokens);
    case kinds::Log:
        return RunLogCommand(site.context, site.owner.Backlog(), code, tokens);
    case kinds::Path:
        return RunPathCommand(site.context, site.owner.Path(), code, tokens);
    case kinds::Cam:
        return RunCameraCommand(site.context, site.owner.Camera(), site.screen.width,
                                site.screen.height, code, tokens);
    case kinds::Eff:
        return RunEffectCommand(site.context, site.owner, code, tokens);
    case kinds::SKey:
        return RunSystemKeyCommand(site.context, site.owner, code, tokens);
    case kinds::SLog:
        return RunReadLogCommand(site.context, site.owner, code, tokens);
    case kinds::FLog:
        return RunFileLogCommand(site.context, site.owner, code, tokens);
    case kinds::Dlg:
        return RunTextDialogCommand(site.context, site.owner, code, tokens);
    case kinds::List:
        // List commands get the whole site together with the list record.
        return RunListCommand(site, static_cast<TZanObjectDataStringList&>(object), code, tokens);
    case kinds::File:
        return RunFileReaderCommand(site.context, static_cast<TZanObjectDataFile&>(object), code,
                                    tokens);
    case kinds::Timer:
        return RunTimerCommand(site.context, static_cast<TZanObjectDataTimer&>(object).Timer(),
                               code, tokens);
    case kinds::Rep:
        return RunReplaceCommand(site.context, site.owner.Reader(), code, tokens);
    case kinds::Math:
        return RunMathCommand(site.context, site.owner.Random(), code, tokens);
    case kinds::Misc:
        return RunMiscCommand(site, code, tokens);
    case kinds::Clip:
        return RunClipCommand(site, code, tokens);
    case kinds::Dat:
        return RunSaveFileCommand(site.context, site.owner, code, tokens);
    case kinds::SDat:
        return RunSystemDataCommand(site.context, site.owner, code, tokens);
    case kinds::MDat:
        return RunMemorySlotCommand(site.context, site.owner, code, tokens);
    case kinds::Tcp:
        // Every "tcp" command is accepted and does nothing.
        return true;
    default:
        // A kind number without a case here takes no command.
        return false;
    }
}

} // namespace tsukimi
