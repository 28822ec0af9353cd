// The virtual files scripts may load by name: a save's thumbnail, a
// thread's scene as a bitmap, and a file imported from the game folder.
#include "shell/ZanSystem.h"

#include "script/ZanSaveData.h"
#include "script/ZanScript.h"
#include "shell/SystemData.h"
#include "data/TextHelpers.h"

#include <charconv>

namespace tsukimi {

// Prefixes are matched on a lower-case copy, but the item parsed for the file checks keeps the
// name's own case. "$$$saveimage2x" is tested before "$$$saveimage" because the shorter prefix
// also matches the longer one. Both thread-image prefixes count as present without rendering
// anything.
bool TZanSystem::VirtualFileExists(std::string_view name)
{
    const std::string lower = LowerText(name);
    auto starts = [&](std::string_view prefix) { return lower.rfind(prefix, 0) == 0; };
    if (starts("$$$gamethreadimage") || starts("$$$systemthreadimage"))
        return true;
    // Cuts at the last dot, then keeps what follows the first comma: "$$$saveimage,Save01.svd"
    // becomes "Save01". A name with no comma gives an empty item.
    auto item = [&](std::string_view prefix) {
        std::string rest(name.substr(prefix.size()));
        const size_t dot = rest.rfind('.');
        if (dot != std::string::npos)
            rest.resize(dot);
        const size_t comma = rest.find(',');
        return comma == std::string::npos ? std::string{} : rest.substr(comma + 1);
    };
    auto& files = *env_.Platform.files;
    if (starts("$$$memsaveimage")) {
        auto* game = dynamic_cast<TZanScript*>(gameScript_.get());
        return game && game->MemorySlots().Find(item("$$$memsaveimage")) != nullptr;
    }
    if (starts("$$$saveimage2x"))
        return files.Exists("SaveData\\" + item("$$$saveimage2x"));
    if (starts("$$$saveimage"))
        return files.Exists("SaveData\\" + item("$$$saveimage"));
    // The path keeps its extension and case; only one leading comma is dropped.
    if (starts("$$$fileimport")) {
        std::string path(name.substr(std::string_view("$$$fileimport").size()));
        if (!path.empty() && path.front() == ',')
            path.erase(0, 1);
        return files.Exists(path);
    }
    return false;
}

// A name matching no prefix falls through both helpers and yields nullopt.
std::optional<std::vector<uint8_t>> TZanSystem::VirtualFileLoad(std::string_view name)
{
    const std::string lower = LowerText(name);
    if (lower.rfind("$$$fileimport", 0) == 0) {
        std::string path(name.substr(std::string_view("$$$fileimport").size()));
        if (!path.empty() && path.front() == ',')
            path.erase(0, 1);
        return env_.Platform.files->ReadAll(path);
    }
    if (auto scene = RenderThreadImage(lower)) return scene;
    return SaveThumbnailImage(lower);
}

// "$$$saveimage,file" and "$$$memsaveimage,name": the thumbnail of that save
// file or memory save slot, which is kept as a bitmap file;
// "$$$saveimage2x,file": the save's large picture (ThumbScale=2), or its
// thumbnail when it has none.
std::optional<std::vector<uint8_t>> TZanSystem::SaveThumbnailImage(std::string_view lower)
{
    auto item = [&](std::string_view prefix) {
        std::string rest(lower.substr(prefix.size()));
        if (const size_t dot = rest.rfind('.'); dot != std::string::npos) rest.resize(dot);
        const size_t comma = rest.find(',');
        return comma == std::string::npos ? std::string{} : rest.substr(comma + 1);
    };
    // The save is read with the game's CodeKey, the same key the quick-load form is given.
    TZanSaveData save(static_cast<uint32_t>(env_.Settings.Game.CodeKey));
    bool read = false;
    if (lower.rfind("$$$memsaveimage", 0) == 0) {
        auto* game = dynamic_cast<TZanScript*>(gameScript_.get());
        const auto* slot = game ? game->MemorySlots().Find(item("$$$memsaveimage")) : nullptr;
        if (!slot) return std::nullopt;
        // The slot's bytes are copied, so reading cannot change the memory slot.
        TMemoryStream stream(std::vector<uint8_t>(slot->Bytes));
        read = save.ReadFromStream(stream, true, false);
    } else if (lower.rfind("$$$saveimage2x", 0) == 0) {
        read = save.ReadFromFile(*env_.Platform.files, "SaveData\\" + item("$$$saveimage2x"), true, false);
        // Without a large picture this falls through and returns the ordinary thumbnail below.
        if (read && !save.LargeThumbnailBytes().empty()) return save.LargeThumbnailBytes();
    } else if (lower.rfind("$$$saveimage", 0) == 0) {
        read = save.ReadFromFile(*env_.Platform.files, "SaveData\\" + item("$$$saveimage"), true, false);
    }
    // An unreadable save and a save with no thumbnail both give nullopt.
    if (!read || save.ThumbnailBytes().empty()) return std::nullopt;
    return save.ThumbnailBytes();
}

// "$$$gamethreadimage,f", "...imagez,z" and "...imagecam,x,y,a,b,z,r" (or
// the same for the system thread): that thread's scene as a BMP file.
std::optional<std::vector<uint8_t>> TZanSystem::RenderThreadImage(std::string_view lower)
{
    TZanScriptInterface* script = nullptr;
    std::string_view rest;
    // The two prefixes do not overlap, so at most one thread is picked.
    for (const auto& [prefix, thread] :
         {std::pair{std::string_view("$$$gamethreadimage"), gameScript_.get()},
          std::pair{std::string_view("$$$systemthreadimage"), systemScript_.get()}}) {
        if (lower.substr(0, prefix.size()) == prefix) {
            script = thread;
            rest = lower.substr(prefix.size());
        }
    }
    if (!script) return std::nullopt;
    // After the extension is cut, the text before the first comma is the form:
    // "$$$gamethreadimagecam,10,20.bmp" gives form "cam" and items {"10","20"}, and
    // "$$$gamethreadimage,0" gives form "" and items {"0"}.
    if (const size_t dot = rest.rfind('.'); dot != std::string_view::npos) rest = rest.substr(0, dot);
    std::vector<std::string> items;
    for (size_t start = 0;;) {
        const size_t comma = rest.find(',', start);
        items.emplace_back(rest.substr(start, comma == std::string_view::npos ? rest.npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    const std::string form = items.front();
    items.erase(items.begin());
    // An item counts only if the whole of it parses as an int. A missing or empty item, a partly
    // numeric one such as "12x", or an out-of-range one gives the fallback.
    auto number = [&](size_t i, int fallback) {
        if (i >= items.size() || items[i].empty()) return fallback;
        int value = fallback;
        const std::string& text = items[i];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size() ? value : fallback;
    };
    const auto& game = env_.Settings.Game;
    TRenderOptions options;
    // Overlays are on only when the first item is exactly "0".
    if (form.empty()) {
        options.Overlays = !items.empty() && items[0] == "0";
        options.MaximumZ = 131072;
    } else if (form == "z") {
        options.MaximumZ = number(0, 65535);
    } else if (form == "cam") {
        // A view like the camera's, overriding it, rotation included.
        options.ViewX = number(0, game.ScreenWidth) - game.ScreenWidth;
        options.ViewY = number(1, game.ScreenHeight) - game.ScreenHeight;
        // Zoom is a percentage, so 150 gives 1.5; the angle is in degrees over 360, so 90 gives
        // 0.25.
        options.ViewZoomX = number(2, 100) / 100.0;
        options.ViewZoomY = number(3, 100) / 100.0;
        options.MaximumZ = number(4, 65535);
        options.ViewAngle = number(5, 0) / 360.0;
    } else {
        return std::nullopt;
    }
    std::vector<uint8_t> bitmap = script->SceneBitmap(options);
    // An empty render is reported as no file rather than as an empty one.
    if (bitmap.empty()) return std::nullopt;
    return bitmap;
}

} // namespace tsukimi
