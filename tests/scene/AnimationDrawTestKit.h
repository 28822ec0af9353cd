#pragma once
// Animations built in memory for the drawing tests, and a small headless
// frame around the cell drawer.
#include "graphics/ARGB8888.h"
#include "graphics/ARGB8888CellDraw.h"
#include "scene/AnimationBMP.h"
#include "scene/AnimationDraw.h"

#include <memory>
#include <string>
#include <vector>

namespace tsukimi::test {

inline std::shared_ptr<TARGB8888> SolidImage(int width, int height, uint32_t colour)
{
    auto image = std::make_shared<TARGB8888>();
    image->SetSize(width, height);
    image->FillRect(0, 0, colour, height, width);
    image->UpdateTransparency();
    return image;
}

// A key of `kind` at time 0 showing image `image` (defaults elsewhere,
// anchors at the top-left corner).
inline TAnimationKey DrawKey(uint8_t kind, uint8_t image = 0, int32_t time = 0)
{
    TAnimationKey key = TAnimationKey::Default(0);
    key.time = time;
    key.kind = kind;
    key.image = image;
    return key;
}

// One animation with one motion, built layer by layer.
class TAnimationBuilder
{
public:
    explicit TAnimationBuilder(uint32_t width = 32, uint32_t height = 32,
                               TAnimationContext context = {})
        : animation(context)
    {
        data->width = width;
        data->height = height;
        data->motions.push_back(std::make_unique<TABMPMotion10>("", false));
    }

    TABMPLayer10& AddLayer(std::vector<TAnimationKey> keys, uint8_t mode = 0,
                           std::string name = "layer", size_t motion = 0)
    {
        while (data->motions.size() <= motion)
            data->motions.push_back(std::make_unique<TABMPMotion10>("", false));
        auto layer = std::make_unique<TABMPLayer10>("", false);
        layer->keys = std::move(keys);
        layer->mode = mode;
        layer->name = std::move(name);
        data->motions[motion]->layers.push_back(std::move(layer));
        return *data->motions[motion]->layers.back();
    }
    TABMPImageData10& AddImage(std::shared_ptr<TARGB8888> image, std::string label = "img")
    {
        auto& entries = animation.Images().entries;
        auto entry = std::make_unique<TABMPImageData10>("ImgDat" + std::to_string(entries.size()),
                                                        "", false);
        entry->label = std::move(label);
        entry->SetImage(std::move(image), nullptr);
        entries.push_back(std::move(entry));
        return *entries.back();
    }
    TABMPImageData10& AddNested(std::unique_ptr<TAnimationBMP> nested, std::string label = "anim")
    {
        TABMPImageData10& entry = AddImage(nullptr, std::move(label));
        entry.type = 6;
        entry.animation = std::move(nested);
        return entry;
    }
    // Hands the data block to the animation (motion 0 selected).
    TAnimationBMP& Start()
    {
        animation.SetData(data);
        return animation;
    }
    // Moves the started animation out (to nest it in another one).
    std::unique_ptr<TAnimationBMP> TakeStarted()
    {
        auto out = std::make_unique<TAnimationBMP>(TAnimationContext{});
        out->SetData(data);
        for (auto& entry : animation.Images().entries)
            out->Images().entries.push_back(std::move(entry));
        animation.Images().entries.clear();
        return out;
    }

    std::shared_ptr<TABMPData10> data = std::make_shared<TABMPData10>("", false);
    TAnimationBMP animation;
};

// A headless screen of `width` x `height` over an opaque background.
class TTestScreen
{
public:
    explicit TTestScreen(int width = 32, int height = 32, uint32_t background = 0xFF000000)
        : background_(background)
    {
        draw.SetSize(width, height);
    }
    const TARGB8888& Render(TAnimationBMP& animation, const TAnimationDrawParams& params = {})
    {
        DrawAnimation(animation, draw, params);
        TCellRenderParams render;
        render.background = background_;
        draw.Render(render);
        return draw.Target();
    }
    uint32_t Pixel(int x, int y) const { return draw.Target().Buffer()->Row(y)[x] | 0xFF000000u; }
    // The cells the last Render drew into band 0, without the background.
    std::vector<TCellRecord> Cells() const
    {
        std::vector<TCellRecord> cells = draw.BandEntries(0);
        if (!cells.empty()) cells.erase(cells.begin());
        return cells;
    }

    TARGB8888CellDraw draw;

private:
    uint32_t background_;
};

} // namespace tsukimi::test
