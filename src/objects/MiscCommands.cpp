/*
 * Carries out the "misc" object's commands in three groups, tried in order. The value commands
 * cover identifiers, checksums, the code text, the clock, parameters and languages. The path
 * commands cover folders and path parts, and the disk commands cover existence, digests, copying
 * out, packs, system information and shell opening. Most commands go through the utility host from
 * the object environment; when it is absent they answer an empty text, zeros or "\" instead.
 * Answers are written through AnswerText, AnswerInt or AnswerInts.
 */
#include "objects/MiscCommands.h"

#include "data/BlockTransforms.h"
#include "data/DataConstants.h"
#include "data/GameData.h"
#include "data/Sha256.h"
#include "data/TextHelpers.h"
#include "objects/CommandArguments.h"
#include "objects/DataObjectMessages.h"
#include "objects/DiskPaths.h"
#include "objects/ObjectDispatch.h"
#include "objects/PathText.h"
#include "objects/ZanObjectManager.h"
#include "platform/system/TextCodec.h"
#include "script/CommandCodes.h"
#include "script/ReturnValue.h"
#include "script/ZanScript.h"

#include <charconv>
#include <cstdio>

namespace tsukimi {

namespace {

// "\prm" answers the full count in ResultInt 0 but stores at most this many strings: 20 parameters
// give 20, with ResultStr 0 to 15 filled.
constexpr int MaxParameters = 16;

// A one-to-one mix of 32 bits: xor-shifts and odd multipliers.
uint32_t Mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

void AnswerInts(TObjectCommandContext& context, std::initializer_list<int32_t> values)
{
    // All three arrays are cleared first, then the values fill ResultInt from index 0 in the order
    // given.
    context.ClearResults(true, true, true);
    int i = 0;
    for (const int32_t value : values)
        context.SetResultInt(i++, value);
}

std::string Code(TObjectCommandContext& context, const TCommandTokens& tokens)
{
    const std::string text = ArgumentText(context, tokens, 1);
    // A non-zero argument 2 runs the other direction: the hexadecimal text is turned into bytes
    // and then scrambled. Otherwise the text is scrambled and written as hexadecimal.
    if (ArgumentInt(context, tokens, 2) != 0)
        return NameScramble(HexToBytes(text), constants::kCodeTextKey);
    return BytesToHex(NameScramble(text, constants::kCodeTextKey));
}

// The identifiers, texts, clock, calendar, command line and languages.
bool RunValueCommand(TObjectCommandContext& context, TUtilityObjectHost* host, uint32_t code,
                     const TCommandTokens& tokens)
{
    switch (code) {
    case PackCommand("id"):
        // Without a host, "\id" answers an empty text rather than an identifier.
        AnswerText(context, host ? IdentifierText(host->NewGuid()) : "");
        return true;
    case PackCommand("crc"):
        AnswerText(context, Crc16Text(ArgumentText(context, tokens, 1)));
        return true;
    case PackCommand("code"):
        AnswerText(context, Code(context, tokens));
        return true;
    case PackCommand("now"):
    case PackCommand("?now"): {
        // Without a host, the answer is a default-constructed date.
        const platform::LocalDateTime t = host ? host->LocalTime() : platform::LocalDateTime{};
        AnswerInts(context, {t.year, t.month, t.day, t.hour, t.minute, t.second});
        return true;
    }
    case PackCommand("tgt"):
        AnswerInt(context, host ? static_cast<int32_t>(host->Milliseconds()) : 0);
        return true;
    case PackCommand("prm"): {
        const std::vector<std::string> parameters =
            host ? host->Parameters() : std::vector<std::string>{};
        AnswerInt(context, static_cast<int32_t>(parameters.size()));
        for (size_t i = 0; i < parameters.size() && i < MaxParameters; ++i)
            context.SetResultStr(static_cast<int>(i), parameters[i]);
        return true;
    }
    case PackCommand("lng"):
    case PackCommand("?lng"): {
        const TLanguageIds ids = host ? host->Languages() : TLanguageIds{};
        AnswerInts(context, {ids.systemPrimary, ids.systemSub, ids.userPrimary, ids.userSub});
        return true;
    }
    default:
        return false;
    }
}

// The folders and the parts of paths.
bool RunPathCommand(TObjectCommandContext& context, TUtilityObjectHost* host, uint32_t code,
                    const TCommandTokens& tokens)
{
    switch (code) {
    case PackCommand("gcd"):
        // Without a host the folder answers "\", and an empty special folder below does the same.
        AnswerText(context, host ? host->GameFolderName() : "\\");
        return true;
    case PackCommand("gsf"): {
        const std::string folder = host ? host->SpecialFolder(ArgumentInt(context, tokens, 1)) : "";
        AnswerText(context, folder.empty() ? "\\" : folder);
        return true;
    }
    case PackCommand("efn"):
        AnswerText(context, FileNamePart(ArgumentText(context, tokens, 1)));
        return true;
    case PackCommand("exp"):
        AnswerText(context, FolderPart(ArgumentText(context, tokens, 1)));
        return true;
    case PackCommand("efe"):
        AnswerText(context, ExtensionPart(ArgumentText(context, tokens, 1)));
        return true;
    case PackCommand("cfe"): {
        const std::string path = ArgumentText(context, tokens, 1);
        AnswerText(context, WithExtension(path, ArgumentText(context, tokens, 2)));
        return true;
    }
    default:
        return false;
    }
}

// "\fsha": the digest of a disk file; "self" is the program's own file.
std::string DiskDigest(TUtilityObjectHost* host, const std::string& path)
{
    if (!host) return {};
    // "self" is matched ignoring ASCII case, so "SELF" also digests the program file.
    const std::string name =
        LowerText(path, LowerMode::Ascii) == "self" ? host->ProgramFile() : path;
    const std::optional<TDiskFile> file = DiskFile(host, name);
    // A missing host or file, an empty name or a folder gives an empty digest.
    if (!file || file->name.empty() || file->files->IsFolder(file->name)) return {};
    return Sha256File(*file->files, file->name);
}

// "\ptof": a game-data file written unchanged to a disk path.
void CopyOut(const TObjectCommandSite& site, const TCommandTokens& tokens)
{
    TObjectCommandContext& context = site.context;
    const std::string name = ArgumentText(context, tokens, 1);
    const std::string path = ArgumentText(context, tokens, 2);
    TScriptSource* source = site.owner.Reader().Source();
    // Game-data names go through the path resolver; with no script source, the copy is treated as
    // missing.
    std::optional<TMemoryStream> data =
        source ? source->LoadData(context.ResolveFile(name)) : std::nullopt;
    if (!data) {
        context.Report(data_object_messages::CopyOutMissing);
        return;
    }
    WriteDiskFile(site.objects.Environment().utility, path, data->Bytes());
}

// "\exct": an existing disk file, or a URL, through the desktop's shell.
void OpenWithShell(TUtilityObjectHost* host, const std::string& target,
                   const std::string& parameters)
{
    if (!host) return;
    // An existing disk file is opened by its native path, and nothing else is tried.
    if (const std::optional<std::string> native = ExistingDiskFile(host, target)) {
        host->Open(*native, parameters);
        return;
    }
    const size_t colon = target.find(':');
    if (colon != std::string::npos && colon >= 2 && target.compare(colon, 3, "://") == 0)
        host->Open(platform::SjisToUtf8(target), parameters);
}

bool RunDiskCommand(const TObjectCommandSite& site, uint32_t code, const TCommandTokens& tokens)
{
    TObjectCommandContext& context = site.context;
    TObjectEnvironment& env = site.objects.Environment();
    TUtilityObjectHost* host = env.utility;
    switch (code) {
    case PackCommand("gfe"):
        AnswerInt(context, ExistingDiskFile(host, ArgumentText(context, tokens, 1)) ? 1 : 0);
        return true;
    case PackCommand("fsha"):
        AnswerText(context, DiskDigest(host, ArgumentText(context, tokens, 1)));
        return true;
    case PackCommand("ptof"):
        CopyOut(site, tokens);
        return true;
    case PackCommand("glpk"): {
        const int32_t pack = ArgumentInt(context, tokens, 1);
        // The range check comes before PackExists, so a negative or too large pack number answers
        // 0 without asking the game data.
        const bool open = env.images.data && pack >= 0 && pack < TGameData::PackSlots &&
                          env.images.data->PackExists(pack);
        AnswerInt(context, open ? 1 : 0);
        return true;
    }
    case PackCommand("info"): {
        const std::string key = ArgumentText(context, tokens, 1);
        std::optional<std::string> answer = host ? host->SystemInfo(key) : std::nullopt;
        // No host, or no answer for the key, gives empty text.
        AnswerText(context, answer ? InformationText(key, std::move(*answer)) : std::string());
        return true;
    }
    case PackCommand("exct"): {
        const std::string target = ArgumentText(context, tokens, 1);
        OpenWithShell(host, target, ArgumentText(context, tokens, 2));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

std::string IdentifierText(const std::array<uint8_t, 16>& bytes)
{
    std::string text;
    for (size_t word = 0; word < 4; ++word) {
        uint32_t value = 0;
        // The bytes are read little-endian: 01 02 03 04 form 0x04030201 before mixing.
        for (size_t i = 0; i < 4; ++i)
            value |= uint32_t{bytes[word * 4 + i]} << (8 * i);
        // Eight digits plus the terminating NUL.
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08X", Mix(value));
        text += digits;
    }
    return text;
}

std::string InformationText(std::string_view key, std::string answer)
{
    const std::string lower = LowerText(key, LowerMode::Ascii);
    bool bytes = false;
    for (const char* counted : {"mem,avail", "mem,total", "drive,avail", "drive,total"})
        bytes = bytes || lower.find(counted) != std::string::npos;
    if (!bytes) return answer;
    uint64_t count = 0;
    const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), count);
    // Only an answer made wholly of decimal digits that fits in 64 bits is converted; "8 GB" is
    // returned as it was.
    if (error != std::errc() || end != answer.data() + answer.size()) return answer;
    // Two truncating divisions: 8589934592 gives 8192, and 1048575 gives 0.
    return std::to_string(count / 1024 / 1024);
}

bool RunMiscCommand(const TObjectCommandSite& site, uint32_t code, const TCommandTokens& tokens)
{
    TUtilityObjectHost* host = site.objects.Environment().utility;
    // The first group that knows the code carries it out; the result is false when none does.
    return RunValueCommand(site.context, host, code, tokens) ||
           RunPathCommand(site.context, host, code, tokens) || RunDiskCommand(site, code, tokens);
}

} // namespace tsukimi
