/*
 * Builds save-slot file names and paths, reads a slot's header through TZanSaveData into a
 * TSaveSlot, and fills a layout text's placeholders from that slot. ReadSaveSlot wraps
 * ReadSaveFile for numbered slots, and SlotDescription reads the fields that ReadSaveFile filled.
 */
#include "screens/SaveSlot.h"

#include "data/TextReplace.h"
#include "platform/files/FileSystem.h"
#include "script/SaveDate.h"
#include "script/ZanSaveData.h"

#include <cstdio>

namespace tsukimi {

namespace {

std::string TwoDigits(int value)
{
    char text[16];
    // Only the last two digits are printed, padded: 2024 gives "24" and 7 gives "07".
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

} // namespace

std::string SaveSlotFile(int index)
{
    return "SaveData" + std::to_string(index) + ".svd";
}

std::string SaveSlotPath(std::string_view file)
{
    return "SaveData\\" + std::string(file);
}

TSaveSlot ReadSaveFile(platform::FileSystem& files, uint32_t codeKey, std::string file,
                       bool wantThumbnail)
{
    TSaveSlot slot;
    slot.file = std::move(file);
    const std::string path = SaveSlotPath(slot.file);
    // A folder with the slot's name counts as no file.
    slot.exists = files.Exists(path) && !files.IsFolder(path);
    // A missing file returns at once with readable false and every text empty.
    if (!slot.exists) return slot;
    TZanSaveData save(codeKey);
    slot.readable = save.ReadFromFile(files, path, wantThumbnail, false);
    // An unreadable file still reports exists, so callers can tell it apart from an empty slot.
    if (!slot.readable) return slot;
    slot.date = save.Date();
    for (size_t i = 0; i < TSaveSlot::TextCount; ++i)
        slot.texts[i] = save.Description(static_cast<int>(i));
    if (auto picture = save.TakeThumbnail()) slot.thumbnail = std::move(picture);
    return slot;
}

TSaveSlot ReadSaveSlot(platform::FileSystem& files, uint32_t codeKey, int index, bool wantThumbnail)
{
    // The index is set afterwards because ReadSaveFile leaves it at -1.
    TSaveSlot slot = ReadSaveFile(files, codeKey, SaveSlotFile(index), wantThumbnail);
    slot.index = index;
    return slot;
}

std::string SlotDescription(std::string_view text, const TSaveSlot& slot, int number)
{
    // The slot number is one-based by default: slot 0 shows "1" unless `number` is given.
    std::string out =
        ReplaceAllIgnoreCase(text, "%%%no", std::to_string(number >= 0 ? number : slot.index + 1));
    // An empty slot gets only its number; date, name and text placeholders stay in the output as
    // written.
    if (!slot.exists) return out;
    const TSaveDateTime when = SaveDateToCivil(slot.date);
    const std::pair<std::string_view, std::string> fields[] = {
        {"%%%4y", std::to_string(when.Year)}, {"%%%yy", TwoDigits(when.Year)},
        {"%%%mm", TwoDigits(when.Month)},     {"%%%dd", TwoDigits(when.Day)},
        {"%%%hh", TwoDigits(when.Hour)},      {"%%%nn", TwoDigits(when.Minute)},
        {"%%%ss", TwoDigits(when.Second)},
    };
    for (const auto& [key, value] : fields)
        out = ReplaceAllIgnoreCase(out, key, value);
    // The stored texts go in last, so a placeholder inside one stays as it is.
    std::string marked = out;
    // Each name placeholder becomes a marker byte followed by its digit and "%%%text" becomes the
    // marker followed by 't', so "%%%name2" ends up as texts[2].
    for (int i = 0; i < 4; ++i)
        marked = ReplaceAllIgnoreCase(marked, "%%%name" + std::to_string(i),
                                      std::string("\x01") + char('0' + i));
    marked = ReplaceAllIgnoreCase(marked, "%%%text", "\x01t");
    std::string result;
    // One pass splices the stored texts in place of the markers without searching them again; a
    // marker byte at the very end is copied as it is.
    for (size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] != '\x01' || i + 1 >= marked.size()) {
            result += marked[i];
            continue;
        }
        const char which = marked[++i];
        result += slot.texts[which == 't' ? 4 : static_cast<size_t>(which - '0')];
    }
    return result;
}

} // namespace tsukimi
