// Command dispatch of TZanScript: a parsed command remembers which handler
// took it on its first run and goes straight there afterwards.
#include "script/ZanScript.h"

#include "script/CommandCodes.h"

namespace tsukimi {

bool TZanScript::Dispatch(TParsedCommand& command)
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
            Calculate(a);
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
