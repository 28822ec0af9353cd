#pragma once
// The dialogs' font for ImGui: the Japanese gothic face the overlay text
// uses, with a glyph for every character that has a CP932 form.
#include <imgui.h>

#include <vector>

namespace tsukimi::platform {

// ImGui glyph ranges (pairs, zero-terminated) covering every character with
// a CP932 form.
std::vector<ImWchar> Cp932GlyphRanges();

// Adds the face at `pixelSize` to the atlas and builds it; the backslash
// comes from a monospaced face without Japanese when there is one (taken out
// of `ranges` then), since Japanese faces may draw it as a yen sign.
// `ranges` must outlive the atlas. False when no font file was found
// (ImGui's own font is used then).
bool AddDialogFont(ImFontAtlas& atlas, float pixelSize, std::vector<ImWchar>& ranges);

} // namespace tsukimi::platform
