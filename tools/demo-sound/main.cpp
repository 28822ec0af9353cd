// tsukimi-demo-sound: synthesises the demo game's sounds and writes them.
//
//   tsukimi-demo-sound OUTDIR
//
// Writes into OUTDIR: music.ogg (44100 Hz stereo, an intro and a phrase that
// loops through a "*looptime" comment), voice.ogg (a voice-like phrase,
// 22050 Hz mono), click.wav (22050 Hz mono), chime.wav (44100 Hz stereo) and
// wind.ogg (a three-second gust, 44100 Hz mono).
// Exit status 0 on success; otherwise one line on standard error naming the
// file.
#include "Sounds.h"
#include "../common/ToolMain.h"
#include "sound/OggEncoder.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;
using namespace demosound;

namespace {

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> Wave(const TSound& sound)
{
    std::vector<uint8_t> out;
    const auto text = [&](const char* four) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(four[i]));
    };
    const uint32_t data = static_cast<uint32_t>(sound.samples.size() * 2);
    const uint32_t align = static_cast<uint32_t>(sound.channels * 2);
    text("RIFF");
    Put(out, 36 + data, 4);
    text("WAVE");
    text("fmt ");
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, static_cast<uint32_t>(sound.channels), 2);
    Put(out, static_cast<uint32_t>(sound.rate), 4);
    Put(out, static_cast<uint32_t>(sound.rate) * align, 4);
    Put(out, align, 2);
    Put(out, 16, 2);
    text("data");
    Put(out, data, 4);
    for (const int16_t s : sound.samples) Put(out, static_cast<uint16_t>(s), 2);
    return out;
}

std::vector<uint8_t> Ogg(const TSound& sound, const std::vector<std::string>& comments)
{
    auto bytes = tsukimi::EncodeOggVorbis(sound.samples, sound.channels, sound.rate, 0.4f, comments);
    if (bytes.empty()) throw tsukimi::tools::ToolError{"the Ogg Vorbis encoder refused the sound"};
    return bytes;
}

const char* const Usage = "usage: tsukimi-demo-sound OUTDIR\n"
                          "       tsukimi-demo-sound --help | --version\n"
                          "  synthesises the demo game's sounds into OUTDIR (made when missing)\n";

int Make(const std::vector<std::string>& args)
{
    if (args.size() != 1) throw tsukimi::tools::UsageError{"needs OUTDIR"};
    const fs::path folder = args[0];
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw tsukimi::tools::ToolError{folder.string() + ": cannot be created"};
    char loop[64];
    std::snprintf(loop, sizeof loop, "COMMENT=*looptime,0,%.1f,%.1f", MusicLoopStart, MusicLoopEnd);
    tsukimi::tools::WriteToolFile(folder / "music.ogg", Ogg(Music(), {"TITLE=Tsukimi", loop}));
    tsukimi::tools::WriteToolFile(folder / "voice.ogg", Ogg(Voice(), {}));
    tsukimi::tools::WriteToolFile(folder / "click.wav", Wave(Click()));
    tsukimi::tools::WriteToolFile(folder / "chime.wav", Wave(Chime()));
    tsukimi::tools::WriteToolFile(folder / "wind.ogg", Ogg(Wind(), {}));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return tsukimi::tools::RunTool("tsukimi-demo-sound", Usage, argc, argv, {{"", Make}});
}
