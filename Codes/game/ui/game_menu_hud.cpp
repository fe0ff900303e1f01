// The in-game menu's HUD: its per-frame update, the timers, money, transport indicator, buy
// buttons, and the boards and progress bars anchored in the 3-D view.
#include "ui/game_menu.h"

#include "core/device_manager.h"
#include "core/murmur_hash.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_status.h"
#include "gameplay/game_ui_callback.h"
#include "gui/bars.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"
#include "ui/board_tables.h"
#include "ui/collections.h"
#include "ui/game_menu_parts.h"
#include "ui/goals_panel.h"
#include "ui/hint.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace grv {

namespace {

using ruvo::GUI::Control;
using namespace menuparts;

// One row ties a button's control name to the kind given to ProfileManager for price and
// unlocking, and to the action number given to isActionAllowed. The two numbers are unrelated:
// "buy-cow" has kind 2 but lock 7.
struct BuyButton {
    const char* name;
    std::int32_t kind;
    std::int32_t lock;
};
// In the order the HUD updates them.
constexpr std::array<BuyButton, 6> kBuyButtons = {{
    {"buy-chicken", 1, 5},
    {"buy-pig", 4, 6},
    {"buy-cow", 2, 7},
    {"buy-sheep", 7, 10},
    {"buy-dog", 3, 8},
    {"buy-cat", 6, 9},
}};

// Indexed by the location given to setTransportIcons(), so the order is part of that method's
// contract.
constexpr std::array<const char*, 4> kTransportIconSets = {"city", "player_farm", "village",
                                                           "grand_farm"};

// Enabling and sound are separate, so a control can be disabled and still have its sound on:
// boards and buttons that cost too much use that pair, tutorial locks switch both off. SetEnabled
// runs only on a change, because the HUD's update asks for the same state frame after frame.
void setUsable(Control* control, bool enabled, bool sound) {
    if (!control)
        return;
    if (control->IsEnabled() != enabled)
        control->SetEnabled(enabled);
    control->SetSoundEnabled(sound);
}

// A part the layout lacks is skipped, which lets one list of names serve both board layouts. The
// container itself must not be null.
void showChild(ruvo::GUI::Container* parts, const std::string& name, bool show) {
    if (Control* child = parts->FindChild(name.c_str()))
        child->SetVisible(show);
}

} // namespace

// Both values are unsigned milliseconds, so the difference stays right even if the clock wraps
// past its 32-bit end between the level's start and now.
std::uint32_t GameMenu::levelTime() const {
    const std::uint32_t clock = ruvo::Timer::getInstance().channels[ruvo::Timer::LEVEL_TIME].time;
    return clock - controller->levelStartTime;
}

// --- The frame ----------------------------------------------------------------------------

void GameMenu::updateHud(ruvo::GUI::Container* window) {
    // The dialog's own windows reach this handler too; the HUD steps once, with its own.
    for (const auto& [name, entry] : CutsceneMenu::getMenuManager().getEntries())
        if (entry.window && entry.window->GetContainer() == window)
            return;
    // One reading of the application clock serves the whole step, so the selection, hint, hover
    // and fade timers below all measure against the same moment.
    const std::uint32_t now = applicationMs();
    updateBoardSelection(now);
    // The pending flag makes this fire once per request. It is dropped even when there is no hint
    // control, and hideDelayedHint() cancels a request that is still waiting.
    if (boardHintPending && now - boardHintStamp >= kBoardHintDelayMs) {
        if (boardHint)
            boardHint->SetVisible(true);
        boardHintPending = false;
    }
    updateHoverClock(now);
    updateTimers();
    // The label shows getDisplayedMoney(), while the boards and buy buttons below compare prices
    // with getMoney(). The two figures come from separate calls, so don't use the label's number
    // to decide what can be bought.
    if (Control* money = findHudControl("money"))
        setLabel(money, ruvo::toWString(
                            std::to_string(ProfileManager::getInstance().getDisplayedMoney())));
    updateTransportPath(now);
    updateBoardStates();
    updateButtons();
    // Passes false while the status is the tutorial dialog that holds all of the pointer, and true
    // in every other status, the non-freezing dialog included.
    UINotifications::update(controller->getStatus() != GAME_STATUS_TUTORIAL_DIALOG);
    // The dialog is stepped first and its window looked at afterwards, so a dialog that closes
    // during its own update clears dialogActive in the same frame.
    if (isDialogActive()) {
        CutsceneMenu::onUpdate(window);
        dialogActive = isWindowShown();
    }
    if (controller->getStatus() == GAME_STATUS_COLLECTIONS_SCREEN)
        collections->render();
}

// Puts an opened board back to its idle look once kBoardSelectionMs have passed since
// selectedStamp. Key 0 means no selection; the key is cleared even if its board is no longer in
// the list.
void GameMenu::updateBoardSelection(std::uint32_t now) {
    if (selectedBoard == 0 || now - selectedStamp < kBoardSelectionMs)
        return;
    if (BoardEntry* entry = findBoard(selectedBoard))
        resetBoard(*entry);
    selectedBoard = 0;
}

// Runs the hover hint's clock in three steps: count the rest time, restart everything on pointer
// movement, then either bring back a suspended hint or end one that has been up too long. The rest
// time only grows here; isHoverHintDue() tells the caller when it is enough.
void GameMenu::updateHoverClock(std::uint32_t now) {
    if (hoverCounting && !hoverShown && !hoverSuppressed)
        hoverRest += ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].delta;
    // The tolerance is about 0.0000001, so for screen coordinates practically any change counts as
    // movement.
    constexpr float kSame = std::numeric_limits<float>::epsilon();
    if (std::fabs(pointer.x - lastPointer.x) > kSame ||
        std::fabs(pointer.y - lastPointer.y) > kSame) {
        // Movement also renews hoverStamp. A hint that is up therefore gets its full showing time
        // again, and a suspended one waits until the pointer has kept still for kHoverResumeMs.
        lastPointer = pointer;
        hoverRest = 0;
        hoverStamp = now;
        hoverSuppressed = false;
    }
    // While a return is pending the expiry branch is not reached, so a hint hidden by
    // suspendHoverHint() cannot expire before it comes back. hoverStamp is not renewed on its
    // return, so the showing time also counts the pause.
    if (hoverResume) {
        if (now - hoverStamp > kHoverResumeMs) {
            showHoverHint(true);
            hoverResume = false;
            hoverSuppressed = false;
        }
    } else if (hoverShown && now - hoverStamp > kHoverShownMs) {
        hoverRest = 0;
        hoverShown = false;
        hoverResume = false;
        showHoverHint(false);
        // Without this the rest time would start to grow again at once and the same hint would
        // return over a pointer that never moved. Movement lifts it.
        hoverSuppressed = true;
    }
}

// Picks the medal still within reach from the level's elapsed time. The limits are exclusive: with
// goldTime 120000, 119999 ms still gives 0 (gold) and 120000 ms gives 1 (silver), or 2 if
// silverTime has passed too.
void GameMenu::updateTimers() {
    const std::uint32_t elapsed = levelTime();
    setLabel(findHudControl("timer-elapsed"), clockText(elapsed, "%H:%M"));
    // No grace here: the level's result allows a second that the timer does not.
    setMedalTimer(elapsed < controller->goldTime ? 0 : elapsed < controller->silverTime ? 1 : 2);
}

void GameMenu::updateTransportPath(std::uint32_t now) {
    Control* path = findHudControl("transport-path");
    const float f = (float(now) - pathFadeStart) / kPathFadeMs;
    if (pathState == 1) {
        if (f >= 1.0f)
            setTransportPath(0);
        else if (path)
            path->SetOpacity(f);
    } else if (pathState == -1) {
        const float opacity = 1.0f - f;
        // Ending in state -2 rather than 0 makes setTransportPath() set the opacity to exactly
        // zero, whatever fraction the last frame stopped at.
        if (opacity <= 0.0f)
            setTransportPath(-2);
        else if (path)
            path->SetOpacity(opacity);
    }
}

// Decides for each entry whether it can be used, in a fixed order: the tutorial's lock, then
// whether the transport is available, then the price. The first one that fails settles the state,
// so a locked board stays silent even if the player could pay for it.
void GameMenu::updateBoardStates() {
    const ProfileManager& player = ProfileManager::getInstance();
    const std::int32_t money = player.getMoney();
    const bool locked = gameUI->isTutorialActive();
    for (BoardEntry& entry : boards) {
        Control* board = entry.control;
        if (locked) {
            // Under the tutorial only two groups can pass: mixer boards of types up to 2 if action
            // 18 is allowed, and transport boards, where index 1 asks for action 3, index 2 for
            // action 4 and other indexes pass. Everything else in the list, progress bars
            // included, is switched off.
            bool usable = false;
            if (entry.type <= 2 && isMixerKind(entry.kind))
                usable = gameUI->isActionAllowed(18);
            else if (entry.type == 3)
                usable = entry.index == 1   ? gameUI->isActionAllowed(3)
                         : entry.index == 2 ? gameUI->isActionAllowed(4)
                                            : true;
            if (!usable) {
                setUsable(board, false, false);
                continue;
            }
        }
        board->SetSoundEnabled(true);
        if (entry.type == 3 && !player.isTransportAvailable(entry.index)) {
            setUsable(board, false, true);
            continue;
        }
        // A price equal to the money is affordable. Progress bars are stored with price 0, so they
        // pass here unless the money is negative.
        if (entry.price > money) {
            // With collection effect 11 active, a type 2 board is not disabled for its price; it
            // keeps the enabled state it already had.
            if (!(entry.type == 2 && player.isCollectionEffectActive(11)))
                setUsable(board, false, true);
            continue;
        }
        setUsable(board, true, true);
    }
}

// Sets the goals panel and the buy buttons anew from the current state on each HUD step, so an
// enabled state set elsewhere lasts only until the next one.
void GameMenu::updateButtons() {
    const bool goalsOpen =
        gameUI->isActionAllowed(0) && controller->getStatus() == GAME_STATUS_PLAY;
    Control* goals = findHudControl("panel-goals");
    setUsable(goals, goalsOpen, goalsOpen);
    const ProfileManager& player = ProfileManager::getInstance();
    const std::int32_t money = player.getMoney();
    for (const BuyButton& b : kBuyButtons) {
        Control* button = findHudControl(b.name);
        // A button the tutorial forbids is disabled and silent; one that is only too expensive is
        // disabled but keeps its sound.
        if (!gameUI->isActionAllowed(b.lock))
            setUsable(button, false, false);
        else
            setUsable(button, money >= player.getPrice(b.kind), true);
    }
}

// --- The HUD's controls -------------------------------------------------------------------

void GameMenu::showHud(bool show) {
    record("showHud", show);
    if (Control* hud = findGameplayControl("hud"))
        hud->SetVisible(show);
}

// Brings the HUD back to a hidden, empty state with no notification, hint or queued item left. The
// boards are not touched; clearBoards() removes those.
void GameMenu::resetHud() {
    record("resetHud");
    hideResultCollectionItems();
    emptyAchievementList();
    if (Control* hud = findGameplayControl("hud"))
        hud->SetVisible(false);
    UINotifications::clear();
    clearQueued();
    // All four hover flags go together, because a leftover hoverResume would let
    // updateHoverClock() show the hint again. Counting stays off until enableHoverHint() is
    // called.
    hoverSuppressed = hoverResume = hoverCounting = hoverShown = false;
    hoverRest = 0;
    showHoverHint(false);
    boardHintPending = false;
    boardHintStamp = 0;
    if (boardHint)
        boardHint->SetVisible(false);
    if (auto* goals = dynamic_cast<GoalsPanel*>(findHudControl("panel-goals")))
        goals->resetGoals();
    confirmKind = 0;
}

// An index outside the table leaves the present pictures alone. Location 1, for example, loads
// "left_player_farm" and "right_player_farm" from the transport folder.
void GameMenu::setTransportIcons(std::int32_t location) {
    record("setTransportIcons", location);
    if (location < 0 || location >= std::int32_t(kTransportIconSets.size()))
        return;
    const std::string set = kTransportIconSets[std::size_t(location)];
    setImage(findHudControl("transport_icon_left"), "store/textures/ui/transport/left_" + set);
    setImage(findHudControl("transport_icon_right"), "store/textures/ui/transport/right_" + set);
}

// The states are 1 for fading in, -1 for fading out, 0 for at rest and -2 for fully transparent.
// Starting a fade stamps the clock and sets the first opacity; updateTransportPath() does the rest
// and calls back here to end it.
void GameMenu::setTransportPath(std::int32_t state) {
    record("setTransportPath", state);
    pathState = state;
    Control* path = findHudControl("transport-path");
    if (state == -2) {
        if (path)
            path->SetOpacity(0.0f);
    } else if (state == -1 || state == 1) {
        if (path) {
            path->SetVisible(true);
            path->SetOpacity(state == -1 ? 1.0f : 0.0f);
        }
        pathFadeStart = float(applicationMs());
    }
}

void GameMenu::setMoneyOffset(float x) {
    record("setMoneyOffset", x);
    // The amount is placed directly after the coin picture: with x at 10 and a coin 32 wide, the
    // money label starts at 42. Without a coin control it starts at x itself.
    Control* coin = findHudControl("coin");
    if (coin)
        coin->set_left(x);
    if (Control* money = findHudControl("money"))
        money->set_left(x + (coin ? coin->GetWidth() : 0.0f));
}

void GameMenu::setCombometerValue(std::int32_t percent) {
    record("setCombometerValue", percent);
    if (auto* bar = dynamic_cast<ruvo::GUI::ProgressBar*>(findHudControl("combometer")))
        bar->SetPercent(percent);
}

void GameMenu::showCombometer(bool show) {
    record("showCombometer", show);
    if (Control* bar = findHudControl("combometer"))
        bar->SetVisible(show);
}

void GameMenu::updateBuyButtons() {
    record("updateBuyButtons");
    const ProfileManager& player = ProfileManager::getInstance();
    // Kinds not yet unlocked are left as they are. The enabling here takes no account of money or
    // of the tutorial; updateButtons() settles that on the next HUD step.
    for (const BuyButton& b : kBuyButtons) {
        if (!player.isUnlocked(b.kind))
            continue;
        if (auto* button = dynamic_cast<ruvo::GUI::Button*>(findHudControl(b.name))) {
            button->SetEnabled(true);
            button->SetCaptionF(u"%d", player.getPrice(b.kind));
        }
    }
}

// Values 0 and 1 show the gold or silver picture with that medal's time limit beside it; any other
// value shows the plain picture and an empty prize label.
void GameMenu::setMedalTimer(std::int32_t value) {
    medal = value;
    Control* timer = findHudControl("timer");
    Control* prize = findHudControl("timer-prize");
    if (value == 0 || value == 1) {
        setImage(timer,
                 value == 0 ? "store/textures/ui/timer_gold" : "store/textures/ui/timer_silver");
        setLabel(prize,
                 clockText(value == 0 ? controller->goldTime : controller->silverTime, "%M:%S"));
    } else {
        setImage(timer, "store/textures/ui/timer_plain");
        setLabel(prize, u"");
    }
}

void GameMenu::setHudTransform1(const ruvo::Matrix4f& world) {
    record("setHudTransform1", world);
    if (ruvo::GUI::Container* hud = hudContainer())
        hud->SetWorldMatrix(world);
}

void GameMenu::setHudTransform2(const ruvo::Matrix4f& view) {
    record("setHudTransform2", view);
    if (ruvo::GUI::Container* hud = hudContainer())
        hud->SetViewMatrix(view);
}

void GameMenu::setHudTransform3(const ruvo::Matrix4f& projection) {
    record("setHudTransform3", projection);
    if (ruvo::GUI::Container* hud = hudContainer())
        hud->SetProjectionMatrix(projection);
}

NotifyControl* GameMenu::notifyControl(std::int32_t kind, const char* name, const char16_t* text,
                                       Control* control, std::int32_t value) {
    // A null name becomes the empty string, so unnamed arrows share one name and count as the same
    // arrow in the check below.
    const std::string own = name ? name : "";
    if (UINotifications::contains(own))
        return nullptr;
    NotifyControl* arrow = arrowOnWindow(kind, own, text, control, value);
    if (arrow)
        arrow->setLifetime(kControlArrowMs);
    return arrow;
}

// --- Boards -------------------------------------------------------------------------------

ruvo::GUI::ProgressBar* GameMenu::addProgressBar(const char* name, float x, float y, float z,
                                                 std::int32_t type) {
    record("addProgressBar", name, x, y, z, type);
    ruvo::GUI::Container* hud = hudContainer();
    if (!hud)
        return nullptr;
    auto* bar = new ruvo::GUI::ProgressBar(name, hud);
    bar->set_positioning(ruvo::GUI::POSITIONING_PROJECTED);
    // The storage skin and its 100 by 27 size serve every type except 5 and 6, which are tall,
    // narrow bars and get a different orientation.
    const char* skin = "progressbar-storage";
    float width = 100.0f, height = 27.0f;
    if (type == 5) {
        skin = "progressbar-object";
        width = 19.0f;
        height = 70.0f;
        bar->set_orientation(1);
    } else if (type == 6) {
        skin = "progressbar-well";
        width = 30.0f;
        height = 80.0f;
        bar->set_orientation(1);
    }
    bar->SetSkin(hudManager->getSkin(), skin);
    bar->SetWidth(width);
    bar->SetHeight(height);
    bar->set_left(x);
    bar->set_top(y);
    bar->SetZ(z);
    hud->AddChild(bar);
    // Bars share the list with the boards so that updateBoards() can move them with the zoom. They
    // have no price, index, kind or key, and must carry a type above 3: both findBoard() versions
    // take lower types for boards.
    boards.push_back({bar, x, y, z, type, false, 0, 0, 0, 0});
    return bar;
}

ruvo::GUI::Window* GameMenu::addBoard(std::int32_t index, std::int32_t kind, float x, float y,
                                      float z, std::int32_t type, std::int32_t price, bool fixed) {
    record("addBoard", index, kind, x, y, z, type, price, fixed);
    // Types 0 and 2 use the replace layout, 1 and 3 the update layout. Any other type is refused
    // before anything is created.
    const bool replace = type == 0 || type == 2;
    if (!replace && type != 1 && type != 3)
        return nullptr;
    ruvo::GUI::Container* hud = hudContainer();
    if (!hud)
        return nullptr;
    const std::string name =
        ruvo::strprintf(replace ? "board_replace_%d_%d" : "board_update_%d_%d", index, kind);
    ruvo::GUI::Window* board = hudManager->loadTemplateWindow(
        replace ? kReplaceBoardLayout : kUpdateBoardLayout, name.c_str(), this);
    if (!board)
        return nullptr; // logged by the loader; the level dresses no board
    // showBoardParts() builds this same prefix again from type, index and kind to find the renamed
    // parts, so the two formats must stay equal. Types 0, 1 and 2 share a format: index 3 with
    // kind 2 gives "building_set_3_2" for each of them.
    const std::string prefix =
        ruvo::strprintf(type == 3 ? "transport_set_%d_%d" : "building_set_%d_%d", index, kind);
    ruvo::GUI::Container* parts = board->GetContainer();
    // The layout's part names are the same on every board. Renaming them, for example
    // "button_confirm" to "building_set_3_2_accept", lets a control's name tell which board it
    // belongs to.
    for (const auto& [from, to] :
         {std::pair{"body", "_confirm"}, std::pair{"button_confirm", "_accept"},
          std::pair{"button_cancel", "_cancel"}})
        if (Control* child = parts->FindChild(from))
            child->SetName((prefix + to).c_str());
    board->SetParent(hud);
    board->set_positioning(ruvo::GUI::POSITIONING_PROJECTED);
    board->set_left(x);
    board->set_top(y);
    board->SetZ(z);
    if (!replace)
        board->SetUserData(&price, sizeof price);
    hud->AddChild(board);
    // The key is the hash of the prefix, the value findBoard() and selectedBoard work with. The
    // position is kept as given, since updateBoards() computes from it each time.
    boards.push_back({board, x, y, z, type, fixed, price, index, kind, ruvo::murmurHash(prefix)});
    return board;
}

void GameMenu::clearBoards() {
    record("clearBoards");
    if (ruvo::GUI::Container* hud = hudContainer())
        for (const BoardEntry& entry : boards)
            hud->RemoveChild(entry.control);
    // The list is emptied even when there is no HUD container, and the selection goes with it, so
    // no key of a removed board is left for updateBoardSelection().
    boards.clear();
    selectedBoard = 0;
}

// Returns the first match, or null. The pointer leads into the vector, so adding a board or bar,
// or clearing the list, makes it invalid.
BoardEntry* GameMenu::findBoard(std::uint32_t key) {
    for (BoardEntry& entry : boards)
        if (entry.key == key && entry.type <= 3)
            return &entry;
    return nullptr;
}

ruvo::GUI::Window* GameMenu::findBoard(const std::string& name) const {
    for (const BoardEntry& entry : boards)
        if (entry.type <= 3)
            if (const char* own = entry.control->GetName(); own && name == own)
                return static_cast<ruvo::GUI::Window*>(entry.control);
    // The cast above relies on entries of type 3 or lower having come from addBoard(), which
    // stores windows.
    return nullptr;
}

void GameMenu::resetBoard(BoardEntry& entry) {
    showBoardParts(entry, true);
}

void GameMenu::openBoard(BoardEntry& entry) {
    showBoardParts(entry, false);
}

// Swaps between two sets of parts: the icon, coin and price when idle, the accept and cancel
// buttons when opened. The body renamed to "_confirm" is in neither set and keeps its visibility.
void GameMenu::showBoardParts(BoardEntry& entry, bool idle) {
    ruvo::GUI::Container* parts = entry.control ? entry.control->GetContainer() : nullptr;
    if (!parts)
        return;
    const std::string prefix = ruvo::strprintf(
        entry.type == 3 ? "transport_set_%d_%d" : "building_set_%d_%d", entry.index, entry.kind);
    if (entry.type == 0 || entry.type == 2)
        showChild(parts, "icon_back", idle);
    for (const char* name : {"icon", "coin", "price"})
        showChild(parts, name, idle);
    showChild(parts, prefix + "_accept", !idle);
    showChild(parts, prefix + "_cancel", !idle);
}

// Returns 0 for a name that is not a buy button; no row in the table uses 0 as its kind.
std::int32_t GameMenu::buyButtonKind(const std::string& name) {
    for (const BuyButton& b : kBuyButtons)
        if (name == b.name)
            return b.kind;
    return 0;
}

// Shifts boards and bars by the zoom, starting from their stored positions, so repeated calls
// don't add up. Fixed entries stay put, as do types 3, 5 and 6, and types 1 and 2 with index 6 or
// 10.
void GameMenu::updateBoards(float zoom) {
    boardsZoom = zoom;
    const float e = 100.0f * zoom;
    for (BoardEntry& entry : boards) {
        if (entry.fixed)
            continue;
        // The sign moves an entry towards x = 0 from either side. For type 1 with zoom 0.5, x 200
        // becomes 150 and x -200 becomes -150, while y and z both grow by 50.
        const float d = zoom * (entry.x > 0.0f ? 1.0f : -1.0f);
        Control* c = entry.control;
        if (entry.type == 0) {
            c->set_top(entry.y + e);
        } else if ((entry.type == 1 || entry.type == 2) && entry.index != 6 && entry.index != 10) {
            c->set_left(entry.x - 100.0f * d);
            c->set_top(entry.y + e);
            c->SetZ(entry.z + e);
        } else if (entry.type == 4) {
            c->set_left(entry.x - 70.0f * d);
        }
    }
}

void GameMenu::hideDelayedHint() {
    record("hideDelayedHint");
    // Clearing the flag matters as much as hiding the control: otherwise updateHud() would show
    // the hint once its delay had passed.
    boardHintPending = false;
    boardHintStamp = 0;
    if (boardHint)
        boardHint->SetVisible(false);
}

void GameMenu::flyMessage(const ruvo::Vector3f& position, const std::string& text) {
    record("flyMessage", position, text);
    // The converted text is a temporary that lives only until this call returns.
    UINotifications::flyMessage(position.x, position.y, position.z,
                                ruvo::utf8ToUtf16(text).c_str());
}

void GameMenu::refreshShop(std::int32_t uid) {
    record("refreshShop", uid);
    if (shopUI)
        shopUI->refreshShop(uid);
}

void GameMenu::showShopPanel() {
    record("shop.showPanel");
    if (shopUI)
        shopUI->showPanel();
}

void GameMenu::toggleCheatPanel() {
    record("toggleCheatPanel");
    // The flag flips even when the panel's control is not found, so it records the requested
    // state, not what is on screen.
    cheatsShown = !cheatsShown;
    if (Control* cheats = findGameplayControl("cheats"))
        cheats->SetVisible(cheatsShown);
}

} // namespace grv
