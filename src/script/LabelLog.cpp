/*
 * Keeps each label log value as the four bytes of its unsigned form in the hash table and reads
 * them back the same way, with -1 for a key the table does not find. Loading builds a fresh table
 * and moves it in only after it loaded, so a bad stream leaves the old contents in place.
 * CountFileUse lower-cases the name, searches the patterns through a TPatternText, and at the
 * first hit raises the name's count by one through a forced Store.
 */
#include "script/LabelLog.h"

#include "data/TextHelpers.h"

#include <algorithm>
#include <optional>

namespace tsukimi {
namespace {

constexpr int32_t CountLimit = 16777215;

// Where the patterns are searched: the text, and the places of one byte in
// it (most patterns start with the same byte, a backslash), so each pattern
// is compared only where its first byte stands.
class TPatternText
{
public:
    explicit TPatternText(std::string_view text) : text_(text) {}

    bool Contains(std::string_view pattern)
    {
        // This also keeps the place loop's bound "last" from underflowing; the pattern must be
        // non-empty, since front() is read.
        if (pattern.size() > text_.size()) return false;
        const char first = pattern.front();
        // The places are rebuilt only when the first byte changes, so patterns that share a first
        // byte reuse one scan of the text.
        if (!placesOf_ || *placesOf_ != first) Index(first);
        // The byte stands in more than 64 places, so only part of them were kept: a plain search
        // is used instead.
        if (overflow_) return text_.find(pattern) != std::string_view::npos;
        const size_t last = text_.size() - pattern.size();
        const char* text = text_.data();
        const size_t rest = pattern.size() - 1;
        // Places are ascending, so the loop stops at the first place from which the pattern would
        // run past the text's end.
        for (size_t i = 0; i < count_ && places_[i] <= last; ++i) {
            const char* at = text + places_[i] + 1;
            // Most places differ at once: test one byte before the rest.
            if (rest == 0) return true;
            if (at[0] == pattern[1] && std::equal(at + 1, at + rest, pattern.data() + 2)) return true;
        }
        return false;
    }

private:
    void Index(char first)
    {
        placesOf_ = first;
        count_ = 0;
        overflow_ = false;
        for (size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] != first) continue;
            if (count_ == places_.size()) {
                overflow_ = true;
                return;
            }
            places_[count_++] = i;
        }
    }

    std::string_view text_;
    std::optional<char> placesOf_;
    std::array<size_t, 64> places_{};
    size_t count_ = 0;
    bool overflow_ = false;
};

} // namespace

bool TLabelLog::Store(std::string_view key, int32_t value, bool force)
{
    // A missing key reads as -1, so without force any value of 0 or more is stored for a new key.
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
    // Loaded into a separate table first so that a failed load keeps the current contents.
    THashTable loaded(BucketCount);
    if (!loaded.LoadFromStream(stream)) return false;
    table_ = std::move(loaded);
    return true;
}

bool CountFileUse(TLabelLog& log, std::span<const std::string> patterns, std::string_view name)
{
    // Two backslashes before the name let a pattern that begins with backslashes match at the very
    // start of the name; "lower" views the name part of this same string, so it lives as long as
    // "text".
    const std::string text = "\\\\" + LowerText(name);
    const std::string_view lower = std::string_view(text).substr(2);
    if (lower.starts_with("system\\") || lower.starts_with("$$$")) return false;
    TPatternText searched(text);
    for (const std::string& pattern : patterns) {
        if (pattern.empty() || !searched.Contains(pattern)) continue;
        // Counted unsigned: the count after 2147483647 is 1, not an overflow.
        const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(log.Get(lower)) + 1u);
        // For example, no count gives -1 + 1 = 0, raised to 1; 5 becomes 6; 16777215 stays
        // 16777215; 2147483647 wraps to a negative value and starts again at 1.
        const int32_t count = next < 1 ? 1 : std::min(next, CountLimit);
        log.Store(lower, count, true);
        return true;
    }
    return false;
}

} // namespace tsukimi
