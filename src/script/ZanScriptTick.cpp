// The frame driver of TZanScript: input actions, play modes, time, the frame
// event labels, the command loop with its wait states, and the click advance.
#include "script/ZanScript.h"

#include "data/TextHelpers.h"

#include <algorithm>

namespace tsukimi {

namespace {

// Value clickCooldown_ takes after an advance that no object took; TakeInput counts it down by one
// per frame, and an advance an object takes sets it to 0.
constexpr int ClickCooldownFrames = 4;

// One row of EventActions: an input action number, the system event it posts and the lock bit that
// suppresses it, with 0 meaning no lock applies.
struct TEventAction
{
    int Number;
    uint8_t Event;
    uint16_t Lock;
};

// Input actions 5-35 that post a system event, with the lock suppressing them.
constexpr TEventAction EventActions[] = {
    {5, 4, TZanScript::LockMenu},     {6, 5, TZanScript::LockLog},
    {7, 6, TZanScript::LockScreen},   {8, 7, TZanScript::LockReset},
    {9, 3, TZanScript::LockReset},    {10, 10, TZanScript::LockLoad},
    {11, 9, TZanScript::LockSave},    {12, 12, TZanScript::LockView},
    {13, 11, TZanScript::LockConfig}, {14, 24, TZanScript::LockMinimize},
    {15, 13, TZanScript::LockAuto},   {16, 14, TZanScript::LockSkip},
    {17, 15, TZanScript::LockSkip},   {20, 16, TZanScript::LockSave},
    {21, 17, TZanScript::LockLoad},   {22, 18, TZanScript::LockLoad},
    {25, 21, TZanScript::LockJump},   {35, 1, 0},
};

} // namespace

// Per-frame outputs (PendingEvent, event text and target, skipFlag_, noWait_) are reset first, so
// they hold only this frame's results. When runScript is false, the frame's time is banked in
// heldTime_ and fed to objects, but no script step runs. Otherwise the steps run in a fixed order:
// input, lock checks on play modes, automatic advance, time, frame events, then the command loop.
void TZanScript::Tick(uint32_t elapsedMs, bool inputEnabled, bool runScript)
{
    ++ticks_;
    LastFrameMs = elapsedMs;
    PendingEvent = 0;
    EventText.clear();
    EventTarget.clear();
    // skipFlag_ starts true in modes 3 and 4; action 4 can also set it later in this frame.
    skipFlag_ = PlayModeValue == 3 || PlayModeValue == 4;
    noWait_ = false;
    if (!runScript) {
        uint32_t elapsed = elapsedMs;
        // DropNextTime discards this frame's time: it is neither banked nor passed to objects.
        if (DropNextTime > 0) {
            DropNextTime = 0;
            elapsed = 0;
        }
        // AdvanceTime adds heldTime_ to the clock and waits on the next running frame, but passes
        // objects only the part beyond it, since they already received it here.
        heldTime_ += elapsed;
        if (PendingEvent == 0 && elapsed > 0) UpdateObjects(elapsed);
        return;
    }
    TakeInput(inputEnabled);
    // A lock turned on while its mode is active cancels the mode back to 0 before AutomaticAdvance
    // looks at it: LockView cancels 1, LockAuto cancels 2 and LockSkip cancels 3 and 4.
    if ((LockFlags & LockView) && PlayModeValue == 1) PlayModeValue = 0;
    if ((LockFlags & LockAuto) && PlayModeValue == 2) PlayModeValue = 0;
    if ((LockFlags & LockSkip) && (PlayModeValue == 3 || PlayModeValue == 4)) PlayModeValue = 0;
    AutomaticAdvance();
    AdvanceTime(elapsedMs);
    // The sound flag is synced both before the frame events and after the command loop, so a
    // SceneSkipActive change made by input or by either script step reaches the sound service
    // within the same frame.
    SyncDeferredSound();
    RunFrameEvents();
    CommandLoop();
    SyncDeferredSound();
    // In skip modes the auto countdown is cleared, so no delay is left over when the mode changes.
    if (skipFlag_) AutoCountdown = 0;
}

// SyncDeferredSound copies SceneSkipActive into the sound service's flag byte as 1 or 0. Only a
// change from 1 to 0 replays deferred sounds, and nothing happens when the flag pointer is null.
void TZanScript::SyncDeferredSound()
{
    if (!services_.DeferredSoundFlag) return;
    uint8_t& flag = *services_.DeferredSoundFlag;
    const uint8_t wanted = SceneSkipActive ? 1 : 0;
    if (flag == wanted) return;
    flag = wanted;
    if (!wanted && services_.Sound) services_.Sound->ReplayDeferred();
}

// TakeInput makes the first key-map entry that fires this frame's action; its number comes from
// InputActionNumber, so an unknown name gives 0. EventText and EventTarget are overwritten even
// when nothing fires, leaving them empty.
void TZanScript::TakeInput(bool& inputEnabled)
{
    if (clickCooldown_ > 0) --clickCooldown_;
    UserClick = false;
    TInputAction action;
    if (services_.Input) {
        if (const TSystemKeyData* entry = keyMap_.PollAction(*services_.Input)) {
            action.Number = InputActionNumber(entry->Action);
            action.X = services_.Input->PointerX();
            action.Y = services_.Input->PointerY();
            action.Text = entry->EventText;
            action.Target = entry->EventTarget;
        }
    }
    EventText = action.Text;
    EventTarget = action.Target;
    // Mode 1 turns input off for the whole frame, so neither hover nor the action below is
    // applied.
    if (PlayModeValue == 1) inputEnabled = false;
    if (action.Number != 0) {
        const int n = action.Number;
        // Under the old setting, any action cancels modes 1, 3 and 4 and is itself swallowed. Mode
        // 2 is cancelled by actions other than 1, 2 and 4, but that action still runs. `n` keeps
        // the original number for this test.
        if (config_.OldPlayModeAutoCancel) {
            if (PlayModeValue == 1 || PlayModeValue == 3 || PlayModeValue == 4) {
                PlayModeValue = 0;
                action.Number = 0;
            } else if (PlayModeValue == 2 && n != 1 && n != 2 && n != 4) {
                PlayModeValue = 0;
            }
        } else if (PlayModeValue == 1) {
            PlayModeValue = 0;
            action.Number = 0;
        }
    }
    // Hover and the action are applied only while input is enabled.
    if (!inputEnabled) return;
    if (services_.Input && objects_)
        objects_->Hover(services_.Input->PointerX(), services_.Input->PointerY());
    ApplyAction(action);
}

// Actions 1 to 4 advance the script. Action 1 clicks at the pointer (kind 0), actions 2 and 4
// advance as a key with no position (kind 1), and action 3 only offers the click to objects (kind
// 2). Action 4 also sets the skip flag for this frame.
void TZanScript::ApplyAction(const TInputAction& action)
{
    switch (action.Number) {
    case 0:
        return;
    case 1:
        Advance(action.X, action.Y, false, 0);
        return;
    case 2:
        Advance(0, 0, false, 1);
        return;
    case 3:
        Advance(action.X, action.Y, false, 2);
        return;
    case 4:
        Advance(0, 0, false, 1);
        skipFlag_ = true;
        return;
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
        Navigate(action.Number);
        return;
    case 34: {
        // An unparsable target gives mask 0, so the custom event is then always posted.
        const auto mask = ParseScriptInt32(action.Target).value_or(0);
        if ((CustomMask & static_cast<uint32_t>(mask)) == 0) PostEvent(22, 0, action);
        return;
    }
    default:
        break;
    }
    // Numbers in the table are unique, so at most one event is posted. Numbers absent from it,
    // such as 19, do nothing.
    for (const TEventAction& entry : EventActions) {
        if (entry.Number == action.Number) PostEvent(entry.Event, entry.Lock, action);
    }
}

// Keyboard navigation: the pointer moves to the clickable object the
// action points at.
void TZanScript::Navigate(int action)
{
    if (!objects_ || !services_.Input) return;
    TScriptInputSource& input = *services_.Input;
    int x = input.PointerX(), y = input.PointerY();
    // The current pointer position is both the input and the output of objects_->Navigate; the
    // pointer moves only when that call returns true.
    if (objects_->Navigate(action, x, y, x, y)) input.SetPointer(x, y);
}

// Lock 0 is never suppressed. A posted event overwrites any earlier one in the same frame, stays
// set until the next Tick clears it, and while set stops AdvanceTime from updating objects.
void TZanScript::PostEvent(uint8_t event, uint16_t lock, const TInputAction& action)
{
    if (lock != 0 && (LockFlags & lock) != 0) return;
    // A "self" target, in any case, runs the label named by the event text at once and leaves
    // PendingEvent untouched.
    if (LowerText(action.Target) == "self") {
        // Handled here: the action's label runs as a subroutine at once.
        RunEventLabel(action.Text, action.Text, true, {});
        return;
    }
    PendingEvent = event;
}

// AutomaticAdvance runs before AdvanceTime, so it sees last frame's countdown and wait time. Mode
// 2 advances only on wait state 4 or 8, with the countdown and WaitTime spent and no voice
// playing. Modes 3 and 4 advance on any wait state of 3 or more.
void TZanScript::AutomaticAdvance()
{
    const TScriptRoutine& routine = CurrentRoutine();
    if (PlayModeValue == 2) {
        if (AutoCountdown == 0 && (routine.WaitState == 4 || routine.WaitState == 8) &&
            routine.WaitTime < 1 && !(objects_ && objects_->VoicePlaying()))
            Advance(0, 0, true, 1);
    } else if (PlayModeValue == 3 || PlayModeValue == 4) {
        if (routine.WaitState >= 3) Advance(0, 0, true, 1);
    }
}

uint32_t TZanScript::AdvanceTime(uint32_t elapsedMs)
{
    const uint32_t held = heldTime_;
    uint64_t elapsed = static_cast<uint64_t>(elapsedMs) + held;
    // The clock takes this frame's time plus the banked time, capped at ClockLimit. This happens
    // before the DropNextTime check, so dropped time still counts on the clock.
    Clock = static_cast<int32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(Clock) + elapsed, ClockLimit));
    if (PauseFrames > 0) --PauseFrames;
    if (DropNextTime > 0) {
        DropNextTime = 0;
        elapsed = 0;
    }
    // Negative ExtraTime is ignored rather than subtracted.
    elapsed += static_cast<uint64_t>(std::max(ExtraTime, 0));
    ExtraTime = 0;
    // The cap keeps the int64 subtractions and int32 casts below in range.
    elapsed = std::min<uint64_t>(elapsed, 0x7FFFFFFF);
    TScriptRoutine& routine = CurrentRoutine();
    // States 5 and 6 wait for a point in time, not for a span.
    if (routine.WaitTime > 0 && routine.WaitState != 5 && routine.WaitState != 6) {
        const auto e = static_cast<int64_t>(elapsed);
        routine.WaitTime = static_cast<int32_t>(std::max<int64_t>(routine.WaitTime - e, 0));
        // WaitTime2 runs down in step with WaitTime, and only while WaitTime is still positive.
        routine.WaitTime2 = static_cast<int32_t>(std::max<int64_t>(routine.WaitTime2 - e, 0));
    }
    // For example, 16 ms banked and then a 16 ms running frame gives elapsed 32: waits and the
    // countdown lose 32, while objects get 16.
    if (PendingEvent == 0 && elapsed > held) UpdateObjects(static_cast<uint32_t>(elapsed - held));
    heldTime_ = 0;
    AutoCountdown = static_cast<int32_t>(
        std::max<int64_t>(static_cast<int64_t>(AutoCountdown) - static_cast<int64_t>(elapsed), 0));
    return static_cast<uint32_t>(elapsed);
}

void TZanScript::RunFrameEvents()
{
    // The built-in frame label runs before the script-set FrameEventLabel, and the latter runs
    // only when set.
    RunEventLabel("@@!OnFrameEvent", "@@OnFrameEvent", true, {});
    if (!FrameEventLabel.empty()) RunEventLabel(FrameEventLabel, FrameEventLabel, true, {});
}

// One step of the command loop by the current routine's wait state.
void TZanScript::StepWaitState()
{
    // A wait state returns to 0 once it is over, so the next step reads a command. State 1 ends at
    // once: WaitTime goes to ResultStopInt and WaitTime2 becomes ExtraTime for the next
    // AdvanceTime. States 3 and 4 end when AdvanceTime has run WaitTime down to 0. State 5 ends
    // when Clock reaches WaitTime.
    TScriptRoutine& routine = CurrentRoutine();
    switch (routine.WaitState) {
    case 0: {
        const std::string_view command = reader_.ReadCommand();
        ExecuteLine(command, reader_.LastCommandSlot());
        return;
    }
    case 1:
        calc_.GameStore().SetInteger("ResultStopInt", 0, routine.WaitTime);
        routine.WaitTime = 0;
        ExtraTime += routine.WaitTime2;
        routine.WaitTime2 = 0;
        routine.WaitState = 0;
        return;
    case 2:
        StopStep();
        return;
    case 3:
    case 4:
        if (routine.WaitTime == 0) routine.WaitState = 0;
        return;
    case 5:
        if (Clock >= routine.WaitTime) routine.WaitState = 0;
        return;
    case 6:
    case 10: {
        // The waits follow what the player hears.
        const int channel = routine.WaitChannel;
        // A wait on a channel outside the sound bank, or with no objects, ends at once.
        const bool inBank = objects_ && channel >= 0 && channel < objects_->SoundChannelCount();
        if (!inBank || !objects_->SoundPlaying(channel))
            routine.WaitState = 0;
        else if (routine.WaitState == 6 && objects_->SoundPosition(channel) >= routine.WaitTime)
            routine.WaitState = 0;
        return;
    }
    case 7:
    case 8: {
        const int state = objects_ ? objects_->MessageWaitState() : 0;
        // States 7 and 8 follow the message wait state; any other value ends the wait.
        routine.WaitState = state == 1 ? 7 : state == 2 ? 8 : 0;
        return;
    }
    case 9:
        // The button wait ends with empty results once WaitTime is 0, including when it was 0 from
        // the start.
        if (routine.WaitTime == 0) {
            calc_.GameStore().SetObject("ResultBtn", 0, "");
            calc_.GameStore().SetInteger("ResultBtnInt", 0, 0);
            calc_.GameStore().SetString("ResultBtnStr", 0, "");
            routine.WaitState = 0;
            if (objects_) objects_->ButtonWaitEnded({});
        }
        return;
    default:
        // An unknown state resets to 0, so the loop cannot stall on it.
        routine.WaitState = 0;
        return;
    }
}

void TZanScript::UpdateObjects(uint32_t elapsed)
{
    if (objects_) {
        // In mode 1, hover is sent to the fixed point (4096, 4096) instead of the pointer before
        // objects update.
        if (PlayModeValue == 1) objects_->Hover(4096, 4096);
        objects_->Update(elapsed);
    }
    // The transition advances even when there are no objects.
    graphic_->UpdateTransition(elapsed);
}

void TZanScript::Advance(int x, int y, bool automatic, int kind)
{
    // Kinds 0 and 2 are offered to objects first; a click they take does nothing else. Kind 2
    // never goes further.
    if ((kind == 0 || kind == 2) && objects_ && objects_->OfferClick(x, y, kind)) {
        clickCooldown_ = 0;
        return;
    }
    if (kind == 2) return;
    AutoCountdown = 0;
    clickCooldown_ = ClickCooldownFrames;
    // Only a non-automatic advance sets UserClick and ends scene skip.
    if (!automatic) {
        UserClick = true;
        SceneSkipActive = false;
    }
    TScriptRoutine& routine = CurrentRoutine();
    switch (routine.WaitState) {
    case 2:
        // noWait_ is reset by every Tick, so state 2 ends here only if something set noWait_
        // earlier in the same frame.
        if (noWait_) {
            routine.WaitTime = routine.WaitTime2 = 0;
            routine.WaitState = 0;
        }
        break;
    case 4:
        // A click during state 4 carries WaitTime2 into the next frame's time and records the
        // remaining WaitTime in ResultClkInt.
        if (routine.WaitTime2 > 0) ExtraTime += routine.WaitTime2;
        calc_.GameStore().SetInteger("ResultClkInt", 0, routine.WaitTime);
        routine.WaitTime = routine.WaitTime2 = 0;
        routine.WaitState = 0;
        break;
    case 5:
        calc_.GameStore().SetInteger("ResultClkInt", 0, Clock);
        // Without a jump label, the click only records the time and the point-in-time wait goes
        // on.
        if (!routine.JumpLabel.empty()) {
            routine.WaitState = 0;
            ExecuteLine("\\jmp," + routine.JumpLabel);
        }
        break;
    case 6:
        calc_.GameStore().SetInteger("ResultClkInt", 0,
                                     objects_ ? objects_->SoundPosition(routine.WaitChannel) : 0);
        if (!routine.JumpLabel.empty()) {
            routine.WaitState = 0;
            ExecuteLine("\\jmp," + routine.JumpLabel);
        }
        break;
    case 7:
    case 8:
        if (objects_) objects_->ClickMessages(x, y);
        break;
    case 9:
        SceneSkipActive = false;
        if (config_.OldPlayModeAutoCancel) PlayModeValue = 0;
        // Only a kind 0 click can hit a button; a key advance leaves the button wait running.
        if (kind == 0 && objects_) {
            if (const auto hit = objects_->ClickButton(x, y)) TakeButtonResult(*hit);
        }
        break;
    case 10:
        routine.WaitState = 0;
        break;
    default:
        break;
    }
}

// A button ended the button wait: its name and values become the results.
void TZanScript::TakeButtonResult(const TButtonHit& hit)
{
    // hit.ints and hit.strings must hold at least four items each, one per result index 0 to 3.
    TValue& store = calc_.GameStore();
    store.SetObject("ResultBtn", 0, hit.name);
    for (int i = 0; i < 4; ++i) {
        store.SetInteger("ResultBtnInt", i, hit.ints[static_cast<size_t>(i)]);
        store.SetString("ResultBtnStr", i, hit.strings[static_cast<size_t>(i)]);
    }
    CurrentRoutine().WaitState = 0;
    if (objects_) objects_->ButtonWaitEnded(hit.name);
}

} // namespace tsukimi
