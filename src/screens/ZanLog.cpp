/*
 * Runs the backlog screen. Open reads the layout the game chose, captures the current game frame
 * as a backdrop, and builds a background, a scroll bar and a row list from the backlog data. Each
 * Update waits out a start-up mute, then turns pointer, wheel and key input into scrolling, row
 * marking, voice replay or a close request, and returns true once closing may finish. Open must
 * run before Update and Draw do anything, because it creates the list and bar they check for.
 * Close fades out the channel that replays use.
 */
#include "screens/ZanLog.h"

#include "data/GameData.h"
#include "graphics/ARGB8888CellDraw.h"
#include "graphics/ARGB8888Manager.h"
#include "scene/ZanLogData.h"
#include "screens/ScreenCapture.h"
#include "script/ScriptInput.h"
#include "script/ZanScriptInterface.h"
#include "sound/SoundInterface.h"

#include <algorithm>

namespace tsukimi {

namespace {

namespace keys {
// Key codes combined by OR with the input_codes flags (Held, Clicked, PressedOrRepeating) before
// they are tested.
constexpr uint32_t Left = 1, Right = 2, Backspace = 8, Enter = 13, Escape = 27, Space = 32;
constexpr uint32_t PageUp = 33, PageDown = 34, End = 35, Home = 36, Up = 38, Down = 40;
constexpr uint32_t WheelUp = 240, WheelDown = 241;
} // namespace keys

using namespace input_codes;

} // namespace

TZanLog::TZanLog(TLogScreenServices services) : services_(std::move(services)) {}

TZanLog::~TZanLog()
{
    // The icon and face pictures come from the image manager, so they are handed back to it rather
    // than just dropped.
    ReleasePictures();
}

bool TZanLog::Available() const
{
    const std::string chosen =
        services_.game ? services_.game->LayoutName(TScreenLayoutName::Backlog) : std::string{};
    // With no game thread the chosen name is empty, and the screen is available only if the layout
    // resolves without a choice.
    return !file_.Resolve(services_.images.data, chosen).empty();
}

// Reads the layout when its file changed; the character names go to the
// backlog data, which finds speakers by them.
bool TZanLog::Refresh()
{
    const std::string chosen =
        services_.game ? services_.game->LayoutName(TScreenLayoutName::Backlog) : std::string{};
    // When file_.Refresh returns false, the layout, the character names and the pictures stay as
    // they were.
    if (!file_.Refresh(services_.images.data, chosen)) return false;
    layout_ = TLogLayout::Read(file_);
    if (services_.data) {
        for (int i = 0; i < TLogLayout::CharacterCount; ++i)
            services_.data->SetCharacterNames(i, layout_.characters[static_cast<size_t>(i)].names);
    }
    // The old pictures go back to the manager before LoadPictures overwrites the pointers that
    // hold them.
    ReleasePictures();
    LoadPictures();
    return true;
}

void TZanLog::LoadPictures()
{
    TARGB8888Manager* images = services_.images.images;
    TGameData* data = services_.images.data;
    if (!images || !data) return;
    auto load = [&](const std::string& file) {
        // A layout entry left empty gives a null picture, which Draw passes on as "no image".
        return file.empty() ? nullptr : images->LoadImage(*data, file_.Path(file));
    };
    icon_ = load(layout_.voiceIconImage);
    // faces_ is indexed in step with layout_.characters.
    for (size_t i = 0; i < faces_.size(); ++i)
        faces_[i] = load(layout_.characters[i].image);
}

void TZanLog::ReleasePictures()
{
    TARGB8888Manager* images = services_.images.images;
    auto release = [&](std::shared_ptr<TARGB8888>& picture) {
        // The pointer is cleared even when there is no manager to hand it back to.
        if (picture && images) images->Release(picture);
        picture.reset();
    };
    release(icon_);
    for (auto& face : faces_)
        release(face);
}

void TZanLog::Capture()
{
    CaptureGameFrame(services_.game, capture_);
}

void TZanLog::BuildElements()
{
    const TImageLibContext& images = services_.images;
    background_ = std::make_unique<TImageLib>(images);
    // If there is no image or it fails to load, the background stays hidden, but it is still
    // updated and drawn.
    if (!layout_.bgImage.empty() && background_->Load(file_.Path(layout_.bgImage))) {
        background_->SetZ(BackgroundZ);
        background_->RebuildTransform();
        background_->Show();
        background_->Enable();
    }
    const int count = services_.data ? services_.data->Count() : 0;
    bar_ = std::make_unique<TImageScrollBar>(images);
    bar_->Load(file_.Path(layout_.scrollThumb), file_.Path(layout_.scrollTrack),
               layout_.scrollOrientation);
    bar_->MoveTo(layout_.scrollX, layout_.scrollY, layout_.scrollZ, 0);
    // The range is at least 1, even with 0 or 1 entries. With 10 entries the range is 9, and with
    // defaultViewCount 4 the start is min(max(0, 9-4+1), 9) = 6, so the newest rows are shown.
    const int range = std::max(count - 1, 1);
    bar_->SetRange(range);
    position_ = std::min(std::max(0, range - layout_.defaultViewCount + 1), LastPosition());
    // Set quietly, before the notification is attached, so building the bar does not trigger
    // ScrollTo.
    bar_->SetPositionQuiet(position_);
    bar_->Enable();
    // Dragging the bar scrolls the list through ScrollTo.
    bar_->SetChangeNotification([this](TImageScrollBar& bar) { ScrollTo(bar.Position()); });
    list_ = std::make_unique<TZanLogList>(images, services_.message);
    list_->Configure(layout_);
    if (services_.data) list_->Rebuild(*services_.data, position_);
}

void TZanLog::Open()
{
    // Refresh has to come before BuildElements, which reads layout_. Capture takes the frame that
    // is drawn behind the screen.
    Refresh();
    Capture();
    BuildElements();
    // Input is ignored for beginMuteTime ms after opening.
    mute_ = layout_.beginMuteTime;
    closing_ = false;
    hover_ = -1;
    open_ = true;
    Log("backlog open " + std::to_string(services_.data ? services_.data->Count() : 0));
}

void TZanLog::Close()
{
    // A second Close does not fade the replay channel again.
    if (!open_) return;
    open_ = false;
    if (services_.sound) services_.sound->FadeChannel(services_.replayChannel, 0, ReplayFadeMs);
    Log("backlog close");
}

void TZanLog::Reset()
{
    open_ = closing_ = false;
    list_.reset();
    bar_.reset();
    background_.reset();
    ReleasePictures();
    // Forgetting the file makes the next Refresh read the layout again.
    file_.Forget();
}

int TZanLog::LastPosition() const
{
    return std::max((services_.data ? services_.data->Count() : 0) - 1, 0);
}

void TZanLog::ScrollTo(int position)
{
    // Clamped to both the last entry and the bar's range. Without a bar the upper bound is 0. With
    // 10 entries and range 9, a request for 12 becomes 9.
    position = std::clamp(position, 0, std::min(LastPosition(), bar_ ? bar_->Range() : 0));
    // The bar is set even when the position does not change, so the thumb follows the clamped
    // value.
    if (bar_) bar_->SetPositionQuiet(position);
    if (position == position_) return;
    position_ = position;
    // The rows are rebuilt, so the old hover index no longer refers to the same row.
    hover_ = -1;
    if (list_ && services_.data) list_->Rebuild(*services_.data, position_);
}

bool TZanLog::CloseAtEnd()
{
    // When wheelDownReturnGame is set and the last entry is already shown, moving down closes the
    // screen instead of scrolling.
    if (!layout_.wheelDownReturnGame || position_ < LastPosition()) return false;
    closing_ = true;
    return true;
}

bool TZanLog::Key(uint32_t code) const
{
    return services_.input && services_.input->Test(code);
}

void TZanLog::HandleInput()
{
    const int x = services_.input ? services_.input->PointerX() : 0;
    const int y = services_.input ? services_.input->PointerY() : 0;
    // Of the mouse buttons, only a held left button is passed to the elements.
    const uint32_t buttons = Key(Held | keys::Left) ? uint32_t{TImageLib::MouseButtonBit} : 0u;
    list_->MouseMove(ElementInputMask, buttons, x, y);
    bar_->MouseMove(ElementInputMask, buttons, x, y);
    hover_ = list_->RowAt(x, y);
    // A click toggles the mark, and ReplayMarked plays the row and clears the mark straight away.
    if (Key(Clicked | keys::Left) && hover_ >= 0) {
        TLogRow& row = list_->Rows()[static_cast<size_t>(hover_)];
        row.marked = !row.marked;
        ReplayMarked();
    }
    if (Key(Clicked | keys::Right)) closing_ = true;
    if (Key(Held | keys::WheelUp) || Key(PressedOrRepeating | keys::Up)) ScrollTo(position_ - 1);
    if ((Key(Held | keys::WheelDown) || Key(PressedOrRepeating | keys::Down)) && !CloseAtEnd())
        ScrollTo(position_ + 1);
    if (Key(keys::Escape) || Key(keys::Backspace) || Key(keys::Enter)) closing_ = true;
    if (Key(keys::Home)) ScrollTo(0);
    if (Key(keys::End) && !CloseAtEnd()) ScrollTo(LastPosition());
    if (Key(PressedOrRepeating | keys::PageUp)) ScrollTo(position_ - PageRows);
    if (Key(PressedOrRepeating | keys::PageDown) && !CloseAtEnd()) ScrollTo(position_ + PageRows);
    if (Key(keys::Space)) Replay(ReplayRowFromKeys());
}

bool TZanLog::Update(uint32_t elapsedMs)
{
    if (!open_ || !list_) return true;
    // Compared in 64 bits so that a large elapsedMs cannot be converted badly. For example, mute
    // 300 with 16 ms elapsed leaves 284, and 400 ms elapsed leaves 0.
    mute_ = mute_ > static_cast<int64_t>(elapsedMs) ? mute_ - static_cast<int>(elapsedMs) : 0;
    if (mute_ <= 0) HandleInput();
    TARGB8888CellDraw* draw = services_.game ? services_.game->DrawContext() : nullptr;
    if (background_) background_->Update(draw, elapsedMs);
    list_->Update(draw, elapsedMs);
    list_->Fill();
    bar_->Update(draw, elapsedMs);
    // A close request made during the mute is only reported once the mute has run out.
    return closing_ && mute_ <= 0;
}

void TZanLog::Draw()
{
    TARGB8888CellDraw* draw = services_.game ? services_.game->DrawContext() : nullptr;
    if (!open_ || !draw || draw->Width() <= 0 || !list_) return;
    const float width = static_cast<float>(draw->Width()),
                height = static_cast<float>(draw->Height());
    // The captured frame and the colour fill both sit at CaptureZ, behind every element.
    if (capture_.Width() > 0)
        draw->AddImageRect(&capture_, 0, 0, 1, 0xFFFFFF, 0, 255, CaptureZ, 0, 0, capture_.Width(),
                           capture_.Height(), 0, 0);
    if (layout_.bgColour != 0)
        draw->AddFillColour(layout_.bgColour, 1, CaptureZ, 0, 0, width, height);
    if (background_) background_->Draw(*draw, ElementInputMask, 0, 1, 1, 0, 0);
    bar_->Draw(*draw, ElementInputMask, 0, 1, 1, 0, 0);
    list_->Draw(*draw, ElementInputMask, 0, 1, 1, 0, 0);
    TLogRowImages images;
    images.voiceIcon = icon_.get();
    for (size_t i = 0; i < faces_.size(); ++i)
        images.characters[i] = faces_[i].get();
    list_->DrawRows(*draw, hover_, images);
    TCellRenderParams params;
    params.background = 0xFF000000u;
    // The frame is rendered over an opaque black background.
    draw->Render(params);
}

void TZanLog::ReplayMarked()
{
    for (size_t i = 0; i < list_->Rows().size(); ++i) {
        TLogRow& row = list_->Rows()[i];
        if (!row.marked) continue;
        row.marked = false;
        Replay(static_cast<int>(i));
    }
}

// The row under the pointer, else the newest row shown that has a voice.
int TZanLog::ReplayRowFromKeys() const
{
    if (hover_ >= 0) return hover_;
    const auto& rows = list_->Rows();
    // The loop counts down from the end, so the first row found with a voice is the newest one
    // shown.
    for (size_t i = rows.size(); i-- > 0;)
        if (!rows[i].voice.empty()) return static_cast<int>(i);
    return -1;
}

void TZanLog::Replay(int index)
{
    if (!list_ || index < 0 || static_cast<size_t>(index) >= list_->Rows().size()) return;
    const TLogRow& row = list_->Rows()[static_cast<size_t>(index)];
    const TBacklogEntry* entry = services_.data ? services_.data->Entry(row.age) : nullptr;
    if (row.voice.empty() || !entry || !services_.sound) return;
    const int characterVolume =
        services_.characterVoiceVolume ? services_.characterVoiceVolume(entry->name) : 256;
    // A negative character volume means the voice is not replayed. With no callback the volume is
    // 256.
    if (characterVolume < 0) return;
    TVoiceRequest request;
    request.channel = services_.replayChannel;
    request.file = row.voice;
    request.character = entry->name;
    // Worked through in 64 bits. An entry volume of 200 with the default 256 gives 51200 / 255 =
    // 200 after integer division.
    request.volume = static_cast<int>(int64_t{entry->volume} * characterVolume / 255);
    request.startOffset = entry->startOffset;
    request.quietLevel = entry->quietLevel;
    request.gain = entry->gain;
    services_.sound->PlayVoice(request);
    Log("replay " + row.voice);
}

void TZanLog::Log(const std::string& line) const
{
    if (services_.textLog) services_.textLog(line);
}

} // namespace tsukimi
