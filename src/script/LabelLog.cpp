#include "script/LabelLog.h"

#include "data/TextHelpers.h"

namespace tsukimi {
namespace {

constexpr int32_t CountLimit = 16777215;

} // namespace

bool TLabelLog::Store(std::string_view key, int32_t value, bool force)
{
    if (!force && value <= Get(key)) return false;
    const uint32_t bytes = static_cast<uint32_t>(value);
    return table_.Add(key, &bytes, sizeof bytes);
}

int32_t TLabelLog::Get(std::string_view key) const
{
    uint32_t bytes = 0;
    if (!table_.Find(key, &bytes, sizeof bytes)) return Missing;
    return static_cast<int32_t>(bytes);
}

bool TLabelLog::LoadFromStream(TMemoryStream& stream)
{
    if (stream.AtEnd()) {
        table_.Clear();
        return true;
    }
    THashTable loaded(BucketCount);
    if (!loaded.LoadFromStream(stream)) return false;
    table_ = std::move(loaded);
    return true;
}

bool CountFileUse(TLabelLog& log, std::span<const std::string> patterns, std::string_view name)
{
    std::string text = "\\\\" + LowerText(name);
    const std::string_view lower = std::string_view(text).substr(2);
    if (lower.starts_with("system\\") || lower.starts_with("$$$")) return false;
    for (const std::string& pattern : patterns) {
        if (pattern.empty() || text.find(pattern) == std::string::npos) continue;
        // Counted unsigned: the count after 2147483647 is 1, not an overflow.
        const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(log.Get(lower)) + 1u);
        const int32_t count = next < 1 ? 1 : std::min(next, CountLimit);
        log.Store(lower, count, true);
        return true;
    }
    return false;
}

} // namespace tsukimi
