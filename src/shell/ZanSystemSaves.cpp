// Saving and loading the player asks for outside the save screens: quick
// save, quick load, the select load and the scene return.
#include "shell/ZanSystem.h"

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
    if (!gameScript_->SaveGame(NextQuickSaveName()))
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
