// Glyphs and message pages against FreeType itself, in the same run, on
// IPAGothic and 500 distinct kana and kanji:
//   Miss: rasterise at oversampling 2 for a 32 x 32 cell, reduce, insert
//         (every lookup misses: 500 characters cycle through 256 slots);
//         goal <= 1.25 x AnchorMono64 (FT_Load_Glyph + FT_Render_Glyph mono
//         at 64 px).
//   Hit:  measure and draw one cached character, one layer, into an ARGB
//         image; goal <= 0.05 x AnchorGrey32 (FreeType's grey rendering at
//         32 px). The thick outline (9 layers) <= 0.3 x.
//   Page: a 1120 x 180 area of 32-pixel characters, about 140 of them with
//         three ruby runs, laid out in one update: warm <= 1 ms; cold (an
//         empty glyph cache) <= 1.2 x AnchorMono64 over its distinct
//         characters.
// Times are per character (items) except for the page.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.
#include "graphics/ARGB8888.h"
#include "graphics/FontTable.h"
#include "platform/fonts/Fonts.h"
#include "platform/system/TextCodec.h"
#include "scene/MessageLib.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <set>
#include <string>
#include <vector>

namespace tsukimi {
namespace {

// 500 Shift-JIS codes: the hiragana, the katakana, then kanji of level 1.
std::vector<uint32_t> Characters()
{
    std::vector<uint32_t> codes;
    auto add = [&](uint32_t first, uint32_t last) {
        for (uint32_t c = first; c <= last && codes.size() < 500; ++c) {
            const uint32_t trail = c & 0xFF;
            if (trail < 0x40 || trail == 0x7F || trail > 0xFC) continue;
            if (platform::SjisCharToUnicode(c) != 0) codes.push_back(c);
        }
    };
    add(0x829F, 0x82F1);
    add(0x8340, 0x8396);
    add(0x889F, 0x8FFC);
    return codes;
}

std::string Bytes(uint32_t code)
{
    std::string s;
    if (code > 0xFF) s += static_cast<char>(code >> 8);
    s += static_cast<char>(code & 0xFF);
    return s;
}

struct TFreeType
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<FT_UInt> glyphs;

    explicit TFreeType(const std::vector<uint32_t>& codes)
    {
        const auto fonts = platform::CreateSystemFonts();
        const std::string file = fonts->FaceFile(fonts->OpenFace("IPAGothic"));
        FT_Init_FreeType(&library);
        if (file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0) return;
        for (const uint32_t code : codes) glyphs.push_back(FT_Get_Char_Index(face, platform::SjisCharToUnicode(code)));
    }
    ~TFreeType()
    {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

// Loads and renders every glyph once per iteration.
void RenderAll(benchmark::State& state, const TFreeType& ft, int pixels, FT_Int32 load, FT_Render_Mode mode)
{
    if (!ft.face) return state.SkipWithError("IPAGothic is not installed");
    FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(pixels));
    for (auto _ : state)
        for (const FT_UInt glyph : ft.glyphs) {
            FT_Load_Glyph(ft.face, glyph, load);
            FT_Render_Glyph(ft.face->glyph, mode);
            benchmark::DoNotOptimize(ft.face->glyph->bitmap.buffer);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ft.glyphs.size()));
}

void AnchorMono64(benchmark::State& state)
{
    RenderAll(state, TFreeType(Characters()), 64, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO);
}

void AnchorGrey32(benchmark::State& state)
{
    RenderAll(state, TFreeType(Characters()), 32, FT_LOAD_NO_BITMAP, FT_RENDER_MODE_NORMAL);
}

void Miss(benchmark::State& state)
{
    const auto fonts = platform::CreateSystemFonts();
    TSystemFontCache cache(*fonts);
    const std::vector<uint32_t> codes = Characters();
    TGlyphKey key;
    key.SetFace("IPAGothic");
    key.oversampling = 2;
    key.width = key.height = 32;
    const uint64_t before = cache.Misses();
    for (auto _ : state)
        for (const uint32_t code : codes) {
            key.code = code;
            benchmark::DoNotOptimize(cache.Find(key).mask.data());
        }
    state.counters["hit_rate"] = 1.0 - double(cache.Misses() - before) / double(state.iterations() * codes.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codes.size()));
}

void Hit(benchmark::State& state, int style)
{
    const auto fonts = platform::CreateSystemFonts();
    TFontTable table(*fonts);
    TFontBuildInput input;
    input.defaultFont = "IPAGothic";
    input.fonts[0].style = style;
    input.fonts[0].aa = 1;
    table.BuildFonts(input);
    std::vector<std::string> texts;
    for (const uint32_t code : Characters())
        if (texts.size() < 200) texts.push_back(Bytes(code));
    TARGB8888 image;
    image.SetSize(64, 64);
    for (const std::string& text : texts) table.DrawText(image, 8, 8, false, 0, 0xFFFFFFFF, 32, 32, text);
    for (auto _ : state)
        for (const std::string& text : texts) {
            benchmark::DoNotOptimize(table.MeasureChar(text, 32, false, 32, 0));
            table.DrawText(image, 8, 8, false, 0, 0xFFFFFFFF, 32, 32, text);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

// About 140 characters with three ruby runs.
std::string PageText()
{
    std::string text = "[pi,0,16][p,0,16]";
    const std::vector<uint32_t> codes = Characters();
    for (int i = 0; i < 134; ++i) {
        if (i == 20 || i == 60 || i == 100) {
            text += "[rb," + Bytes(codes[300 + i]) + Bytes(codes[301 + i]) + "," + Bytes(codes[i]) + Bytes(codes[i + 1]) +
                    Bytes(codes[i + 2]) + "]";
            i += 1;
            continue;
        }
        text += Bytes(codes[(i * 7) % 500]);
    }
    return text;
}

std::set<uint32_t> PageCharacters()
{
    std::set<uint32_t> codes;
    const std::string text = PageText();
    bool tag = false;
    for (size_t pos = 0; pos < text.size();) {
        const uint32_t code = NextCharCode(text, pos);
        if (code == '[') tag = true;
        else if (code == ']') tag = false;
        else if (!tag || code > 0xFF) codes.insert(code);
    }
    return codes;
}

void Page(benchmark::State& state, bool cold)
{
    const auto fonts = platform::CreateSystemFonts();
    auto table = std::make_unique<TFontTable>(*fonts);
    TFontBuildInput input;
    input.defaultFont = "IPAGothic";
    input.fonts[0].aa = 1;
    input.fonts[7].aa = 1;
    table->BuildFonts(input);
    const std::string text = PageText();
    // Laid out at once: no pace of its own, the player's speed not followed.
    const TMessageOptions atOnce{0, false, true, false};
    auto window = std::make_unique<TMessageLib>(TImageLibContext{}, TMessageServices{table.get()}, atOnce);
    window->SetTextArea(0, 0, 1120, 180);
    window->AppendText(text);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            window.reset();
            table = std::make_unique<TFontTable>(*fonts);
            table->BuildFonts(input);
            window = std::make_unique<TMessageLib>(TImageLibContext{}, TMessageServices{table.get()}, atOnce);
            window->SetTextArea(0, 0, 1120, 180);
            state.ResumeTiming();
        } else {
            window->Clear();
        }
        window->AppendText(text);
        benchmark::DoNotOptimize(window->Surface().Buffer());
    }
    state.counters["distinct"] = static_cast<double>(PageCharacters().size());
}

// Per page: its distinct characters rendered once.
void AnchorPageMono64(benchmark::State& state)
{
    const std::set<uint32_t> distinct = PageCharacters();
    RenderAll(state, TFreeType(std::vector<uint32_t>(distinct.begin(), distinct.end())), 64,
              FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO);
    state.counters["distinct"] = static_cast<double>(distinct.size());
}

BENCHMARK(AnchorMono64)->Unit(benchmark::kMicrosecond);
BENCHMARK(Miss)->Unit(benchmark::kMicrosecond);
BENCHMARK(AnchorGrey32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Hit, OneLayer, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Hit, ThickOutline, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Page, Warm, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Page, Cold, true)->Unit(benchmark::kMillisecond);
BENCHMARK(AnchorPageMono64)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tsukimi
