#pragma once
// What the backlog screen's layout file says ("System\Log\Layout.dat" or the
// file "sys" "\hf" named): the list's place, fonts and colours, the scroll
// bar, the background, the voice icon and the 32 characters.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tsukimi {

class TScreenLayout;

struct TLogPoint
{
    int x = 0, y = 0;
};

struct TLogRect
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One character of the layout ("no[i]").
struct TLogCharacter
{
    uint32_t rowColour = 0;  // 0: no band
    int64_t textColour = -1; // -1: the font's own
    std::string image;       // under "system\log\"; empty: none
    std::vector<std::string> names;
};

struct TLogLayout
{
    static constexpr int CharacterCount = 32;
    static constexpr int DefaultFontSize = 24;

    std::string divideNameText;
    int divideNameIndex = 0;
    std::string divideNameFormat;
    int defaultViewCount = 4; // at least 1
    int beginMuteTime = 0;
    std::string emptyText;
    uint32_t bgColour = 0;
    std::string bgImage;
    bool wheelDownReturnGame = false;
    TLogPoint characterImagePosition, voiceIconPosition;
    std::string voiceIconImage;
    uint32_t borderLineColour = 0;
    bool lockColour = false, lockSize = false, lockFont = false, lockPitch = false;

    TLogPoint listPosition;
    TLogRect hitSize{0, 0, 600, 800};
    TLogRect textSize{0, 0, 600, 800};
    uint32_t selectColour = 0x88FFFFFF;
    int space = 0;

    TLogPoint fontPitch;
    TLogPoint fontSize{DefaultFontSize, DefaultFontSize};
    int fontNumber = 0;
    int returnSpace = 0;
    TLogPoint rubyPosition, rubyPitch;
    TLogPoint rubySize{DefaultFontSize, DefaultFontSize};
    int rubyFont = 0;

    std::array<TLogCharacter, CharacterCount> characters;

    std::string scrollThumb, scrollTrack;
    int scrollOrientation = 0;
    int scrollX = 0, scrollY = 0, scrollZ = 0;

    // Every key, with the defaults for what is missing or unparsable. A
    // font or ruby size that is not positive is 24 x 24.
    static TLogLayout Read(const TScreenLayout& file);
};

} // namespace tsukimi
