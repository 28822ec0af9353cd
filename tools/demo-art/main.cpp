// tsukimi-demo-art: draws the demo game's pictures (simple shapes and
// gradients, all our own) into PNG files.
//
//   tsukimi-demo-art OUTDIR
//
// Writes into OUTDIR the animation pictures: cursor.png (the click-wait
// cursor); body.png, eyes-open.png, eyes-closed.png (the small character);
// tsuki-body.png, tsuki-eyes-open.png, tsuki-eyes-closed.png and the same
// for kaede (the two characters of the first scene); window-frame.png and
// name-plate.png (the message window). Into OUTDIR/image/ the
// screen-sized stills: title.png, garden-dusk.png, garden-night.png.
// Exit status 0 on success; otherwise one line on standard error naming
// the file.
#include "Pictures.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace demoart;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tsukimi-demo-art OUTDIR\n";
        return 2;
    }
    const fs::path folder = argv[1];
    std::error_code ec;
    fs::create_directories(folder / "image", ec);
    std::vector<std::pair<std::string, TCanvas>> pictures;
    pictures.emplace_back("cursor.png", Cursor());
    pictures.emplace_back("body.png", SmallBody());
    pictures.emplace_back("eyes-open.png", SmallEyes(true));
    pictures.emplace_back("eyes-closed.png", SmallEyes(false));
    for (const auto& [person, name] : {std::pair{TPerson::Tsuki, "tsuki"}, std::pair{TPerson::Kaede, "kaede"}}) {
        const std::string prefix = name;
        pictures.emplace_back(prefix + "-body.png", PersonBody(person));
        pictures.emplace_back(prefix + "-eyes-open.png", PersonEyes(person, true));
        pictures.emplace_back(prefix + "-eyes-closed.png", PersonEyes(person, false));
    }
    pictures.emplace_back("window-frame.png", WindowFrame());
    pictures.emplace_back("name-plate.png", NamePlate());
    pictures.emplace_back("image/title.png", Title());
    pictures.emplace_back("image/garden-dusk.png", Garden(false));
    pictures.emplace_back("image/garden-night.png", Garden(true));
    for (const auto& [name, canvas] : pictures) {
        if (!canvas.Save(folder / name)) {
            std::cerr << "tsukimi-demo-art: " << (folder / name).string() << ": cannot be written\n";
            return 1;
        }
    }
    return 0;
}
