/*
 * Translates between key names and key indices in both directions, for keyboard keys and
 * controller buttons. VirtualKeyFromName tries, in order, single letters and digits, F1 to F24,
 * keypad digits and then the kNamedKeys table, all ignoring case. KeyName runs the same patterns
 * backwards and otherwise takes the first table row holding that key. The pad functions map names
 * to indices by position in kPadNames, so that array's order must follow the PadKey enum.
 */
#include "platform/window/Events.h"

#include <array>
#include <charconv>

namespace tsukimi::platform {
namespace {

// One row of the name table; several rows may share a key, and the earliest row is the name
// KeyName returns.
struct NamedKey
{
    std::string_view name;
    int key;
};

// Key names as SDL spells them; the first name of a key is the one KeyName
// gives. Letters, digits, function keys and keypad digits are handled by
// pattern below.
constexpr std::array kNamedKeys{
    NamedKey{"Backspace", 8},     NamedKey{"Tab", 9},           NamedKey{"Clear", 12},
    NamedKey{"Return", 13},       NamedKey{"Shift", 16},        NamedKey{"Ctrl", 17},
    NamedKey{"Alt", 18},          NamedKey{"Pause", 19},        NamedKey{"CapsLock", 20},
    NamedKey{"Kana", 21},         NamedKey{"Kanji", 25},        NamedKey{"Escape", 27},
    NamedKey{"Convert", 28},      NamedKey{"Nonconvert", 29},   NamedKey{"Space", 32},
    NamedKey{"PageUp", 33},       NamedKey{"PageDown", 34},     NamedKey{"End", 35},
    NamedKey{"Home", 36},         NamedKey{"Left", 37},         NamedKey{"Up", 38},
    NamedKey{"Right", 39},        NamedKey{"Down", 40},         NamedKey{"Select", 41},
    NamedKey{"Execute", 43},      NamedKey{"PrintScreen", 44},  NamedKey{"Insert", 45},
    NamedKey{"Delete", 46},       NamedKey{"Help", 47},         NamedKey{"Left GUI", 91},
    NamedKey{"Right GUI", 92},    NamedKey{"Application", 93},  NamedKey{"Sleep", 95},
    NamedKey{"Keypad *", 106},    NamedKey{"Keypad +", 107},    NamedKey{"Keypad ,", 108},
    NamedKey{"Keypad -", 109},    NamedKey{"Keypad .", 110},    NamedKey{"Keypad /", 111},
    NamedKey{"Numlock", 144},     NamedKey{"ScrollLock", 145},  NamedKey{"Left Shift", 160},
    NamedKey{"Right Shift", 161}, NamedKey{"Left Ctrl", 162},   NamedKey{"Right Ctrl", 163},
    NamedKey{"Left Alt", 164},    NamedKey{"Right Alt", 165},   NamedKey{"Mute", 173},
    NamedKey{"VolumeDown", 174},  NamedKey{"VolumeUp", 175},    NamedKey{";", 186},
    NamedKey{"=", 187},           NamedKey{",", 188},           NamedKey{"-", 189},
    NamedKey{".", 190},           NamedKey{"/", 191},           NamedKey{"`", 192},
    NamedKey{"[", 219},           NamedKey{"\\", 220},          NamedKey{"]", 221},
    NamedKey{"'", 222},           NamedKey{"International1", 226},
    // Other spellings.
    NamedKey{"Enter", 13},        NamedKey{"Keypad Enter", 13}, NamedKey{"Return2", 13},
    NamedKey{"Control", 17},      NamedKey{"AltGr", 165},       NamedKey{"Esc", 27},
    NamedKey{"Menu", 93},         NamedKey{"#", 220},           NamedKey{"International3", 220},
};

// SDL's controller button names, in the order of the pad key indices.
constexpr std::array<std::string_view, PadButtonCount> kPadNames{
    "a",          "b",         "x",            "y",             "back",
    "guide",      "start",     "leftstick",    "rightstick",    "leftshoulder",
    "rightshoulder", "dpup",   "dpdown",       "dpleft",        "dpright",
};

// ASCII-only lowering, so name matching does not depend on the C locale.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive equality; texts of different sizes fail before any character is compared.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Too-short text fails before comparing; "keypad 5" passes for the prefix "Keypad ".
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Decimal number of one or two digits making up all of `text`, or -1.
int WholeNumber(std::string_view text)
{
    int value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars may stop early, so the end check rejects "1x"; the size check rejects three or
    // more digits such as "100", and empty text fails. Example: "10" gives 10, "12a" gives -1.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || text.size() > 2)
        return -1;
    return value;
}

} // namespace

int VirtualKeyFromName(std::string_view name)
{
    // Single characters come first, so "F" and "f" are the letter key 70, not a function key; ";"
    // is no letter or digit and falls through to the table.
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= '0' && c <= '9') return c;
        if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
        if (c >= 'A' && c <= 'Z') return c;
    }
    // "F10" gives WholeNumber("10") = 10, then 0x70 + 9 = 121; "F25" and "F0" fall outside 1..24
    // and go on to the table.
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        const int n = WholeNumber(name.substr(1));
        if (n >= 1 && n <= 24) return 0x70 + n - 1;
    }
    if (StartsWithNoCase(name, "Keypad ")) {
        const std::string_view rest = name.substr(7);
        // Only one digit after the prefix is handled here: "Keypad 5" gives 0x65 = 101, while
        // "Keypad *" and "Keypad Enter" are found in the table.
        if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return 0x60 + (rest[0] - '0');
    }
    // Linear search; aliases such as "Esc" reach the same key 27 as "Escape".
    for (const NamedKey& entry : kNamedKeys)
        if (EqualsNoCase(entry.name, name)) return entry.key;
    // 0 marks an unknown name, the empty name included.
    return 0;
}

std::string KeyName(int key)
{
    // Letters come back in upper case, which VirtualKeyFromName reads as the same key.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
    // Example: 121 gives "F10".
    if (key >= 0x70 && key < 0x70 + 24) return "F" + std::to_string(key - 0x70 + 1);
    // Example: 101 gives "Keypad 5".
    if (key >= 0x60 && key <= 0x69) return "Keypad " + std::to_string(key - 0x60);
    // The main spellings precede the aliases, so 13 gives "Return" rather than "Enter", and 93
    // "Application" rather than "Menu".
    for (const NamedKey& entry : kNamedKeys)
        if (entry.key == key) return std::string(entry.name);
    // Empty for keys with no name, such as 0 or the controller indices.
    return {};
}

int PadKeyFromName(std::string_view name)
{
    // "start" sits at index 6, giving 256 + 6 = 262, PadStart.
    for (size_t i = 0; i < kPadNames.size(); ++i)
        if (EqualsNoCase(kPadNames[i], name)) return PadFirstKey + static_cast<int>(i);
    return 0;
}

std::string_view PadKeyName(int key)
{
    // The range check keeps the array index within 0..14.
    if (key < PadFirstKey || key >= PadFirstKey + PadButtonCount) return {};
    return kPadNames[static_cast<size_t>(key - PadFirstKey)];
}

} // namespace tsukimi::platform
