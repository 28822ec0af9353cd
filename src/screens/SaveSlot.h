#pragma once
// One numbered save slot as the save and load screens show it: whether its
// file exists, the header's date and texts, the thumbnail; and the slot
// description a layout text makes of it.
#include "graphics/ARGB8888.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tsukimi {

namespace platform {
class FileSystem;
}

struct TSaveSlot
{
    static constexpr size_t TextCount = 7;

    int index = -1;   // slot number, from 0
    std::string file; // "SaveData<index>.svd", under "SaveData\"
    bool exists = false;
    bool readable = false; // the header read
    double date = 0.0;     // days since 1899-12-30
    std::array<std::string, TextCount> texts;
    std::shared_ptr<TARGB8888> thumbnail; // null: none stored or unreadable
};

// "SaveData<index>.svd".
std::string SaveSlotFile(int index);
// "SaveData\" + file.
std::string SaveSlotPath(std::string_view file);

// Reads the slot's header (and with `wantThumbnail` its picture); a missing
// or unreadable file gives a slot without texts and picture.
TSaveSlot ReadSaveSlot(platform::FileSystem& files, uint32_t codeKey, int index,
                       bool wantThumbnail);
// The same for any save file name (quick saves).
TSaveSlot ReadSaveFile(platform::FileSystem& files, uint32_t codeKey, std::string file,
                       bool wantThumbnail);

// The layout text with its placeholders filled, without regard to case:
// "%%%no" the slot number + 1 (or `number` when given), and for an existing
// slot the date ("%%%yy", "%%%4y", "%%%mm", "%%%dd", "%%%hh", "%%%nn",
// "%%%ss"), "%%%name0".."%%%name3" texts 0..3 and "%%%text" text 4.
std::string SlotDescription(std::string_view text, const TSaveSlot& slot, int number = -1);

} // namespace tsukimi
