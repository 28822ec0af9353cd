#pragma once
// The buttons and images a built-in screen's layout file places
// ("ButtonCount"/"btn[i]." and "ImageCount"/"img[i]." keys), and how a
// screen puts them on the scene.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

class TARGB8888CellDraw;
class TButtonLib;
class TImageLib;
class TScreenLayout;

struct TScreenRect
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One button or image of a layout.
struct TScreenElement
{
    // As written, at most ActionCapacity bytes, never ending inside a
    // two-byte character.
    std::string action;
    // Under the screen's folder; empty: none.
    std::string file, layerFile;
    int x = 0, y = 0, z = 0;
    TScreenRect hit;
    TScreenRect text; // buttons with a text area only
};

// The colour blended over the game (0: none) and the milliseconds of
// ignored input after opening, after a deciding click and after cancelling.
struct TScreenTimes
{
    uint32_t blendColour = 0;
    int beginMuteTime = 0, clickMuteTime = 0, endMuteTime = 0;

    // "BlendColor", "BeginMuteTime", "ClickMuteTime", "EndMuteTime".
    void ReadTimes(const TScreenLayout& file);
};

struct TScreenElements
{
    // The input and output mask the screens' elements are drawn and asked with.
    static constexpr uint32_t InputMask = 0xFFFFFF;
    // Counts beyond this are taken as this many elements.
    static constexpr int MaxElements = 256;
    static constexpr size_t ActionCapacity = 63;

    // Reads `countKey` elements named `name`[i]; a negative or unparsable
    // count is none. `text`: also their "TextSize".
    static std::vector<TScreenElement> Read(const TScreenLayout& file, std::string_view countKey,
                                            std::string_view name, bool text);
    // A "file, layer-0 file" pair, each under the screen's folder.
    static void Files(const TScreenLayout& file, const std::string& key, std::string& main,
                      std::string& layer);
    // Loads the element's files and sets its place, hit rectangle and
    // action (user string 0).
    static void Place(TImageLib& element, const TScreenElement& e);
    // Places a button shown at once on the last effect channel with full
    // animation sound volume.
    static void PlaceButton(TButtonLib& button, const TScreenElement& e, int effectChannels);

    // Each of a list of elements (pointers) drawn, updated, or told where
    // the pointer is.
    template <class List> static void Draw(TARGB8888CellDraw& draw, List& elements)
    {
        for (auto& element : elements)
            element->Draw(draw, InputMask, 0, 1, 1, 0, 0);
    }
    template <class List>
    static void Update(TARGB8888CellDraw* draw, List& elements, uint32_t elapsedMs)
    {
        for (auto& element : elements)
            element->Update(draw, elapsedMs);
    }
    template <class List> static void MouseMove(List& elements, uint32_t held, int x, int y)
    {
        for (auto& element : elements)
            element->MouseMove(InputMask, held, x, y);
    }
};

} // namespace tsukimi
