/*
 * Feeds ImGui's output to an SDL renderer. UploadFontAtlas turns the atlas pixels into an SDL
 * texture and stores that texture's pointer as the atlas's texture id. Render draws each draw
 * command as indexed SDL geometry, casting the command's texture id back to an SDL texture. The
 * font texture is owned here, destroyed on each new upload and again in the destructor.
 */
#include "platform/dialogs/ImGuiRenderer.h"

#include <imgui.h>

#include <cstddef>

namespace tsukimi::platform {

ImGuiRenderer::~ImGuiRenderer()
{
    if (font_) SDL_DestroyTexture(font_);
}

bool ImGuiRenderer::UploadFontAtlas(ImFontAtlas& atlas)
{
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    if (font_) SDL_DestroyTexture(font_);
    // ImGui's RGBA32 data is four bytes per pixel in R, G, B, A order, which SDL names ABGR8888 on
    // little-endian machines; hence the pitch of width * 4.
    font_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!font_) return false;
    SDL_UpdateTexture(font_, nullptr, pixels, width * 4);
    SDL_SetTextureBlendMode(font_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(font_, SDL_ScaleModeLinear);
    // The texture pointer itself becomes the id that Render casts back.
    atlas.SetTexID(static_cast<ImTextureID>(font_));
    return true;
}

void ImGuiRenderer::Render(const ImDrawData& data)
{
    // Positions are in window points; the renderer's scale takes them to
    // pixels (clip rectangles included).
    const ImVec2 origin = data.DisplayPos;
    // Vertex positions stay in points; this scale maps them, and the clip rectangles set below, to
    // framebuffer pixels.
    SDL_RenderSetScale(renderer_, data.FramebufferScale.x, data.FramebufferScale.y);
    SDL_Rect previousClip;
    const bool hadClip = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_RenderGetClipRect(renderer_, &previousClip);
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // ResetRenderState is a marker with nothing to reset in this renderer, so only other
            // callbacks are called.
            if (cmd.UserCallback) {
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            // Clip rectangles come in display coordinates; subtracting DisplayPos makes them
            // window-relative. An empty or inverted rectangle skips the command.
            const float left = cmd.ClipRect.x - origin.x, top = cmd.ClipRect.y - origin.y;
            const float right = cmd.ClipRect.z - origin.x, bottom = cmd.ClipRect.w - origin.y;
            if (right <= left || bottom <= top) continue;
            const SDL_Rect clip{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                                static_cast<int>(bottom - top)};
            SDL_RenderSetClipRect(renderer_, &clip);
            const ImDrawVert* first = vertices + cmd.VtxOffset;
            // Indices count from VtxOffset, so the vertex pointers start there and the count runs
            // to the end of the buffer. Position, colour and UV share the interleaved ImDrawVert
            // stride.
            SDL_RenderGeometryRaw(renderer_, static_cast<SDL_Texture*>(cmd.GetTexID()),
                                  reinterpret_cast<const float*>(&first->pos), sizeof(ImDrawVert),
                                  reinterpret_cast<const SDL_Color*>(&first->col), sizeof(ImDrawVert),
                                  reinterpret_cast<const float*>(&first->uv), sizeof(ImDrawVert),
                                  list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset), indices + cmd.IdxOffset,
                                  static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
        }
    }
    // The clip state from before this call is put back, or clipping is turned off if none was set.
    SDL_RenderSetClipRect(renderer_, hadClip ? &previousClip : nullptr);
}

} // namespace tsukimi::platform
