/*
 * Loads a game-data text file's lines and keeps beside them an index from each lowered line name
 * to its first line, so Value finds what a top-down scan would. Load builds everything in locals
 * and moves them in only after success.
 */
#include "objects/FileIOLib.h"

#include "data/TextHelpers.h"
#include "objects/TextLines.h"

namespace tsukimi {

bool TFileIOLib::Load(TScriptSource* source, std::string_view gameDataName)
{
    std::optional<std::vector<std::string>> lines = LoadTextLines(source, gameDataName);
    if (!lines) return false;
    std::unordered_map<std::string, size_t> index;
    for (size_t i = 0; i < lines->size(); ++i)
        index.try_emplace(AnsiLowerText(LineName((*lines)[i])), i);
    lines_ = std::move(*lines);
    firstOfName_ = std::move(index);
    name_ = gameDataName;
    return true;
}

void TFileIOLib::Clear()
{
    KeepNameOnly({});
}

void TFileIOLib::KeepNameOnly(std::string_view gameDataName)
{
    lines_.clear();
    firstOfName_.clear();
    name_ = gameDataName;
}

std::optional<std::string_view> TFileIOLib::Value(std::string_view name) const
{
    const auto found = firstOfName_.find(AnsiLowerText(name));
    if (found == firstOfName_.end()) return std::nullopt;
    return LineValue(lines_[found->second]);
}

} // namespace tsukimi
