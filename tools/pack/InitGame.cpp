/*
 * Creates a new game's source folder. InitGame first refuses a folder that already has data/ or
 * README.md, then makes the data/ subfolders and derives the game title from the folder's own
 * name. It writes the definition file, with a code key hashed from that title, then the start-up
 * script, the two pictures and the chime from InitAssets, and the README last. WriteText and
 * WritePicture wrap WriteToolFile, and every failure is thrown as a ToolError naming the file.
 */
#include "InitGame.h"

#include "../common/ToolMain.h"
#include "InitAssets.h"
#include "graphics/PngWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tsukimi::tools {
namespace {

namespace fs = std::filesystem;

// Every key a game needs, with a comment line above each (lines without a
// key of the engine's are skipped when it reads the file).
std::string GameDefinition(const std::string& title, uint32_t codeKey)
{
    // The title is inserted exactly as given. The screen size comes from the same constants
    // InitAssets uses, so the generated background fills the screen the definition declares.
    return "// The game's title: the window's caption and the name its dialogs show.\n"
           "GameTitle=" +
           title +
           "\n"
           "// The size of the game screen in pixels; the window's inside has this size.\n"
           "ScreenWidth=" +
           std::to_string(InitScreenWidth) +
           "\n"
           "ScreenHeight=" +
           std::to_string(InitScreenHeight) +
           "\n"
           "// The window's caption, refreshed once a second (%%%fps: the frame rate).\n"
           "FormCaption=" +
           title +
           "\n"
           "// A number of this game's own: saves made by a game with another number are not "
           "loaded.\n"
           "CodeKey=" +
           std::to_string(codeKey) + "\n";
}

// Every backslash is doubled in the C++ literal, so the written script holds single backslashes:
// `\scp`, and `"image\background.png"` as the picture path. @@reset only jumps to @@top, so a
// reset and a fresh start run the same setup.
const char* const StartUp =
    "// The engine runs @@top when the game starts, and @@reset when the player\n"
    "// resets the game from the menu.\n"
    "@@reset\n"
    "\\go,@@top\n"
    "\n"
    "@@top\n"
    "// The keys: a left click (on its release) or Return advances a wait.\n"
    "\\scp,skey\n"
    "\\a,65537,\"click\"\n"
    "\\a,13,\"click\"\n"
    "// An image object, shown full screen: the picture is image/background.png\n"
    "// in the pack (written with a backslash, as the engine names files).\n"
    "\\gvar,img,Background\n"
    "\\scp,Background\n"
    "\\l,\"image\\background.png\"\n"
    "\\p,0,0,0,0\n"
    "\\e,1\n"
    "// Wait for a click, then start again.\n"
    "\\clk\n"
    "\\go,@@top\n";

// The README is written in UTF-8 like the other text files, and the pack tool's create command
// converts the data files when they are packed.
std::string Readme(const std::string& title)
{
    return "# " + title +
           "\n"
           "\n"
           "A game for the Tsukimi engine. `data/` is what goes into the game's pack:\n"
           "`data/StartUp.s` is the script the engine starts, `data/System/etc/Game.dat`\n"
           "the game's definition, `data/image/` its pictures and `data/sound/` its\n"
           "sounds. Write text files in UTF-8; the pack tool converts them to\n"
           "Shift-JIS, which the engine reads. docs/first-game.md of the engine goes\n"
           "on from here, step by step.\n"
           "\n"
           "From this folder, build the pack and run the game:\n"
           "\n"
           "    tsukimi-pack create GameData/data0.pack data\n"
           "    tsukimi .\n"
           "\n"
           "`tsukimi --check .` reads every script without running it and names the\n"
           "lines that would fail; a script error while the game runs is printed as\n"
           "`FILE:LINE: MESSAGE` and kept in `ERRORLOG.txt`.\n";
}

// Writes the string's bytes unchanged, with no encoding or line-end conversion; create converts
// the files later.
void WriteText(const fs::path& path, const std::string& text)
{
    WriteToolFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The row stride passed to EncodePng equals the width, so rows are read back to back. The
// background is encoded opaque, and the character is not, so its transparent ground keeps its
// alpha.
void WritePicture(const fs::path& path, const TCanvas& canvas, bool opaque)
{
    const auto png =
        EncodePng(canvas.Pixels().data(), canvas.Width(), canvas.Height(), canvas.Width(), opaque);
    if (!png) throw ToolError{path.string() + ": cannot be encoded"};
    WriteToolFile(path, *png);
}

// This is a 32-bit FNV-1a hash of the title's bytes, masked to its low 24 bits, so keys fall in
// 0..16777215. The same title always gives the same key.
uint32_t CodeKeyFor(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash & 0xFFFFFF;
}

} // namespace

void InitGame(const fs::path& folder)
{
    const fs::path data = folder / "data";
    std::error_code ec;
    // Both paths are checked before anything is created, so a refusal leaves the folder untouched.
    for (const fs::path& taken : {data, folder / "README.md"})
        if (fs::exists(taken, ec)) throw ToolError{taken.string() + ": already exists; nothing was written"};
    fs::create_directories(data / "System" / "etc", ec);
    fs::create_directories(data / "image", ec);
    fs::create_directories(data / "sound", ec);
    if (ec) throw ToolError{data.string() + ": cannot be created"};
    // A trailing separator leaves an empty filename: for example, "games/moon/" normalises to
    // ".../moon/", and its parent path gives the title "moon". A filesystem root still has no
    // name, so the title falls back to "My Game".
    fs::path absolute = fs::absolute(folder).lexically_normal();
    if (absolute.filename().empty()) absolute = absolute.parent_path();
    std::string title = absolute.filename().string();
    if (title.empty()) title = "My Game";
    WriteText(data / "System" / "etc" / "Game.dat", GameDefinition(title, CodeKeyFor(title)));
    WriteText(data / "StartUp.s", StartUp);
    WritePicture(data / "image" / "background.png", InitBackground(), true);
    WritePicture(data / "image" / "character.png", InitCharacter(), false);
    const std::vector<uint8_t> chime = InitChime();
    if (chime.empty())
        throw ToolError{(data / "sound" / "chime.ogg").string() + ": cannot be encoded"};
    WriteToolFile(data / "sound" / "chime.ogg", chime);
    // The README comes last, so it is written only after every asset has been written without an
    // exception.
    WriteText(folder / "README.md", Readme(title));
}

} // namespace tsukimi::tools
