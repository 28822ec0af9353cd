#pragma once
// The message commands beyond text, area and clearing: the value and tag
// appenders, the pen and layout queries, indent and line-breaking lists,
// paging and auto mode, the speaking character and voice fields, and the
// backlog. Message windows and buttons answer them.
#include "objects/ObjectCommandContext.h"

#include <cstdint>
#include <string_view>

namespace tsukimi {

class TMessageLib;

// "\o：不正な値が入力されました：" in Shift-JIS; the argument follows.
inline constexpr std::string_view BadOutputValue =
    "\x5c\x6f\x81\x46\x95\x73\x90\xb3\x82\xc8\x92\x6c\x82\xaa\x93\xfc\x97\xcd\x82\xb3\x82\xea"
    "\x82\xdc\x82\xb5\x82\xbd\x81\x46";

// True when `code` is one of these commands (it has then been carried out).
bool RunMessageTextCommand(TObjectCommandContext& context, TMessageLib& window, uint32_t code,
                           const TCommandTokens& tokens);

} // namespace tsukimi
