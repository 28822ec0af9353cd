#pragma once
// The command set every visual element answers: images, system images,
// message windows, buttons, system buttons and the two cursor images. The
// object manager tries it before the kind's own commands.
#include "objects/ObjectCommandContext.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

class TImageLib;

// True when `code` is one of the common visual commands (it has then been
// carried out, or reported). The view is the object's last view transform;
// "\?hit" takes the point through it about the screen centre of
// `screenWidth` x `screenHeight`.
bool RunCommonVisualCommand(TObjectCommandContext& context, TImageLib& element,
                            const TObjectView& view, int screenWidth, int screenHeight,
                            uint32_t code, const TCommandTokens& tokens);

// As above with the view taken about the screen origin: exact while the
// view has no zoom and no angle (a pure offset).
bool RunCommonVisualCommand(TObjectCommandContext& context, TImageLib& element,
                            const TObjectView& view, uint32_t code, const TCommandTokens& tokens);

// A screen point taken into the space of an object under `view`: about the
// screen centre, rotated by -angle turns, divided by the zooms (a zoom
// below 0.0001 counts as 0.001), then offset by the view position.
void ViewPointToObject(const TObjectView& view, int screenWidth, int screenHeight, double& x,
                       double& y);

// "\mem" needs the object manager to reach the list object, so it is not
// one of the codes above: the manager copies these lines, the comment lines
// of the element's animation (its property list, one entry a line, line
// ends CR LF or LF), into the list, or reports MemoNeedsList when the
// argument names no "list" object.
// \mem:list型を引数に指定してください
inline constexpr std::string_view MemoNeedsList = "\\mem:list\x8c^\x82\xf0\x88\xf8\x90\x94\x82\xc9\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";
std::vector<std::string> AnimationMemoLines(const TImageLib& element);

// The reports of "\sc" and "\dc" for a channel out of range.
// \sc:範囲外のチャンネルを指定しました
inline constexpr std::string_view StreamChannelRange = "\\sc:\x94\xcd\x88\xcd\x8aO\x82\xcc\x83`\x83\x83\x83\x93\x83l\x83\x8b\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// \dc:範囲外のチャンネルを指定しました
inline constexpr std::string_view EffectChannelRange = "\\dc:\x94\xcd\x88\xcd\x8aO\x82\xcc\x83`\x83\x83\x83\x93\x83l\x83\x8b\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

} // namespace tsukimi
