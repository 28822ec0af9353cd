/*
 * Runs the save and load selection screen. Open resolves the layout for the mode and builds
 * buttons and images from it, captures the game frame and lays out the first page; the engine then
 * calls Update each frame and Draw to show it. Update counts down the mute time and passes clicks
 * to Act, which dispatches on each button's action string to paging, selecting, swapping,
 * deleting, saving or loading. Every change of page or selection rebuilds the page from
 * selectedIndex_, reading slot headers through the slots_ cache. newest_ caches the newest save's
 * name for the marker, and Finish or a cancel sets the result that Update reports once the mute
 * time is over.
 */
#include "screens/ZanFileselect.h"

#include "data/GameData.h"
#include "graphics/ARGB8888CellDraw.h"
#include "graphics/ARGB8888Manager.h"
#include "platform/files/FileSystem.h"
#include "screens/SaveFileSwap.h"
#include "screens/ScreenCapture.h"
#include "script/ScriptInput.h"
#include "script/ZanSaveData.h"
#include "script/ZanScriptInterface.h"

#include <algorithm>

namespace tsukimi {

namespace {

namespace keys {
constexpr uint32_t Left = 1, Right = 2, Backspace = 8, Enter = 13, Escape = 27;
} // namespace keys

using namespace input_codes;

// The motion label given when the screen opens, and the one given when the page is rebuilt while
// it stays open.
constexpr std::string_view EnableLabel = "*Enable", ContinueLabel = "*Continue";
// The key map's actions that close the screen: "load" and "save".
constexpr int LoadAction = 10, SaveAction = 11;

void Place(TImageLib& element, const TFileselectElement& e)
{
    std::array<std::string, TImageLib::LayerFileCount> layers{};
    layers[0] = e.layerFile;
    if (!e.file.empty()) element.Load(e.file, layers, false);
    element.SetX(e.x);
    element.SetY(e.y);
    element.SetZ(e.z);
    element.RebuildTransform();
    element.SetExtraHitRect({e.hit.x1, e.hit.y1, e.hit.x2, e.hit.y2});
    element.SetUserString(0, e.action);
}

// Shown and enabled, then on the motion of that label when it has one.
void StartOn(TImageLib& element, std::string_view label)
{
    element.Show();
    // A label the element lacks leaves it shown without a motion change.
    element.SetMotionByLabel(label, true);
}

bool ShowsThumbnail(std::string_view action)
{
    // True for "select", "select2x" and any action longer than "data" that starts with it, such as
    // "data3".
    return action == "select" || action == "select2x" ||
           (action.size() > 4 && action.substr(0, 4) == "data");
}

void Print(TButtonLib& button, const std::string& text)
{
    // Cleared first so an empty text leaves the button blank rather than keeping the previous
    // slot's words.
    button.Clear();
    if (!text.empty()) button.AppendText(text);
}

} // namespace

TZanFileselect::TZanFileselect(TFileselectServices services) : services_(std::move(services)) {}

TZanFileselect::~TZanFileselect()
{
    ReleaseElements();
}

std::string TZanFileselect::Chosen(bool isLoad) const
{
    if (!services_.game) return {};
    return services_.game->LayoutName(isLoad ? TScreenLayoutName::Load : TScreenLayoutName::Save);
}

bool TZanFileselect::AvailableFor(bool isLoad) const
{
    // Available when the mode's chosen or default layout file resolves.
    return !File(isLoad).Resolve(services_.images.data, Chosen(isLoad)).empty();
}

int TZanFileselect::PageDataCount() const
{
    // A per-page count of 0 or below still gives one slot per page.
    return std::clamp(layout_.pageDataCount, 1, TFileselectLayout::MaxPageSlots);
}

TZanFileselect::TNumbered TZanFileselect::Parse(std::string_view action, std::string_view prefix)
{
    // Accepts the prefix followed by one or two characters: "data7" and "page12" pass, while
    // "data" and "data123" fail.
    if (action.size() <= prefix.size() || action.size() > prefix.size() + 2 ||
        action.substr(0, prefix.size()) != prefix)
        return {};
    int n = 0;
    for (char c : action.substr(prefix.size())) {
        if (c < '0' || c > '9') return {};
        n = n * 10 + (c - '0');
    }
    // Numbers at or above MaxPageSlots are rejected like non-digits, with kind left as the
    // default.
    if (n >= TFileselectLayout::MaxPageSlots) return {};
    return {prefix == "data" ? TNumbered::Data : TNumbered::Page, n};
}

// Reads the mode's layout when its file is not the one the elements were
// built from, and builds them again.
void TZanFileselect::Refresh()
{
    TScreenLayout& file = File(load_);
    const bool read = file.Refresh(services_.images.data, Chosen(load_));
    // Both modes share one set of elements, so switching to a mode with a different file fails the
    // builtFile_ test and rebuilds even when neither file was read again.
    if (!read && file.File() == builtFile_ && !buttons_.empty()) return;
    layout_ = TFileselectLayout::Read(file);
    ReleaseElements();
    BuildElements();
    builtFile_ = file.File();
    // A rebuilt layout always starts on the first page.
    page_ = 0;
}

void TZanFileselect::BuildElements()
{
    const TImageLibContext& context = services_.images;
    // Same rule as PlaceButton: one below the channel count, not below 0.
    const int effectBase = std::max(context.effectChannels - 1, 0);
    for (const TFileselectElement& e : layout_.buttons) {
        auto button = std::make_unique<TButtonLib>(context, services_.message);
        Place(*button, e);
        button->SetTextArea(e.text.x1, e.text.y1, e.text.x2, e.text.y2);
        button->SetEffectChannelBase(effectBase);
        button->SetSoundVolume(255);
        // "select" only shows the selected slot.
        if (e.action == "select") button->SetInputMask(0);
        button->Show();
        buttons_.push_back(std::move(button));
    }
    for (const TFileselectElement& e : layout_.images) {
        auto image = std::make_unique<TImageLib>(context);
        // A slot picture without a file of its own is the picture alone.
        TFileselectElement placed = e;
        // Place skips Load for an empty file, so giving the element the NoData file lets it load a
        // picture.
        if (placed.file.empty() && ShowsThumbnail(e.action)) placed.file = layout_.noData;
        Place(*image, placed);
        image->Show();
        images_.push_back(std::move(image));
    }
    if (!layout_.markerFile.empty()) {
        marker_ = std::make_unique<TImageLib>(context);
        TFileselectElement marker;
        marker.file = layout_.markerFile;
        marker.layerFile = layout_.markerLayerFile;
        Place(*marker_, marker);
        // The marker stays hidden until MoveMarker enables it on the newest slot's button.
        marker_->Hide();
    }
    if (!layout_.noData.empty() && context.data) {
        // The NoData picture comes from the image manager when there is one, otherwise straight
        // from the data stream.
        if (context.images)
            noData_ = context.images->LoadImage(*context.data, layout_.noData);
        else if (auto stream = context.data->LoadData(layout_.noData)) {
            auto picture = std::make_shared<TARGB8888>();
            if (picture->LoadFromStream(*stream, layout_.noData)) noData_ = std::move(picture);
        }
    }
}

void TZanFileselect::ReleaseElements()
{
    buttons_.clear();
    images_.clear();
    marker_.reset();
    slots_.clear();
    // Handed back to the manager only when one exists, which matches how BuildElements loaded it.
    if (noData_ && services_.images.images) services_.images.images->Release(noData_);
    noData_.reset();
}

void TZanFileselect::Capture()
{
    CaptureGameFrame(services_.game, capture_);
}

const TSaveSlot& TZanFileselect::Slot(int index)
{
    auto it = slots_.find(index);
    // Headers are cached until the next page build, so one slot is read once even when both a data
    // button and a select element show it.
    if (it != slots_.end()) return it->second;
    TSaveSlot slot;
    if (services_.files)
        slot = ReadSaveSlot(*services_.files, services_.codeKey, index, true);
    else
        slot.index = index, slot.file = SaveSlotFile(index);
    return slots_.emplace(index, std::move(slot)).first->second;
}

void TZanFileselect::BuildPage(std::string_view label)
{
    slots_.clear();
    // Hidden first, so the marker disappears when the newest save is not on this page.
    if (marker_) marker_->Hide();
    const std::string label_(label);
    for (auto& button : buttons_)
        BuildButton(*button, label_);
    for (auto& image : images_)
        BuildImage(*image);
}

void TZanFileselect::BuildButton(TButtonLib& button, const std::string& label)
{
    const std::string& action = button.UserString(0);
    const bool selected = selectedIndex_ >= 0;
    if (const TNumbered page = Parse(action, "page"); page.kind == TNumbered::Page) {
        // The current page's button is locked and keeps its motion; the other page buttons are
        // started on the label.
        button.SetLocked(page.n == page_);
        if (page.n != page_) StartOn(button, label);
    } else if (const TNumbered data = Parse(action, "data"); data.kind == TNumbered::Data) {
        const TSaveSlot& slot = Slot(SlotOnPage(data.n));
        Print(button,
              SlotDescription(slot.exists ? layout_.fileExistsText : layout_.fileEmptyExistsText,
                              slot));
        button.SetChecked(slot.index == selectedIndex_);
        StartOn(button, label);
        // The newest save's button gets the marker at its anchor.
        if (slot.exists && slot.file == NewestSave()) MoveMarker(button);
    } else if (action == "open") {
        // Opening needs a selection, and loading also needs the selected file to exist; saving
        // into an empty slot is allowed.
        button.SetLocked(!selected || (load_ && !SelectedExists()));
    } else if (action == "delete") {
        button.SetLocked(!selected || !SelectedExists());
    } else if (action == "selectcancel") {
        button.SetLocked(!selected);
    } else if (action == "select") {
        // The preview button is hidden when nothing is selected.
        if (!selected) {
            button.Hide();
            return;
        }
        const TSaveSlot& slot = Slot(selectedIndex_);
        Print(button,
              SlotDescription(slot.exists ? layout_.fileSelectText : layout_.fileEmptySelectText,
                              slot));
        button.Show();
    }
}

void TZanFileselect::BuildImage(TImageLib& image)
{
    const std::string& action = image.UserString(0);
    if (const TNumbered data = Parse(action, "data"); data.kind == TNumbered::Data) {
        ShowThumbnail(image, &Slot(SlotOnPage(data.n)));
    } else if (action == "select" || action == "select2x") {
        if (selectedIndex_ < 0) {
            image.Hide();
            return;
        }
        ShowThumbnail(image, &Slot(selectedIndex_));
        image.Show();
    }
}

// The picture of the element's first layer becomes the slot's thumbnail, or
// the NoData picture.
void TZanFileselect::ShowThumbnail(TImageLib& image, const TSaveSlot* slot)
{
    auto& entries = image.Animation().Images().entries;
    // An element that loaded no picture has no first layer to replace, and is left as it is.
    if (entries.empty()) return;
    // A missing slot or thumbnail falls back to noData_, which may itself be null.
    std::shared_ptr<TARGB8888> picture = slot && slot->thumbnail ? slot->thumbnail : noData_;
    entries[0]->SetImage(std::move(picture), nullptr);
}

void TZanFileselect::MoveMarker(const TButtonLib& button)
{
    if (!marker_) return;
    marker_->SetX(button.AnchoredX(0));
    marker_->SetY(button.AnchoredY(0));
    // MarkerRaise puts the marker above the button it marks.
    marker_->SetZ(button.Z() + MarkerRaise);
    marker_->RebuildTransform();
    marker_->Enable();
}

std::string TZanFileselect::NewestSave()
{
    // The cached name lasts until a delete, a swap or Reset clears it, or a save sets it.
    if (newest_) return *newest_;
    int newest = -1;
    double newestDate = 0;
    // Only the slots of the first NewestPages pages are scanned.
    const int count = NewestPages * PageDataCount();
    for (int n = 0; services_.files && n < count; ++n) {
        const std::string path = SaveSlotPath(SaveSlotFile(n));
        if (!services_.files->Exists(path)) continue;
        TZanSaveData header(services_.codeKey);
        if (!header.ReadFromFile(*services_.files, path, false, false)) continue;
        // `>=` lets a later slot with the same date win: with slots 2 and 5 dated the same, slot 5
        // is the newest.
        if (newest < 0 || header.Date() >= newestDate) {
            newest = n;
            newestDate = header.Date();
        }
    }
    // "none" is not a name SaveSlotFile produces, so no slot button gets the marker, and it is
    // cached so the scan does not run again.
    newest_ = newest < 0 ? std::string("none") : SaveSlotFile(newest);
    return *newest_;
}

void TZanFileselect::Open(bool isLoad)
{
    load_ = isLoad;
    // The layout is refreshed before anything is shown, since it may rebuild every element.
    Refresh();
    Capture();
    result_ = 0;
    resultFile_.clear();
    resultLabel_.clear();
    selectedIndex_ = -1;
    open_ = true;
    // Shown again because a cancel disables every element.
    for (auto& button : buttons_)
        button->Show();
    for (auto& image : images_)
        image->Show();
    BuildPage(EnableLabel);
    // The begin mute starts after the page is built, so no input is taken before that time is
    // over.
    mute_ = layout_.beginMuteTime;
    Log(std::string("fileselect open ") + (load_ ? "load" : "save"));
}

void TZanFileselect::Close()
{
    // Closing keeps the built elements for the next Open; only the slot cache is dropped.
    if (!open_) return;
    open_ = false;
    slots_.clear();
    Log("fileselect close");
}

void TZanFileselect::Reset()
{
    open_ = false;
    ReleaseElements();
    // Forgetting both files makes the next Open read its layout again and rebuild.
    saveFile_.Forget();
    loadFile_.Forget();
    builtFile_.clear();
    newest_.reset();
    page_ = 0;
    selectedIndex_ = -1;
    result_ = 0;
}

int TZanFileselect::Update(uint32_t elapsedMs)
{
    // -1 while closed, the same value as a cancel.
    if (!open_) return -1;
    mute_ = mute_ > static_cast<int64_t>(elapsedMs) ? mute_ - static_cast<int>(elapsedMs) : 0;
    // Input is taken only once the mute is over and no result is pending.
    if (mute_ <= 0 && result_ == 0) HandleInput();
    TARGB8888CellDraw* draw = services_.game ? services_.game->DrawContext() : nullptr;
    for (auto& button : buttons_)
        button->Update(draw, elapsedMs);
    for (auto& image : images_)
        image->Update(draw, elapsedMs);
    if (marker_) marker_->Update(draw, elapsedMs);
    // A result is held back until its mute time runs out: after a cancel, Update returns 0 for
    // endMuteTime milliseconds and then -1.
    return mute_ <= 0 ? result_ : 0;
}

void TZanFileselect::Draw()
{
    TARGB8888CellDraw* draw = services_.game ? services_.game->DrawContext() : nullptr;
    if (!open_ || !draw || draw->Width() <= 0) return;
    // The captured frame and the blend colour share CaptureZ, so the blend lies over the frozen
    // game and under the elements.
    if (capture_.Width() > 0)
        draw->AddImageRect(&capture_, 0, 0, 1, 0xFFFFFF, 0, 255, CaptureZ, 0, 0, capture_.Width(),
                           capture_.Height(), 0, 0);
    if (layout_.blendColour != 0)
        draw->AddFillColour(layout_.blendColour, 1, CaptureZ, 0, 0,
                            static_cast<float>(draw->Width()), static_cast<float>(draw->Height()));
    for (auto& button : buttons_)
        button->Draw(*draw, ElementInputMask, 0, 1, 1, 0, 0);
    for (auto& image : images_)
        image->Draw(*draw, ElementInputMask, 0, 1, 1, 0, 0);
    if (marker_) marker_->Draw(*draw, ElementInputMask, 0, 1, 1, 0, 0);
    TCellRenderParams params;
    params.background = 0xFF000000u;
    draw->Render(params);
}

bool TZanFileselect::Key(uint32_t code) const
{
    return services_.input && services_.input->Test(code);
}

bool TZanFileselect::CancelAsked() const
{
    if (Key(Clicked | keys::Right) || Key(keys::Escape) || Key(keys::Backspace) || Key(keys::Enter))
        return true;
    const int action = services_.keyAction ? services_.keyAction() : 0;
    return action == LoadAction || action == SaveAction;
}

void TZanFileselect::HandleInput()
{
    const int x = services_.input ? services_.input->PointerX() : 0;
    const int y = services_.input ? services_.input->PointerY() : 0;
    const uint32_t held = Key(Held | keys::Left) ? uint32_t{TImageLib::MouseButtonBit} : 0u;
    // The pointer is passed to every element before clicks are checked, so hover and press states
    // are current.
    for (auto& button : buttons_)
        button->MouseMove(ElementInputMask, held, x, y);
    for (auto& image : images_)
        image->MouseMove(ElementInputMask, held, x, y);
    if (Key(Clicked | keys::Left)) {
        // The first button in layout order that takes the click wins, and handling it skips the
        // cancel check for this frame.
        for (size_t i = 0; i < buttons_.size(); ++i) {
            if (!buttons_[i]->ClickQuery(ElementInputMask, x, y)) continue;
            Act(i);
            return;
        }
    }
    if (CancelAsked()) Cancel();
}

void TZanFileselect::Cancel()
{
    // With a selection, cancel only drops the selection; a second cancel closes the screen.
    if (selectedIndex_ >= 0) {
        ClearSelection();
        return;
    }
    result_ = -1;
    for (auto& button : buttons_)
        button->Disable();
    for (auto& image : images_)
        image->Disable();
    if (marker_) marker_->Disable();
    // Elements are disabled so nothing reacts while the end mute runs out.
    mute_ = layout_.endMuteTime;
    Log("fileselect cancel");
}

void TZanFileselect::Act(size_t index)
{
    if (index >= buttons_.size()) return;
    // A copy, because Act can rebuild the page and change the buttons' strings.
    const std::string action = buttons_[index]->UserString(0);
    if (const TNumbered data = Parse(action, "data"); data.kind == TNumbered::Data) {
        ClickSlot(SlotOnPage(data.n));
    } else if (const TNumbered page = Parse(action, "page"); page.kind == TNumbered::Page) {
        page_ = page.n;
        // In a mode other than 0 a page change drops the selection; in mode 0 it is kept so a slot
        // on another page can be swapped with it.
        if (layout_.mode != 0) selectedIndex_ = -1;
        BuildPage(ContinueLabel);
    } else if (action == "open") {
        OpenSelected();
    } else if (action == "delete") {
        DeleteSelected();
    } else if (action == "cancel") {
        // A cancel button closes at once after the click mute without disabling the elements,
        // while the cancel keys do disable them.
        result_ = -1;
        mute_ = layout_.clickMuteTime;
        Log("fileselect cancel");
    } else if (action == "selectcancel") {
        ClearSelection();
    } else if (action == "quicksave") {
        // When no quick-save name is given, Finish sees an empty file and the screen stays open.
        Finish(services_.nextQuickSave ? services_.nextQuickSave() : std::string{}, "*OnQuickSave");
    } else if (action == "quickload") {
        const std::string file = services_.quickLoad ? services_.quickLoad() : std::string{};
        if (file.empty())
            ClearSelection();
        else
            Finish(file, "*OnQuickLoad");
    }
}

void TZanFileselect::Select(int index)
{
    selectedIndex_ = index;
    BuildPage(ContinueLabel);
}

void TZanFileselect::ClearSelection()
{
    selectedIndex_ = -1;
    BuildPage(ContinueLabel);
}

void TZanFileselect::ClickSlot(int index)
{
    // No selection selects; with mode 0, clicking the selected slot opens it and clicking another
    // slot swaps the two, so with 3 selected a click on 5 swaps slots 3 and 5; in other modes
    // another slot is simply selected instead.
    if (selectedIndex_ < 0 || (index != selectedIndex_ && layout_.mode != 0))
        Select(index);
    else if (index == selectedIndex_)
        OpenSelected();
    else
        SwapWith(index);
}

bool TZanFileselect::SelectedExists()
{
    if (selectedIndex_ < 0 || !services_.files) return false;
    const std::string path = SaveSlotPath(SaveSlotFile(selectedIndex_));
    return services_.files->Exists(path) && !services_.files->IsFolder(path);
}

void TZanFileselect::OpenSelected()
{
    if (selectedIndex_ < 0) {
        Message("NOSELECT_Text");
        return;
    }
    const std::string file = SaveSlotFile(selectedIndex_);
    const bool exists = SelectedExists();
    if (load_) {
        if (exists)
            Finish(file, "*OnLoad");
        else
            Message("NOFILEOPEN_Text");
        return;
    }
    // Overwriting an existing save needs a yes, and with no ask service Ask answers 1, which
    // counts as yes.
    if (exists && Ask("OVERSAVE_Text", "OVERSAVE_Yes", "OVERSAVE_No") != 1) {
        ClearSelection();
        return;
    }
    // Set before finishing because this save becomes the newest.
    newest_ = file;
    Finish(file, "*OnSave");
}

void TZanFileselect::DeleteSelected()
{
    if (selectedIndex_ < 0) {
        Message("NOSELECT_Text");
        return;
    }
    const std::string file = SaveSlotFile(selectedIndex_);
    if (!SelectedExists()) {
        Message("NOFILEDELETE_Text");
    } else if (Ask("DELETE_Text", "DELETE_Yes", "DELETE_No") == 1) {
        // SelectedExists is false without a file system, so `files` is set by the time Delete is
        // called.
        if (!services_.files->Delete(SaveSlotPath(file))) {
            Message("DeleteSaveFileError");
        } else {
            if (newest_ == file) newest_.reset();
            Log("fileselect delete " + file);
        }
    }
    // Every outcome ends with the selection cleared and the page rebuilt.
    ClearSelection();
}

void TZanFileselect::SwapWith(int index)
{
    const std::string first = SaveSlotFile(selectedIndex_), second = SaveSlotFile(index);
    if (services_.files && SwapSaveFiles(*services_.files, first, second)) {
        Log("fileselect swap " + first + " " + second);
    } else {
        Message("SwapSaveFileError");
    }
    // Either file may now be the newest.
    newest_.reset();
    ClearSelection();
}

void TZanFileselect::Finish(std::string file, std::string label)
{
    resultFile_ = std::move(file);
    resultLabel_ = std::move(label);
    // An empty file name leaves the result at 0, so the screen stays open and no mute is set.
    result_ = resultFile_.empty() ? 0 : 1;
    if (result_ == 0) return;
    mute_ = layout_.clickMuteTime;
    Log("fileselect " + resultLabel_ + " " + resultFile_);
}

void TZanFileselect::Message(std::string_view key)
{
    if (services_.showMessage) services_.showMessage(key);
}

int TZanFileselect::Ask(std::string_view text, std::string_view yes, std::string_view no)
{
    // With no ask service the answer is 1, the yes answer.
    return services_.ask ? services_.ask(text, yes, no) : 1;
}

void TZanFileselect::Log(const std::string& line) const
{
    if (services_.textLog) services_.textLog(line);
}

} // namespace tsukimi
