// tsukimi-motion: builds and inspects motion movies (".m").
//
//   tsukimi-motion build OUT.m FRAME.png... --fps N [--quality Q] [--alpha]
//                  [--raw 24|32|565|4444] [--index-every K]
//   tsukimi-motion dump IN.m [--frame N OUT.png]
//
// build stores each picture as a JPEG (type 0, or type 2 with a grey alpha
// JPEG when --alpha is given) or raw (types 16 to 19); a picture equal to an
// earlier one becomes a link to it. dump prints the sections, the index and
// the records, and with --frame writes that frame's picture as a PNG.
#include "MotionTool.h"

#include "../common/ToolMain.h"

using namespace tsukimi;

namespace {

constexpr const char* Usage =
    "usage: tsukimi-motion build OUT.m FRAME.png... --fps N [--quality Q] [--alpha]\n"
    "                      [--raw 24|32|565|4444] [--index-every K]\n"
    "       tsukimi-motion dump IN.m [--frame N OUT.png]\n"
    "       tsukimi-motion --help | --version\n"
    "  build: JPEG frames (quality Q, default 90; --alpha adds a grey alpha JPEG) or raw\n"
    "  pixels; repeated pictures are stored once; an index entry every K frames (default 10)\n"
    "  dump: sections, index and records; --frame N writes frame N as a PNG\n";

} // namespace

int main(int argc, char** argv)
{
    return tools::RunTool(
        "tsukimi-motion", Usage, argc, argv,
        {{"build", motion::Build, {"--fps", "--quality", "--alpha", "--raw", "--index-every"}},
         {"dump", motion::Dump, {"--frame"}}});
}
