/*
 * The system key map turns input codes into named actions. AddKey keeps entries in insertion order
 * and rejects a code already present, so PollAction's in-order scan decides which entry wins. The
 * map saves to a stream and loads back through a separate map that replaces this one only when the
 * whole block reads. InputActionNumber turns action names into the numbers the script tick uses.
 */
#include "script/ZanSystemKey.h"

#include "data/TextHelpers.h"

#include <algorithm>
#include <array>

namespace tsukimi {
namespace {

// The smallest entry: a code and four empty strings.
constexpr size_t MinEntrySize = 4 + 4 * 2;

// One row of ActionNames: an action name and its number.
struct TActionName
{
    std::string_view name;
    int number;
};

// Names are lower-case, and numbers 23 and 24 have no name.
constexpr std::array ActionNames{
    TActionName{"click", 1},           TActionName{"keyclick", 2},
    TActionName{"btnclick", 3},        TActionName{"skipclick", 4},
    TActionName{"menu", 5},            TActionName{"log", 6},
    TActionName{"screen", 7},          TActionName{"reset", 8},
    TActionName{"exit", 9},            TActionName{"load", 10},
    TActionName{"save", 11},           TActionName{"view", 12},
    TActionName{"config", 13},         TActionName{"minimize", 14},
    TActionName{"auto", 15},           TActionName{"skip", 16},
    TActionName{"logskip", 17},        TActionName{"sceneskipload", 18},
    TActionName{"sceneskipnoload", 19}, TActionName{"quicksave", 20},
    TActionName{"quickload", 21},      TActionName{"selectload", 22},
    TActionName{"scenereturn", 25},    TActionName{"selectleft", 26},
    TActionName{"selectright", 27},    TActionName{"selectup", 28},
    TActionName{"selectdown", 29},     TActionName{"selecttabnext", 30},
    TActionName{"selecttabprev", 31},  TActionName{"selecttab100next", 32},
    TActionName{"selecttab100prev", 33}, TActionName{"custom", 34},
    TActionName{"formclose", 35},
};

} // namespace

void TZanSystemKey::AddKey(uint32_t code, std::string_view action, std::string_view eventText,
                           std::string_view eventTarget, std::string_view comment)
{
    const bool present = std::any_of(entries_.begin(), entries_.end(),
                                     [code](const TSystemKeyData& entry) { return entry.Code == code; });
    // The first entry for a code stays; a later add with the same code changes nothing.
    if (present) return;
    entries_.push_back({code, std::string(action), std::string(eventText), std::string(eventTarget),
                        std::string(comment)});
}

void TZanSystemKey::RemoveKey(uint32_t code)
{
    std::erase_if(entries_, [code](const TSystemKeyData& entry) { return entry.Code == code; });
}

void TZanSystemKey::ClearKeys()
{
    entries_.clear();
    // Clearing also re-enables the map.
    disabled_ = false;
}

const TSystemKeyData* TZanSystemKey::PollAction(const TScriptInputSource& input) const
{
    // A disabled map reports no action even while keys fire.
    if (disabled_) return nullptr;
    for (const TSystemKeyData& entry : entries_)
        if (input.Test(entry.Code)) return &entry;
    return nullptr;
}

bool TZanSystemKey::BindsKeys(uint32_t first, uint32_t last) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const TSystemKeyData& entry) {
        // Only the key-index bits selected by KeyMask are compared, and the range includes both
        // ends.
        const uint32_t key = entry.Code & input_codes::KeyMask;
        return key >= first && key <= last;
    });
}

void TZanSystemKey::SaveToStream(TMemoryStream& stream) const
{
    stream.WriteU8(disabled_ ? 1 : 0);
    stream.WriteU32(static_cast<uint32_t>(entries_.size()));
    for (const TSystemKeyData& entry : entries_) {
        stream.WriteU32(entry.Code);
        WriteString(stream, entry.Action);
        WriteString(stream, entry.EventText);
        WriteString(stream, entry.EventTarget);
        WriteString(stream, entry.Comment);
    }
}

bool TZanSystemKey::LoadFromStream(TMemoryStream& stream)
{
    const size_t start = stream.Position();
    try {
        TZanSystemKey loaded;
        loaded.disabled_ = stream.ReadU8() != 0;
        const uint32_t count = stream.ReadU32();
        // Each entry needs at least MinEntrySize (12) bytes, so a count beyond what remains is
        // rejected before any reading; for example, 100 bytes left allow at most 8 entries.
        if (count > stream.Remaining() / MinEntrySize) throw StreamError("key map: bad count");
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t code = stream.ReadU32();
            std::string action = ReadString(stream);
            std::string text = ReadString(stream);
            std::string target = ReadString(stream);
            std::string comment = ReadString(stream);
            // AddKey drops repeated codes in a saved block, keeping the first.
            loaded.AddKey(code, action, text, target, comment);
        }
        *this = std::move(loaded);
        return true;
    } catch (const StreamError&) {
        // The position is rewound, so a failed load leaves the stream where it was.
        stream.Seek(start);
        return false;
    }
}

int InputActionNumber(std::string_view name)
{
    // The name is lower-cased because every table name is lower-case.
    const std::string lower = LowerText(name);
    for (const TActionName& entry : ActionNames)
        if (entry.name == lower) return entry.number;
    return 0;
}

} // namespace tsukimi
