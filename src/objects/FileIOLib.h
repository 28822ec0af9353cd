#pragma once
// The file reader's worker: the lines of a game-data text file of
// name=value lines and that file's game-data name. Look-ups by name go
// through an index built at load (the first line of each name, without
// case), which answers as a scan from the top would.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tsukimi {

class TScriptSource;

class TFileIOLib
{
public:
    // Replaces the lines and remembers the name; false, with nothing
    // changed, when the source cannot load the file.
    bool Load(TScriptSource* source, std::string_view gameDataName);
    // Forgets the lines and the name.
    void Clear();
    // The name without lines: its file could not be read again.
    void KeepNameOnly(std::string_view gameDataName);

    const std::string& FileName() const { return name_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    // The value of the first line named `name`; nullopt when none.
    std::optional<std::string_view> Value(std::string_view name) const;

private:
    std::vector<std::string> lines_;
    std::string name_;
    std::unordered_map<std::string, size_t> firstOfName_;
};

} // namespace tsukimi
