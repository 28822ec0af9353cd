// Saving and loading the player asks for outside the save screens: quick
// save, quick load, the select load and the scene return.
#include "shell/ZanSystem.h"

#include "data/GameData.h"
#include "data/SettingsText.h"
#include "shell/QuickLoadForm.h"
#include "shell/SystemData.h"
#include "shell/SystemDialogs.h"

namespace tsukimi {

void TZanSystem::QuickSave()
{
    // The quick-save slots come with the save screens' layout; without the
    // layout the game's own label handles it.
    if (!DataExists || !DataExists("System\\QuickSaveLoad\\Layout.dat")) {
        CallSystemLabel("@@QUICKSAVE");
        return;
    }
    // A save the player asked for says so when it fails.
    const std::string file = NextQuickSaveName();
    if (parts_.TextLog) parts_.TextLog("quicksave " + file);
    if (!gameScript_->SaveGame(file))
        env_.Dialogs.ShowDialog1("", Message("WriteSaveFileError"), Message("OK"));
    gameScript_->SetAfterLoadLabel("*OnQuickSave");
    SetMode(5);
    gameScript_->RequestRedraw();
}

void TZanSystem::QuickLoad()
{
    if (!DataExists || !DataExists("System\\QuickSaveLoad\\Layout.dat")) {
        CallSystemLabel("@@QUICKLOAD");
        return;
    }
    const std::string file = ChooseQuickLoad();
    if (parts_.TextLog) parts_.TextLog("quickload " + (file.empty() ? std::string("none") : file));
    if (!file.empty() && gameScript_->LoadGame(file))
        gameScript_->SetAfterLoadLabel("*OnQuickLoad");
    SetMode(5);
    gameScript_->RequestRedraw();
}

std::string TZanSystem::ChooseQuickLoad()
{
    TSettingsText layout;
    if (env_.Data) {
        if (auto bytes = env_.Data->LoadData(std::string(TQuickLoadForm::LayoutFile)))
            layout = TSettingsText(
                std::string_view(reinterpret_cast<const char*>(bytes->Data()), bytes->Size()));
    }
    TQuickLoadForm form(layout, *env_.Platform.files,
                        static_cast<uint32_t>(env_.Settings.Game.CodeKey),
                        std::max(env_.Settings.Game.QuickSaveCount, 1));
    input_.Clear();
    env_.Platform.modal->Run(form);
    return form.Chosen();
}

// The choice says what to do: the save labels save, the load labels load
// (a load whose file has gone says so and leaves the game as it is). A save
// the player asked for says so when it fails.
void TZanSystem::FinishFileselect(TSystemScreen& screen)
{
    const std::string file = screen.ChosenFile(), label = screen.ChosenLabel();
    const bool save = label == "*OnSave" || label == "*OnQuickSave";
    screen.Close();
    if (save) {
        if (!gameScript_->SaveGame(file))
            env_.Dialogs.ShowDialog1("", Message("WriteSaveFileError"), Message("OK"));
        gameScript_->SetAfterLoadLabel(label);
    } else if (gameScript_->LoadGame(file)) {
        gameScript_->SetAfterLoadLabel(label);
    }
    SetMode(5);
    gameScript_->RequestRedraw();
}

void TZanSystem::SelectLoad()
{
    if (!gameScript_->SaveFileExists("SelectSaveData.svd"))
        return;
    const int yes = env_.Dialogs.ShowDialog2("", Message("SelectLoad_Text"), Message("SelectLoad_Yes"),
                                             Message("SelectLoad_no"));
    if (yes != 1)
        return;
    gameScript_->LoadGame("SelectSaveData.svd");
    SetMode(5);
    gameScript_->RequestRedraw();
    gameScript_->SetAfterLoadLabel("*OnSelectLoad");
}

void TZanSystem::SceneReturn()
{
    if (!gameScript_->SceneReturnPossible())
        return;
    gameScript_->SceneReturn();
    SetMode(5);
    gameScript_->RequestRedraw();
    gameScript_->SetAfterLoadLabel("*OnSceneReturn");
}

} // namespace tsukimi
