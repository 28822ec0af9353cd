#pragma once
// Commands of the save data objects: "dat" (save files in "SaveData\"),
// "sdat" (the system data file and the system variable store) and "mdat"
// (the memory save slots). Each acts on `owner`, the interpreter the object
// belongs to (the partner with the partner-objects switch on). Every
// command but "\i" evaluates its arguments, then clears the results before
// it answers in them.
#include "objects/ObjectCommandContext.h"

#include <cstdint>
#include <string_view>

namespace tsukimi {

class TZanScript;

// "\cp" of "dat" without a source or a target.
inline constexpr std::string_view CopyNeedsNames =
    "\x83\x52\x83\x73\x81\x5b\x8c\xb3\x81\x41\x83\x52\x83\x73\x81\x5b\x90\xe6\x83\x74\x83\x40\x83"
    "\x43\x83\x8b\x82\xf0\x8e\x77\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";

// The name "sdat" takes when a command is given none ("\d" excepted).
inline constexpr std::string_view DefaultSystemDataFile = "SystemData.dat";

// Each is true when `code` is one of the object's commands.
bool RunSaveFileCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                        const TCommandTokens& tokens);
bool RunSystemDataCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                          const TCommandTokens& tokens);
bool RunMemorySlotCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                          const TCommandTokens& tokens);

} // namespace tsukimi
