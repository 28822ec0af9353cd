#pragma once
// The timer's worker: runs a script label every `interval` milliseconds
// while it is enabled and the interpreter's input mask shares a bit with
// its own. Mode 0 counts the frame's own time and fires at most once per
// update; other modes count the tick's effective time and catch up (at
// most 256 firings per update).
#include "data/MemoryStream.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tsukimi {

class TZanTimer
{
public:
    static constexpr size_t LabelCapacity = 127;
    static constexpr size_t OptionCapacity = 255;
    static constexpr uint32_t DefaultMask = 255;
    static constexpr int MaxFiringsPerUpdate = 256;
    // The save block: version, label, option, interval, accumulated time,
    // enabled, input and output mask, mode, 513 reserved bytes.
    static constexpr size_t RecordSize = 922;

    // Runs the label with the option; answers whether the timer still
    // exists afterwards (the label may delete it).
    using Fire = std::function<bool(const std::string& label, const std::string& option)>;

    explicit TZanTimer(Fire fire = {}) : fire_(std::move(fire)) {}

    // Every field back to its default.
    void Reset();
    // `elapsed` is the tick's effective time, `rawElapsed` the frame's own.
    void Update(uint32_t inputMask, uint32_t elapsed, uint32_t rawElapsed);

    // The label (at most 127 bytes) and the option text appended to the
    // call (at most 255 bytes), cut at whole characters.
    void SetLabel(std::string label, std::string option);
    const std::string& Label() const { return label_; }
    const std::string& Option() const { return option_; }
    // Negative values store 0.
    void SetInterval(int32_t ms) { interval_ = ms < 0 ? 0 : ms; }
    int32_t Interval() const { return interval_; }
    int32_t Accumulated() const { return accumulated_; }
    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }
    void SetInputMask(uint32_t mask) { inputMask_ = mask; }
    uint32_t InputMask() const { return inputMask_; }
    void SetOutputMask(uint32_t mask) { outputMask_ = mask; }
    uint32_t OutputMask() const { return outputMask_; }
    void SetMode(int32_t mode) { mode_ = mode; }
    int32_t Mode() const { return mode_; }

    std::string Describe() const;
    void SaveRecord(TMemoryStream& stream) const;
    // False, with the timer unchanged, when the stream holds less than a
    // record. Length bytes beyond their field are clamped to it and a
    // negative interval or time reads as 0.
    bool LoadRecord(TMemoryStream& stream);

private:
    // False when the timer was deleted or disabled by its label.
    bool FireOnce();

    Fire fire_;
    std::string label_, option_;
    int32_t interval_ = 0;
    int32_t accumulated_ = 0;
    bool enabled_ = false;
    uint32_t inputMask_ = DefaultMask;
    uint32_t outputMask_ = DefaultMask;
    int32_t mode_ = 0;
};

} // namespace tsukimi
