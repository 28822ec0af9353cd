// tsukimi-demo-art: draws the demo game's pictures (simple shapes and
// gradients, all our own) into PNG files.
//
//   tsukimi-demo-art OUTDIR
//
// Writes into OUTDIR the animation pictures: cursor.png (the click-wait
// cursor); body.png, eyes-open.png, eyes-closed.png (the small character);
// tsuki-body.png, tsuki-eyes-open.png, tsuki-eyes-closed.png and the same
// for kaede (the two characters of the first scene); window-frame.png and
// name-plate.png (the message window); choice-plate.png, choice-glow.png,
// sys-plate.png and sys-glow.png (the buttons). Into OUTDIR/image/ the
// screen-sized stills: title.png, garden-dusk.png, garden-night.png. Into
// OUTDIR/log/ the backlog's frame.png, voice.png and the faces
// face-tsuki.png and face-kaede.png. Into OUTDIR/fileselect/ the save and
// load screens' pictures: panel-save.png, panel-load.png, slot.png,
// slot-lit.png, slot-selected.png, button.png, button-lit.png, the labels
// label-NAME.png, nodata.png and new.png. For the lantern chapter:
// lantern-paper.png, lantern.obj and lantern.mtl, and the fireflies'
// frames fireflies/NN.png. For the notebook chapter: image/moon.png and
// image/star.png.
// Exit status 0 on success; otherwise one line on standard error naming
// the file.
#include "Pictures.h"

#include "../common/ToolMain.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace demoart;

namespace {

const char* const Usage = "usage: tsukimi-demo-art OUTDIR\n"
                          "       tsukimi-demo-art --help | --version\n"
                          "  draws the demo game's pictures into OUTDIR (made when missing)\n";

int Draw(const std::vector<std::string>& args)
{
    if (args.size() != 1) throw tsukimi::tools::UsageError{"needs OUTDIR"};
    const fs::path folder = args[0];
    std::error_code ec;
    for (const char* sub : {"image", "log", "fileselect"}) {
        fs::create_directories(folder / sub, ec);
        if (ec) throw tsukimi::tools::ToolError{(folder / sub).string() + ": cannot be created"};
    }
    std::vector<std::pair<std::string, TCanvas>> pictures;
    pictures.emplace_back("cursor.png", Cursor());
    pictures.emplace_back("body.png", SmallBody());
    pictures.emplace_back("eyes-open.png", SmallEyes(true));
    pictures.emplace_back("eyes-closed.png", SmallEyes(false));
    for (const auto& [person, name] :
         {std::pair{TPerson::Tsuki, "tsuki"}, std::pair{TPerson::Kaede, "kaede"}}) {
        const std::string prefix = name;
        pictures.emplace_back(prefix + "-body.png", PersonBody(person));
        pictures.emplace_back(prefix + "-eyes-open.png", PersonEyes(person, true));
        pictures.emplace_back(prefix + "-eyes-closed.png", PersonEyes(person, false));
    }
    pictures.emplace_back("window-frame.png", WindowFrame());
    pictures.emplace_back("name-plate.png", NamePlate());
    pictures.emplace_back("choice-plate.png", ChoicePlate());
    pictures.emplace_back("choice-glow.png", ButtonHalo(false));
    pictures.emplace_back("sys-plate.png", SystemPlate());
    pictures.emplace_back("sys-glow.png", ButtonHalo(true));
    pictures.emplace_back("log/frame.png", LogFrame());
    pictures.emplace_back("log/voice.png", VoiceIcon());
    pictures.emplace_back("log/face-tsuki.png", PersonFace(TPerson::Tsuki));
    pictures.emplace_back("log/face-kaede.png", PersonFace(TPerson::Kaede));
    pictures.emplace_back("fileselect/panel-save.png", FilePanel("SAVE"));
    pictures.emplace_back("fileselect/panel-load.png", FilePanel("LOAD"));
    for (int look = 0; look < 3; ++look)
        pictures.emplace_back(std::string("fileselect/slot") +
                                  (look == 0   ? ""
                                   : look == 1 ? "-lit"
                                               : "-selected") +
                                  ".png",
                              SlotPlate(look));
    pictures.emplace_back("fileselect/button.png", FileButton(false));
    pictures.emplace_back("fileselect/button-lit.png", FileButton(true));
    for (const auto& [name, text] : {std::pair{"page1", "PAGE 1"}, std::pair{"page2", "PAGE 2"},
                                     std::pair{"open", "OPEN"}, std::pair{"delete", "DELETE"},
                                     std::pair{"unselect", "UNSELECT"}, std::pair{"back", "BACK"}})
        pictures.emplace_back(std::string("fileselect/label-") + name + ".png",
                              FileButtonLabel(text));
    pictures.emplace_back("fileselect/nodata.png", EmptySlotPicture());
    pictures.emplace_back("fileselect/new.png", NewestBadge());
    pictures.emplace_back("image/title.png", Title());
    pictures.emplace_back("image/garden-dusk.png", Garden(false));
    pictures.emplace_back("image/garden-night.png", Garden(true));
    pictures.emplace_back("image/moon.png", Moon());
    pictures.emplace_back("image/star.png", Star());
    pictures.emplace_back("lantern-paper.png", LanternPaper());
    fs::create_directories(folder / "fireflies", ec);
    constexpr int FireflyFrames = 24;
    for (int i = 0; i < FireflyFrames; ++i) {
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        pictures.emplace_back("fireflies/" + number + ".png", Fireflies(i, FireflyFrames));
    }
    if (!WriteLanternObj(folder))
        throw tsukimi::tools::ToolError{(folder / "lantern.obj").string() + ": cannot be written"};
    for (const auto& [name, canvas] : pictures) {
        if (!canvas.Save(folder / name))
            throw tsukimi::tools::ToolError{(folder / name).string() + ": cannot be written"};
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return tsukimi::tools::RunTool("tsukimi-demo-art", Usage, argc, argv, {{"", Draw}});
}
