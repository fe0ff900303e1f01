// grv::IBriefScene, the level confirmation a story location's menu offers its scene, and
// grv::BriefMenu, the menu of a story location and of a cut-scene: the character dialog
// (grv::CutsceneMenu) with the location window "brief" ("store/gui/game_brief.ui", its button
// "exit") and the question whether to play a level ("confirmation", shared with the dialog's
// skip question). While a cut-scene's dialog is up (setDialogActive, askSkip), the
// confirmation's buttons answer the skip question instead. Main thread.
#pragma once

#include "ui/cutscene_menu.h"

namespace ruvo::GUI {
class Label;
}

namespace grv {

// The level question into the confirmation's label: the level's name key is localised once
// by the label, and that name goes into the question as it reads.
void writeLevelQuestion(ruvo::GUI::Label& question, const char* levelKey);

class IBriefScene {
public:
    virtual ~IBriefScene() = default;
    // OK was pressed in the level confirmation.
    virtual bool isConfirmed() = 0;
    virtual bool isConfirmationOpen() = 0;
    // Opens the question for the level of that name key ("$level_..."); null closes it and
    // returns to the menu's own window.
    virtual void showConfirmation(const char* levelKey) = 0;
};

class BriefMenu : public CutsceneMenu, public IBriefScene {
public:
    explicit BriefMenu(GameController* controller);

    // The dialog's layouts, then the location window and the confirmation.
    void load() override;
    // "exit" leaves the location (GAME_STATUS_EXIT on top of the status stack); OK and Cancel
    // answer the level confirmation unless a cut-scene owns it; the rest is the dialog's.
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;

    // The location window (once, after the location has loaded).
    void showBrief();
    // A cut-scene starts (the bars grow in) or ends (the bars retract and the screen fades).
    void setDialogActive(bool active);
    // Escape during a cut-scene: the skip question.
    void askSkip();

    bool isConfirmed() override { return confirmed; }
    bool isConfirmationOpen() override { return confirmationOpen; }
    void showConfirmation(const char* levelKey) override;

    bool isCutsceneActive() const { return cutsceneActive; }

protected:
    bool confirmed = false;
    bool confirmationOpen = false;
    bool cutsceneActive = false;
};

} // namespace grv
