/*
 * Draws a ModalDialog as ImGui widgets. Each frame, Draw opens one undecorated window over the
 * whole client, lets the dialog lay out its controls through this canvas, and then shows any
 * pending message as a modal popup. Each control method scales its dialog rectangle by scale_,
 * places the cursor there and bumps controls_. That count makes each widget's ImGui id unique
 * within the frame, so the ids stay stable only while the dialog issues its controls in the same
 * order. Pictures are streamed into SDL textures kept per control number and freed with the
 * canvas.
 */
#include "platform/dialogs/ImGuiCanvas.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

namespace tsukimi::platform {

namespace {

ImVec2 At(Rect box) { return ImVec2(static_cast<float>(box.left), static_cast<float>(box.top)); }
ImVec2 Extent(Rect box) { return ImVec2(static_cast<float>(box.Width()), static_cast<float>(box.Height())); }

// ImGui hides the part after "##", so two controls with the same caption differ by their control
// number: Id("OK", 3) is "OK##3".
std::string Id(std::string_view caption, int n) { return std::string(caption) + "##" + std::to_string(n); }

ImU32 Opaque(uint32_t rgb)
{
    // Splits 0xRRGGBB into an ImGui colour with full alpha; the top byte is ignored.
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 0xFF);
}

// ImGui's disabled state around a control.
class Enabled
{
public:
    // Scoped, so each BeginDisabled gets its EndDisabled even when the control returns early.
    explicit Enabled(bool enabled) { ImGui::BeginDisabled(!enabled); }
    ~Enabled() { ImGui::EndDisabled(); }
};

} // namespace

ImGuiCanvas::~ImGuiCanvas()
{
    for (auto& [id, texture] : pictures_) SDL_DestroyTexture(texture);
}

void ImGuiCanvas::Draw(ModalDialog& dialog, Size window)
{
    // client_ is in unscaled dialog units so the popup can centre on it. controls_ restarts at 0
    // so each control gets the same id every frame.
    client_ = Size{window.width / scale_, window.height / scale_};
    controls_ = 0;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(window.width), static_cast<float>(window.height)));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##dialog", nullptr, flags);
    dialog.Frame(*this);
    MessagePopup(dialog);
    ImGui::End();
    // frames_ counts finished frames; EditLine uses the value 0 to give initial focus only once.
    ++frames_;
}

bool ImGuiCanvas::EditFocused() const
{
    return ImGui::GetIO().WantTextInput;
}

void ImGuiCanvas::MessagePopup(ModalDialog& dialog)
{
    // The popup is reopened every frame while the dialog holds a message. OK or Escape closes it
    // and clears the message through DismissMessage.
    if (dialog.Message().empty()) return;
    if (!ImGui::IsPopupOpen("##message")) ImGui::OpenPopup("##message");
    ImGui::SetNextWindowPos(ImVec2(Px(client_.width * 0.5f), Px(client_.height * 0.5f)), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal("##message", nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar))
        return;
    ImGui::TextUnformatted(dialog.Message().c_str());
    ImGui::Spacing();
    // Puts keyboard focus on the OK button when the popup first appears.
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    if (ImGui::Button("OK", ImVec2(Px(100), 0)) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
        dialog.DismissMessage();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

Rect ImGuiCanvas::Scaled(Rect box) const
{
    return Rect{box.left * scale_, box.top * scale_, box.right * scale_, box.bottom * scale_};
}

void ImGuiCanvas::Place(Rect box)
{
    ImGui::SetCursorPos(At(box));
    ++controls_;
}

void ImGuiCanvas::Group(Rect box, std::string_view caption)
{
    // The frame is drawn straight onto the window's draw list in screen coordinates, so the window
    // origin is added by hand and the cursor does not move. The top edge runs through the middle
    // of the caption line.
    box = Scaled(box);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetWindowPos();
    const float lineY = origin.y + box.top + ImGui::GetFontSize() * 0.5f;
    const ImU32 edge = ImGui::GetColorU32(ImGuiCol_Border);
    draw->AddRect(ImVec2(origin.x + box.left, lineY), ImVec2(origin.x + box.right - 1, origin.y + box.bottom - 1),
                  edge, Px(3));
    const std::string text(caption);
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    const ImVec2 at(origin.x + box.left + Px(10), origin.y + box.top);
    // The caption is backed by the window colour, padded 4 units on each side, so it breaks the
    // frame line behind it.
    draw->AddRectFilled(ImVec2(at.x - Px(4), at.y), ImVec2(at.x + size.x + Px(4), at.y + size.y),
                        ImGui::GetColorU32(ImGuiCol_WindowBg));
    draw->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
    ++controls_;
}

void ImGuiCanvas::Label(Rect box, std::string_view text)
{
    box = Scaled(box);
    Place(box);
    // The wrap position is the box's right edge in window coordinates, so the text wraps where the
    // box ends.
    ImGui::PushTextWrapPos(static_cast<float>(box.right));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
}

bool ImGuiCanvas::EditLine(Rect box, std::string& text, bool focus)
{
    box = Scaled(box);
    Place(box);
    if (focus && frames_ == 0) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(static_cast<float>(box.Width()));
    // With EnterReturnsTrue, this returns true only when Return is pressed, not on every edit.
    return ImGui::InputText(Id("", controls_).c_str(), &text, ImGuiInputTextFlags_EnterReturnsTrue);
}

void ImGuiCanvas::Memo(Rect box, std::string& text, bool editable)
{
    box = Scaled(box);
    Place(box);
    // Writable text on the window colour; read-only on the buttons' face.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImGui::GetColorU32(editable ? ImGuiCol_FrameBg : ImGuiCol_Button));
    ImGui::InputTextMultiline(Id("", controls_).c_str(), &text, Extent(box),
                              editable ? 0 : ImGuiInputTextFlags_ReadOnly);
    ImGui::PopStyleColor();
}

bool ImGuiCanvas::Button(Rect box, std::string_view caption, bool enabled)
{
    box = Scaled(box);
    Place(box);
    Enabled state(enabled);
    return ImGui::Button(Id(caption, controls_).c_str(), Extent(box));
}

bool ImGuiCanvas::List(Rect box, const std::vector<std::string>& items, int& selected)
{
    // List throws the activation flag away.
    bool activated = false;
    return ActivatableList(box, items, selected, activated);
}

bool ImGuiCanvas::ActivatableList(Rect box, const std::vector<std::string>& items, int& selected,
                                  bool& activated)
{
    box = Scaled(box);
    Place(box);
    bool changed = false;
    activated = false;
    if (ImGui::BeginListBox(Id("", controls_).c_str(), Extent(box))) {
        for (size_t i = 0; i < items.size(); ++i) {
            const bool chosen = static_cast<int>(i) == selected;
            // A double click reports activation even on the row already selected. A click counts
            // as a change only when the row was not selected before.
            if (ImGui::Selectable(Id(items[i], static_cast<int>(i)).c_str(), chosen,
                                  ImGuiSelectableFlags_AllowDoubleClick)) {
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) activated = true;
                if (!chosen) {
                    selected = static_cast<int>(i);
                    changed = true;
                }
            }
            // Scrolls the selected row into view on the list's first frame.
            if (chosen && ImGui::IsWindowAppearing()) ImGui::SetScrollHereY();
        }
        ImGui::EndListBox();
    }
    return changed;
}

bool ImGuiCanvas::Combo(Rect box, const std::vector<std::string>& items, int& selected, bool enabled)
{
    box = Scaled(box);
    Place(box);
    Enabled state(enabled);
    ImGui::SetNextItemWidth(static_cast<float>(box.Width()));
    // A selection out of range, such as -1, shows an empty field.
    const char* shown = selected >= 0 && selected < static_cast<int>(items.size())
                            ? items[static_cast<size_t>(selected)].c_str()
                            : "";
    bool changed = false;
    if (ImGui::BeginCombo(Id("", controls_).c_str(), shown)) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (ImGui::Selectable(Id(items[i], static_cast<int>(i)).c_str(), static_cast<int>(i) == selected) &&
                static_cast<int>(i) != selected) {
                selected = static_cast<int>(i);
                changed = true;
            }
        }
        ImGui::EndCombo();
    }
    return changed;
}

bool ImGuiCanvas::Check(Rect box, std::string_view caption, bool& value, bool enabled)
{
    box = Scaled(box);
    Place(box);
    Enabled state(enabled);
    return ImGui::Checkbox(Id(caption, controls_).c_str(), &value);
}

bool ImGuiCanvas::ColourButton(Rect box, std::string_view caption, uint32_t& rgb, bool enabled)
{
    box = Scaled(box);
    Place(box);
    const std::string popup = Id("colour", controls_);
    {
        Enabled state(enabled);
        // Only the button is disabled; a picker that is already open keeps working.
        if (ImGui::Button(Id(caption, controls_).c_str(), Extent(box))) ImGui::OpenPopup(popup.c_str());
    }
    bool changed = false;
    if (ImGui::BeginPopup(popup.c_str())) {
        // The colour round-trips through floats. byte() clamps and rounds, so 0.5 becomes 128.
        float colour[3] = {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
        if (ImGui::ColorPicker3("##picker", colour, ImGuiColorEditFlags_NoSidePreview)) {
            auto byte = [](float v) { return static_cast<uint32_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
            rgb = byte(colour[0]) << 16 | byte(colour[1]) << 8 | byte(colour[2]);
            changed = true;
        }
        ImGui::EndPopup();
    }
    return changed;
}

// Like Group, it draws on the window's draw list without placing the cursor, but it still counts
// in controls_ so that later ids keep their numbers.
void ImGuiCanvas::Swatch(Rect box, uint32_t rgb)
{
    box = Scaled(box);
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 a(origin.x + box.left, origin.y + box.top), b(origin.x + box.right, origin.y + box.bottom);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(a, b, Opaque(rgb));
    draw->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border));
    ++controls_;
}

void ImGuiCanvas::Picture(Rect box, FrameView pixels)
{
    box = Scaled(box);
    Place(box);
    // The texture is looked up by control number, so a picture keeps its texture across frames
    // while it stays at the same place in the control order. A change of size recreates it.
    SDL_Texture*& texture = pictures_[controls_];
    int w = 0, h = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    if (texture && (w != pixels.width || h != pixels.height)) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (!texture)
        texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, pixels.width,
                                    pixels.height);
    if (!texture) return;
    // The pitch is stride * 4 bytes, so stride counts 32-bit pixels as RGB888 stores them.
    SDL_UpdateTexture(texture, nullptr, pixels.pixels, pixels.stride * 4);
    // The SDL texture pointer serves as ImGui's texture id for the renderer to draw from.
    ImGui::Image(static_cast<ImTextureID>(texture), Extent(box));
}

} // namespace tsukimi::platform
