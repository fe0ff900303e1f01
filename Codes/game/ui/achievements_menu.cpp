// The player-farm hub menu.
#include "ui/achievements_menu.h"

#include "core/device_manager.h"
#include "gameplay/game_controller.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "ui/collections.h"
#include "ui/customization.h"
#include "ui/help_achieve.h"
#include "ui/help_animals.h"
#include "ui/hint.h"
#include "ui/popup.h"

#include <cstring>

namespace grv {

using ruvo::GUI::Container;
using ruvo::GUI::Control;
using ruvo::GUI::MenuManager;
using ruvo::GUI::Window;

namespace {

// Both layouts go into the hub's own manager, whose active window is either the farm or the level
// question. The names below must match those inside the layouts: a window that isn't found makes
// farmSwitchTo() do nothing, and the lookups in load() and onUpdate() are skipped without an
// error.
constexpr const char* kFarmLayout = "store/gui/player_farm.ui";
constexpr const char* kConfirmationLayout = "store/gui/confirmation.ui";
constexpr const char* kFarmWindow = "player-farm";
constexpr const char* kConfirmationWindow = "confirmation";
constexpr const char* kConfirmationPopup = "confirmation-window";

// A null on either side counts as no match, even against another null, so onEvent() can pass on a
// sender that has no name.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Null covers both an unknown name and an entry that has no window, so callers need a single test.
Window* windowOf(MenuManager& manager, const char* name) {
    const ruvo::GUI::Scheme::Entry* entry = manager.findEntry(name);
    return entry ? entry->window : nullptr;
}

} // namespace

AchievementsMenu::AchievementsMenu(IMainMenu* owner_, GameController* controller_)
    : CutsceneMenu(controller_), owner(owner_) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    farmManager = new MenuManager(&device, static_cast<std::int32_t>(device.getWidth()),
                                  static_cast<std::int32_t>(device.getHeight()));
    farmManager->setGameSkin();
    collections = new Collections(controller_);
    helpAnimals = new HelpAnimals(nullptr, nullptr);
    helpAchieve = new HelpAchieve(nullptr, nullptr);
    customization = new Customization();
}

AchievementsMenu::~AchievementsMenu() {
    // The windows (and the bubble in "player-farm") go with the manager, before the screens
    // whose handlers they name.
    delete farmManager;
    delete customization;
    delete helpAchieve;
    delete helpAnimals;
    delete collections;
}

void AchievementsMenu::load() {
    ProfileManager& profile = ProfileManager::getInstance();
    if (!profile.getHintsOff() && !profile.isHelpNotificationDone(1))
        profile.markHelpShown(1);

    CutsceneMenu::load();

    farmManager->onApplicationInit();
    farmManager->loadMenu(kFarmLayout, this);
    farmManager->loadMenu(kConfirmationLayout, this);
    // This has to follow loadMenu(), since farmSwitchTo() ignores a window the manager doesn't
    // know yet.
    farmSwitchTo(kFarmWindow);

    collections->load();
    helpAnimals->load();
    // Hidden at once to agree with currentSubScreen, which starts at FARM_SCREEN_NONE.
    helpAnimals->show(false);
    helpAchieve->load();
    helpAchieve->show(false);
    customization->load();

    // A second load() keeps the bubble it already has. Without the farm window none is made, which
    // is why hideHint() tests for null. The container holds the bubble as a child, so the
    // destructor here doesn't delete it.
    if (!hint) {
        if (Window* farm = windowOf(*farmManager, kFarmWindow)) {
            Container* container = farm->GetContainer();
            hint = new Hint(container);
            hint->SetVisible(false);
            container->AddChild(hint);
            hint->setLayout(kHintLayout);
        }
    }
}

void AchievementsMenu::onShow() {
    helpAnimals->buildPage();
    helpAnimals->select(1);
}

void AchievementsMenu::render() {
    // The farm manager's render calls onUpdate() for its window, so the open sub-screen is polled
    // before the sub-screens below take their own step. If one closes itself while rendering, the
    // hub notices on the next frame.
    farmManager->render();
    collections->render();
    helpAnimals->render();
    helpAchieve->render();
    customization->render();
    CutsceneMenu::render();
}

void AchievementsMenu::onUpdate(Container* window) {
    // Both managers' renders call this: each part runs once a frame, for its own manager's
    // window. The collections step their notifications and spin in their own render.
    if (!window || window != farmManager->getActive()) {
        CutsceneMenu::onUpdate(window);
        return;
    }
    helpAchieve->onUpdate(window);
    // Polling is needed because a sub-screen's own close button doesn't call back into the hub.
    // For example, with code 2 open, the list's close button sets the collections' mode to
    // COLLECTIONS_CLOSED; the next pass gets false from isStillOpen(), sets the code to 0 and
    // shows "exit" again in the same call.
    if (currentSubScreen != FARM_SCREEN_NONE) {
        subScreenOpen = isStillOpen(currentSubScreen);
        if (!subScreenOpen)
            currentSubScreen = FARM_SCREEN_NONE;
    }
    // The farm window is looked up by name rather than taken from the argument, because the active
    // window may be the confirmation.
    if (Window* farm = windowOf(*farmManager, kFarmWindow))
        if (Control* exit = farm->GetContainer()->FindChild("exit"))
            exit->SetVisible(!subScreenOpen);
}

bool AchievementsMenu::isStillOpen(std::int32_t code) const {
    // Codes 2 and 3 share a test because the collections keep one mode for all their windows.
    // Every mode but COLLECTIONS_CLOSED counts as open, including the item list reached from the
    // exchange and the running spin. Going back from that list passes through COLLECTIONS_CLOSED,
    // but within one handler, so the poll doesn't see it.
    switch (code) {
    case FARM_SCREEN_ACHIEVEMENTS:
        return helpAchieve->isShown();
    case FARM_SCREEN_COLLECTION_LIST:
    case FARM_SCREEN_COLLECTION_EXCHANGE:
        return collections->getMode() != COLLECTIONS_CLOSED;
    case FARM_SCREEN_ANIMALS:
        return helpAnimals->isShown();
    case FARM_SCREEN_CUSTOMIZATION:
        return customization->isShown();
    default:
        return false;
    }
}

// --- Pointer input ------------------------------------------------------------------------

template <class Call> bool AchievementsMenu::toSubScreen(Call call) {
    // Only the screen named by currentSubScreen gets the call, so a closed screen receives no
    // pointer input even though render() still visits it. The callers' lambdas take a
    // MenuHandler&, which lets one lambda serve all four classes.
    switch (currentSubScreen) {
    case FARM_SCREEN_ACHIEVEMENTS:
        return call(*helpAchieve);
    case FARM_SCREEN_COLLECTION_LIST:
    case FARM_SCREEN_COLLECTION_EXCHANGE:
        return call(*collections);
    case FARM_SCREEN_ANIMALS:
        return call(*helpAnimals);
    case FARM_SCREEN_CUSTOMIZATION:
        return call(*customization);
    default:
        return false;
    }
}

bool AchievementsMenu::onPointerMove(std::int32_t x, std::int32_t y) {
    // The dialog's own answer is dropped and true returned, so nothing behind a help text reacts
    // to the pointer.
    if (helpOpen) {
        CutsceneMenu::onPointerMove(x, y);
        return true;
    }
    farmManager->onPointerMove(x, y);
    const bool farmTook = farmManager->isPointerOverGUI();
    // Both answers are stored before they are combined. Written directly into the || below, a hit
    // on the farm window would keep the sub-screen from getting the event at all.
    const bool screenTook =
        toSubScreen([&](ruvo::GUI::MenuHandler& screen) { return screen.onPointerMove(x, y); });
    return subScreenOpen || farmTook || screenTook;
}

bool AchievementsMenu::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    if (helpOpen) {
        CutsceneMenu::onPointerUp(x, y, button);
        return true;
    }
    farmManager->onPointerUp(x, y, button);
    const bool farmTook = farmManager->isPointerOverGUI();
    const bool screenTook = toSubScreen(
        [&](ruvo::GUI::MenuHandler& screen) { return screen.onPointerUp(x, y, button); });
    // An open sub-screen consumes the release even beside its controls. If this very release
    // closes it through its own button, subScreenOpen still holds true until the next onUpdate(),
    // so the click doesn't fall through to the farm behind.
    return subScreenOpen || farmTook || screenTook;
}

bool AchievementsMenu::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    if (helpOpen) {
        CutsceneMenu::onPointerDown(x, y, button);
        return true;
    }
    // Same routing as for a move: the farm's manager first, then the open sub-screen.
    farmManager->onPointerDown(x, y, button);
    const bool farmTook = farmManager->isPointerOverGUI();
    const bool screenTook = toSubScreen(
        [&](ruvo::GUI::MenuHandler& screen) { return screen.onPointerDown(x, y, button); });
    return subScreenOpen || farmTook || screenTook;
}

void AchievementsMenu::onResize(std::int32_t width, std::int32_t height) {
    helpAnimals->onResize(width, height);
}

// --- The sub-screens ----------------------------------------------------------------------

void AchievementsMenu::hideHint() {
    if (hint)
        hint->SetVisible(false);
}

// Opening doesn't close another sub-screen. There is one code for all of them, so a screen still
// open when the code is overwritten would be drawn but no longer polled or given pointer input;
// close it first.
void AchievementsMenu::showAchievements(bool open) {
    hideHint();
    helpAchieve->show(open);
    subScreenOpen = open;
    currentSubScreen = open ? FARM_SCREEN_ACHIEVEMENTS : FARM_SCREEN_NONE;
}

void AchievementsMenu::showCollectionList(bool open) {
    hideHint();
    subScreenOpen = open;
    currentSubScreen = open ? FARM_SCREEN_COLLECTION_LIST : FARM_SCREEN_NONE;
    // Opening builds the list afresh for viewing, which hides the trade buttons and disables the
    // item buttons.
    collections->showList(open);
}

// Serves both the first opening and the way back from the item list. Opening keeps the items
// already placed; closing empties the slots.
void AchievementsMenu::showCollectionExchange(bool open) {
    hideHint();
    subScreenOpen = open;
    currentSubScreen = open ? FARM_SCREEN_COLLECTION_EXCHANGE : FARM_SCREEN_NONE;
    collections->showExchange(open);
}

void AchievementsMenu::showAnimals(bool open) {
    hideHint();
    helpAnimals->show(open);
    subScreenOpen = open;
    currentSubScreen = open ? FARM_SCREEN_ANIMALS : FARM_SCREEN_NONE;
}

void AchievementsMenu::showCustomization(bool open) {
    subScreenOpen = open;
    customization->showPopup(open);
    currentSubScreen = open ? FARM_SCREEN_CUSTOMIZATION : FARM_SCREEN_NONE;
}

bool AchievementsMenu::closeSubScreen() {
    // The false results mean that this Escape has been used up, not that closing failed.
    switch (currentSubScreen) {
    case FARM_SCREEN_ACHIEVEMENTS:
        showAchievements(false);
        return false;
    case FARM_SCREEN_COLLECTION_LIST:
        showCollectionList(false);
        return false;
    case FARM_SCREEN_COLLECTION_EXCHANGE:
        if (collections->getMode() == COLLECTIONS_LIST_EXCHANGE) {
            // Escape in the item list goes back to the exchange it was opened from.
            collections->showListForExchange(false);
            // The order matters. Closing the list leaves the mode at COLLECTIONS_CLOSED and
            // reopening the exchange sets COLLECTIONS_EXCHANGE; the other way round the mode would
            // end closed and the next poll would drop the sub-screen. The placed items survive,
            // and a second Escape then closes the exchange.
            showCollectionExchange(true);
        } else {
            showCollectionExchange(false);
        }
        return false;
    case FARM_SCREEN_ANIMALS:
        showAnimals(false);
        return false;
    case FARM_SCREEN_CUSTOMIZATION:
        showCustomization(false);
        return false;
    default:
        return true;
    }
}

// --- The level confirmation and the clicks ------------------------------------------------

void AchievementsMenu::farmSwitchTo(const char* window) {
    // For an unknown window the manager stays on the one it has.
    if (windowOf(*farmManager, window))
        farmManager->switchMenu(window);
}

void AchievementsMenu::showConfirmation(const char* levelKey) {
    // Cleared for every call, so an old OK can't answer a new question. Closing with null clears
    // it too, so the scene must read isConfirmed() before it closes the question.
    confirmed = false;
    if (!levelKey) {
        confirmationOpen = false;
        farmSwitchTo(kFarmWindow);
        return;
    }
    confirmationOpen = true;
    // The window and the box inside it have separate containers, and each is pointed at this menu
    // so that the buttons' clicks arrive in onEvent().
    if (Window* window = windowOf(*farmManager, kConfirmationWindow))
        window->GetContainer()->SetHandler(this);
    if (auto* box = dynamic_cast<Window*>(
            findPopup(*farmManager, kConfirmationWindow, kConfirmationPopup))) {
        box->GetContainer()->SetHandler(this);
        box->SetVisible(true);
    }
    // The text is written before the switch, so the window doesn't appear with the previous
    // level's name. If the label is missing, the question still opens.
    if (auto* question = dynamic_cast<ruvo::GUI::Label*>(findInPopup(
            *farmManager, kConfirmationWindow, kConfirmationPopup, "text-confirmation")))
        writeLevelQuestion(*question, levelKey);
    farmSwitchTo(kConfirmationWindow);
}

void AchievementsMenu::onEvent(Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                               std::int32_t c) {
    const char* name = sender ? sender->GetName() : nullptr;
    if (type == ruvo::GUI::GUI_EVENT_CLICK) {
        if (is(name, "exit")) {
            // Leaving needs no status rule: the top is overwritten.
            if (controller)
                controller->overwriteStatus(GAME_STATUS_EXIT);
        } else if (!isConfirmationShown()) {
            // While the dialog's own skip question is up, OK and Cancel are its answers.
            if (is(name, "button-cancel-confirmation")) {
                // Cancel leaves confirmed as showConfirmation() set it, so the scene sees a closed
                // question without an OK.
                farmSwitchTo(kFarmWindow);
                confirmationOpen = false;
                return;
            }
            if (is(name, "button-ok-confirmation")) {
                // OK only records the answer. confirmationOpen stays true and the window stays up
                // until the caller acts on isConfirmed() or closes the question with
                // showConfirmation(nullptr).
                confirmed = true;
                farmSwitchTo(kConfirmationWindow);
                return;
            }
        }
    }
    CutsceneMenu::onEvent(sender, type, a, b, c);
}

} // namespace grv
