#pragma once
// The objects of one interpreter: one list in creation order, found by name
// through an index beside it, ordered by priority for the mouse passes, and
// walked by the per-frame passes (update, draw, mouse, click search,
// keyboard navigation). Objects come and go only through the variable
// stores' callbacks.
#include "objects/ObjectEnvironment.h"
#include "objects/TextLog.h"
#include "objects/ZanObjectDataCustom.h"
#include "script/ScriptObjects.h"
#include "script/ValueArray.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tsukimi {

class TMessageObjectHost;
class TZanScript;

// Pass group masks.
namespace group_masks {
constexpr uint32_t Update = 4094;     // groups 1..11
constexpr uint32_t UpdateView = 3838; // 1..7, 9..11: system buttons frozen
constexpr uint32_t Draw = 4094;
constexpr uint32_t MouseAlways = 384; // system images and buttons
constexpr uint32_t MouseWaiting = 14; // images, messages, buttons
constexpr uint32_t ClickStop = 10;
constexpr uint32_t ClickButtons = 8;
constexpr uint32_t ClickMessages = 4;
constexpr uint32_t ClickSystem = 256;
constexpr uint32_t UnderCursor = 4094;
} // namespace group_masks

struct TNavigationPoint
{
    int x = 0, y = 0;
    int tab = 0;
};

class TZanObjectManager final : public TScriptObjects, public TObjectCallbacks
{
public:
    static constexpr int DefaultOnAxisWeight = 1;
    static constexpr int DefaultOffAxisWeight = 10;

    explicit TZanObjectManager(TObjectEnvironment environment = {});
    ~TZanObjectManager() override;
    TZanObjectManager(const TZanObjectManager&) = delete;
    TZanObjectManager& operator=(const TZanObjectManager&) = delete;

    TObjectEnvironment& Environment() { return env_; }
    // The interpreter whose objects these are (set once it exists).
    void Attach(TZanScript& owner) override;
    TZanScript* Owner() const { return env_.owner; }

    // --- The list.
    bool AddObject(std::unique_ptr<TZanObjectDataCustom> object);
    bool RemoveObject(std::string_view name);
    void Clear();
    int IndexOfName(std::string_view name, bool lowerCase);
    TZanObjectDataCustom* FindObject(std::string_view name, bool lowerCase);
    int Count() const { return static_cast<int>(objects_.size()); }
    TZanObjectDataCustom* Item(int index) const;
    // A new object of the kind; null when the kind name names none.
    std::unique_ptr<TZanObjectDataCustom> BuildObject(std::string_view kindName,
                                                      std::string_view name);

    // --- The view transform and navigation weights.
    void SetViewTransform(float x, float y, float zoomX, float zoomY, float angle);
    const TObjectView& ViewTransform() const { return view_; }
    void SetNavigationWeights(int onAxis, int offAxis);
    int OnAxisWeight() const { return onAxis_; }
    int OffAxisWeight() const { return offAxis_; }
    // The play-mode system buttons toggle their mode (off: they only post
    // their requests).
    void SetSystemButtonToggles(bool on) { systemButtonToggles_ = on; }
    // The text log (inactive without a sink in the environment).
    TTextLog& TextLog() { return textLog_; }

    // --- The passes.
    // The sorted order: list indices by descending priority, in the order a
    // selection sort from the back gives (among equal priorities the last
    // one first, then the others in list order).
    const std::vector<int>& SortByPriority();
    void UpdateObjects(const TObjectUpdateParams& params, uint32_t groupMask);
    // A turned view turns the cells below priority 1000 about the screen
    // centre with one transform-stack entry.
    void DrawObjects(TARGB8888CellDraw& draw, uint32_t drawMask, uint32_t groupMask, bool drawFixed,
                     const TCameraView* view) override;
    void MouseObjects(uint32_t inputMask, uint32_t buttons, uint32_t groupMask, int x, int y);
    TZanObjectDataCustom* FindClicked(uint32_t inputMask, uint32_t groupMask, uint8_t requiredGroup,
                                      int x, int y);
    std::vector<TZanObjectDataCustom*> ObjectsAt(uint32_t inputMask, uint32_t groupMask, int x,
                                                 int y);
    std::vector<TNavigationPoint> NavigationPoints(uint32_t inputMask);
    void NavigateDirection(int mouseX, int mouseY, uint32_t inputMask, int dx, int dy, int& outX,
                           int& outY);
    void NavigateTab(int mouseX, int mouseY, uint32_t inputMask, int step, int& outX, int& outY);
    void RestoreAll() override;
    void StoreAll() override;

    // --- TScriptObjects.
    TObjectCallbacks* Callbacks() override { return this; }
    TDispatchResult Dispatch(std::string_view target, uint32_t code,
                             const std::vector<std::string>& arguments,
                             std::string& kindName) override;
    TDispatchResult DispatchFrom(TZanScript& caller, std::string_view target, uint32_t code,
                                 const std::vector<std::string>& arguments,
                                 std::string& kindName) override;
    void Reset() override { Clear(); }
    std::vector<TBuiltInObject> BuiltInObjects() const override;
    TSwapResult SwapObjects(std::string_view first, std::string_view second) override;
    void Update(uint32_t elapsed) override;
    void Hover(int x, int y) override;
    bool OfferClick(int x, int y, int kind) override;
    std::optional<TButtonHit> ClickButton(int x, int y) override;
    void ButtonWaitStarted() override;
    void ButtonWaitEnded(std::string_view name) override;
    int SoundChannelCount() const override { return env_.streamChannels; }
    // What the player hears on a stream channel.
    bool SoundPlaying(int channel) const override;
    int32_t SoundPosition(int channel) const override;
    bool Navigate(int action, int x, int y, int& outX, int& outY) override;
    std::vector<std::string> DescribeAll() const override;
    int MessageWaitState() const override;
    void ClickMessages(int x, int y) override;

    // --- TObjectCallbacks.
    bool CreateObject(std::string_view kindName, std::string_view arrayName,
                      std::string_view elementName) override;
    bool DeleteObject(std::string_view kindName, std::string_view arrayName,
                      std::string_view elementName) override;
    void SaveObject(TMemoryStream& stream, std::string_view kindName, std::string_view arrayName,
                    std::string_view elementName) override;
    void LoadObject(TMemoryStream& stream, std::string_view kindName, std::string_view arrayName,
                    std::string_view elementName) override;
    uint64_t ObjectBytes(std::string_view kindName) const override;

private:
    TImageLibContext ElementContext() const;
    std::unique_ptr<TZanObjectDataCustom> BuildTimer(std::string name, uint8_t kind, uint8_t group);
    // The object is in the list (not removed, not replaced by another of
    // its name).
    bool Contains(const TZanObjectDataCustom* object) const;
    bool Retired(const TZanObjectDataCustom* object) const;
    void ObjectPoint(TZanObjectDataCustom& object, int x, int y, double& ox, double& oy);
    std::vector<TZanObjectDataCustom*> SortedInMask(uint32_t groupMask);
    TSwapResult SwapChannels(TZanObjectDataCustom& a, TZanObjectDataCustom& b);
    // The current routine waits in "\stop" or for a button.
    bool Waiting() const;
    // Each system button's lock and check state from the interpreter's.
    void UpdateSystemButtons(TZanScript& owner);
    uint32_t Buttons() const;

    struct KeyHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    TObjectEnvironment env_;
    std::unique_ptr<TMessageObjectHost> messageHost_;
    TObjectView view_;
    // Key -> object, for every object of the list.
    std::unordered_map<std::string, TZanObjectDataCustom*, KeyHash, std::equal_to<>> byKey_;
    int onAxis_ = DefaultOnAxisWeight;
    int offAxis_ = DefaultOffAxisWeight;
    std::vector<int> order_;
    std::vector<int32_t> priorities_;
    // The priorities in list order at the last sort, and whether an update
    // may have changed them since.
    std::vector<int32_t> listPriorities_;
    bool sortNeeded_ = true;
    bool prioritiesStale_ = false;
    std::vector<std::unique_ptr<TZanObjectDataCustom>> objects_;
    // Update passes running (a timer's label may start another), and the
    // objects removed meanwhile, freed when the last one ends.
    int passes_ = 0;
    std::vector<std::unique_ptr<TZanObjectDataCustom>> retired_;
    // "selectload" buttons: whether the select save loads, and the frames
    // since that was looked at (-1: never).
    bool selectLoadAvailable_ = false;
    int selectLoadAge_ = -1;
    // "view", "auto", "skip" and "logskip" buttons toggle their play mode.
    bool systemButtonToggles_ = false;
    TTextLog textLog_;
};

} // namespace tsukimi
