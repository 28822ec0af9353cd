// The command loop and command dispatch of TZanScript: a parsed command
// remembers which handler took it on its first run and goes straight there
// afterwards.
#include "script/ZanScript.h"

#include "script/CommandCodes.h"
#include "script/InterpreterMessages.h"
#include "script/ScriptText.h"

namespace tsukimi {

namespace msg = interpreter_messages;

inline bool TZanScript::Dispatch(TParsedCommand& command)
{
    const uint32_t code = command.Code;
    const TArguments& a = command.Args;
    switch (command.Handler) {
    case THandler::Unknown:
        break;
    case THandler::Block:
        return BlockCommand(code, a);
    case THandler::End:
        End();
        return true;
    default:
        // While a block skips, every other command is passed over.
        if (CurrentRoutine().AnySkipping()) return true;
        switch (command.Handler) {
        case THandler::Jump:
            return JumpCommand(code, a);
        case THandler::Label:
            return LabelLine(a);
        case THandler::Wait:
            return WaitCommand(code, a);
        case THandler::Calculate:
            Calculate(command);
            return true;
        case THandler::Variable:
            return VariableCommand(code, a);
        case THandler::String:
            return StringCommand(code, a);
        case THandler::Control:
            return ControlCommand(code, a);
        case THandler::Global:
            return GlobalCommand(code, a);
        default:
            return false;
        }
    }
    // The first run asks each handler in turn. What takes a command depends
    // on its code and its first argument only, except that a skipping block
    // takes them all: that run is not remembered.
    const bool skipping = CurrentRoutine().AnySkipping();
    THandler taken = THandler::Targets;
    if (BlockCommand(code, a))
        taken = THandler::Block;
    else if (JumpCommand(code, a))
        taken = THandler::Jump;
    else if (LabelLine(a))
        taken = THandler::Label;
    else if (WaitCommand(code, a))
        taken = THandler::Wait;
    else if (VariableCommand(code, a))
        taken = THandler::Variable;
    else if (StringCommand(code, a))
        taken = THandler::String;
    else if (ControlCommand(code, a))
        taken = THandler::Control;
    else if (GlobalCommand(code, a))
        taken = THandler::Global;
    if (taken == THandler::Block && code == command::End) taken = THandler::End;
    if (taken == THandler::Variable && code == PackCommand("cal")) taken = THandler::Calculate;
    if (!skipping) command.Handler = taken;
    return taken != THandler::Targets;
}

void TZanScript::ExecuteLine(std::string_view line, std::unique_ptr<TParsedCommand>* slot)
{
    // A command of a loaded line runs from the form kept with it; the line
    // it views lives while the reader's lines are held.
    TParsedCommand* command = slot ? slot->get() : nullptr;
    if (command) [[likely]] {
        lastLine_ = line;
    } else {
        command = Prepare(line, slot);
        if (!command) return;
    }
    // "\cal" and "\end", the commands of every loop, run nothing nested and
    // load nothing: they go to their handlers without the bookkeeping.
    const THandler handler = command->Handler;
    if (handler == THandler::Calculate || handler == THandler::End) [[likely]] {
        try {
            if (handler == THandler::End)
                End();
            else if (!CurrentRoutine().AnySkipping())
                Calculate(*command);
        } catch (const std::bad_alloc&) {
            ReportOutOfMemory(*command);
        }
        return;
    }
    TParsedCommand* const outer = current_;
    current_ = command;
    if (executing_++ == 0) reader_.HoldLines();
    try {
        if (!Dispatch(*command)) SendToTargets(command->Code, command->Args, command->Text);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(*command);
    }
    if (--executing_ == 0) reader_.ReleaseLines();
    current_ = outer;
}

// The machine or the scripts' memory budget ran short: the command is
// refused and the game goes on.
void TZanScript::ReportOutOfMemory(const TParsedCommand& command)
{
    Report(std::string(msg::OutOfMemory) + std::string(command.Text));
}

[[gnu::noinline]] TParsedCommand* TZanScript::Prepare(std::string_view line,
                                                      std::unique_ptr<TParsedCommand>* slot)
{
    lastLineCopy_.assign(line);
    lastLine_ = lastLineCopy_;
    const std::string_view text = TrimControls(slot ? line : std::string_view(lastLineCopy_));
    if (text.empty() || (text[0] != '\\' && text[0] != '@')) return nullptr;
    if (!slot) return &Parse(text);
    *slot = ParseCommand(text, config_.Settings.OldStringWordEnable);
    lastLine_ = line;
    return slot->get();
}

// The limit is read on every turn: a "\run" takes effect from the command
// after it.
void TZanScript::CommandLoop()
{
    int64_t i = 0;
    const auto stopped = [&] {
        return (noWait_ ? i > 65536 : i >= std::max(CommandsPerFrame, 1)) || PauseFrames > 0 ||
               PendingEvent != 0 || errorRaised_;
    };
    if (stopped()) return;
    // Only commands change the wait state: it is read once after each.
    uint8_t state = CurrentRoutine().WaitState;
    for (;;) {
        if (state == 0) {
            const std::string_view command = reader_.ReadCommand();
            ExecuteLine(command, reader_.LastCommandSlot());
        } else {
            StepWaitState();
        }
        state = CurrentRoutine().WaitState;
        if ((state != 0 && state != 1) || errorRaised_) return;
        if (reader_.AtEnd()) return;
        ++i;
        if (stopped()) return;
    }
}

size_t TZanScript::ArgumentEnd(const TArguments& a) const
{
    return current_ && &current_->Args == &a ? current_->ArgEnd : a.size();
}

TValueKind TZanScript::EvaluateArgumentInteger(const TArguments& a, size_t i, int32_t& number)
{
    if (current_ && &current_->Args == &a && i < current_->Compiled.size())
        return calc_.EvaluateInteger(a[i], Level(), current_->Compiled[i], number);
    const TReturnValue value = EvaluateArgument(a, i, false);
    number = value.Number;
    return value.Kind;
}

} // namespace tsukimi
