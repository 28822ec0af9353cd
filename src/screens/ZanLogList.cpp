/*
 * Builds and draws the backlog screen's list. Configure copies place, text area, fonts, ruby and
 * tag locks from a layout, and Rebuild points the list at a backlog and a scroll position and
 * empties it. Fill then lays entries out as rows until the pen passes the hit rectangle's height.
 * Each row records where its text starts and how tall it is in the list's surface, and RowAt and
 * DrawRows turn that into screen coordinates. Until Configure has run, Fill, RowAt and DrawRows do
 * nothing, and Fill also waits for Rebuild.
 */
#include "screens/ZanLogList.h"
#include "data/TextReplace.h"

#include "data/GameData.h"
#include "data/TextHelpers.h"
#include "graphics/ARGB8888CellDraw.h"
#include "scene/ZanLogData.h"
#include "screens/ScreenLayout.h"

#include <algorithm>
#include <cstdio>

namespace tsukimi {

namespace {

// The list lays whole entries out at once: no per-character interval, no text-speed following, no
// paging and no backlog of its own.
TMessageOptions ListOptions()
{
    TMessageOptions options;
    options.defaultInterval = 0; // every row is laid out at once
    options.followTextSpeed = false;
    options.paging = false;
    options.backlog = false;
    return options;
}

// The file name without folder and extension.
std::string_view Stem(std::string_view file)
{
    // Both separators count, so "voice\a01.ogg" and "voice/a01.ogg" both give "a01". A name that
    // is only an extension, such as ".ogg", gives an empty stem, which Fill treats as no voice.
    const size_t slash = file.find_last_of("\\/");
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    const size_t dot = file.rfind('.');
    return dot == std::string_view::npos ? file : file.substr(0, dot);
}

} // namespace

TZanLogList::TZanLogList(TImageLibContext context, TMessageServices services)
    : TMessageLib(std::move(context), services, ListOptions())
{}

uint32_t TZanLogList::LockMask(const TLogLayout& layout)
{
    // Position, wait, speed and ruby offset tags are always locked. Each layout flag adds the
    // plain and the ruby bit of its kind, so lockSize alone gives those four plus LockSize and
    // LockRubySize.
    uint32_t mask = LockPosition | LockWait | LockSpeed | LockRubyOffset;
    if (layout.lockColour) mask |= LockColour | LockRubyColour;
    if (layout.lockSize) mask |= LockSize | LockRubySize;
    if (layout.lockFont) mask |= LockFont | LockRubyFont;
    if (layout.lockPitch) mask |= LockPitch | LockRubyPitch;
    return mask;
}

void TZanLogList::Configure(const TLogLayout& layout)
{
    layout_ = &layout;
    SetX(layout.listPosition.x);
    SetY(layout.listPosition.y);
    SetZ(0);
    RebuildTransform();
    SetExtraHitRect({layout.hitSize.x1, layout.hitSize.y1, layout.hitSize.x2, layout.hitSize.y2});
    TStyle& style = MutableStyle();
    // Each value goes into both the current and the previous slot, so nothing from an earlier
    // layout stays in either.
    style.charW = style.prevCharW = layout.fontSize.x;
    style.charH = style.prevCharH = layout.fontSize.y;
    style.pitchX = style.prevPitchX = layout.fontPitch.x;
    style.pitchY = style.prevPitchY = layout.fontPitch.y;
    // Font numbers are clamped to 0..7: a layout font 9 becomes 7 and -1 becomes 0.
    style.font = style.prevFont = std::clamp(layout.fontNumber, 0, 7);
    // AddRow replaces this with each row's character colour.
    style.colour = style.prevColour = -1;
    style.rubyW = layout.rubySize.x;
    style.rubyH = layout.rubySize.y;
    style.rubyFont = std::clamp(layout.rubyFont, 0, 7);
    style.rubyPitchX = layout.rubyPitch.x;
    style.rubyPitchY = layout.rubyPitch.y;
    style.rubyOffsetX = layout.rubyPosition.x;
    style.rubyOffsetY = layout.rubyPosition.y;
    SetIndent(layout.returnSpace);
    SetTagLocks(LockMask(layout));
    SetTextArea(layout.textSize.x1, layout.textSize.y1, layout.textSize.x2, layout.textSize.y2);
    Show();
}

void TZanLogList::Rebuild(const TZanLogData& data, int position)
{
    data_ = &data;
    position_ = position;
    emptyShown_ = false;
    // Rows and the laid-out text are dropped together, so row tops measured from the pen start
    // again at the top.
    rows_.clear();
    Clear();
    Fill();
}

std::string TZanLogList::Header(const TLogLayout& layout, std::string_view name, int64_t textColour)
{
    std::string shown(name);
    // With no divider text, or with divideNameIndex outside the split parts, the whole name is
    // shown.
    if (!layout.divideNameText.empty()) {
        const std::vector<std::string> parts =
            SplitText(layout.divideNameText, name, false, 0, false);
        const int index = layout.divideNameIndex;
        if (index >= 0 && static_cast<size_t>(index) < parts.size())
            shown = parts[static_cast<size_t>(index)];
    }
    if (shown.empty()) return {};
    // The colour becomes "$" and eight upper-case hex digits of its low 32 bits: 0xFF336699 gives
    // "$FF336699".
    char colour[16];
    std::snprintf(colour, sizeof colour, "$%08X",
                  static_cast<unsigned>(static_cast<uint32_t>(textColour)));
    // The colour placeholder is replaced before the name, so a name that contains that placeholder
    // is shown as written.
    std::string header = ReplaceAllIgnoreCase(layout.divideNameFormat, "%%%actcolor", colour);
    return ReplaceAllIgnoreCase(header, "%%%name", shown);
}

void TZanLogList::Fill()
{
    if (!layout_ || !data_) return;
    // Rows are laid out only while the pen is within the hit rectangle's height; a zero or
    // negative height gets no rows at all.
    const int limit = layout_->hitSize.y2 - layout_->hitSize.y1;
    if (limit <= 0) return;
    const int count = data_->Count();
    if (count == 0) {
        // emptyShown_ keeps repeated Fill calls from adding the empty text again; Rebuild clears
        // it.
        if (emptyShown_) return;
        emptyShown_ = true;
        AddRow({}, layout_->emptyText, 0);
        return;
    }
    // rows_.size() carries progress between calls, so a later Fill continues below the last row.
    // The pen is tested before a row is laid out, so the last row may reach past the bottom.
    for (int n = 0; n < MaxRowsPerUpdate && rows_.size() < MaxRows && PenY() <= limit; ++n) {
        // Ages count down from the newest entry less the scroll position. With 10 entries and
        // position 2, rows take ages 7, 6, 5 and so on, and the loop ends at the first age for
        // which Entry returns null.
        const int age = count - 1 - position_ - static_cast<int>(rows_.size());
        const TBacklogEntry* entry = data_->Entry(age);
        if (!entry) return;
        TLogRow row;
        row.age = age;
        const int character = data_->CharacterIndex(entry->name);
        row.header = Header(*layout_, entry->name,
                            layout_->characters[static_cast<size_t>(character)].textColour);
        row.text = entry->text;
        // A voice is resolved only when the file has a non-empty stem and the context has data to
        // resolve names with.
        if (!Stem(entry->voiceFile).empty() && Context().data)
            row.voice = Context().data->ResolveName(entry->voiceFile);
        AddRow(std::move(row), {}, character);
    }
}

// Lays one row out at once in its character's colours and the list's size,
// then moves the pen to the next row.
void TZanLogList::AddRow(TLogRow row, std::string_view body, int character)
{
    const TLogCharacter& look = layout_->characters[static_cast<size_t>(character)];
    TStyle& style = MutableStyle();
    // Colour and character size are set again for every row, so a change made by one entry's tags
    // does not carry into the next row.
    style.colour = style.rubyColour = look.textColour;
    style.charW = layout_->fontSize.x;
    style.charH = layout_->fontSize.y;
    row.character = character;
    row.top = PenY();
    // The empty-text row (age -1) shows the given body; every other row shows its header followed
    // by its text.
    AppendText(row.age < 0 ? std::string(body) : row.header + row.text);
    AppendText("[n]");
    // Height is measured after the closing line break but before the extra gap. The layout's space
    // therefore belongs to no row's height, and RowAt and DrawRows add it back.
    row.height = PenY() - row.top;
    if (layout_->space > 0) AppendText("[n," + std::to_string(layout_->space) + "]");
    rows_.push_back(std::move(row));
}

int TZanLogList::ScreenTop(const TLogRow& row) const
{
    return Y() + AreaY1() + row.top;
}

int TZanLogList::RowAt(int x, int y) const
{
    if (!layout_) return -1;
    const TLogRect& hit = layout_->hitSize;
    // A point outside the hit rectangle, shifted by the list's place, hits no row even where a row
    // is drawn.
    if (x < X() + hit.x1 || x >= X() + hit.x2 || y < Y() + hit.y1 || y >= Y() + hit.y2) return -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const int top = ScreenTop(rows_[i]);
        // Each band runs through the gap below its row, so a point between two rows picks the
        // upper one; the first matching row wins.
        if (y >= top && y < top + rows_[i].height + layout_->space) return static_cast<int>(i);
    }
    return -1;
}

bool TZanLogList::Visible(const TLogRow& row) const
{
    // A row whose top lies above the text area's bottom is drawn even when its lower part is cut
    // off; DrawRows clips its bands at that bottom.
    return row.top < AreaY2() - AreaY1() && row.height > 0;
}

void TZanLogList::DrawRows(TARGB8888CellDraw& draw, int hover, const TLogRowImages& images) const
{
    if (!layout_ || !Drawn()) return;
    const float left = static_cast<float>(X() + AreaX1());
    const float right = static_cast<float>(X() + AreaX2());
    const int bottom = Y() + AreaY2();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const TLogRow& row = rows_[i];
        if (!Visible(row)) continue;
        const int top = ScreenTop(row);
        const float rowBottom = static_cast<float>(std::min(top + row.height, bottom));
        const TLogCharacter& look = layout_->characters[static_cast<size_t>(row.character)];
        if (look.rowColour != 0)
            draw.AddFillColour(look.rowColour, 1, Z() + RowBandZ, left, static_cast<float>(top),
                               right, rowBottom);
        // The select band sits one z above the row band, so the hovered row shows the select
        // colour.
        if (static_cast<int>(i) == hover)
            draw.AddFillColour(layout_->selectColour, 1, Z() + SelectBandZ, left,
                               static_cast<float>(top), right, rowBottom);
        // The border line is the last pixel of the gap below the row: top 100, height 40 and space
        // 4 put it at 143. It is skipped at or below the area's bottom.
        const int lineY = top + row.height + layout_->space - 1;
        if (layout_->borderLineColour != 0 && lineY < bottom)
            draw.AddFillColour(layout_->borderLineColour, 1, LineZ, left, static_cast<float>(lineY),
                               right, static_cast<float>(lineY + 1));
        if (const TARGB8888* face = images.characters[static_cast<size_t>(row.character)]) {
            const int x = layout_->characterImagePosition.x + layout_->listPosition.x;
            // The image is centred on the row: a 40-pixel row and a 32-pixel image start 4 pixels
            // below the top, then shift by characterImagePosition.y.
            const int y =
                top + (row.height - face->Height()) / 2 + layout_->characterImagePosition.y;
            draw.AddImageRect(face, 0, 0, 1, 0xFFFFFF, 0, 255, CharacterImageZ, 0, 0, face->Width(),
                              face->Height(), x, y);
        }
        // Only rows with a resolved voice file get the icon.
        if (images.voiceIcon && !row.voice.empty()) {
            const TARGB8888* icon = images.voiceIcon;
            draw.AddImageRect(icon, 0, 0, 1, 0xFFFFFF, 0, 255, VoiceIconZ, 0, 0, icon->Width(),
                              icon->Height(),
                              layout_->listPosition.x + layout_->voiceIconPosition.x,
                              top + layout_->voiceIconPosition.y);
        }
    }
}

} // namespace tsukimi
