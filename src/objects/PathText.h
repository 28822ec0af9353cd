#pragma once
// The parts of a path written in engine form ("\" between folders, an
// optional drive "C:"), found character by character so that a trail byte
// 0x5C ("表") is never taken for a separator.
#include <string>
#include <string_view>

namespace tsukimi {

// After the last "\" or ":".
std::string FileNamePart(std::string_view path);
// Up to and with the last "\" or ":"; empty when there is none.
std::string FolderPart(std::string_view path);
// From the last "." after the last "\" or ":", with the dot; empty when
// there is none.
std::string ExtensionPart(std::string_view path);
// The path with its extension replaced by `extension` (which carries its
// own dot), or with it appended when there is none.
std::string WithExtension(std::string_view path, std::string_view extension);

} // namespace tsukimi
