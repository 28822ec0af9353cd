/*
 * Holds the fixed table of 39 object kinds and the lookups over it. Each lookup is a linear scan
 * in table order that returns a pointer into the table, or null. Kind numbers run from 1 to 40,
 * with no 26. The fourth column is the pass group; the timer row's 10 matches its record's pass
 * group. The class column splits User kinds from BuiltIn ones and from the single Dll row, and the
 * two name lookups keep these apart.
 */
#include "objects/ObjectKinds.h"

#include <array>

namespace tsukimi {

namespace {

using enum TKindClass;

// Row 35 has an empty name and the Dll class, so neither name lookup can return it. The last
// column is not always the name: the slog row holds "llog".
constexpr std::array<TObjectKindInfo, 39> Kinds = {{
    {1, "sys", "TZanObjectDataSystem", 0, BuiltIn, "sys"},
    {2, "dat", "TZanObjectDataGameData", 0, BuiltIn, "dat"},
    {3, "sdat", "TZanObjectDataSystemData", 0, BuiltIn, "sdat"},
    {4, "snd", "TZanObjectDataSound", 0, BuiltIn, "snd"},
    {5, "dsnd", "TZanObjectDataDirectSound", 0, BuiltIn, "dsnd"},
    {6, "img", "TZanObjectDataImage", 1, User, ""},
    {7, "msg", "TZanObjectDataMessage", 2, User, ""},
    {8, "btn", "TZanObjectDataButton", 3, User, ""},
    {9, "bar", "TZanObjectDataScrollBar", 3, User, ""},
    {10, "eff", "TZanObjectDataEffect", 4, BuiltIn, "eff"},
    {11, "scsr", "TZanObjectDataSysCursor", 5, BuiltIn, "scsr"},
    {12, "csr", "TZanObjectDataCursor", 6, BuiltIn, "csr"},
    {13, "log", "TZanObjectDataLog", 0, BuiltIn, "log"},
    {14, "cam", "TZanObjectDataCamera", 10, BuiltIn, "cam"},
    {15, "rep", "TZanObjectDataReplace", 0, BuiltIn, "rep"},
    {16, "path", "TZanObjectDataPath", 0, BuiltIn, "path"},
    {17, "show", "TZanObjectDataDirectShow", 11, BuiltIn, "show"},
    {18, "flash", "TZanObjectDataFlash", 11, BuiltIn, "flash"},
    {19, "simg", "TZanObjectDataSysImage", 7, User, ""},
    {20, "sbtn", "TZanObjectDataSysButton", 8, User, ""},
    {21, "file", "TZanObjectDataFile", 0, User, ""},
    {22, "tcp", "TZanObjectDataTCP", 0, BuiltIn, "tcp"},
    {23, "dlg", "TZanObjectDataDialog", 0, BuiltIn, "dlg"},
    {24, "slog", "TZanObjectDataSkipLog", 0, BuiltIn, "llog"},
    {25, "flog", "TZanObjectDataFileLog", 0, BuiltIn, "flog"},
    {27, "math", "TZanObjectMath", 0, BuiltIn, "math"},
    {28, "list", "TZanObjectDataStringList", 0, User, ""},
    {29, "cfg", "TZanObjectConfig", 0, BuiltIn, "cfg"},
    {30, "misc", "TZanObjectMisc", 0, BuiltIn, "misc"},
    {31, "inp", "TZanObjectInput", 0, BuiltIn, "inp"},
    {32, "skey", "TZanObjectSystemKey", 0, BuiltIn, "skey"},
    {33, "clip", "TZanObjectClipboard", 0, BuiltIn, "clip"},
    {34, "dlgs", "TZanObjectDialogs", 0, BuiltIn, "dlgs"},
    {35, "", "TZanObjectDataDLLObject", 0, Dll, ""},
    {36, "reg", "TZanObjectRegistry", 0, BuiltIn, "reg"},
    {37, "mdat", "TZanObjectDataStackSave", 0, BuiltIn, "mdat"},
    {38, "theora", "TZanObjectDataTheora", 1, User, ""},
    {39, "timer", "TZanObjectDataTimer", 10, User, ""},
    {40, "ext", "TZanObjectDataExtend", 9, BuiltIn, "ext"},
}};

// Names are compared exactly, so the caller passes them lowercased. A name is matched only within
// the requested class.
const TObjectKindInfo* FindOfClass(std::string_view lowerName, TKindClass kindClass)
{
    for (const TObjectKindInfo& kind : Kinds) {
        if (kind.kindClass == kindClass && kind.name == lowerName) return &kind;
    }
    return nullptr;
}

} // namespace

std::span<const TObjectKindInfo> ObjectKinds()
{
    // The span views the static table, so it stays valid for the program's whole run.
    return Kinds;
}

const TObjectKindInfo* KindByNumber(uint8_t number)
{
    // Number 26, 0 and anything above 40 give null.
    for (const TObjectKindInfo& kind : Kinds) {
        if (kind.number == number) return &kind;
    }
    return nullptr;
}

const TObjectKindInfo* FindUserKind(std::string_view lowerName)
{
    return FindOfClass(lowerName, User);
}

const TObjectKindInfo* FindBuiltInKind(std::string_view lowerName)
{
    return FindOfClass(lowerName, BuiltIn);
}

std::string_view KindShortName(uint8_t number)
{
    const TObjectKindInfo* kind = KindByNumber(number);
    // Unknown numbers and the nameless Dll row both answer "none".
    return kind && !kind->name.empty() ? kind->name : std::string_view("none");
}

} // namespace tsukimi
