#pragma once
// TZanLogList: the backlog screen's list of past messages, a message window
// that lays each entry out at once as a row: older entries above newer
// ones, each with its speaker's header and colours. It keeps per row the
// entry's age, voice and place, and draws the rows' bands, lines,
// character images and voice icons.
#include "scene/MessageLib.h"
#include "screens/LogLayout.h"

#include <array>
#include <string>
#include <vector>

namespace tsukimi {

class TZanLogData;

struct TLogRow
{
    int age = -1;      // -1: the row of the empty backlog's text
    int character = 0; // 0..31
    std::string voice; // the resolved voice file; empty: none
    std::string header, text;
    int top = 0, height = 0; // in the list's surface
    bool marked = false;     // to be replayed
};

// The pictures of the rows: one per character, and the voice icon.
struct TLogRowImages
{
    std::array<const TARGB8888*, TLogLayout::CharacterCount> characters{};
    const TARGB8888* voiceIcon = nullptr;
};

class TZanLogList final : public TMessageLib
{
public:
    static constexpr int MaxRowsPerUpdate = 4096;
    static constexpr int MaxRows = 128;
    // Bands and decorations above the list's z.
    static constexpr int RowBandZ = 8, SelectBandZ = 9;
    static constexpr int LineZ = 50, CharacterImageZ = 100, VoiceIconZ = 110;

    TZanLogList(TImageLibContext context, TMessageServices services);

    // Place, text area, hit rectangle, fonts, ruby and tag locks from the
    // layout, which must outlive the list.
    void Configure(const TLogLayout& layout);
    // Empties the list; rows are then filled from the entry shown first at
    // scroll position `position` of `data` (which must outlive the list).
    void Rebuild(const TZanLogData& data, int position);
    // Lays rows out while the list has room: at most 4096 in one call and
    // 128 in all; an empty backlog shows its text once.
    void Fill();

    const std::vector<TLogRow>& Rows() const { return rows_; }
    std::vector<TLogRow>& Rows() { return rows_; }
    // The row whose band (top to top + height + msg.Space, inside the hit
    // rectangle) holds the point in game pixels; -1 for none.
    int RowAt(int x, int y) const;
    // The row's top on the screen.
    int ScreenTop(const TLogRow& row) const;
    // The tag-lock mask the layout asks for.
    static uint32_t LockMask(const TLogLayout& layout);
    // The header put before an entry's text: the shown part of the name in
    // DivideNameFormat; empty for an empty shown name.
    static std::string Header(const TLogLayout& layout, std::string_view name, int64_t textColour);

    // The rows' bands (the one under the pointer `hover` in the select
    // colour), border lines, character images and voice icons.
    void DrawRows(TARGB8888CellDraw& draw, int hover, const TLogRowImages& images) const;

private:
    void AddRow(TLogRow row, std::string_view body, int character);
    bool Visible(const TLogRow& row) const;

    const TLogLayout* layout_ = nullptr;
    const TZanLogData* data_ = nullptr;
    int position_ = 0;
    bool emptyShown_ = false;
    std::vector<TLogRow> rows_;
};

} // namespace tsukimi
