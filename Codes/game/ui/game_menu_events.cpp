// The in-game menu's events: the tutorial dialog's share, the level's control events, presses
// on disabled boards and buy buttons (the missing-money notice), the boards' production hint
// on hover, and the click chains (the developer panel, the popups' buttons, the building and
// transport boards, the buy buttons and the pause button, the confirmation's answers).
//
// Board parts are named "building_set_<index>_<kind>_<part>" and
// "transport_set_<id>_<level>_<part>", their windows "board_update_<index>_<kind>" and
// "board_replace_<index>_<kind>"; a board is found by the hash of its part's name up to the
// last "_".
#include "ui/game_menu.h"

#include "core/logger.h"
#include "core/murmur_hash.h"
#include "core/timer.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_status.h"
#include "gameplay/game_ui_callback.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "ui/board_tables.h"
#include "ui/game_menu_parts.h"
#include "ui/hint.h"
#include "ui/key_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace grv {

namespace {

using ruvo::GUI::Control;
using namespace menuparts;

// Each prefix ends in "_", so that the numbers start right after it; readNumbers relies on this.
constexpr const char* kBuildingPrefix = "building_set_";
constexpr const char* kTransportPrefix = "transport_set_";
constexpr const char* kUpdateBoardPrefix = "board_update_";
constexpr const char* kReplaceBoardPrefix = "board_replace_";
constexpr const char* kBuildingParseError = "Building set arguments can not be parsed.\n";
constexpr const char* kTransportParseError = "Transport set arguments can not be parsed.\n";

constexpr std::int32_t kCheatMoney = 900;
constexpr std::int32_t kRewardAction = 6;
// The range is inclusive and one uid is left out, so the cheat gives 24 products, one of each.
constexpr std::int32_t kFirstProduct = 301;
constexpr std::int32_t kLastCheatProduct = 325;
constexpr std::int32_t kSkippedProduct = 306;
constexpr float kSpeedStep = 0.5f;
// Seventeen sets of five, as the results popup divides them.
constexpr std::int32_t kCollectionItems = 85;
// The board hint's distance from the pointer (pixels).
constexpr float kBoardHintOffset = 40.0f;

// These numbers are the action ids the level's callback knows; gameUI is asked by them whether the
// action is open to the player at this moment.
constexpr std::int32_t kLockGoalsPanel = 0;
constexpr std::int32_t kLockCarBoard = 3;
constexpr std::int32_t kLockPlaneBoard = 4;
constexpr std::int32_t kLockBuildingBoards = 17;
constexpr std::int32_t kLockMixerBoards = 18;

// A name shorter than the prefix compares as different, so no length test is needed first.
bool startsWith(const std::string& name, const char* prefix) {
    return name.compare(0, std::strlen(prefix), prefix) == 0;
}

// The two numbers after the prefix; false (logged) when there are not two.
bool readNumbers(const std::string& name, std::size_t prefixLength, const char* failure,
                 std::int32_t& first, std::int32_t& second) {
    int a = 0, b = 0;
    // Reading stops after the second number, so the part's name may follow:
    // "building_set_3_112_confirm" gives 3 and 112. On failure the caller's variables keep their
    // values.
    if (std::sscanf(name.c_str() + prefixLength, "%d_%d", &a, &b) != 2) {
        ruvo::Logger::getInstance().error("%s", failure);
        return false;
    }
    first = a;
    second = b;
    return true;
}

ProfileManager& profile() {
    return ProfileManager::getInstance();
}

// Adds the step to both clocks, so that the game and the level stay in pace. At 0.5 one step down
// gives 0, a further one still 0, and the next step up gives 0.5 again.
void changeSpeed(float step) {
    ruvo::Timer& timer = ruvo::Timer::getInstance();
    // A clock run backwards would wrap the level's times: the slowest is standing still.
    for (int channel : {ruvo::Timer::GAME_TIME, ruvo::Timer::LEVEL_TIME})
        timer.channels[channel].speed = std::max(0.0f, timer.channels[channel].speed + step);
}

} // namespace

void GameMenu::onEvent(Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                       std::int32_t c) {
    // The tutorial dialog gets the event first. It goes on to the level when the dialog is of the
    // kind that does not freeze the game and no skip question is open; otherwise it ends here.
    if (isDialogActive()) {
        CutsceneMenu::onEvent(sender, type, a, b, c);
        if (controller->getStatus() != GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ || isConfirmationShown())
            return;
    }
    // The level hears the event before the menu acts on it, and also when the sender has no name.
    gameUI->onControlEvent(sender, type, a, b, c);
    // Key events may come without a sender; the rest act by the sender's name.
    const char* own = sender ? sender->GetName() : nullptr;
    if (!own)
        return;
    const std::string name = own;
    switch (type) {
    case ruvo::GUI::GUI_EVENT_DISABLED_CLICK:
        onDisabledPress(name);
        return;
    // Disabled controls count too, so a board the player cannot afford still shows its production.
    case ruvo::GUI::GUI_EVENT_ENTER:
    case ruvo::GUI::GUI_EVENT_DISABLED_ENTER:
        onBoardEnter(name, a, b);
        return;
    case ruvo::GUI::GUI_EVENT_LEAVE:
    case ruvo::GUI::GUI_EVENT_DISABLED_LEAVE:
        // Transport boards are missing from this list because onBoardEnter starts no hint for
        // them.
        if (startsWith(name, kBuildingPrefix) || startsWith(name, kUpdateBoardPrefix) ||
            startsWith(name, kReplaceBoardPrefix))
            hideDelayedHint();
        return;
    case ruvo::GUI::GUI_EVENT_CLICK:
        onClick(sender, name);
        return;
    default:
        return;
    }
}

// A release over a disabled board or buy button: the missing-money notice, unless an update
// board's price is covered (it is disabled for another reason).
void GameMenu::onDisabledPress(const std::string& name) {
    // No notice during a tutorial, whatever was pressed.
    if (gameUI->isTutorialActive())
        return;
    if (startsWith(name, kUpdateBoardPrefix)) {
        const BoardEntry* entry = nullptr;
        for (const BoardEntry& board : boards)
            if (board.type <= 3 && board.control->GetName() && name == board.control->GetName())
                entry = &board;
        std::int32_t price = 0;
        const Control* window = entry ? entry->control : nullptr;
        // The price travels in the board window's user data. The size is checked before the copy;
        // without a stored price the notice is shown.
        if (window && window->GetUserDataSize() >= sizeof price) {
            std::memcpy(&price, window->GetUserData(), sizeof price);
            // A price equal to the money counts as covered: 500 against 500 gives no notice, 501
            // does.
            if (price <= profile().getMoney())
                return;
        }
        controller->showNoMoney();
        return;
    }
    // Replacement boards and buy buttons get the notice without a look at the price.
    if (startsWith(name, kReplaceBoardPrefix) || buyButtonKind(name) != 0)
        controller->showNoMoney();
}

void GameMenu::onBoardEnter(const std::string& name, std::int32_t x, std::int32_t y) {
    for (const char* prefix : {kBuildingPrefix, kUpdateBoardPrefix, kReplaceBoardPrefix}) {
        if (!startsWith(name, prefix))
            continue;
        std::int32_t index = 0, kind = 0;
        // The name's numbers are the building place and the kind offered there; a name that does
        // not give both brings no hint.
        if (!readNumbers(name, std::strlen(prefix), kBuildingParseError, index, kind))
            continue;
        if (!gameUI->isActionLocked(isMixerKind(kind) ? kLockMixerBoards : kLockBuildingBoards))
            showBoardHint(index, kind, x, y);
    }
}

void GameMenu::onClick(Control* sender, const std::string& name) {
    // Each chain stops at its first match; the next chain is tested all the same.
    clickCheat(sender, name);
    clickPopupButton(name);
    // The same routine for both families of boards; the call whose prefix does not fit returns at
    // once.
    clickBoard(name, false);
    clickBoard(name, true);
    // A kind of 0 means that the name is not a buy button's. A locked animal's button is ignored
    // without a notice.
    if (const std::int32_t kind = buyButtonKind(name)) {
        if (profile().isUnlocked(kind))
            controller->buyAnimal(kind);
    } else if (name == "button-pause") {
        controller->setStatus(GAME_STATUS_TO_PAUSE);
    }
    answerConfirmation(name);
}

// Returns true when the name was one of the panel's buttons; onClick makes no use of the result.
bool GameMenu::clickCheat(Control* sender, const std::string& name) {
    ProfileManager& player = profile();
    if (name == "cheats-skip-level") {
        player.fillGoals();
    } else if (name == "cheats-money") {
        player.addMoney(kCheatMoney, kRewardAction, 0);
    } else if (name == "cheats-giveall") {
        for (std::int32_t uid = kFirstProduct; uid <= kLastCheatProduct; ++uid)
            if (uid != kSkippedProduct)
                player.addItem(uid);
    } else if (name == "cheats-speedup") {
        changeSpeed(kSpeedStep);
    } else if (name == "cheats-speeddown") {
        changeSpeed(-kSpeedStep);
    } else if (name == "cheats-combopoints") {
        player.setComboRate(player.getComboRate() + 1.0f);
        // The new rate is written on the button itself, so the sender is needed here beside its
        // name.
        if (auto* button = dynamic_cast<ruvo::GUI::Button*>(sender))
            button->SetCaptionF(u"Cpoints: %g", double(player.getComboRate()));
    } else if (name == "cheats-collections") {
        for (std::int32_t item = 1; item <= kCollectionItems; ++item)
            player.incrementCollectionItem(item);
    } else {
        return false;
    }
    return true;
}

bool GameMenu::clickPopupButton(const std::string& name) {
    if (name == "panel-goals") {
        if (gameUI->isActionAllowed(kLockGoalsPanel))
            controller->setStatus(GAME_STATUS_GOALS_SCREEN_CONTINUE);
    } else if (name == "goals-button-continue") {
        // Closing through showGoals also puts goalsMode back to 0; with the popup merely hidden,
        // the next showGoals in the same mode would return at its first test.
        showGoals(0);
        controller->setStatus(GAME_STATUS_TO_PLAY);
    } else if (name == "popup-goals-close") {
        // The popup is not closed here, since the player may still answer "cancel" to the question
        // that follows.
        controller->setStatus(GAME_STATUS_CONFIRM_GOALS_EXIT);
    } else if (name == "goals-button-ok") {
        showGoals(0);
        controller->setStatus(GAME_STATUS_COLLECTIONS_SCREEN_OPEN);
    } else if (name == "results-button-restart") {
        // Written over the top as it is: the restart rebuilds the stack anyway.
        controller->overwriteStatus(GAME_STATUS_RESTART);
    } else if (name == "results-button-ok") {
        showResults(false);
        controller->setStatus(GAME_STATUS_ACHIEVES_SCREEN);
    } else if (name == "achievements-popup-close") {
        gameUI->quitLevel();
    } else {
        return false;
    }
    return true;
}

// Handles the three buttons of a board: "confirm" opens it for a decision, "accept" buys and
// "cancel" folds it back. True means the name had the prefix, even if its numbers were bad, the
// action was locked or the board was gone.
bool GameMenu::clickBoard(const std::string& name, bool transport) {
    const char* prefix = transport ? kTransportPrefix : kBuildingPrefix;
    if (!startsWith(name, prefix))
        return false;
    std::int32_t index = 0, kind = 0;
    if (!readNumbers(name, std::strlen(prefix),
                     transport ? kTransportParseError : kBuildingParseError, index, kind))
        return true;
    // -1 stands for no lock: a transport id other than 1 or 2 is not held back.
    std::int32_t lock = -1;
    if (!transport)
        lock = isMixerKind(kind) ? kLockMixerBoards : kLockBuildingBoards;
    else if (index == 1)
        lock = kLockCarBoard;
    else if (index == 2)
        lock = kLockPlaneBoard;
    if (lock >= 0 && gameUI->isActionLocked(lock))
        return true;
    // "building_set_3_112_confirm" is cut at its last "_": the part is "confirm", and the key is
    // the hash of "building_set_3_112", which the three buttons of one board share.
    const std::size_t cut = name.rfind('_');
    const std::string part = name.substr(cut + 1);
    const std::uint32_t key = ruvo::murmurHash(name.substr(0, cut));
    // A board taken away meanwhile (clearBoards) leaves its parts nothing to act on.
    BoardEntry* entry = findBoard(key);
    if (part == "confirm") {
        if (!entry)
            return true;
        // One board is open at a time: the one chosen before is folded back first. Pressing
        // "confirm" twice on the same board resets and reopens it with a new stamp.
        if (selectedBoard != 0)
            if (BoardEntry* before = findBoard(selectedBoard))
                resetBoard(*before);
        selectedBoard = key;
        selectedStamp = applicationMs();
        openBoard(*entry);
    } else if (part == "accept") {
        if (!entry)
            return true;
        // The board is reset and the selection dropped before the controller is called, so a
        // purchase that changes the boards finds none selected, and entry is not used after it.
        resetBoard(*entry);
        selectedBoard = 0;
        selectedStamp = 0;
        if (transport)
            controller->upgradeTransport(index, kind);
        else
            controller->buyBuilding(index, kind, 0);
    } else if (part == "cancel") {
        if (entry)
            resetBoard(*entry);
        // Lapses at the next frame.
        selectedBoard = key;
        selectedStamp = 0;
    }
    return true;
}

// Acts by the confirmKind that openConfirmation stored. "Cancel" goes through the matching show
// method, which sets the status to return to; "ok" sets the exit or restart status directly. With
// confirmKind at 0 a stray click has no effect.
void GameMenu::answerConfirmation(const std::string& name) {
    if (name == "button-cancel-confirmation") {
        switch (confirmKind) {
        case 1:
            showExitConfirmation(false);
            break;
        case 2:
            showGoalsExitConfirmation(false);
            break;
        case 3:
            showRestartConfirmation(false);
            break;
        case 5:
            // The player declined the tutorial: it goes off again.
            profile().setTutorialOff(true);
            showTutorialRestartConfirmation(false);
            break;
        default:
            break;
        }
    } else if (name == "button-ok-confirmation") {
        if (confirmKind == 1 || confirmKind == 2) {
            // Cleared before the status is set, so a second click on "ok" does not ask for the
            // exit again.
            confirmKind = 0;
            controller->setStatus(GAME_STATUS_TO_EXIT);
        } else if (confirmKind == 3 || confirmKind == 5) {
            confirmKind = 0;
            controller->setStatus(GAME_STATUS_RESTART);
        }
    }
}

// --- The board hint -----------------------------------------------------------------------

void GameMenu::showBoardHint(std::int32_t index, std::int32_t kind, std::int32_t x,
                             std::int32_t y) {
    record("showBoardHint", index, kind, x, y);
    const bool transport = kind >= 200 && kind <= 299;
    const bool wellOrStorage = kind >= 100 && kind <= 109;
    // Kinds 200 to 299 and 100 to 109 get no hint, nor does a board hovered during a tutorial.
    if (transport || wellOrStorage || gameUI->isTutorialActive() || !boardHint)
        return;
    const std::int32_t current = profile().getSlotUid(index);
    // Within 100 to 199 a uid divisible by five marks a place with nothing built: 110 is such a
    // place, 112 is not.
    const bool emptyPlace = current >= 100 && current <= 199 && current % 5 == 0;
    const BoardProduction made = boardProduction(kind);
    // Kinds go in groups of five, so taking off the remainder compares the groups: 112 standing
    // and 113 offered both give 110, an upgrade. With 112 standing and 117 offered, 110 and 115
    // differ and the last branch is taken.
    if (emptyPlace || current - current % 5 == kind - kind % 5) {
        // A kind divisible by five has no level of its own, so the next one's is used: 110 asks
        // for the level of 111.
        const std::int32_t level =
            kind % 5 != 0 ? boardUpgradeLevel(kind) : boardUpgradeLevel(kind + 1);
        if (made.input2 != 0) {
            boardHint->setLayout(HINT_BOARD_TWO);
            boardHint->setCaption(u"%s", entityNameKey(kind).c_str());
            boardHint->setIcon1(made.input1);
            boardHint->setIcon2(made.input2);
            boardHint->setIcon3(made.output);
            boardHint->setText2(u"x %d", level);
            boardHint->setText3(u"x %d", level);
        } else {
            boardHint->setLayout(HINT_BOARD);
            boardHint->setCaption(u"%s", entityNameKey(kind).c_str());
            boardHint->setIcon1(made.input1);
            // Output 401 gets no third icon, though its level is still written in text 2.
            if (made.output != 401)
                boardHint->setIcon3(made.output);
            boardHint->setText2(u"x %d", level);
            boardHint->setText3(u"");
        }
    } else {
        // Another group stands on the place, so no level is given and both count texts are
        // emptied.
        boardHint->setLayout(HINT_BOARD);
        boardHint->setCaption(u"%s", entityNameKey(kind).c_str());
        boardHint->setIcon1(boardProduction(current).input1);
        boardHint->setIcon3(made.input2);
        boardHint->setText2(u"");
        boardHint->setText3(u"");
    }
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    // Pixels become fractions of the screen, the unit of the hint's size. On a screen 800 wide, x
    // = 600 gives (600 + 40) / 800 = 0.8; a hint 0.3 wide would end at 1.1, so it moves left by
    // its own width to 0.5.
    float left = (float(x) + kBoardHintOffset) / float(device.getWidth());
    float top = (float(y) + kBoardHintOffset) / float(device.getHeight());
    if (left + boardHint->GetWidth() > 1.0f)
        left -= boardHint->GetWidth();
    if (top + boardHint->GetHeight() > 1.0f)
        top -= boardHint->GetHeight();
    boardHint->set_left(left);
    boardHint->set_top(top);
    // The hint is filled and placed but not shown here: it is marked as pending, with the time at
    // which the pointer came in. A new board under the pointer starts the time again.
    boardHintPending = true;
    boardHintStamp = applicationMs();
}

} // namespace grv
