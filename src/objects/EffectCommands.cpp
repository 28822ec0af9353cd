/*
 * Runs the "eff" object's commands against the owning interpreter's screen. RunEffectCommand wraps
 * the tokens in a TEffectCall, which reads arguments through the command context and holds the
 * screen, then switches on the packed command code. Query commands clear all three result kinds
 * before answering, and "\?c" adds a second integer after that. A channel outside the screen's
 * count is reported and the setting stays as it was. A fade may set the owner's DropNextTime when
 * its config asks for it.
 */
#include "objects/EffectCommands.h"

#include "script/CommandCodes.h"
#include "script/ZanScript.h"

#include <string>

namespace tsukimi {
namespace {

// Priority used by "\c" and by both fade kinds when their priority argument is empty.
constexpr int DefaultPriority = 60000;
// Softness passed to image fades when their softness argument is empty.
constexpr int DefaultSoftness = -1;

// \sc:範囲外のチャンネルを指定しました
constexpr std::string_view StreamChannelRange =
    "\x5c\x73\x63\x3a\x94\xcd\x88\xcd\x8a\x4f\x82\xcc\x83\x60\x83\x83\x83\x93\x83\x6c\x83\x8b\x82\xf0\x8e\x77"
    "\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// \dc:範囲外のチャンネルを指定しました
constexpr std::string_view EffectChannelRange =
    "\x5c\x64\x63\x3a\x94\xcd\x88\xcd\x8a\x4f\x82\xcc\x83\x60\x83\x83\x83\x93\x83\x6c\x83\x8b\x82\xf0\x8e\x77"
    "\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// Reads one command's arguments and holds the screen and the interpreter it acts on; it lives only
// for one RunEffectCommand call.
class TEffectCall
{
public:
    TEffectCall(TObjectCommandContext& context, TZanScript& owner, const TCommandTokens& tokens)
        : context(context), screen(owner.Screen()), owner(owner), tokens_(tokens)
    {}

    bool Empty(size_t i) const
    {
        // A missing token, or one of only spaces and tabs, counts as empty; " \t" is empty, " 0"
        // is not.
        return i >= tokens_.size() || tokens_[i].find_first_not_of(" \t") == std::string::npos;
    }
    int32_t Int(size_t i) { return context.Argument(tokens_, i).Number; }
    // The fallback applies only to an empty argument, so an explicit 0 still gives 0.
    int32_t Int(size_t i, int32_t fallback) { return Empty(i) ? fallback : Int(i); }
    std::string File(size_t i)
    {
        const std::string name = context.Argument(tokens_, i).Text;
        // An empty name is returned as it is and is not passed to ResolveFile.
        return name.empty() ? name : context.ResolveFile(name);
    }
    void Answer(int32_t first)
    {
        // All three result kinds are cleared before integer result 0 is set, so earlier results
        // never remain.
        context.ClearResults(true, true, true);
        context.SetResultInt(0, first);
    }

    // "\fdi" (in) and "\fdo": kind, duration, then the kind's arguments.
    void Fade(bool in)
    {
        const int kind = Int(1);
        const int duration = Int(2);
        // Kind 2 is a colour fade, kinds 0, 1 and 3 are image fades. Any other kind returns early
        // and leaves DropNextTime untouched.
        if (kind == 2) {
            const uint32_t colour = static_cast<uint32_t>(Int(3));
            const int blend = Int(4), priority = Int(5, DefaultPriority);
            // The same low 24 bits with the top byte zeroed, so 0xFF112233 gives 0x00112233.
            const uint32_t clear = colour & 0x00FFFFFFu;
            // In: covered by the colour, then uncovered; out: the reverse.
            screen.ColourFade(in ? 0 : duration, priority, blend, in ? colour : clear);
            screen.ColourFade(duration, priority, blend, in ? clear : colour);
        } else if (kind == 0 || kind == 1 || kind == 3) {
            const std::string file = File(3);
            // Here the priority is argument 4 and softness is argument 5, while the colour fade
            // reads its priority from argument 5.
            const int priority = Int(4, DefaultPriority), softness = Int(5, DefaultSoftness);
            if (in)
                screen.FadeIn(duration, priority, softness, file);
            else
                screen.FadeOut(duration, priority, softness, file);
        } else {
            return;
        }
        // The time the fade took to load is not part of it.
        if (owner.Config().DropLoadingTime) owner.DropNextTime = 1;
    }

    TObjectCommandContext& context;
    TZanGraphic& screen;
    TZanScript& owner;

private:
    // Held by reference, so the tokens must outlive this call.
    const TCommandTokens& tokens_;
};

} // namespace

bool RunEffectCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                      const TCommandTokens& tokens)
{
    TEffectCall call(context, owner, tokens);
    TZanGraphic& screen = call.screen;
    switch (code) {
    case PackCommand("c"):
        // "\c" freezes with the priority from argument 1, or 60000 when that argument is empty.
        screen.Freeze(call.Int(1, DefaultPriority));
        return true;
    case PackCommand("i"):
        screen.ResetScreen();
        return true;
    case PackCommand("fdi"):
        call.Fade(true);
        return true;
    case PackCommand("fdo"):
        call.Fade(false);
        return true;
    case PackCommand("bg"):
        screen.SetBackground(static_cast<uint32_t>(call.Int(1)));
        return true;
    case PackCommand("?bg"):
        call.Answer(static_cast<int32_t>(screen.Background()));
        return true;
    case PackCommand("mb"):
        screen.SetAfterimage(call.Int(1) == 1);
        return true;
    case PackCommand("?mb"):
        call.Answer(screen.Afterimage() ? 1 : 0);
        return true;
    case PackCommand("?c"):
        // Answers 1 only for a Frozen screen. The priority goes to result 1 after Answer has
        // cleared the results, so it survives.
        call.Answer(screen.Type() == TScreenTransition::Frozen ? 1 : 0);
        context.SetResultInt(1, screen.Priority());
        return true;
    case PackCommand("v"):
        screen.SetSoundVolume(call.Int(1));
        return true;
    case PackCommand("?v"):
        call.Answer(screen.SoundVolume());
        return true;
    case PackCommand("vtn"):
        screen.SetSoundType(call.Int(1));
        return true;
    case PackCommand("?vtn"):
        call.Answer(screen.SoundType());
        return true;
    case PackCommand("sc"): {
        const int channel = call.Int(1);
        // With 4 stream channels, 0 to 3 are set and 4 or -1 is reported.
        if (channel < 0 || channel >= screen.StreamChannelCount())
            context.Report(StreamChannelRange);
        else
            screen.SetStreamChannel(channel);
        return true;
    }
    case PackCommand("?sc"):
        call.Answer(screen.StreamChannel());
        return true;
    case PackCommand("dc"): {
        const int channel = call.Int(1);
        if (channel < 0 || channel >= screen.EffectChannelCount())
            context.Report(EffectChannelRange);
        else
            screen.SetEffectChannelBase(channel);
        return true;
    }
    case PackCommand("?dc"):
        call.Answer(screen.EffectChannelBase());
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi
