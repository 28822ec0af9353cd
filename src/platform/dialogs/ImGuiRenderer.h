#pragma once
// Draws ImGui's draw lists with an SDL renderer (SDL_RenderGeometryRaw):
// textures are SDL textures, clip rectangles become SDL clip rectangles.
#include <SDL.h>

struct ImDrawData;
struct ImFontAtlas;

namespace tsukimi::platform {

class ImGuiRenderer
{
public:
    explicit ImGuiRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~ImGuiRenderer();
    ImGuiRenderer(const ImGuiRenderer&) = delete;
    ImGuiRenderer& operator=(const ImGuiRenderer&) = delete;

    // Uploads the atlas's pixels as this renderer's texture and names it
    // the atlas's texture. False when the renderer refuses.
    bool UploadFontAtlas(ImFontAtlas& atlas);
    void Render(const ImDrawData& data);

private:
    SDL_Renderer* renderer_;
    SDL_Texture* font_ = nullptr;
};

} // namespace tsukimi::platform
