// Arbitrary text, tags and all, typed into a message window of box glyphs.
// The first bytes choose the text area and the writing direction. Nothing
// may crash or loop; typing must finish after a bounded number of clicks,
// and a save of the window taken mid-way must load back to the same
// surface.
#include "graphics/FontTable.h"
#include "scene/ZanLogData.h"
#include "platform/fonts/Fonts.h"
#include "scene/MessageLib.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

namespace {

using namespace tsukimi;

class Host final : public TMessageHost
{
public:
    TMessageSettings Settings() const override { return {7, 100, 3000}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    static const auto box = platform::CreateBoxFonts();
    static TFontTable* const fonts = [] {
        auto* table = new TFontTable(*box);
        TFontBuildInput input;
        input.defaultFont = "Box";
        for (auto& f : input.fonts) f.aa = 0;
        table->BuildFonts(input);
        return table;
    }();
    Host host;
    TZanLogData backlog;
    const TMessageServices services{fonts, &host, &backlog, nullptr};
    auto make = [&] {
        auto window = std::make_unique<TMessageLib>(TImageLibContext{}, services);
        window->SetTextArea(0, 0, 16 + data[0] * 2, 8 + data[1]);
        if (data[2] & 1) window->SetVertical(true);
        window->SetReservedColumns(data[3] & 3);
        window->SetAutoScroll((data[2] & 2) != 0);
        return window;
    };
    auto window = make();
    const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
    window->AppendText(text);
    window->Update(nullptr, 35);

    TMemoryStream saved;
    window->SaveToStream(saved);
    saved.Seek(0);
    auto loaded = make();
    try {
        loaded->LoadFromStream(saved);
    } catch (const std::exception&) {
        __builtin_trap();
    }
    if (loaded->Surface().Digest() != window->Surface().Digest()) __builtin_trap();

    // Every click shows the rest or scrolls a page; the text is finite.
    for (int i = 0; i < 100000 && window->State() != TMessageLib::Idle; ++i) {
        window->Click(0, true);
        window->Update(nullptr, 1000);
    }
    if (window->State() != TMessageLib::Idle) __builtin_trap();
    window->CommitToBacklog();
    window->Clear();
    return 0;
}
