/*
 * Every interface call either changes a little state or bumps a counter that the test controls
 * below read back. Graphic, MutableGraphic and ContextImage all view one pixel buffer whose row
 * stride equals the width, and Render repaints it. A request set by RaiseRequest waits in one slot
 * until TakeRequest empties it, and a later RaiseRequest replaces one not yet taken.
 */
#pragma once
// An interpreter that runs nothing: it keeps a black back buffer of the game
// size, records the commands it was given and raises requests only when
// told to. It stands in for the interpreter until scripts run.
#include "graphics/ARGB8888CellDraw.h"
#include "script/ZanScriptInterface.h"

#include <array>

#include <functional>
#include <memory>
#include <vector>

namespace tsukimi {

class TNullScript final : public TZanScriptInterface
{
public:
    TNullScript(std::string name, int width, int height);

    const std::string& Name() const override { return name_; }
    void ExecuteCommandText(std::string_view text) override;
    void Reset() override;
    // Counts calls, calls with input and script runs, keeps the last elapsed time, then calls
    // OnStep if it is set.
    void Step(uint32_t elapsed, bool inputEnabled, bool runScript) override;
    void Render(const TRenderOptions& options) override;
    platform::FrameView Graphic() const override;
    platform::MutableFrame MutableGraphic() override;
    // The same buffer as Graphic; there is no separate context image.
    platform::FrameView ContextImage() const override { return Graphic(); }
    void RefreshGraphic() override {}
    void RequestRedraw() override { ++redraws_; }
    int PlayMode() const override { return playMode_; }
    void SetPlayMode(int mode) override { playMode_ = mode; }
    // Every mode is accepted, and SetPlayMode stores it unchecked.
    bool AllowsPlayMode(int) const override { return true; }
    void CancelPlayMode(bool force) override;
    void FireThreadStopEvent() override { ++stopEvents_; }
    void FireThreadResumeEvent() override { ++resumeEvents_; }
    // Saves and loads are only recorded; they fail.
    bool SaveGame(std::string_view file) override
    {
        savesAndLoads_.push_back("save " + std::string(file));
        return false;
    }
    bool LoadGame(std::string_view file) override
    {
        savesAndLoads_.push_back("load " + std::string(file));
        return false;
    }
    // Both report failure for any file, since SaveGame never writes one.
    bool SaveFileExists(std::string_view) override { return false; }
    bool DeleteSaveFile(std::string_view) override { return false; }
    void SetAfterLoadLabel(std::string_view label) override
    {
        afterLoadLabel_ = std::string(label);
    }
    TSystemRequest TakeRequest() override;
    std::string CurrentFile() const override { return currentFile_; }
    std::string CurrentLabel() const override { return currentLabel_; }
    // An empty position, whatever commands were run.
    TScriptPosition Position() const override { return {}; }
    // A compositor of the game size, made when first asked for.
    TARGB8888CellDraw* DrawContext() override;
    std::string LayoutName(TScreenLayoutName which) const override
    {
        // "which" must be below 4, the size of layoutNames_; a name never set is empty.
        return layoutNames_[static_cast<size_t>(which)];
    }

    // Test and tool controls.
    std::function<void()> OnStep;
    // Overwrites any request not yet taken.
    void RaiseRequest(uint8_t code, std::string label) { request_ = {code, std::move(label)}; }
    void SetFill(uint32_t argb) { fill_ = argb; }
    void SetLayoutName(TScreenLayoutName which, std::string name)
    {
        layoutNames_[static_cast<size_t>(which)] = std::move(name);
    }
    // Each with its leading backslash, in the order given to ExecuteCommandText.
    const std::vector<std::string>& Commands() const { return commands_; }
    // "save FILE" and "load FILE" in the order asked.
    const std::vector<std::string>& SavesAndLoads() const { return savesAndLoads_; }
    uint64_t Steps() const { return steps_; }
    uint64_t StepsWithInput() const { return stepsWithInput_; }
    uint64_t ScriptRuns() const { return scriptRuns_; }
    int Resets() const { return resets_; }
    int StopEvents() const { return stopEvents_; }
    int ResumeEvents() const { return resumeEvents_; }
    int Redraws() const { return redraws_; }
    const std::string& AfterLoadLabel() const { return afterLoadLabel_; }
    uint32_t LastInterval() const { return lastInterval_; }

private:
    std::string name_;
    int width_, height_;
    // width_ * height_ pixels, row after row with no padding.
    std::vector<uint32_t> pixels_;
    uint32_t fill_ = 0xFF000000u;
    std::vector<std::string> commands_, savesAndLoads_;
    TSystemRequest request_;
    // The first two are set only by a "\go" command with exactly two quoted arguments;
    // afterLoadLabel_ only by SetAfterLoadLabel.
    std::string currentFile_, currentLabel_, afterLoadLabel_;
    int playMode_ = 0;
    uint64_t steps_ = 0, stepsWithInput_ = 0, scriptRuns_ = 0;
    uint32_t lastInterval_ = 0;
    int resets_ = 0, stopEvents_ = 0, resumeEvents_ = 0, redraws_ = 0;
    std::array<std::string, 4> layoutNames_;
    // Null until DrawContext is first called.
    std::unique_ptr<TARGB8888CellDraw> draw_;
};

} // namespace tsukimi
