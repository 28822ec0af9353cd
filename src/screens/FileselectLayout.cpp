/*
 * Builds a TFileselectLayout from a parsed screen layout file. Plain keys go straight into fields,
 * with 0 as the default for every number. Buttons and images are read as numbered groups of keys,
 * such as "btn[0].", and each group gives an action word, a file pair, a position, a hit rectangle
 * and, for buttons only, a text rectangle.
 */
#include "screens/FileselectLayout.h"

#include "data/TextHelpers.h"
#include "screens/ScreenLayout.h"

#include <algorithm>

namespace tsukimi {

namespace {

// Counts beyond this are taken as this many elements.
constexpr int MaxElements = 256;

TFileselectRect Rect(const TScreenLayout& file, const std::string& key)
{
    // Missing list entries read as 0, so an absent key gives an all-zero rectangle.
    return {file.ListInt(key, 0, 0), file.ListInt(key, 1, 0), file.ListInt(key, 2, 0),
            file.ListInt(key, 3, 0)};
}

// A "file, layer-0 file" pair, each under the screen's folder.
void Files(const TScreenLayout& file, const std::string& key, std::string& main, std::string& layer)
{
    const std::vector<std::string> items = file.List(key);
    // A key with one item gives no layer file; a key with none gives neither file.
    main = items.empty() ? std::string{} : file.Path(items[0]);
    layer = items.size() < 2 ? std::string{} : file.Path(items[1]);
}

TFileselectElement Element(const TScreenLayout& file, const std::string& prefix, bool text)
{
    TFileselectElement e;
    std::string action = LowerText(file.Value(prefix + "Action"), LowerMode::Ascii);
    // Cut to ActionCapacity (63) bytes after lower-casing.
    if (action.size() > TFileselectLayout::ActionCapacity)
        action.resize(TFileselectLayout::ActionCapacity);
    e.action = std::move(action);
    Files(file, prefix + "Filename", e.file, e.layerFile);
    e.x = file.ListInt(prefix + "Position", 0, 0);
    e.y = file.ListInt(prefix + "Position", 1, 0);
    e.z = file.ListInt(prefix + "Position", 2, 0);
    e.hit = Rect(file, prefix + "HitSize");
    if (text) e.text = Rect(file, prefix + "TextSize");
    return e;
}

std::vector<TFileselectElement> Elements(const TScreenLayout& file, std::string_view countKey,
                                         std::string_view name, bool text)
{
    // Negative counts read as none and counts above 256 as 256. For "btn" and i = 2 the keys read
    // are "btn[2].Action", "btn[2].Filename" and so on.
    const int count = std::clamp(file.Int(countKey, 0), 0, MaxElements);
    std::vector<TFileselectElement> elements;
    for (int i = 0; i < count; ++i)
        elements.push_back(Element(file, std::string(name) + "[" + std::to_string(i) + "].", text));
    return elements;
}

} // namespace

TFileselectLayout TFileselectLayout::Read(const TScreenLayout& file)
{
    TFileselectLayout l;
    l.mode = file.Int("mode", 0);
    l.pageDataCount = file.Int("PageDataCount", 0);
    l.blendColour = file.Colour("BlendColor", 0);
    l.beginMuteTime = file.Int("BeginMuteTime", 0);
    l.clickMuteTime = file.Int("ClickMuteTime", 0);
    l.endMuteTime = file.Int("EndMuteTime", 0);
    l.fileExistsText = file.Value("FileExistsText");
    l.fileEmptyExistsText = file.Value("FileEmptyExistsText");
    l.fileSelectText = file.Value("FileSelectText");
    l.fileEmptySelectText = file.Value("FileEmptySelectText");
    l.noData = file.Path(file.Value("NoData"));
    l.buttons = Elements(file, "ButtonCount", "btn", true);
    l.images = Elements(file, "ImageCount", "img", false);
    // The marker's file pair comes from the single key "newimg.filename", read the same way as an
    // element's file pair.
    Files(file, "newimg.filename", l.markerFile, l.markerLayerFile);
    return l;
}

} // namespace tsukimi
