// The backlog screen over a full ring (256 entries of 80 characters, ruby
// in every third), on a 1280 x 720 screen with a 24-pixel IPAGothic:
//   Open:        opening the screen and filling its first screen of rows
//                (layout already read, the capture of the game's frame, the
//                scroll bar and the list laid out); goal <= 2 x PlainPage.
//   PlainPage:   the same characters (the texts of the rows that first
//                screen shows, with their name headers) flushed at once in a
//                plain message window of the list's size: the same layout
//                work without the screen around it.
//   OpenAndDraw: Open and its first frame composed into the 720p back
//                buffer; goal under one 60 Hz frame (16.7 ms).
//   ScrollStep:  one frame in which the wheel scrolls by a row: the list
//                rebuilt and the frame composed again; goal <= 4 ms.
// Times per iteration. Run with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true and compare medians of one run.
#include "data/GameData.h"
#include "graphics/ARGB8888Manager.h"
#include "graphics/FontTable.h"
#include "platform/files/FileSystem.h"
#include "platform/fonts/Fonts.h"
#include "platform/system/TextCodec.h"
#include "scene/ZanLogData.h"
#include "screens/ZanLog.h"
#include "script/NullScript.h"
#include "script/ScriptInput.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tsukimi {
namespace {

const char* const kLayout = "BGColor=$A0000010\r\n"
                            "DefaultViewCount=4\r\n"
                            "DivideNameFormat=[c,%%%actcolor]%%%name \r\n"
                            "msg.position=220,70\r\n"
                            "msg.HitSize=0,0,780,580\r\n"
                            "msg.TextSize=0,0,780,580\r\n"
                            "msg.Space=14\r\n"
                            "Font.Size=24,24\r\n"
                            "Font.Pitch=0,8\r\n"
                            "Ruby.Size=12,12\r\n"
                            "no[0]=$284A6EA8,$FFCFE0FF,0,,Tsuki\r\n"
                            "no[1]=$288E5A2A,$FFFFD8B0,0,,Kaede\r\n";

std::string Bytes(uint32_t code)
{
    std::string s;
    if (code > 0xFF) s += static_cast<char>(code >> 8);
    s += static_cast<char>(code & 0xFF);
    return s;
}

// Hiragana, katakana and level-1 kanji.
std::vector<uint32_t> Characters()
{
    std::vector<uint32_t> codes;
    for (uint32_t c = 0x829F; c <= 0x8FFC && codes.size() < 500; ++c) {
        const uint32_t trail = c & 0xFF;
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) continue;
        if (platform::SjisCharToUnicode(c) != 0) codes.push_back(c);
    }
    return codes;
}

// 80 characters; every third entry has a ruby run over two of them.
std::string EntryText(int entry, const std::vector<uint32_t>& codes)
{
    std::string text;
    for (int i = 0; i < 80; ++i) {
        const uint32_t code = codes[static_cast<size_t>(entry * 13 + i * 7) % codes.size()];
        if (entry % 3 == 0 && i == 30) {
            text += "[rb," + Bytes(code) + Bytes(codes[(code + 1) % codes.size()]) + "," +
                    Bytes(codes[0]) + Bytes(codes[1]) + Bytes(codes[2]) + "]";
            ++i;
            continue;
        }
        text += Bytes(code);
    }
    return text;
}

class NoInput final : public TScriptInputSource
{
public:
    bool Test(uint32_t code) const override { return code == wheel; }
    uint32_t wheel = 0;
};

struct TBacklogBench
{
    TBacklogBench()
    {
        folder = std::filesystem::temp_directory_path() / "tsukimi-bench-backlog";
        std::filesystem::create_directories(folder / "System" / "Log");
        std::ofstream(folder / "System" / "Log" / "Layout.dat", std::ios::binary) << kLayout;
        files = platform::CreateNativeFileSystem(folder.string(), platform::ReplaceFault::None);
        data = std::make_unique<TGameData>(*files);
        TFontBuildInput input;
        input.defaultFont = "IPAGothic";
        input.fonts[0].aa = 1;
        input.fonts[7].aa = 1;
        fonts.BuildFonts(input);
        const std::vector<uint32_t> codes = Characters();
        for (int i = 0; i < TZanLogData::Capacity; ++i) {
            TBacklogEntry entry;
            entry.name = i % 2 ? "Tsuki" : "Kaede";
            entry.text = EntryText(i, codes);
            backlog.AddEntry(entry);
        }
        TLogScreenServices services;
        services.game = &game;
        services.data = &backlog;
        services.images.data = data.get();
        services.images.images = &images;
        services.message.fonts = &fonts;
        services.input = &input_;
        screen = std::make_unique<TZanLog>(services);
    }
    ~TBacklogBench()
    {
        screen.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    std::unique_ptr<platform::FileSystem> files;
    std::unique_ptr<TGameData> data;
    TARGB8888Manager images;
    std::unique_ptr<platform::Fonts> faces = platform::CreateSystemFonts();
    TFontTable fonts{*faces};
    TNullScript game{"GameThread", 1280, 720};
    TZanLogData backlog;
    NoInput input_;
    std::unique_ptr<TZanLog> screen;
};

void Open(benchmark::State& state, bool draw)
{
    TBacklogBench bench;
    for (auto _ : state) {
        bench.screen->Open();
        if (draw) bench.screen->Draw();
        benchmark::DoNotOptimize(bench.screen->List()->Rows().size());
    }
    state.counters["rows"] = static_cast<double>(bench.screen->List()->Rows().size());
}

void PlainPage(benchmark::State& state)
{
    TBacklogBench bench;
    bench.screen->Open();
    std::string text;
    for (const TLogRow& row : bench.screen->List()->Rows())
        text += row.header + row.text + "[n]";
    const TMessageOptions atOnce{0, false, false, false};
    TMessageLib window(TImageLibContext{}, TMessageServices{&bench.fonts}, atOnce);
    window.SetTextArea(0, 0, 780, 580);
    window.AppendTag("s,24,24");
    window.AppendTag("pi,0,8");
    for (auto _ : state) {
        window.Clear();
        window.AppendText(text);
        benchmark::DoNotOptimize(window.Surface().Buffer());
    }
    state.counters["rows"] = static_cast<double>(bench.screen->List()->Rows().size());
}

void ScrollStep(benchmark::State& state)
{
    TBacklogBench bench;
    bench.screen->Open();
    bench.screen->Update(1000); // past the mute time
    bench.screen->Draw();
    bool up = true;
    for (auto _ : state) {
        bench.input_.wheel = input_codes::Held | (up ? 240u : 241u);
        bench.screen->Update(16);
        bench.screen->Draw();
        up = !up;
    }
}

BENCHMARK_CAPTURE(Open, FirstScreen, false)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainPage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, AndDraw, true)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollStep)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tsukimi
