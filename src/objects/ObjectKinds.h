#pragma once
// The 39 object kinds (numbers 1 to 40; 26 has none): number, the word a
// script declares them with, the record class, the pass group, and for the
// kinds the interpreter creates at every reset the name of their variable.
#include <cstdint>
#include <span>
#include <string_view>

namespace tsukimi {

enum class TKindClass : uint8_t {
    User,    // declared by scripts ("img", "list", ...)
    BuiltIn, // created once at every reset under their own variable
    Dll,     // a class exported by a script object DLL
};

struct TObjectKindInfo
{
    uint8_t number;
    std::string_view name;      // the kind name; empty for the DLL kind
    std::string_view className; // the record class
    uint8_t group;
    TKindClass kindClass;
    std::string_view variable; // the built-in variable; empty for the others
};

namespace kinds {
enum : uint8_t {
    Sys = 1, Dat = 2, SDat = 3, Snd = 4, DSnd = 5, Img = 6, Msg = 7, Btn = 8, Bar = 9, Eff = 10,
    SCsr = 11, Csr = 12, Log = 13, Cam = 14, Rep = 15, Path = 16, Show = 17, Flash = 18,
    SImg = 19, SBtn = 20, File = 21, Tcp = 22, Dlg = 23, SLog = 24, FLog = 25, Math = 27,
    List = 28, Cfg = 29, Misc = 30, Inp = 31, SKey = 32, Clip = 33, Dlgs = 34, DllObject = 35,
    Reg = 36, MDat = 37, Theora = 38, Timer = 39, Ext = 40,
};
} // namespace kinds

// Every kind, by number.
std::span<const TObjectKindInfo> ObjectKinds();
// Null for a number without a kind (0, 26, above 40).
const TObjectKindInfo* KindByNumber(uint8_t number);
// The kind a lower-cased kind name makes among the user kinds, or among the
// built-in kinds; null when neither has it.
const TObjectKindInfo* FindUserKind(std::string_view lowerName);
const TObjectKindInfo* FindBuiltInKind(std::string_view lowerName);
// The short name in error reports: "none" for a number without a kind.
std::string_view KindShortName(uint8_t number);

// Objects of the kinds that draw: images, messages, buttons and their
// system forms take part in keyboard navigation.
inline bool IsNavigationKind(uint8_t kind)
{
    return kind == kinds::Img || kind == kinds::Msg || kind == kinds::Btn ||
           kind == kinds::SImg || kind == kinds::SBtn;
}

} // namespace tsukimi
