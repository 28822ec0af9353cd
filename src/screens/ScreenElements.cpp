/*
 * Reads a layout's numbered buttons and images into TScreenElement values, then places them on the
 * scene as TImageLib or TButtonLib objects. Read loops over the count key and calls Element with a
 * prefix such as "btn[2].", which reads that element's Action, Filename, Position, HitSize and,
 * for buttons with text, TextSize. Place and PlaceButton then copy those values onto live
 * elements.
 */
#include "screens/ScreenElements.h"

#include "objects/CommandArguments.h"
#include "scene/ButtonLib.h"
#include "screens/ScreenLayout.h"

#include <algorithm>

namespace tsukimi {

namespace {

TScreenRect Rect(const TScreenLayout& file, const std::string& key)
{
    // Missing corners are 0, so an absent HitSize gives the empty rectangle {0,0,0,0}.
    return {file.ListInt(key, 0, 0), file.ListInt(key, 1, 0), file.ListInt(key, 2, 0),
            file.ListInt(key, 3, 0)};
}

TScreenElement Element(const TScreenLayout& file, const std::string& prefix, bool text)
{
    TScreenElement e;
    // The action is cut to ActionCapacity bytes through ClampText.
    e.action = ClampText(file.Value(prefix + "Action"), TScreenElements::ActionCapacity);
    TScreenElements::Files(file, prefix + "Filename", e.file, e.layerFile);
    // "btn[0].Position=10,20,5" gives x 10, y 20, z 5; missing items are 0.
    e.x = file.ListInt(prefix + "Position", 0, 0);
    e.y = file.ListInt(prefix + "Position", 1, 0);
    e.z = file.ListInt(prefix + "Position", 2, 0);
    e.hit = Rect(file, prefix + "HitSize");
    if (text) e.text = Rect(file, prefix + "TextSize");
    return e;
}

} // namespace

void TScreenTimes::ReadTimes(const TScreenLayout& file)
{
    blendColour = file.Colour("BlendColor", 0);
    beginMuteTime = file.Int("BeginMuteTime", 0);
    clickMuteTime = file.Int("ClickMuteTime", 0);
    endMuteTime = file.Int("EndMuteTime", 0);
}

std::vector<TScreenElement> TScreenElements::Read(const TScreenLayout& file,
                                                  std::string_view countKey, std::string_view name,
                                                  bool text)
{
    // The count is clamped: 300 gives 256 elements and -3 gives none.
    const int count = std::clamp(file.Int(countKey, 0), 0, MaxElements);
    std::vector<TScreenElement> elements;
    for (int i = 0; i < count; ++i)
        elements.push_back(Element(file, std::string(name) + "[" + std::to_string(i) + "].", text));
    return elements;
}

void TScreenElements::Files(const TScreenLayout& file, const std::string& key, std::string& main,
                            std::string& layer)
{
    const std::vector<std::string> items = file.List(key);
    // Names go through Path, so each lands under the screen's folder; one item leaves the layer
    // empty.
    main = items.empty() ? std::string{} : file.Path(items[0]);
    layer = items.size() < 2 ? std::string{} : file.Path(items[1]);
}

void TScreenElements::Place(TImageLib& element, const TScreenElement& e)
{
    std::array<std::string, TImageLib::LayerFileCount> layers{};
    layers[0] = e.layerFile;
    // With an empty file nothing is loaded, but the position, hit rectangle and action are still
    // set.
    if (!e.file.empty()) element.Load(e.file, layers, false);
    element.SetX(e.x);
    element.SetY(e.y);
    element.SetZ(e.z);
    // Rebuilt after all three coordinates are set, so the transform sees the new place.
    element.RebuildTransform();
    element.SetExtraHitRect({e.hit.x1, e.hit.y1, e.hit.x2, e.hit.y2});
    element.SetUserString(0, e.action);
}

void TScreenElements::PlaceButton(TButtonLib& button, const TScreenElement& e, int effectChannels)
{
    Place(button, e);
    button.SetTextArea(e.text.x1, e.text.y1, e.text.x2, e.text.y2);
    // The channel base is one below the channel count and never negative: 8 channels give 7, and 0
    // gives 0.
    button.SetEffectChannelBase(std::max(effectChannels - 1, 0));
    button.SetSoundVolume(255);
    button.Show();
}

} // namespace tsukimi
