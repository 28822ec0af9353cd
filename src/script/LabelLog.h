#pragma once
// A label log: lower-cased keys to 32-bit values in a 256-bucket hash table,
// kept in the system data in the table's stream form. The engine keeps two,
// shared by both interpreters: the read-text log (label keys to the furthest
// line offset read under that label, which drives skipping read text) and
// the file log (data file names to how often they were opened).
#include "data/HashTable.h"
#include "script/ScriptInput.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tsukimi {

class TLabelLog final : public TScriptReadLog
{
public:
    static constexpr uint32_t BucketCount = 256;
    static constexpr int32_t Missing = -1;

    TLabelLog() : table_(BucketCount) {}

    // Stores `value` for `key`; without `force` only when it is greater than
    // the stored value (a missing one counts as -1). True when stored.
    bool Store(std::string_view key, int32_t value, bool force);
    // The stored value, or -1.
    int32_t Get(std::string_view key) const;
    void Clear() { table_.Clear(); }
    size_t Count() const { return table_.Count(); }

    // The hash table's stream form.
    void SaveToStream(TMemoryStream& stream) const { table_.SaveToStream(stream); }
    // Replaces the contents; an empty stream is an empty log. False, with
    // the log unchanged, for a stream that is not a label log.
    bool LoadFromStream(TMemoryStream& stream);

    // Read-text log: a line offset under a label, recorded when beyond the
    // furthest read; read when the furthest read lies beyond it.
    bool RecordLine(std::string_view labelKey, int lineOffset) override
    {
        return Store(labelKey, lineOffset, false);
    }
    bool IsRead(std::string_view labelKey, int lineOffset) const override
    {
        return Get(labelKey) > lineOffset;
    }

private:
    mutable THashTable table_;
};

// The file log's patterns: 64 slots of lower-cased texts of at most 63 bytes,
// an empty slot free.
inline constexpr size_t FileLogPatternCount = 64;
inline constexpr size_t FileLogPatternLimit = 63;

// One opening of the data file `name` for the file log: names under
// "system\" and the engine's "$$$" names are never counted; otherwise the
// lower-cased name with two backslashes in front is searched for each
// non-empty pattern in order, and at the first one found the name's count
// goes up by one (a missing count is -1, a result below 1 becomes 1, and
// counts stop at 16777215). True when the name was counted.
bool CountFileUse(TLabelLog& log, std::span<const std::string> patterns, std::string_view name);

} // namespace tsukimi
