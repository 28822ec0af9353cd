#pragma once
// TZanLog: the backlog screen. Over a picture of the game it shows the
// past messages of TZanLogData as a list the player scrolls with wheel,
// keys and a scroll bar, and replays a row's voice when it is clicked.
// Its look comes from a layout file under "System\Log\".
#include "scene/ImageLib.h"
#include "scene/ImageScrollBar.h"
#include "scene/MessageServices.h"
#include "screens/LogLayout.h"
#include "screens/ScreenLayout.h"
#include "screens/SystemScreens.h"
#include "screens/ZanLogList.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tsukimi {

class TScriptInputSource;
class TSoundInterface;
class TZanLogData;
class TZanScriptInterface;

struct TLogScreenServices
{
    // The game thread: the layout name "\hf" chose, and the compositor
    // the screen draws with.
    TZanScriptInterface* game = nullptr;
    TZanLogData* data = nullptr;
    // What the list and the pictures load through.
    TImageLibContext images;
    // The fonts the list types with (its backlog and host stay unset).
    TMessageServices message;
    TSoundInterface* sound = nullptr;
    // Keys, clicks, the wheel and the pointer of this frame.
    TScriptInputSource* input = nullptr;
    // The streamed channel voices are replayed on.
    int replayChannel = 15;
    // A speaking character's voice volume 0..256; below 0 when switched
    // off. Unset: full volume.
    std::function<int(std::string_view character)> characterVoiceVolume;
    // Where "backlog open N", "backlog close" and "replay FILE" go.
    std::function<void(std::string_view line)> textLog;
};

class TZanLog final : public TSystemScreen
{
public:
    static constexpr int ReplayFadeMs = 500;
    static constexpr int PageRows = 5;
    static constexpr int CaptureZ = -1000, BackgroundZ = -500;
    static constexpr uint32_t ElementInputMask = 0xFFFFFF;

    explicit TZanLog(TLogScreenServices services);
    ~TZanLog() override;

    // A layout file resolves.
    bool Available() const override;
    void Open(bool) override { Open(); }
    void Open();
    void Close() override;
    void Reset() override;
    // 1 once the screen asks to close.
    int Step(uint32_t interval) override { return Update(interval) ? 1 : 0; }
    void Draw() override;
    // One frame: input once the mute time is over, then the elements; true
    // when closing was asked for and the mute time is over.
    bool Update(uint32_t elapsedMs);

    bool IsOpen() const { return open_; }
    int Position() const { return position_; }
    int MuteRemaining() const { return mute_; }
    int Hover() const { return hover_; }
    const TLogLayout& Layout() const { return layout_; }
    const TScreenLayout& LayoutFile() const { return file_; }
    const TZanLogList* List() const { return list_.get(); }
    const TImageScrollBar* Bar() const { return bar_.get(); }
    // Plays the voice of row `index` of the list.
    void Replay(int index);

private:
    bool Refresh();
    void LoadPictures();
    void ReleasePictures();
    void Capture();
    void BuildElements();
    void HandleInput();
    bool Key(uint32_t code) const;
    void ScrollTo(int position);
    // Down, End and Page Down at the newest entry close the screen when the
    // layout says so; true when they did.
    bool CloseAtEnd();
    int LastPosition() const;
    void ReplayMarked();
    int ReplayRowFromKeys() const;
    void Log(const std::string& line) const;

    TLogScreenServices services_;
    TScreenLayout file_{"System\\Log\\", "Layout.dat"};
    TLogLayout layout_;
    std::unique_ptr<TZanLogList> list_;
    std::unique_ptr<TImageScrollBar> bar_;
    std::unique_ptr<TImageLib> background_;
    TARGB8888 capture_;
    std::shared_ptr<TARGB8888> icon_;
    std::array<std::shared_ptr<TARGB8888>, TLogLayout::CharacterCount> faces_;
    bool open_ = false;
    bool closing_ = false;
    int position_ = 0;
    int mute_ = 0;
    int hover_ = -1;
};

} // namespace tsukimi
