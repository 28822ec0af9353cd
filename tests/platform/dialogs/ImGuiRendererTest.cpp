// ImGui's draw lists through our SDL geometry renderer onto a software
// surface: colours, the font texture and clip rectangles land where ImGui
// put them.
#include "platform/dialogs/ImGuiRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

namespace tsukimi::platform {
namespace {

TEST(ImGuiRenderer, FillsTexturedTextAndClipsToTheCommandsRectangle)
{
    // The software renderer draws straight into this 64 × 48 surface, so its pixels can be read
    // back afterwards.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // A null IniFilename stops ImGui from writing a settings file.
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(64, 48);
    {
        // drawer lives in its own scope, so it is destroyed before the pixels are read and before
        // the renderer and context are destroyed.
        ImGuiRenderer drawer(renderer);
        ASSERT_TRUE(drawer.UploadFontAtlas(*io.Fonts));
        ImGui::NewFrame();
        ImDrawList* draw = ImGui::GetBackgroundDrawList();
        draw->AddRectFilled(ImVec2(0, 0), ImVec2(64, 48), IM_COL32(0, 0, 255, 255));
        // Only the part of the red fill inside [10, 20) on each axis may land.
        draw->PushClipRect(ImVec2(10, 10), ImVec2(20, 20));
        draw->AddRectFilled(ImVec2(0, 0), ImVec2(64, 48), IM_COL32(255, 0, 0, 255));
        draw->PopClipRect();
        draw->AddText(ImVec2(30, 24), IM_COL32(255, 255, 255, 255), "W");
        ImGui::Render();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        drawer.Render(*ImGui::GetDrawData());
        SDL_RenderPresent(renderer);
    }
    auto at = [&](int x, int y) {
        // pitch is in bytes, so dividing by 4 gives the row stride in pixels. The mask drops the
        // alpha byte.
        return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFF;
    };
    EXPECT_EQ(at(2, 2), 0x0000FFu);
    EXPECT_EQ(at(10, 10), 0xFF0000u);
    EXPECT_EQ(at(19, 19), 0xFF0000u);
    EXPECT_EQ(at(20, 20), 0x0000FFu) << "the clip rectangle's far edge is outside";
    EXPECT_EQ(at(9, 15), 0x0000FFu);
    int white = 0;
    // The "W" was drawn at (30, 24), so white pixels in that box can only come from the font
    // texture.
    for (int y = 24; y < 40; ++y)
        for (int x = 30; x < 42; ++x) white += at(x, y) == 0xFFFFFFu;
    EXPECT_GT(white, 4) << "the glyph came from the font texture";
    ImGui::DestroyContext(context);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

} // namespace
} // namespace tsukimi::platform
