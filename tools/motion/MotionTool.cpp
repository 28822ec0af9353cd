/*
 * Implements the build and dump commands of tsukimi-motion. Each command first splits its
 * arguments into plain names and options with Split, then reads numbers with Number and single
 * values with Option. Build loads each picture and turns a repeat into a link to the frame that
 * first showed it. It encodes the rest with the frame type TypeOf picks and writes the movie, with
 * a length derived from --fps. Dump loads a movie and either writes one frame as a PNG or prints
 * the header, the index and a walk over the frame records.
 */
#include "MotionTool.h"

#include "../common/ToolMain.h"
#include "graphics/ARGB8888.h"
#include "graphics/PngWriter.h"
#include "movie/MotionMovie.h"
#include "movie/MotionMovieWriter.h"

#include <charconv>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>

namespace tsukimi::motion {
namespace {

// names keeps the non-option arguments in order. options maps each option to its values, and an
// option given with no value, such as --alpha, still gets an entry.
struct TArgs
{
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::string>> options;
};

// Options with a value take "--x V" or "--x=V"; --alpha takes none. --frame
// takes two values (N and OUT.png).
TArgs Split(const std::vector<std::string>& args)
{
    TArgs out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            out.names.push_back(arg);
            continue;
        }
        // "--fps=30" and "--fps 30" both give options["--fps"] = {"30"}. "--frame 3 out.png" and
        // "--frame=3 out.png" both give {"3", "out.png"}. A lone "-" counts as a name.
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        std::vector<std::string>& values = out.options[name];
        // --alpha only needs to be present, so its entry stays empty.
        if (name == "--alpha") continue;
        const size_t wanted = name == "--frame" ? 2 : 1;
        if (equals != std::string::npos) values.push_back(arg.substr(equals + 1));
        // Takes the following arguments until the option has its values; running out of arguments
        // throws a UsageError.
        while (values.size() < wanted) {
            if (++i >= args.size()) throw tools::UsageError{name + " needs a value"};
            values.push_back(args[i]);
        }
    }
    return out;
}

// from_chars rejects a leading '+', spaces and trailing characters, and both bounds are inclusive:
// for --quality, "100" passes but "101" and "90%" fail.
int Number(const std::string& text, const std::string& option, int low, int high)
{
    int out = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (error != std::errc() || end != text.data() + text.size() || out < low || out > high)
        throw tools::UsageError{"bad " + option + " " + text + " (" + std::to_string(low) + " to " +
                                std::to_string(high) + ")"};
    return out;
}

// Returns the first value, or nothing when the option is absent or has no values.
std::optional<std::string> Option(const TArgs& a, const std::string& name)
{
    const auto it = a.options.find(name);
    if (it == a.options.end() || it->second.empty()) return std::nullopt;
    return it->second[0];
}

MotionFrameType TypeOf(const TArgs& a)
{
    const std::optional<std::string> raw = Option(a, "--raw");
    // --raw takes precedence, so --alpha matters only for JPEG frames.
    if (!raw)
        return a.options.count("--alpha") ? MotionFrameType::JpegWithAlpha : MotionFrameType::Jpeg;
    if (*raw == "24") return MotionFrameType::Bgr24;
    if (*raw == "32") return MotionFrameType::Argb32;
    if (*raw == "565") return MotionFrameType::Rgb565;
    if (*raw == "4444") return MotionFrameType::Argb4444;
    throw tools::UsageError{"bad --raw " + *raw + " (24, 32, 565 or 4444)"};
}

std::unique_ptr<TARGB8888> LoadPicture(const std::string& name)
{
    const std::vector<uint8_t> bytes = tools::ReadToolFile(name);
    auto image = std::make_unique<TARGB8888>();
    TImageLoadOptions options;
    // The loader's log is silenced, and a throw from the loader leaves an empty image, so every
    // failure reaches the single "not a picture" check.
    options.log = [](std::string_view) {};
    try {
        image->LoadFromBytes(bytes, name, options);
    } catch (const std::exception&) {
        image->Clear();
    }
    if (!image->Buffer() || image->Width() <= 0) throw tools::ToolError{name + ": not a picture"};
    return image;
}

} // namespace

int Build(const std::vector<std::string>& args)
{
    const TArgs a = Split(args);
    // names[0] is the output file, and the remaining names are the frames in order.
    if (a.names.size() < 2) throw tools::UsageError{"build needs OUT.m and at least one frame"};
    const std::optional<std::string> fps = Option(a, "--fps");
    if (!fps) throw tools::UsageError{"build needs --fps N"};
    // The defaults for --quality and --index-every pass through the same range checks as given
    // values.
    const int rate = Number(*fps, "--fps", 1, 1000);
    const int quality = Number(Option(a, "--quality").value_or("90"), "--quality", 0, 100);
    const int every =
        Number(Option(a, "--index-every").value_or("10"), "--index-every", 1, 1 << 20);
    const MotionFrameType type = TypeOf(a);
    TMotionMovieWriter writer;
    std::map<std::string, size_t> seen; // picture digest -> first frame
    for (size_t i = 1; i < a.names.size(); ++i) {
        const std::unique_ptr<TARGB8888> picture = LoadPicture(a.names[i]);
        // The width is added to the digest so that equal pixel bytes laid out at another width,
        // such as 100×50 and 50×100, count as different pictures.
        const std::string digest = picture->Digest() + std::to_string(picture->Width());
        // The index stored is FrameCount before this picture is added, which is the index the
        // picture will get.
        const auto [it, fresh] = seen.emplace(digest, writer.FrameCount());
        if (!fresh) {
            // A repeat costs one link record to the first frame instead of a new encoding.
            writer.AddLink(it->second);
            continue;
        }
        std::optional<std::vector<uint8_t>> payload =
            MotionFramePayload(*picture->Buffer(), type, quality);
        if (!payload) throw tools::ToolError{a.names[i] + ": cannot be encoded"};
        writer.AddPicture(type, std::move(*payload));
    }
    // The length in milliseconds rounds down: 25 frames at 30 fps give 833 ms. It is computed in
    // 64 bits and clamped to fit 32 bits.
    const uint64_t length = uint64_t{writer.FrameCount()} * 1000 / static_cast<uint64_t>(rate);
    const std::vector<uint8_t> bytes = writer.Write(
        static_cast<uint32_t>(std::min<uint64_t>(length, 0xFFFFFFFF)), static_cast<size_t>(every));
    tools::WriteToolFile(a.names[0], bytes);
    std::cout << a.names[0] << ": " << writer.FrameCount() << " frames, " << length << " ms, "
              << bytes.size() << " bytes\n";
    return 0;
}

namespace {

// Walks the frame records in the file's frames region, with offsets counted from the start of that
// region. Each field is read at a fixed offset in the machine's byte order: next at 0, previous at
// 4, id at 8, link at 16, size at 20 and type at 24.
void PrintRecords(const TMotionMovie& movie, std::span<const uint8_t> bytes)
{
    const TMotionMovieHeader& h = movie.Header();
    const std::span<const uint8_t> region = bytes.subspan(h.framesStart, h.framesSize);
    size_t offset = 0;
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, region.data() + at, 4);
        return v;
    };
    // The walk stops after FrameCount records, when a record header would run past the region, or
    // when next is zero or below. next is the step from the current record to the following one.
    for (int frame = 0;
         frame < movie.FrameCount() && offset + TMotionMovie::RecordHeader <= region.size();
         ++frame) {
        const auto next = static_cast<int32_t>(u32(offset));
        std::cout << "record " << frame << " @" << offset << ": id " << u32(offset + 8) << ", type "
                  << u32(offset + 24) << ", " << u32(offset + 20) << " bytes";
        const auto link = static_cast<int32_t>(u32(offset + 16));
        if (link != 0) std::cout << ", link " << link;
        std::cout << ", next " << next << ", previous " << static_cast<int32_t>(u32(offset + 4))
                  << '\n';
        if (next <= 0) break;
        offset += static_cast<size_t>(next);
    }
}

} // namespace

int Dump(const std::vector<std::string>& args)
{
    const TArgs a = Split(args);
    if (a.names.size() != 1) throw tools::UsageError{"dump needs IN.m"};
    const std::string& name = a.names[0];
    const std::vector<uint8_t> bytes = tools::ReadToolFile(name);
    TMotionMovie movie;
    if (!movie.Load(bytes))
        throw tools::ToolError{name + ": not a motion movie (cut before its movie section)"};
    const TMotionMovieHeader& h = movie.Header();
    const auto frame = a.options.find("--frame");
    if (frame != a.options.end()) {
        // std::max keeps the range valid for a movie with no frames: N must then be 0, and a null
        // CurrentPicture reports "no frames". Split always gives --frame two values, so second[1]
        // exists.
        const int n = Number(frame->second[0], "--frame", 0, std::max(0, movie.FrameCount() - 1));
        movie.SeekFrame(n);
        const TALSGBitmap* picture = movie.CurrentPicture();
        if (!picture) throw tools::ToolError{name + ": no frames"};
        // The last argument is true when the movie has no alpha.
        const auto png = EncodePng(picture->Row(0), picture->Width(), picture->Height(),
                                   picture->StridePixels(), !movie.HasAlpha());
        if (!png) throw tools::ToolError{frame->second[1] + ": cannot be encoded"};
        tools::WriteToolFile(frame->second[1], *png);
        return 0;
    }
    // The sound section is reported only by its size.
    std::cout << name << ": version " << h.version << ", sound " << h.sound.size()
              << " bytes (not played)\n"
              << "movie: " << h.length << " ms, " << h.frameCount << " frames, frames region "
              << h.framesSize << " bytes\n"
              << "index: " << movie.Index().size() << " entries\n";
    for (const TMotionIndexEntry& e : movie.Index())
        std::cout << "  frame " << e.frame << " @" << e.offset << '\n';
    PrintRecords(movie, bytes);
    return 0;
}

} // namespace tsukimi::motion
