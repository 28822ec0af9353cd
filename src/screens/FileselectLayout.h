#pragma once
// What a save or load screen's layout file says ("System\FileSelect\" +
// the name "sys" "\sf" / "\lf" chose, else SaveLayout.dat / LoadLayout.dat):
// the selection rule, slots per page, mute times, the slot texts, the
// buttons and images with their action words, and the newest-save marker.
#include <cstdint>
#include <string>
#include <vector>

namespace tsukimi {

class TScreenLayout;

struct TFileselectRect
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One button or image of the layout ("btn[i]." / "img[i]." keys).
struct TFileselectElement
{
    // Lower-cased, at most 63 bytes.
    std::string action;
    // Under the screen's folder; empty: none.
    std::string file, layerFile;
    int x = 0, y = 0, z = 0;
    TFileselectRect hit;
    TFileselectRect text; // buttons only
};

struct TFileselectLayout
{
    // Slots a page can address.
    static constexpr int MaxPageSlots = 16;
    static constexpr size_t ActionCapacity = 63;

    // 0: a second slot swaps with the selected one; else it selects.
    int mode = 0;
    int pageDataCount = 0;
    uint32_t blendColour = 0;
    int beginMuteTime = 0, clickMuteTime = 0, endMuteTime = 0;
    std::string fileExistsText, fileEmptyExistsText;
    std::string fileSelectText, fileEmptySelectText;
    std::string noData; // under the screen's folder; empty: none
    std::vector<TFileselectElement> buttons, images;
    std::string markerFile, markerLayerFile;

    // Every key, missing ones 0 or empty; negative counts are none.
    static TFileselectLayout Read(const TScreenLayout& file);
};

} // namespace tsukimi
