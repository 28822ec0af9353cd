/*
 * Splits engine-form paths with one forward scan, Scan, which records where the file name starts
 * and where the last dot after it sits. The four functions only cut the text at those two marks.
 */
#include "objects/PathText.h"

#include "data/TextHelpers.h"

namespace tsukimi {

namespace {

struct TMarks
{
    size_t separatorEnd = 0;             // past the last "\" or ":"
    size_t dot = std::string_view::npos; // the last "." after it
};

TMarks Scan(std::string_view path)
{
    TMarks marks;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (IsLeadByte(c)) {
            ++i;
        } else if (c == '\\' || c == ':') {
            marks.separatorEnd = i + 1;
            // A separator forgets any earlier dot, so a dot in a folder name is never taken for an
            // extension: "a.b\c" has none.
            marks.dot = std::string_view::npos;
        } else if (c == '.') {
            marks.dot = i;
        }
    }
    return marks;
}

} // namespace

std::string FileNamePart(std::string_view path)
{
    return std::string(path.substr(Scan(path).separatorEnd));
}

std::string FolderPart(std::string_view path)
{
    return std::string(path.substr(0, Scan(path).separatorEnd));
}

std::string ExtensionPart(std::string_view path)
{
    const TMarks marks = Scan(path);
    return marks.dot == std::string_view::npos ? std::string()
                                               : std::string(path.substr(marks.dot));
}

std::string WithExtension(std::string_view path, std::string_view extension)
{
    const TMarks marks = Scan(path);
    // With no dot, substr up to npos keeps the whole path, so "a\b" with ".txt" becomes "a\b.txt".
    return std::string(path.substr(0, marks.dot)) + std::string(extension);
}

} // namespace tsukimi
