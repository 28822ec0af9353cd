// The save screen's page of 12 slots whose saves hold 1 MiB bodies (half
// repeating, half noise, compressed) and a 160 x 120 thumbnail, on a
// 1280 x 720 screen with a 24-pixel IPAGothic, files on the real disk:
//   BuildPage:    rebuilding the page (what a page button does): the 12
//                 files read with their thumbnails, 12 descriptions printed,
//                 12 thumbnails shown; goal <= 1.3 x PlainRead.
//   PlainRead:    the same 12 files read with TZanSaveData and their
//                 thumbnails decoded, in a plain loop: the same reading work
//                 without the screen.
//   PageAndDraw:  BuildPage and the frame composed into the 720p back
//                 buffer (the newest save already known: warm); goal under
//                 one 60 Hz frame (16.7 ms).
//   WriteSave:    one save written as a quick save writes it: a 1 MiB body
//                 compressed and scrambled, the thumbnail encoded, the file
//                 replaced through a flushed temporary; goal <= 2 frames.
// Times per iteration. Run with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true and compare medians of one run.
#include "data/GameData.h"
#include "graphics/ARGB8888Manager.h"
#include "graphics/FontTable.h"
#include "platform/files/FileSystem.h"
#include "platform/fonts/Fonts.h"
#include "screens/ZanFileselect.h"
#include "script/NullScript.h"
#include "script/SaveDate.h"
#include "script/ScriptInput.h"
#include "script/ZanSaveData.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tsukimi {
namespace {

constexpr int kSlots = 12;
constexpr uint32_t kCodeKey = 52046;

std::string Layout()
{
    std::string text = "mode=1\r\nPageDataCount=12\r\nBlendColor=$80000000\r\n"
                       "FileExistsText=No.%%%no %%%4y/%%%mm/%%%dd %%%hh:%%%nn[n]%%%text\r\n"
                       "FileEmptyExistsText=No.%%%no ----\r\n"
                       "ButtonCount=14\r\nImageCount=12\r\n";
    for (int i = 0; i < kSlots; ++i) {
        const std::string b = "btn[" + std::to_string(i) + "].",
                          m = "img[" + std::to_string(i) + "].";
        const int x = 40 + i % 3 * 400, y = 40 + i / 3 * 160;
        text += b + "Action=data" + std::to_string(i) + "\r\n" + b +
                "Filename=rect,0,0,380,150,$FF203040\r\n" + b + "Position=" + std::to_string(x) +
                "," + std::to_string(y) + ",0\r\n" + b + "TextSize=170,10,370,140\r\n";
        text += m + "Action=data" + std::to_string(i) + "\r\n" + m +
                "Position=" + std::to_string(x + 5) + "," + std::to_string(y + 15) + ",10\r\n";
    }
    text += "btn[12].Action=page0\r\nbtn[12].Filename=rect,0,0,60,30,$FF808080\r\n"
            "btn[13].Action=page1\r\nbtn[13].Filename=rect,0,0,60,30,$FF808080\r\n"
            "btn[13].Position=80,0,0\r\nNoData=nodata.bmp\r\n";
    return text;
}

std::vector<uint8_t> SaveBytes(int slot)
{
    TZanSaveData save(kCodeKey);
    std::vector<uint8_t> body(size_t{1} << 20);
    uint32_t seed = 12345u + static_cast<uint32_t>(slot);
    for (size_t i = 0; i < body.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        body[i] = i % 2048 < 1024 ? static_cast<uint8_t>(i / 64) : static_cast<uint8_t>(seed >> 24);
    }
    save.SetBody(std::move(body));
    save.SetDate(SaveDateFromCivil({2026, 12, 1 + slot, 21, 30, 0, 0}));
    const std::vector<std::string> texts = {"Tsuki", "", "", "", "by the pond"};
    save.SetHeader(texts);
    TARGB8888 picture;
    picture.SetSize(160, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            picture.Buffer()->Row(y)[x] =
                0xFF000000u | static_cast<uint32_t>(x * 1000 + y * 7 + slot);
    save.SetThumbnail(picture);
    return save.FileBytes(true, true);
}

class NoInput final : public TScriptInputSource
{
public:
    bool Test(uint32_t) const override { return false; }
};

struct TPageBench
{
    TPageBench()
    {
        folder = std::filesystem::temp_directory_path() / "tsukimi-bench-fileselect";
        std::filesystem::create_directories(folder / "System" / "FileSelect");
        std::filesystem::create_directories(folder / "SaveData");
        std::ofstream(folder / "System" / "FileSelect" / "SaveLayout.dat", std::ios::binary)
            << Layout();
        files = platform::CreateNativeFileSystem(folder.string(), platform::ReplaceFault::None);
        TARGB8888 grey;
        grey.SetSize(160, 120);
        grey.FillRect(0, 0, 0xFF808080u, 120, 160);
        TMemoryStream bmp;
        grey.SaveBmp(&bmp);
        files->Replace("System\\FileSelect\\nodata.bmp", bmp.Bytes());
        for (int i = 0; i < kSlots; ++i)
            files->Replace("SaveData\\SaveData" + std::to_string(i) + ".svd", SaveBytes(i));
        data = std::make_unique<TGameData>(*files);
        TFontBuildInput input;
        input.defaultFont = "IPAGothic";
        input.fonts[0].aa = 1;
        fonts.BuildFonts(input);
        TFileselectServices services;
        services.game = &game;
        services.images.data = data.get();
        services.images.images = &images;
        services.message.fonts = &fonts;
        services.input = &input_;
        services.files = files.get();
        services.codeKey = kCodeKey;
        screen = std::make_unique<TZanFileselect>(services);
        screen->Open(false);
        screen->NewestSave();
    }
    ~TPageBench()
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
    NoInput input_;
    std::unique_ptr<TZanFileselect> screen;
};

// The page button of the page shown rebuilds it.
constexpr size_t kPageButton = kSlots;

void BuildPage(benchmark::State& state, bool draw)
{
    TPageBench bench;
    for (auto _ : state) {
        bench.screen->Act(kPageButton);
        if (draw) bench.screen->Draw();
        benchmark::DoNotOptimize(bench.screen->Buttons()[0]->Surface().Buffer());
    }
}

void PlainRead(benchmark::State& state)
{
    TPageBench bench;
    for (auto _ : state) {
        for (int i = 0; i < kSlots; ++i) {
            TZanSaveData save(kCodeKey);
            save.ReadFromFile(*bench.files, "SaveData\\SaveData" + std::to_string(i) + ".svd", true,
                              false);
            benchmark::DoNotOptimize(save.Thumbnail());
        }
    }
}

void WriteSave(benchmark::State& state)
{
    TPageBench bench;
    TZanSaveData save(kCodeKey);
    const std::vector<uint8_t> bytes = SaveBytes(0);
    TMemoryStream stream(bytes);
    save.ReadFromStream(stream, true, true);
    for (auto _ : state) {
        TZanSaveData written(kCodeKey);
        written.SetBody(save.Body());
        written.SetThumbnail(*save.Thumbnail());
        benchmark::DoNotOptimize(
            written.WriteToFile(*bench.files, "SaveData\\QuickSaveData0.svd", true, true));
    }
}

BENCHMARK_CAPTURE(BuildPage, Page, false)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildPage, AndDraw, true)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteSave)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tsukimi
