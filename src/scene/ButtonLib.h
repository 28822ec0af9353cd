#pragma once
// TButtonLib: a message window that can be clicked, checked and locked.
// Its label is laid out at once (no pacing, no paging, no backlog); its
// motion follows the mouse and its states (see TButtonMotions); a click
// plays "*OnClick" (or "*OnCheckClick" when checked) and starts a
// countdown of four updates during which it counts as clicked.
#include "scene/MessageLib.h"

#include <array>
#include <cstdint>
#include <functional>

namespace tsukimi {

class TButtonLib : public TMessageLib
{
public:
    static constexpr int ClickUpdates = 4;
    static constexpr size_t RecordSize = 132;
    using Callback = std::function<void()>;

    // The state record after the message window's block: checked,
    // locked, countdown (little-endian), then reserved zeros.
    struct TButtonRecord
    {
        bool checked = false, locked = false;
        int32_t countdown = 0;
        std::array<uint8_t, RecordSize> Bytes() const;
        // Throws StreamError when fewer than RecordSize bytes remain.
        static TButtonRecord Read(TMemoryStream& stream);
    };

    TButtonLib(TImageLibContext context, TMessageServices services);

    // A click at (x, y): false when the button is disabled, does not share
    // a bit of `inputMask`, is locked or is missed. The point is kept as
    // the last mouse position either way.
    bool ClickQuery(uint32_t inputMask, int x, int y);

    bool Checked() const { return checked_; }
    bool Locked() const { return locked_; }
    int ClickCountdown() const { return countdown_; }
    // Each re-chooses the motion on change; checking and unchecking call
    // their callbacks.
    void SetChecked(bool checked);
    void SetLocked(bool locked);
    void SetClickCountdown(int updates) { countdown_ = updates; }

    void SetClickedCallback(Callback callback) { clicked_ = std::move(callback); }
    void SetCheckedCallback(Callback callback) { onChecked_ = std::move(callback); }
    void SetUncheckedCallback(Callback callback) { onUnchecked_ = std::move(callback); }

    // --- TImageLib.
    void MouseLabels() override;
    void Reset() override;
    void Update(TARGB8888CellDraw* drawContext, uint32_t elapsedMs) override;
    void SaveToStream(TMemoryStream& stream) override;
    void LoadFromStream(TMemoryStream& stream) override;

private:
    bool checked_ = false, locked_ = false;
    int countdown_ = 0;
    Callback clicked_, onChecked_, onUnchecked_;
};

} // namespace tsukimi
