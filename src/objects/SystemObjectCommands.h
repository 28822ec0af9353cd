#pragma once
// The commands of the "sys" object, the script's handle on the engine:
// system requests, play mode, lock bits and masks, the layout names of the
// built-in screens, the texts kept in save headers, the window's title and
// caption, the per-frame label and limits, and questions about the engine.
// Settings go to the interpreter whose objects received the command (the
// partner's with the partner-objects switch on); requests and the script
// position are those of the interpreter running it.
#include "objects/ObjectCommandContext.h"

#include <cstdint>
#include <string_view>

namespace tsukimi {

struct TObjectCommandSite;
class TZanScript;

// "指定されたイベントはありません": "\eve" and "\?eve" know only "onframe".
inline constexpr std::string_view NoSuchEvent =
    "\x8e\x77\x92\xe8\x82\xb3\x82\xea\x82\xbd\x83\x43\x83\x78\x83\x93\x83\x67\x82\xcd\x82\xa0"
    "\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

// True when `code` is a "sys" command (it has then been carried out).
bool RunSystemObjectCommand(const TObjectCommandSite& site, uint32_t code, const TCommandTokens& tokens);

// The questions about the engine and the script position, the stream
// limiter and the cache flush ("\?mrd", "\?mpd", "\hdr", "\?hdr", "\cr"...).
bool RunSystemQueryCommand(const TObjectCommandSite& site, uint32_t code, const TCommandTokens& tokens);

// The interpreter running the command of `site`.
TZanScript& CommandCaller(const TObjectCommandSite& site);

} // namespace tsukimi
