#pragma once
// A ModalCanvas over ImGui: controls at absolute client positions inside
// one borderless ImGui window that fills the client area. Pictures become
// SDL textures of the canvas's renderer.
#include "platform/dialogs/ModalDialog.h"

#include <SDL.h>

#include <map>

namespace tsukimi::platform {

class ImGuiCanvas final : public ModalCanvas
{
public:
    // `scale` draws every control that many times its client size (the
    // client area stays in the dialog's own pixels).
    explicit ImGuiCanvas(SDL_Renderer* renderer, int scale = 1) : renderer_(renderer), scale_(scale) {}
    ~ImGuiCanvas() override;
    ImGuiCanvas(const ImGuiCanvas&) = delete;
    ImGuiCanvas& operator=(const ImGuiCanvas&) = delete;

    // One frame of the dialog between ImGui::NewFrame and ImGui::Render;
    // `window` in window pixels.
    void Draw(ModalDialog& dialog, Size window);
    // Whether an edit box holds the keyboard (the input method is wanted).
    bool EditFocused() const;

    Size ClientSize() const override { return client_; }
    void Group(Rect box, std::string_view caption) override;
    void Label(Rect box, std::string_view text) override;
    bool EditLine(Rect box, std::string& text, bool focus) override;
    void Memo(Rect box, std::string& text, bool editable) override;
    bool Button(Rect box, std::string_view caption, bool enabled) override;
    bool List(Rect box, const std::vector<std::string>& items, int& selected) override;
    bool ActivatableList(Rect box, const std::vector<std::string>& items, int& selected,
                         bool& activated) override;
    bool Combo(Rect box, const std::vector<std::string>& items, int& selected, bool enabled) override;
    bool Check(Rect box, std::string_view caption, bool& value, bool enabled) override;
    bool ColourButton(Rect box, std::string_view caption, uint32_t& rgb, bool enabled) override;
    void Swatch(Rect box, uint32_t rgb) override;
    void Picture(Rect box, FrameView pixels) override;

private:
    Rect Scaled(Rect box) const;
    float Px(float value) const { return value * static_cast<float>(scale_); }
    void Place(Rect box);
    void MessagePopup(ModalDialog& dialog);

    SDL_Renderer* renderer_;
    int scale_;
    Size client_;
    int controls_ = 0;
    int frames_ = 0;
    std::map<int, SDL_Texture*> pictures_;
};

} // namespace tsukimi::platform
