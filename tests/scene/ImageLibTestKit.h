#pragma once
// Image elements over an in-memory game folder: animation files written
// from trees built here, a fixed random table and a headless screen.
#include "data/FakeFileSystem.h"
#include "data/GameData.h"
#include "data/MTRandom.h"
#include "graphics/ARGB8888.h"
#include "graphics/ARGB8888CellDraw.h"
#include "scene/AnimationWriter.h"
#include "scene/ImageLib.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tsukimi::test {

// A filled rectangle key (kind 1) or a rectangular hit area (kind 6).
inline TAnimationKey RectKey(uint8_t kind, int16_t x, int16_t y, int16_t w, int16_t h,
                             uint32_t colour = 0xFFFFFF, int32_t time = 0)
{
    TAnimationKey key = TAnimationKey::Default(0);
    key.time = time;
    key.kind = kind;
    key.x = x;
    key.y = y;
    key.zoomX = w;
    key.zoomY = h;
    key.mulColor = colour;
    return key;
}

// An animation tree of named motions, each a list of layers of keys.
class TTreeBuilder
{
public:
    TTreeBuilder(uint32_t width, uint32_t height)
    {
        data.width = width;
        data.height = height;
    }
    TTreeBuilder& Motion(std::string name, std::vector<std::vector<TAnimationKey>> layers)
    {
        auto motion = std::make_unique<TABMPMotion10>(data.Path(), false);
        motion->name = std::move(name);
        for (auto& keys : layers) {
            auto layer = std::make_unique<TABMPLayer10>(motion->Path(), false);
            layer->keys = std::move(keys);
            motion->layers.push_back(std::move(layer));
        }
        data.motions.push_back(std::move(motion));
        return *this;
    }
    std::vector<uint8_t> File() const { return WriteAnimationFile(data, images, sounds); }

    TABMPData10 data{"", false};
    TABMPImage10 images{"", false};
    TABMPSound10 sounds{"", false};
};

inline std::vector<uint8_t> SolidBmp(int width, int height, uint32_t colour)
{
    TARGB8888 image;
    image.SetSize(width, height);
    image.FillRect(0, 0, colour, height, width);
    TMemoryStream out;
    image.SaveBmp(&out);
    return out.TakeBytes();
}

// The game folder, the services and a screen of 64 x 64.
class TElementWorld
{
public:
    TElementWorld()
    {
        TMTRandom generator;
        table.Fill(generator);
        draw.SetSize(64, 64);
        data.SetVirtualFileHooks(
            [this](std::string_view name) { return runtime.count(std::string(name)) > 0; },
            [this](std::string_view name) -> std::optional<TMemoryStream> {
                // Once the hook is set loose files come only through it.
                auto it = runtime.find(std::string(name));
                if (it != runtime.end()) return TMemoryStream(it->second);
                if (auto bytes = files.ReadAll(name)) return TMemoryStream(std::move(*bytes));
                return std::nullopt;
            });
    }

    TImageLibContext Context()
    {
        TImageLibContext context;
        context.data = &data;
        context.animation.randomTable = &table;
        context.random = &random;
        context.streamChannels = 8;
        context.effectChannels = 16;
        context.loadingSave = &loadingSave;
        return context;
    }
    std::unique_ptr<TImageLib> Element() { return std::make_unique<TImageLib>(Context()); }

    // Renders what the element records over a black screen.
    const TARGB8888& Render(TImageLib& element)
    {
        element.Draw(draw, 0xFFFFFFFF, 0, 1, 1, 0, 0);
        TCellRenderParams params;
        params.background = 0xFF000000;
        draw.Render(params);
        return draw.Target();
    }
    uint32_t Pixel(int x, int y) const { return draw.Target().Buffer()->Row(y)[x] & 0xFFFFFFu; }

    testing::FakeFileSystem files;
    TGameData data{files};
    std::map<std::string, std::vector<uint8_t>> runtime; // "$$$" files
    TRandomTable table;
    TMTRandom random;
    TARGB8888CellDraw draw;
    bool loadingSave = false;
};

} // namespace tsukimi::test
