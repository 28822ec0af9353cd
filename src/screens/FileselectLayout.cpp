#include "screens/FileselectLayout.h"

#include "data/TextHelpers.h"
#include "screens/ScreenLayout.h"

namespace tsukimi {

namespace {

std::vector<TFileselectElement> Elements(const TScreenLayout& file, std::string_view countKey,
                                         std::string_view name, bool text)
{
    std::vector<TFileselectElement> elements = TScreenElements::Read(file, countKey, name, text);
    for (TFileselectElement& e : elements)
        e.action = LowerText(e.action, LowerMode::Ascii);
    return elements;
}

} // namespace

TFileselectLayout TFileselectLayout::Read(const TScreenLayout& file)
{
    TFileselectLayout l;
    l.mode = file.Int("mode", 0);
    l.pageDataCount = file.Int("PageDataCount", 0);
    l.ReadTimes(file);
    l.fileExistsText = file.Value("FileExistsText");
    l.fileEmptyExistsText = file.Value("FileEmptyExistsText");
    l.fileSelectText = file.Value("FileSelectText");
    l.fileEmptySelectText = file.Value("FileEmptySelectText");
    l.noData = file.Path(file.Value("NoData"));
    l.buttons = Elements(file, "ButtonCount", "btn", true);
    l.images = Elements(file, "ImageCount", "img", false);
    TScreenElements::Files(file, "newimg.filename", l.markerFile, l.markerLayerFile);
    return l;
}

} // namespace tsukimi
