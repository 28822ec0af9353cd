#pragma once
// TZanFileselect: the save and load screens over the game thread. Slot
// buttons print the description of the numbered save files of the page,
// images show their thumbnails; the player selects a slot, pages, saves
// or loads, overwrites, deletes and (with "mode" 0) swaps two slots, and
// reaches the quick save and quick load. Its look comes from a layout file
// under "System\FileSelect\".
#include "scene/ButtonLib.h"
#include "scene/ImageLib.h"
#include "scene/MessageServices.h"
#include "screens/FileselectLayout.h"
#include "screens/SaveSlot.h"
#include "screens/ScreenLayout.h"
#include "screens/SystemScreens.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

namespace platform {
class FileSystem;
}
class TScriptInputSource;
class TZanScriptInterface;

struct TFileselectServices
{
    // The game thread: the layout names "\sf" and "\lf" chose, and the
    // compositor the screen draws with.
    TZanScriptInterface* game = nullptr;
    TImageLibContext images;
    TMessageServices message;
    TScriptInputSource* input = nullptr;
    // The player's files ("SaveData\...") and the game's CodeKey.
    platform::FileSystem* files = nullptr;
    uint32_t codeKey = 0;
    // A one-button message of the message table (by key).
    std::function<void(std::string_view key)> showMessage;
    // A question by its three keys: 1 yes, 0 no.
    std::function<int(std::string_view text, std::string_view yes, std::string_view no)> ask;
    // The file the next quick save goes to.
    std::function<std::string()> nextQuickSave;
    // Shows the quick load window: the chosen file, or empty.
    std::function<std::string()> quickLoad;
    // The action number the game's key map makes of this frame's input
    // (10 "load", 11 "save"); 0 none.
    std::function<int()> keyAction;
    std::function<void(std::string_view line)> textLog;
};

class TZanFileselect final : public TSystemScreen
{
public:
    static constexpr int CaptureZ = -1000;
    static constexpr int MarkerRaise = 100;
    static constexpr uint32_t ElementInputMask = 0xFFFFFF;
    // The slots NewestSave looks at: 16 pages.
    static constexpr int NewestPages = 16;

    explicit TZanFileselect(TFileselectServices services);
    ~TZanFileselect() override;

    // A layout file resolves for that mode.
    bool Available() const override { return AvailableFor(false); }
    bool AvailableFor(bool isLoad) const override;
    void Open(bool isLoad) override;
    void Close() override;
    void Reset() override;
    // -1 cancelled, 0 open, 1 chosen (ChosenFile, ChosenLabel).
    int Step(uint32_t interval) override { return Update(interval); }
    void Draw() override;
    int Update(uint32_t elapsedMs);
    std::string ChosenFile() const override { return resultFile_; }
    std::string ChosenLabel() const override { return resultLabel_; }

    // The save file with the latest date among the slots 16 pages address
    // (a later number wins a tie), or "none"; kept until a save or a delete
    // from this screen touches it.
    std::string NewestSave();

    bool IsOpen() const { return open_; }
    bool IsLoad() const { return load_; }
    int Page() const { return page_; }
    int Selected() const { return selectedIndex_; }
    int MuteRemaining() const { return mute_; }
    int PageDataCount() const;
    const TFileselectLayout& Layout() const { return layout_; }
    const std::vector<std::unique_ptr<TButtonLib>>& Buttons() const { return buttons_; }
    const std::vector<std::unique_ptr<TImageLib>>& Images() const { return images_; }
    const TImageLib* Marker() const { return marker_.get(); }

    // The action of button `index`, as a click on it would (tests, tools).
    void Act(size_t index);

private:
    struct TNumbered
    {
        enum Kind { None, Data, Page, Other } kind = None;
        int n = 0;
    };
    static TNumbered Parse(std::string_view action, std::string_view prefix);

    TScreenLayout& File(bool isLoad) { return isLoad ? loadFile_ : saveFile_; }
    const TScreenLayout& File(bool isLoad) const { return isLoad ? loadFile_ : saveFile_; }
    std::string Chosen(bool isLoad) const;
    void Refresh();
    void BuildElements();
    void ReleaseElements();
    void Capture();
    void BuildPage(std::string_view label);
    void BuildButton(TButtonLib& button, const std::string& label);
    void BuildImage(TImageLib& image);
    const TSaveSlot& Slot(int index);
    int SlotOnPage(int n) const { return page_ * PageDataCount() + n; }
    void ShowThumbnail(TImageLib& image, const TSaveSlot* slot);
    void MoveMarker(const TButtonLib& button);

    void HandleInput();
    bool Key(uint32_t code) const;
    bool CancelAsked() const;
    void Cancel();
    void Select(int index);
    void ClearSelection();
    void ClickSlot(int index);
    void OpenSelected();
    void DeleteSelected();
    void SwapWith(int index);
    void Finish(std::string file, std::string label);
    bool SelectedExists();
    void Message(std::string_view key);
    int Ask(std::string_view text, std::string_view yes, std::string_view no);
    void Log(const std::string& line) const;

    TFileselectServices services_;
    TScreenLayout saveFile_{"System\\FileSelect\\", "SaveLayout.dat"};
    TScreenLayout loadFile_{"System\\FileSelect\\", "LoadLayout.dat"};
    // The layout file the elements were built from.
    std::string builtFile_;
    TFileselectLayout layout_;
    std::vector<std::unique_ptr<TButtonLib>> buttons_;
    std::vector<std::unique_ptr<TImageLib>> images_;
    std::unique_ptr<TImageLib> marker_;
    std::shared_ptr<TARGB8888> noData_;
    TARGB8888 capture_;
    // The slots read for the page being shown, by index.
    std::map<int, TSaveSlot> slots_;
    std::optional<std::string> newest_;
    bool open_ = false, load_ = false;
    int page_ = 0;
    int selectedIndex_ = -1;
    int result_ = 0;
    std::string resultFile_, resultLabel_;
    int mute_ = 0;
};

} // namespace tsukimi
