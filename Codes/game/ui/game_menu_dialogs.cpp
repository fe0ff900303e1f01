// The in-game menu's dialogs as the level's status machine opens and closes them: the goals,
// results and achievements popups, the four confirmations, the pause, options, help and shop
// windows, the collection slots and the tutorial dialog. None opens the next window itself: a
// closing dialog sets a game status and the status machine shows what follows.
#include "ui/game_menu.h"

#include "core/string_utils.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_status.h"
#include "gameplay/game_ui_callback.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/list.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "resource/locale_manager.h"
#include "ui/collections.h"
#include "ui/game_menu_parts.h"
#include "ui/help_achieve.h"
#include "ui/help_animals.h"
#include "ui/icon_tables.h"
#include "ui/key_tables.h"
#include "ui/popup.h"

#include <algorithm>
#include <array>

namespace grv {

namespace {

using ruvo::GUI::Control;
using namespace menuparts;

// The templates are loaded once for each row added, and the row's window is named "item_" plus the
// goal's uid or the achievement's index.
constexpr const char* kGoalsItemLayout = "store/gui/goals_item_tmpl.ui";
constexpr const char* kAchievementItemLayout = "store/gui/result_achievements_list_item_tmpl.ui";
// The goals' rows and the achievements' rows, as fractions of their list.
constexpr float kGoalItemWidth = 0.16304f;
// At these sizes six goals fill a line (6 x 0.16304 = 0.978 of the width), and a second line would
// not fit in the height. An achievement takes a full line, and three of them fill 3 x 0.27324 =
// 0.82 of the height.
constexpr float kGoalItemHeight = 0.81372f;
constexpr float kAchievementItemWidth = 1.0f;
constexpr float kAchievementItemHeight = 0.27324f;
constexpr std::int32_t kTableCentre = 2;

// The level indices (0-based) that run a tutorial.
constexpr std::array<std::int32_t, 5> kTutorialLevels = {0, 1, 2, 3, 6};

// Who gives a level's goals and hears its results, by the level index.
struct Giver {
    // Inclusive: a giver serves from the level after the previous row's last one up to this one.
    std::int32_t lastLevel;
    // Becomes the end of the text keys built by giverKey, so it has to match the names used in the
    // locale's keys.
    const char* name;
    std::int32_t icon; // 0: the player's avatar picture
};
// Must stay in ascending order of lastLevel, because giverOf takes the first row that reaches the
// level. Index 12 passes over 6 and 11 and stops at 18, the "gma_gpa" row; index 19 is the single
// level of "trader".
constexpr std::array<Giver, 9> kGivers = {{
    {6, "kolesik", 516},
    {11, "player", 0},
    {18, "gma_gpa", 501},
    {19, "trader", 508},
    {34, "chef", 507},
    {49, "mayor", 506},
    {64, "conditer", 505},
    {79, "wiseman", 504},
    {89, "alien", 509},
}};
// Avatars 0 to 5 give the icons 510 to 515. The next id, 516, is already the "kolesik" row's icon,
// so raising kAvatarCount alone would show that portrait for a player.
constexpr std::int32_t kPlayerIconBase = 510;
constexpr std::int32_t kAvatarCount = 6;

// Walks the table from the top and returns a pointer into it, so the result stays valid for the
// whole run. It is null for a negative index and for one above 89; callers then leave the giver's
// text and portrait as they were.
const Giver* giverOf(std::int32_t levelIndex) {
    if (levelIndex < 0)
        return nullptr;
    for (const Giver& giver : kGivers)
        if (levelIndex <= giver.lastLevel)
            return &giver;
    return nullptr;
}

// The giver's portrait; a player with an avatar outside the six outfits gets none.
void setGiverIcon(Control* control, const Giver& giver) {
    std::int32_t id = giver.icon;
    if (id == 0) {
        const std::int32_t avatar = ProfileManager::getInstance().getAvatar();
        // Leaving here does not clear the control: whatever picture it already holds stays.
        if (avatar < 0 || avatar >= kAvatarCount)
            return;
        id = kPlayerIconBase + avatar;
    }
    applyNpcIcon(id, dynamic_cast<ruvo::GUI::Image*>(control));
}

// Builds a locale key with its leading "$". The kind "goals" with "chef" gives "$goals_text_chef";
// the kind "results" with the medal "gold" gives "$results_text_chef_gold".
std::u16string giverKey(const char* kind, const Giver& giver, const char* medal = nullptr) {
    std::string key = std::string("$") + kind + "_text_" + giver.name;
    if (medal)
        key += std::string("_") + medal;
    return ruvo::toWString(key);
}

// Null both for a missing control and for one that is not a list, so one test at the caller covers
// the two cases.
ruvo::GUI::List* asList(Control* control) {
    return dynamic_cast<ruvo::GUI::List*>(control);
}

} // namespace

// --- The goals popup ----------------------------------------------------------------------

void GameMenu::showGoals(std::int32_t mode) {
    record("showGoals", mode);
    // A repeated call with the mode already up does nothing, so the rows are not rebuilt and the
    // status is not set again. Code that wants the popup refilled has to put goalsMode back to 0
    // first.
    if (mode == goalsMode)
        return;
    goalsMode = mode;
    auto* popup = dynamic_cast<Popup*>(findGameplayControl("popup-goals"));
    // Hidden whatever the mode, then shown again at the end for a mode other than 0. Mode 0
    // therefore just closes the popup and sets no status; its callers in clickPopupButton set one
    // themselves.
    setShown(popup, false);
    if (mode == 1) {
        controller->setStatus(GAME_STATUS_GOALS_SCREEN);
        if (ruvo::GUI::List* list = asList(findGameplayControl("goals-list-goals"))) {
            // The rows of an earlier opening must go first, or the goals would be listed twice.
            list->DeleteAll();
            list->SetTableAlign(kTableCentre);
            list->SetGridLayout();
            list->SetColumnWidth(kGoalItemWidth);
            list->SetRowHeight(kGoalItemHeight);
            for (const Goal& goal : ProfileManager::getInstance().getGoals())
                addGoalItem(list, goal.uid, goal.target);
        }
        // The two buttons lead to different places: "ok" goes on to the collections screen, while
        // "continue" returns to play. Mode 1 offers the first and mode 2 the second.
        setShown(findGameplayControl("goals-button-continue"), false);
        setShown(findGameplayControl("goals-button-ok"), true);
        setLabel(findGameplayControl("goals-time"), clockText(controller->goldTime, "%M:%S"));
        if (const Giver* giver = giverOf(ProfileManager::getInstance().getCurrentLevelIndex())) {
            setKeyLabel(findGameplayControl("goals-giver-text"), giverKey("goals", *giver));
            setGiverIcon(findGameplayControl("goals-giver-icon"), *giver);
        }
        // The close button asks whether to leave the level (GAME_STATUS_CONFIRM_GOALS_EXIT), which
        // is offered in mode 1 and taken away in mode 2.
        if (popup)
            popup->setCloseButtonShown(true);
        if (hudManager->findEntry("gameplay"))
            hudManager->switchMenu("gameplay");
    } else if (mode == 2) {
        // The same popup over a level under way. The rows, the gold time and the giver are not
        // touched here, so it shows what mode 1 last filled in.
        controller->setStatus(GAME_STATUS_GOALS_PAUSE);
        setShown(findGameplayControl("goals-button-continue"), true);
        setShown(findGameplayControl("goals-button-ok"), false);
        if (popup)
            popup->setCloseButtonShown(false);
    }
    if (mode != 0)
        setShown(popup, true);
}

// Makes one row from the template and hands it to the list. A goal with uid 0 still gets its row
// with the three parts hidden, so it takes up a cell and the goals after it keep their places.
void GameMenu::addGoalItem(Control* list, std::int32_t uid, std::int32_t count) {
    ruvo::GUI::List* goals = asList(list);
    if (!goals)
        return;
    const std::string name = "item_" + std::to_string(uid);
    ruvo::GUI::Window* item = hudManager->loadTemplateWindow(kGoalsItemLayout, name.c_str(), this);
    if (!item)
        return; // the manager logged the file
    item->SetParent(goals->GetContainer());
    // The same fractions as the list's column and row, so the item fills its cell; change them
    // together.
    item->SetWidth(kGoalItemWidth);
    item->SetHeight(kGoalItemHeight);
    ruvo::GUI::Container* parts = item->GetContainer();
    Control* countLabel = parts->FindChild("goalitem-count");
    Control* nameLabel = parts->FindChild("goalitem-name");
    Control* icon = parts->FindChild("goalitem-icon");
    if (uid == 0) {
        for (Control* part : {countLabel, nameLabel, icon})
            setShown(part, false);
    } else {
        setLabel(countLabel, ruvo::toWString(std::to_string(count)));
        setKeyLabel(nameLabel, entityNameKey(uid));
        setImage(icon, getEntityIcon(uid));
    }
    goals->AddItem(item);
}

// --- Results and achievements -------------------------------------------------------------

void GameMenu::showResults(bool show) {
    record("showResults", show);
    Control* popup = findGameplayControl("popup-results");
    // Nothing happens when the popup is missing or already in the wanted state. With a missing
    // popup the results status is not set either.
    if (!popup || popup->IsVisible() == show)
        return;
    popup->SetVisible(show);
    // Hiding stops here without a status: the results' "ok" button sets
    // GAME_STATUS_ACHIEVES_SCREEN after this call.
    if (!show)
        return;
    setLabel(findGameplayControl("results-time"), clockText(levelTime(), "%H:%M:%S"));
    const std::int32_t medal = ProfileManager::getInstance().getLastMedal();
    static constexpr const char* kFaces[] = {"store/textures/ui/timer_plain_small",
                                             "store/textures/ui/timer_silver_small",
                                             "store/textures/ui/timer_gold_small"};
    static constexpr const char* kMedals[] = {"nomedal", "silver", "gold"};
    // A medal outside 0 to 2 counts as 0, which keeps the index inside both tables. Medal 2 picks
    // the gold face and the "gold" ending of the giver's text key, and -1 picks the plain face and
    // "nomedal".
    const std::size_t m = medal >= 0 && medal <= 2 ? std::size_t(medal) : 0;
    setImage(findGameplayControl("timeback"), kFaces[m]);
    // resultItems is the number of the next free panel, starting at 1, so a value below 2 means
    // that no item was added. The items have to be added before the results are shown, or the "no
    // collections" label appears beside them.
    const bool noCollections = resultItems < 2;
    setShown(findGameplayControl("image-back"), noCollections);
    setShown(findGameplayControl("label-nocollections"), noCollections);
    if (const Giver* giver = giverOf(ProfileManager::getInstance().getCurrentLevelIndex())) {
        setKeyLabel(findGameplayControl("results-giver-text"),
                    giverKey("results", *giver, kMedals[m]));
        setGiverIcon(findGameplayControl("results-giver-icon"), *giver);
    }
    controller->setStatus(GAME_STATUS_RESULTS_SCREEN);
}

// Starts a new set of results: the next item goes to panel 1 again, and the parts of both panels
// are hidden until addResultCollectionItem fills them.
void GameMenu::hideResultCollectionItems() {
    resultItems = 1;
    for (const char* name : {"collection-item-1", "collection-item-2", "collection-text-1",
                             "collection-text-2", "collection-text-1-name",
                             "collection-text-2-name", "collection-panel-1", "collection-panel-2"})
        setShown(findGameplayControl(name), false);
}

void GameMenu::addResultCollectionItem(std::int32_t item) {
    record("addResultCollectionItem", item);
    // The number doubles as the ending of the controls' names: the first item fills
    // "collection-item-1" and its companions, the second those ending in 2.
    if (resultItems == 1 || resultItems == 2) {
        const std::string n = std::to_string(resultItems);
        Control* icon = findGameplayControl(("collection-item-" + n).c_str());
        Control* text = findGameplayControl(("collection-text-" + n).c_str());
        Control* setName = findGameplayControl(("collection-text-" + n + "-name").c_str());
        setImage(icon, getCollectionItemIcon(item));
        setKeyLabel(text, collectionItemKey(item));
        // Items are numbered from 1 in sets of five, so the set is (item - 1) / 5 + 1: items 1 to
        // 5 belong to set 1, item 6 to set 2 and item 85 to set 17.
        if (auto* label = dynamic_cast<ruvo::GUI::Label*>(setName)) {
            // The set's name in brackets: the key's text, put in as it stands.
            const std::u16string key = collectionSetKey((item - 1) / 5 + 1);
            // The locale is asked for the key without its "$". A key without that sign, or one of
            // a single character, is shown as it is.
            const std::u16string setText =
                key.size() > 1 && key[0] == u'$'
                    ? ruvo::LocaleManager::getInstance().getStringW(ruvo::toString(key.substr(1)))
                    : key;
            label->SetTextWithLiteralsF(u"(%s)", setText.c_str());
        }
        for (Control* part :
             {icon, text, setName, findGameplayControl(("collection-panel-" + n).c_str())})
            setShown(part, true);
    }
    // A third item is counted but has no panel.
    ++resultItems;
}

// Shows the popup and leaves its list alone, so the rows come from separate calls to
// addAchievementResult. Its close button ends the level through quitLevel.
void GameMenu::showAchievementsResult() {
    record("showAchievementsResult");
    setShown(findGameplayControl("achievements-result-popup"), true);
}

void GameMenu::clearAchievementResults() {
    record("clearAchievementResults");
    emptyAchievementList();
}

// Does the emptying for clearAchievementResults without a record() call of its own; a missing list
// is passed over.
void GameMenu::emptyAchievementList() {
    if (ruvo::GUI::List* list = asList(findGameplayControl("achievements-list")))
        list->DeleteAll();
}

// Adds one row to whatever the list holds already. Rows of an earlier level stay unless
// clearAchievementResults was called, and the same index given twice makes two rows.
void GameMenu::addAchievementResult(std::int32_t index) {
    record("addAchievementResult", index);
    ruvo::GUI::List* list = asList(findGameplayControl("achievements-list"));
    if (!list)
        return;
    // The grid is set up again for each row, so the first row needs no preparation by the caller.
    list->SetColumnWidth(kAchievementItemWidth);
    list->SetRowHeight(kAchievementItemHeight);
    list->SetGridLayout();
    const std::string name = "item_" + std::to_string(index);
    ruvo::GUI::Window* item =
        hudManager->loadTemplateWindow(kAchievementItemLayout, name.c_str(), this);
    if (!item)
        return; // the manager logged the file
    item->SetParent(list->GetContainer());
    ruvo::GUI::Container* parts = item->GetContainer();
    setKeyLabel(parts->FindChild("achievement-text"), achievementNameKey(index));
    setImage(parts->FindChild("achievement-image"), getAchievementIcon(index));
    list->AddItem(item);
}

// --- Confirmations ------------------------------------------------------------------------

void GameMenu::openConfirmation(std::int32_t kind, const char16_t* question) {
    // Without the "confirmation" window the call ends before confirmKind changes, so no question
    // is left waiting for an answer.
    const ruvo::GUI::Scheme::Entry* entry = hudManager->findEntry("confirmation");
    if (!entry || !entry->window)
        return;
    // The outer window and the box inside it have separate containers. This menu is made the
    // handler of both, so that the buttons' clicks reach onEvent wherever they sit.
    entry->window->GetContainer()->SetHandler(this);
    auto* box =
        dynamic_cast<ruvo::GUI::Window*>(findInWindow("confirmation", "confirmation-window"));
    if (box)
        box->GetContainer()->SetHandler(this);
    // The window also has a single "okone" button; a question here needs two answers, so that one
    // is hidden and the ok and cancel pair is shown.
    setShown(findInWindow("confirmation", "button-okone-confirmation"), false);
    setShown(findInWindow("confirmation", "button-ok-confirmation"), true);
    setShown(findInWindow("confirmation", "button-cancel-confirmation"), true);
    setKeyLabel(findInWindow("confirmation", "text-confirmation"), question);
    // Kept for answerConfirmation, which picks the action by it: 1 leaves from the pause, 2 leaves
    // from the goals, 3 restarts, 5 restarts for the tutorial.
    confirmKind = kind;
    setShown(box, true);
    hudManager->switchMenu("confirmation");
}

// Does not hide the box; the status passed in decides which window follows. With confirmKind back
// at 0, a further click on either answer does nothing.
void GameMenu::closeConfirmation(std::int32_t status) {
    confirmKind = 0;
    controller->setStatus(status);
}

void GameMenu::showExitConfirmation(bool show) {
    record("showExitConfirmation", show);
    if (show)
        openConfirmation(1, u"$exit_confirm");
    else
        closeConfirmation(GAME_STATUS_TO_PAUSE);
}

// The same question as showExitConfirmation, and "ok" leads to the same GAME_STATUS_TO_EXIT. The
// separate kind exists for "cancel", which returns to the goals here and to the pause there.
void GameMenu::showGoalsExitConfirmation(bool show) {
    record("showGoalsExitConfirmation", show);
    // Forgotten, so that the goals popup shows again after the question.
    goalsMode = 0;
    if (show)
        openConfirmation(2, u"$exit_confirm");
    else
        closeConfirmation(GAME_STATUS_GOALS_SCREEN);
}

void GameMenu::showRestartConfirmation(bool show) {
    record("showRestartConfirmation", show);
    if (show)
        openConfirmation(3, u"$level_restart_confirm");
    else
        closeConfirmation(GAME_STATUS_TO_PAUSE);
}

// Reached from acceptOptions. Declining goes back to the options, after answerConfirmation has
// switched the tutorial off again.
void GameMenu::showTutorialRestartConfirmation(bool show) {
    record("showTutorialRestartConfirmation", show);
    if (show)
        openConfirmation(5, u"$restart_lvl_tutor");
    else
        closeConfirmation(GAME_STATUS_OPTIONS);
}

// --- Pause, options, help, shop -----------------------------------------------------------

void GameMenu::showPause(bool show) {
    record("showPause", show);
    // Cleared on both paths: left set, it would make the next showOptions(true) return at once and
    // the options would not open.
    optionsShown = false;
    setShown(findInWindow("pause", "popup-pause"), show);
    const char* window = show ? "pause" : "gameplay";
    if (hudManager->findEntry(window))
        hudManager->switchMenu(window);
}

void GameMenu::showOptions(bool show) {
    record("showOptions", show);
    if (show) {
        // The guard also protects tutorialOnAtOptions: a second call while the window is open
        // would overwrite it with a setting the player has just changed.
        if (optionsShown)
            return;
        optionsShown = true;
        setShown(findInWindow("options", "options-button-credits"), false);
        setShown(findInWindow("options", "popup-options"), true);
        // The tutorial setting as it was when the window opened; acceptOptions compares the
        // present one with it.
        tutorialOnAtOptions = !ProfileManager::getInstance().getTutorialOff();
        if (hudManager->findEntry("options"))
            hudManager->switchMenu("options");
        return;
    }
    optionsShown = false;
    setShown(findInWindow("options", "popup-options"), false);
    // Closing goes back to the pause popup directly. The status is left to closeOptions.
    setShown(findInWindow("pause", "popup-pause"), true);
    if (hudManager->findEntry("pause"))
        hudManager->switchMenu("pause");
}

void GameMenu::closeOptions() {
    record("closeOptions");
    showOptions(false);
    controller->setStatus(GAME_STATUS_PAUSE);
}

// Closes the options first, so that the restart question's status is set after GAME_STATUS_PAUSE
// and not replaced by it.
void GameMenu::acceptOptions() {
    record("acceptOptions");
    closeOptions();
    const ProfileManager& profile = ProfileManager::getInstance();
    const std::int32_t level = profile.getCurrentLevelIndex();
    const bool tutorialLevel =
        std::find(kTutorialLevels.begin(), kTutorialLevels.end(), level) != kTutorialLevels.end();
    // Asks about a restart when the tutorial was off at opening, is on now, and the level has one.
    // Switching it on at index 3 brings the question; at index 4 it does not, and neither does
    // switching it off.
    if (tutorialLevel && !tutorialOnAtOptions && !profile.getTutorialOff())
        controller->setStatus(GAME_STATUS_CONFIRM_TUTORIAL_RESTART);
}

ruvo::GUI::Control* GameMenu::findOptionsControl(const char* name) {
    return findInWindow("options", name);
}

void GameMenu::showHelp(bool show) {
    record("showHelp", show);
    if (show) {
        setShown(findInWindow("help", "popup-help"), true);
        if (hudManager->findEntry("help"))
            hudManager->switchMenu("help");
        return;
    }
    // Unlike showOptions, closing does not switch to the pause window here; it leaves that to the
    // status.
    controller->setStatus(GAME_STATUS_PAUSE);
    setShown(findInWindow("help", "popup-help"), false);
}

ruvo::GUI::Control* GameMenu::findHelpControl(const char* name) {
    return findInWindow("help", name);
}

// The window itself belongs to helpAnimals. This method adds the return to the pause, on closing
// and not on opening.
void GameMenu::showHelpAnimals(bool show) {
    record("showHelpAnimals", show);
    helpAnimals->show(show);
    if (!show)
        controller->setStatus(GAME_STATUS_PAUSE);
}

void GameMenu::showHelpAchieve(bool show) {
    record("showHelpAchieve", show);
    helpAchieve->show(show);
    if (!show)
        controller->setStatus(GAME_STATUS_PAUSE);
}

// Mode 0 returns to the level's window and modes 1 to 3 open the shop, passing the mode to its
// container. Another mode, or a missing shop window, changes no window, though shopMode has
// already taken the value.
void GameMenu::showShop(std::int32_t mode) {
    record("showShop", mode);
    shopMode = mode;
    if (mode == 0) {
        if (hudManager->findEntry("gameplay"))
            hudManager->switchMenu("gameplay");
        return;
    }
    const ruvo::GUI::Scheme::Entry* shop = hudManager->findEntry("shop");
    if (mode < 1 || mode > 3 || !shop || !shop->window)
        return;
    hudManager->switchMenu("shop");
    // Before the window's onShow, which reads it at the next render.
    shop->window->GetContainer()->SetHandlerMode(mode);
    if (ruvo::GUI::Control* popup = shop->window->GetContainer()->FindChild("shop_window"))
        popup->SetVisible(true);
}

// --- Collections --------------------------------------------------------------------------

void GameMenu::showCollectionsSlots(bool open, bool apply) {
    record("showCollectionsSlots", open, apply);
    collections->showSlots(open);
    // The apply status is set on closing with apply; closing without it, or opening, leaves the
    // status alone.
    if (!open && apply)
        controller->setStatus(GAME_STATUS_COLLECTIONS_SCREEN_APPLY);
}

// Meant to be called repeatedly while the collections are up: once their mode reads
// COLLECTIONS_CLOSED, the slots are closed and the choice applied.
void GameMenu::updateCollectionsScreen() {
    record("updateCollectionsScreen");
    if (collections->getMode() == COLLECTIONS_CLOSED)
        showCollectionsSlots(false, true);
}

// --- The tutorial dialog ------------------------------------------------------------------

void GameMenu::showTutorialText(const std::string& textKey, bool withNext) {
    record("showTutorialText", textKey, withNext);
    showHelperText(ruvo::toWString(textKey), withNext);
    // With a "next" button the dialog holds events back from the level. Without one, onEvent
    // passes them on as well, so the player can carry out what the text asks.
    controller->setStatus(withNext ? GAME_STATUS_TUTORIAL_DIALOG
                                   : GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
}

void GameMenu::showTutorialDialog(bool show) {
    record("showTutorialDialog", show);
    const GameStatus status = controller->getStatus();
    if (show) {
        dialogActive = true;
        // The dialog's own statuses are not saved. If a second text opens while the first is up,
        // savedStatus still names what ran before the dialog, and closing returns there instead of
        // to the dialog.
        if (status != GAME_STATUS_TUTORIAL_DIALOG && status != GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ)
            savedStatus = status;
    } else {
        // A restart asked for while the dialog was up must win, so the saved status is dropped
        // instead of being set over it.
        if (savedStatus != GAME_STATUS_NONE && status != GAME_STATUS_RESTART)
            controller->setStatus(savedStatus);
        else
            savedStatus = GAME_STATUS_NONE;
        // A skip question still open would outlive its dialog, so it is taken down as well.
        if (isConfirmationShown()) {
            dialogActive = false;
            showSkipConfirmation(false);
        }
    }
    showDialog(show);
}

// Both tests are needed: showTutorialDialog(false) clears dialogActive just when a skip question
// was open, so after an ordinary close it is the status that says the dialog has gone.
bool GameMenu::isDialogActive() const {
    const GameStatus status = controller->getStatus();
    return dialogActive &&
           (status == GAME_STATUS_TUTORIAL_DIALOG || status == GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
}

bool GameMenu::takeTutorialNext() {
    record("takeTutorialNext");
    return takeNextPressed();
}

bool GameMenu::takeSkipConfirmed() {
    record("takeSkipConfirmed");
    // The class name in front is essential: without it the method would call itself without end.
    return CutsceneMenu::takeSkipConfirmed();
}

} // namespace grv
