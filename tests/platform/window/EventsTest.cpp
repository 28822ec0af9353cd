/*
 * Checks the two-way mapping between key names and key numbers, and the translation of SDL
 * scancodes into key numbers. Names match without regard to case; they cover function keys F1 to
 * F24, letters and digits, keypad keys, punctuation and sided modifiers, and any other name maps
 * to 0. A round trip over keys 1 to 255 and over the pad button range ties what KeyName and
 * PadKeyName write to what the parsers read back. Scancodes map by key position, and NumLock
 * decides what a keypad key means.
 */
#include "platform/window/Events.h"
#include "platform/window/SdlKeys.h"

#include <gtest/gtest.h>

namespace tsukimi::platform {
namespace {

// A single letter maps to its upper-case character, so "z" gives 'Z'. "AB", "F0", "F25", "F1x" and
// "Keypad 10" show that a near miss gives 0, never a partial match.
TEST(VirtualKeyFromNameTest, MapsSdlKeyNames)
{
    const struct
    {
        const char* name;
        int key;
    } cases[] = {
        // clang-format off
        {"Return", 13}, {"return", 13}, {"Keypad Enter", 13}, {"Space", 32}, {"Escape", 27},
        {"F1", 112}, {"f10", 121}, {"F12", 123}, {"F24", 135}, {"A", 'A'}, {"z", 'Z'}, {"0", '0'},
        {"9", '9'}, {"Left", 37}, {"Up", 38}, {"Right", 39}, {"Down", 40}, {"Tab", 9},
        {"Backspace", 8}, {"Delete", 46}, {"Home", 36}, {"End", 35}, {"PageUp", 33},
        {"PageDown", 34}, {"Insert", 45}, {"Shift", 16}, {"Ctrl", 17}, {"Alt", 18},
        {"Left Shift", 160}, {"Right Shift", 161}, {"Left Ctrl", 162}, {"RIGHT CTRL", 163},
        {"Left Alt", 164}, {"Right Alt", 165}, {"Keypad 0", 96}, {"Keypad 5", 101},
        {"Keypad 9", 105}, {"Keypad +", 107}, {";", 186}, {"\\", 220}, {"International1", 226},
        // Unknown or malformed names.
        {"", 0}, {"F0", 0}, {"F25", 0}, {"F1x", 0}, {"Keypad 10", 0}, {"NoSuchKey", 0}, {"AB", 0},
        // clang-format on
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFromName(c.name), c.key) << '"' << c.name << '"';
}

TEST(VirtualKeyFromNameTest, EveryNamedKeyReadsBack)
{
    // What --record-input writes must parse back to the same key.
    int named = 0;
    // Key 0 is left out because 0 is the answer for an unknown name. Keys whose KeyName is empty
    // are skipped and not counted.
    for (int key = 1; key < 256; ++key) {
        const std::string name = KeyName(key);
        if (name.empty()) continue;
        ++named;
        EXPECT_EQ(VirtualKeyFromName(name), key) << name;
    }
    // This lower bound keeps the round trip from passing when most keys have no name.
    EXPECT_GT(named, 120);
    for (int key = PadFirstKey; key < PadFirstKey + PadButtonCount; ++key)
        EXPECT_EQ(PadKeyFromName(PadKeyName(key)), key) << key;
    // Pad names ignore case too, as "dpup" and "START" show. "misc1" maps to no pad key, and
    // PadKeyName gives an empty string for 271.
    EXPECT_EQ(PadKeyFromName("dpup"), PadUp);
    EXPECT_EQ(PadKeyFromName("START"), PadStart);
    EXPECT_EQ(PadKeyFromName("misc1"), 0);
    EXPECT_EQ(PadKeyName(271), "");
}

// Letters and digits follow the scancode order: 4 is 'A', 29 is 'Z', 30 is '1' and 39 is '0'.
TEST(VirtualKeyFromScancodeTest, TranslatesByPositionAndNumLock)
{
    // SDL scancodes (USB usage ids).
    const struct
    {
        int scancode;
        bool numLock;
        int key;
    } cases[] = {
        // clang-format off
        {4, false, 'A'}, {29, false, 'Z'}, {30, false, '1'}, {39, false, '0'}, {40, false, 13},
        {41, false, 27}, {44, false, 32}, {58, false, 112}, {69, false, 123}, {104, false, 124},
        // The US-position OEM keys.
        {51, false, 186}, {46, false, 187}, {54, false, 188}, {45, false, 189}, {55, false, 190},
        {56, false, 191}, {53, false, 192}, {47, false, 219}, {49, false, 220}, {48, false, 221},
        {52, false, 222},
        // Japanese keys: the "\" key, the yen key, kana, kanji, convert, nonconvert.
        {135, false, 226}, {137, false, 220}, {136, false, 21}, {145, false, 25},
        {138, false, 28}, {139, false, 29},
        // The numeric pad by NumLock.
        {89, true, 97}, {89, false, 35}, {93, true, 101}, {93, false, 12}, {97, true, 105},
        {97, false, 33}, {98, true, 96}, {98, false, 45}, {99, true, 110}, {99, false, 46},
        {88, true, 13}, {84, false, 111}, {87, true, 107},
        // Sided modifiers.
        {225, false, 160}, {229, false, 161}, {224, false, 162}, {228, false, 163},
        {226, false, 164}, {230, false, 165}, {227, false, 91},
        // Keys without a virtual key.
        {0, false, 0}, {257, false, 0}, {500, true, 0},
        // clang-format on
    };
    // With NumLock a keypad scancode gives a digit key and without it a navigation key: 89 gives
    // 97 or 35, and 93 gives 101 or 12. Scancodes 0, 257 and 500 give 0 even with NumLock on.
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFromScancode(c.scancode, c.numLock), c.key) << c.scancode << " numlock " << c.numLock;
}

} // namespace
} // namespace tsukimi::platform
