// tsukimi-pack: builds, lists and unpacks pack archives, and converts files
// to and from the block-compressed container.
//
//   tsukimi-pack create OUT.pack DIR [--format 1|2|3] [--compress none|auto|all]
//                                    [--scramble 0|1|2|3] [--hash] [--raw] [--quiet]
//   tsukimi-pack init DIR
//   tsukimi-pack list PACK
//   tsukimi-pack extract PACK DIR [--quiet]
//   tsukimi-pack compress IN OUT [--quiet]
//   tsukimi-pack expand IN OUT [--quiet]
//
// Text files in UTF-8 are packed in Shift-JIS (see TextConversion.h) unless
// --raw is given. Exit status 0 on success; otherwise one line on standard
// error naming the file and what is wrong. On a terminal, create and extract
// show their progress on standard error, and those four commands end with
// a summary line (see ToolProgress.h).
#include "../common/ToolProgress.h"
#include "InitGame.h"
#include "TextConversion.h"
#include "data/BlockTransforms.h"
#include "data/FilePack.h"
#include "data/MemoryFile.h"
#include "data/PackWriter.h"
#include "data/TextHelpers.h"
#include "data/Utf8Text.h"
#include "platform/system/TextCodec.h"

#include "../common/ToolMain.h"
#include <algorithm>
#include <cstdio>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tsukimi;
using namespace tsukimi::tools;

namespace {

const char* const Usage =
    "usage: tsukimi-pack create OUT.pack DIR [--format 1|2|3] [--compress none|auto|all]\n"
    "                           [--scramble 0|1|2|3] [--hash] [--raw] [--quiet]\n"
    "       tsukimi-pack init DIR\n"
    "       tsukimi-pack list PACK\n"
    "       tsukimi-pack extract PACK DIR [--quiet]\n"
    "       tsukimi-pack compress IN OUT [--quiet]\n"
    "       tsukimi-pack expand IN OUT [--quiet]\n"
    "       tsukimi-pack --help | --version\n"
    "  create   packs every file below DIR; text files (.s .txt .dat .ini .csv) written\n"
    "           in UTF-8 are converted to Shift-JIS with CR LF (--raw: packed as they are)\n"
    "  init     writes the smallest complete game into DIR: data/StartUp.s,\n"
    "           data/System/etc/Game.dat (1280 x 720), a background picture, a\n"
    "           character, a short sound and a README\n"
    "  list     the entry names, one a line\n"
    "  extract  the entries as files below DIR\n"
    "  compress, expand\n"
    "           one file to and from the block-compressed container\n"
    "  On a terminal, create and extract show their progress (files and bytes done\n"
    "  of the total, rate) on standard error, and create, extract, compress and\n"
    "  expand end with a summary line (files, bytes in and out, time); --quiet\n"
    "  leaves both out.\n";

struct CreateArguments
{
    fs::path output;
    fs::path folder;
    TPackWriteOptions options;
    bool raw = false;
};

// Takes "--quiet" out of `args`; whether it was there.
bool TakeQuiet(std::vector<std::string>& args)
{
    // Removes every "--quiet", wherever it stands, so the remaining arguments can be checked by
    // position.
    const auto end = std::remove(args.begin(), args.end(), std::string("--quiet"));
    const bool quiet = end != args.end();
    args.erase(end, args.end());
    return quiet;
}

uint64_t FileSize(const fs::path& path)
{
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    // An unreadable size counts as 0, so it only lowers the progress total; the file is still read
    // later.
    return ec ? 0 : size;
}

int ParseDigit(const std::string& value, int low, int high, const std::string& option)
{
    // Only a single digit within [low, high] is accepted. For example, "10", "" or "4" for
    // --format throws a UsageError.
    if (value.size() == 1 && value[0] >= '0' + low && value[0] <= '0' + high) return value[0] - '0';
    throw UsageError{option + ": bad value \"" + value + "\""};
}

CreateArguments ParseCreate(const std::vector<std::string>& args)
{
    // OUT.pack and DIR must be the first two arguments and must not look like options.
    if (args.size() < 2 || args[0].rfind("--", 0) == 0 || args[1].rfind("--", 0) == 0)
        throw UsageError{"create needs OUT.pack and DIR"};
    CreateArguments parsed{args[0], args[1], {}};
    for (size_t i = 2; i < args.size(); ++i) {
        std::string option = args[i];
        std::optional<std::string> value;
        // A value is accepted either as "--format=2" or as the next argument, "--format 2".
        if (const auto eq = option.find('='); eq != std::string::npos) {
            value = option.substr(eq + 1);
            option.resize(eq);
        }
        // The flags take no value, so "--hash=1" falls through and is reported as an unknown
        // option.
        if ((option == "--hash" || option == "--raw") && !value) {
            (option == "--hash" ? parsed.options.externalIndex : parsed.raw) = true;
            continue;
        }
        if (option != "--format" && option != "--compress" && option != "--scramble")
            throw UsageError{"create: unknown option " + args[i]};
        if (!value) {
            // The next argument is taken as the value even if it starts with "--". The value check
            // then rejects it.
            if (++i == args.size()) throw UsageError{option + " needs a value"};
            value = args[i];
        }
        if (option == "--format")
            parsed.options.format = ParseDigit(*value, 1, 3, option);
        else if (option == "--scramble")
            parsed.options.scramble = static_cast<uint32_t>(ParseDigit(*value, 0, 3, option));
        else if (*value == "none")
            parsed.options.compression = PackCompression::None;
        else if (*value == "auto")
            parsed.options.compression = PackCompression::Auto;
        else if (*value == "all")
            parsed.options.compression = PackCompression::All;
        else
            throw UsageError{option + ": bad value \"" + *value + "\""};
    }
    return parsed;
}

// Entry name: the path below the folder, "\" separated, in CP932, lower-cased.
std::string EntryName(const fs::path& relative)
{
    std::string utf8;
    // Iterating a relative path yields its components. Joining them with "/" before conversion
    // keeps the separators ASCII.
    for (const auto& part : relative) {
        if (!utf8.empty()) utf8 += '/';
        utf8 += part.string();
    }
    std::string name = platform::Utf8ToSjis(utf8);
    // Separators only now: a "/" never occurs as the second byte of a character.
    std::replace(name.begin(), name.end(), '/', '\\');
    return LowerText(name);
}

fs::path HashPath(const fs::path& packPath)
{
    fs::path hash = packPath;
    // "game.pack" becomes "game.hash", and any other name gains a suffix: "game.bin" becomes
    // "game.bin.hash".
    if (hash.extension() == ".pack")
        hash.replace_extension(".hash");
    else
        hash += ".hash";
    return hash;
}

// The file's text in Shift-JIS when it is UTF-8 text; nullopt when it
// stays as it is.
std::optional<std::vector<uint8_t>> ConvertText(const fs::path& file,
                                                const std::vector<uint8_t>& bytes)
{
    try {
        return ConvertUtf8Text(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const ConversionFailure& failure) {
        char code[16];
        // Sixteen bytes hold the longest form, "U+10FFFF", plus its terminator.
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(failure.codePoint));
        // When the failing bytes are not well-formed UTF-8, no code point is shown and the message
        // is just "not UTF-8".
        const std::string what =
            IsWellFormedUtf8(failure.character)
                ? std::string(code) + " \"" + failure.character + "\" has no Shift-JIS (CP932) form"
                : std::string("not UTF-8");
        // The message has the form "FILE:LINE:COLUMN: what". Because of the throw, the pack is
        // never written.
        throw ToolError{file.string() + ":" + std::to_string(failure.line) + ":" +
                        std::to_string(failure.column) + ": " + what + "; nothing was written"};
    }
}

int Create(std::vector<std::string> args)
{
    // --quiet is removed before ParseCreate, so it may appear anywhere among the arguments.
    ToolProgress progress = ToolProgress::ForStandardError("tsukimi-pack", TakeQuiet(args));
    const CreateArguments parsed = ParseCreate(args);
    std::error_code ec;
    if (!fs::is_directory(parsed.folder, ec))
        throw ToolError{parsed.folder.string() + ": not a folder"};
    std::vector<fs::path> files;
    // The walk stops at the first error, and that error is reported after the loop.
    for (auto it = fs::recursive_directory_iterator(parsed.folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) files.push_back(it->path());
    }
    if (ec) throw ToolError{parsed.folder.string() + ": cannot be listed (" + ec.message() + ")"};
    // Sorting gives a fixed entry order, whatever order the directory listing returns.
    std::sort(files.begin(), files.end());
    // The "reading" total is the size on disk before conversion. The "packing" total uses the
    // converted sizes gathered in bytesToPack.
    uint64_t bytesIn = 0;
    for (const fs::path& file : files)
        bytesIn += FileSize(file);
    progress.Begin("reading", files.size(), bytesIn);
    std::vector<TPackSource> entries;
    std::vector<std::string> converted;
    uint64_t bytesToPack = 0;
    for (const fs::path& file : files) {
        std::vector<uint8_t> bytes = ReadToolFile(file);
        progress.Step(bytes.size());
        // Conversion is tried only for text extensions without --raw. A file that does not look
        // like UTF-8 is packed unchanged.
        if (!parsed.raw && IsTextFileName(file.filename().string())) {
            if (auto text = ConvertText(file, bytes)) {
                bytes = std::move(*text);
                // Converted names are reported only after the pack has been written, so a failure
                // anywhere prints none of them.
                converted.push_back(fs::relative(file, parsed.folder).generic_string());
            }
        }
        bytesToPack += bytes.size();
        // The entry name is built from the path relative to DIR, so DIR itself never appears in
        // the pack.
        entries.push_back({EntryName(fs::relative(file, parsed.folder)), std::move(bytes)});
    }
    progress.Begin("packing", entries.size(), bytesToPack);
    TBuiltPack built;
    try {
        built = BuildPack(entries, parsed.options, [&progress](const TPackSource& entry) {
            progress.Step(entry.data.size());
        });
    } catch (const PackWriteError& e) {
        throw ToolError{parsed.output.string() + ": " + e.what()};
    }
    if (parsed.output.has_parent_path()) fs::create_directories(parsed.output.parent_path(), ec);
    WriteToolFile(parsed.output, built.pack);
    // When BuildPack returns a separate index, it is written beside the pack under the name
    // HashPath gives.
    if (built.index) WriteToolFile(HashPath(parsed.output), *built.index);
    for (const std::string& name : converted)
        std::cout << "converted from UTF-8 to Shift-JIS: " << name << '\n';
    // Bytes out include the index file when one was written.
    progress.Finish(files.size(), bytesIn,
                    built.pack.size() + (built.index ? built.index->size() : 0));
    return 0;
}

int Init(const std::vector<std::string>& args)
{
    if (args.size() != 1) throw UsageError{"init needs DIR"};
    InitGame(args[0]);
    std::cout << "wrote a game into " << args[0] << "; see "
              << (fs::path(args[0]) / "README.md").string() << '\n';
    return 0;
}

// The whole pack is read into memory, and TFilePack takes ownership of it through the unique_ptr.
TFilePack OpenPack(const fs::path& path)
{
    TFilePack pack(std::make_unique<TMemoryFile>(ReadToolFile(path)));
    if (pack.Bad()) throw ToolError{path.string() + ": " + pack.Error()};
    return pack;
}

int List(const std::vector<std::string>& args)
{
    if (args.size() != 1) throw UsageError{"list needs PACK"};
    TFilePack pack = OpenPack(args[0]);
    for (const TPackEntry& entry : pack.Entries())
        std::cout << platform::SjisToUtf8(entry.name) << '\n';
    return 0;
}

// The entry's path below `folder`; entry names that would leave it are refused.
fs::path ExtractPath(const fs::path& folder, const std::string& name, const fs::path& packPath)
{
    std::string utf8 = platform::SjisToUtf8(name);
    // Pack names use "\" separators; turning them into "/" lets the path split into components on
    // every platform.
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    const fs::path relative = fs::path(utf8).lexically_normal();
    // The check follows lexically_normal, so a name such as "a\..\..\x", which normalises to
    // "../x", is caught as leaving the folder.
    if (utf8.empty() || relative.is_absolute() || relative.has_root_name() ||
        (!relative.empty() && *relative.begin() == ".."))
        throw ToolError{packPath.string() + ": unsafe entry name \"" + utf8 + "\""};
    return folder / relative;
}

int Extract(std::vector<std::string> args)
{
    ToolProgress progress = ToolProgress::ForStandardError("tsukimi-pack", TakeQuiet(args));
    if (args.size() != 2) throw UsageError{"extract needs PACK and DIR"};
    const fs::path packPath = args[0];
    const fs::path folder = args[1];
    TFilePack pack = OpenPack(packPath);
    std::string crcFailed;
    // The callback records which entry failed its checksum. If LoadEntry then returns nothing,
    // that record chooses between the two error messages.
    pack.SetCrcFailure([&crcFailed](const std::string& name) { crcFailed = name; });
    // The sizes the index announces make the total; the summary counts what
    // was written.
    uint64_t announced = 0, bytesOut = 0;
    for (const TPackEntry& entry : pack.Entries())
        announced += entry.expandedSize;
    progress.Begin("extracting", pack.Count(), announced);
    // Entries are written in index order, and each name is checked before its data is loaded. An
    // unsafe name or a bad entry stops the run, but entries already written stay on disk.
    for (size_t i = 0; i < pack.Count(); ++i) {
        const TPackEntry& entry = pack.Entries()[i];
        const fs::path target = ExtractPath(folder, entry.name, packPath);
        auto data = pack.LoadEntry(i);
        if (!data) {
            const std::string what = !crcFailed.empty() ? "checksum mismatch" : "cannot be decoded";
            throw ToolError{packPath.string() + ": entry \"" + platform::SjisToUtf8(entry.name) +
                            "\": " + what};
        }
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) throw ToolError{target.parent_path().string() + ": cannot be created"};
        WriteToolFile(target, data->Bytes());
        bytesOut += data->Bytes().size();
        progress.Step(data->Bytes().size());
    }
    // Bytes in are the pack file's size on disk, and bytes out are the sum of what was written.
    progress.Finish(pack.Count(), FileSize(packPath), bytesOut);
    return 0;
}

int Compress(std::vector<std::string> args)
{
    ToolProgress progress = ToolProgress::ForStandardError("tsukimi-pack", TakeQuiet(args));
    if (args.size() != 2) throw UsageError{"compress needs IN and OUT"};
    const std::vector<uint8_t> input = ReadToolFile(args[0]);
    // An input of PackExpandMaxSize bytes or more is refused before anything is compressed or
    // written.
    if (input.size() >= PackExpandMaxSize)
        throw ToolError{args[0] + ": too large for a compressed container"};
    const std::vector<uint8_t> output = PackCompress(input);
    WriteToolFile(args[1], output);
    progress.Finish(1, input.size(), output.size());
    return 0;
}

int Expand(std::vector<std::string> args)
{
    ToolProgress progress = ToolProgress::ForStandardError("tsukimi-pack", TakeQuiet(args));
    if (args.size() != 2) throw UsageError{"expand needs IN and OUT"};
    const std::vector<uint8_t> input = ReadToolFile(args[0]);
    auto expanded = PackExpand(input, true);
    // Any empty result from PackExpand is reported with this one message.
    if (!expanded)
        throw ToolError{args[0] + ": not a compressed container (magic missing, or damaged)"};
    WriteToolFile(args[1], *expanded);
    progress.Finish(1, input.size(), expanded->size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Each command lists the options RunTool accepts for it. init and list accept none.
    return RunTool(
        "tsukimi-pack", Usage, argc, argv,
        {{"create", Create, {"--format", "--compress", "--scramble", "--hash", "--raw", "--quiet"}},
         {"init", Init},
         {"list", List},
         {"extract", Extract, {"--quiet"}},
         {"compress", Compress, {"--quiet"}},
         {"expand", Expand, {"--quiet"}}});
}
