// The in-game menu stand-in: its log, the effects the level relies on, and the hover hint.
#include "ui/game_menu.h"

#include "core/device_manager.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_status.h"
#include "gameplay/game_ui_callback.h"
#include "gui/bars.h"
#include "gui/container.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "ui/collections.h"
#include "ui/cutscene_menu.h"
#include "ui/hint.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace grv {

namespace {

std::uint32_t applicationMs() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].time;
}

} // namespace

void ShopUI::showPanel() {
    menu.record("shop.showPanel");
}

GameMenu::GameMenu(GameController* controller_, IGameUICallback* gameUI_)
    : controller(controller_), gameUI(gameUI_),
      collections(std::make_unique<Collections>(controller_)), shop(*this),
      dialog(std::make_unique<CutsceneMenu>(controller_)) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    hudManager = std::make_unique<ruvo::GUI::MenuManager>(
        &device, static_cast<std::int32_t>(device.getWidth()),
        static_cast<std::int32_t>(device.getHeight()));
    hudManager->setGameSkin();
    setMenuManager(hudManager.get());
}

GameMenu::~GameMenu() = default;

void GameMenu::load() {
    record("load");
    hudManager->onApplicationInit();
    hudManager->loadMenu(kHudLayout, nullptr);
    if (hudManager->findEntry("gameplay"))
        hudManager->switchMenu("gameplay");
    collections->load();
    // The hover hint lives in the window "gameplay", hidden until the level shows it.
    if (ruvo::GUI::Window* gameplay = getHudWindow()) {
        ruvo::GUI::Container* container = gameplay->GetContainer();
        hoverHint = new Hint(container);
        container->AddChild(hoverHint);
    }
    dialog->load();
}

void GameMenu::render() {
    UINotifications::update(!controller || controller->getStatus() != GAME_STATUS_TUTORIAL_DIALOG);
    hudManager->render();
    if (isDialogActive()) {
        dialog->render();
        dialogActive = dialog->isWindowShown();
    }
    if (controller && controller->getStatus() == GAME_STATUS_COLLECTIONS_SCREEN)
        collections->render();
}

ruvo::GUI::Window* GameMenu::getHudWindow() const {
    const ruvo::GUI::Scheme::Entry* entry = hudManager->findEntry("gameplay");
    return entry ? entry->window : nullptr;
}

ruvo::GUI::Container* GameMenu::hudContainer() const {
    // Asked every frame: a missing layout was logged once, at load.
    ruvo::GUI::Window* gameplay = getHudWindow();
    ruvo::GUI::Control* hud = gameplay ? gameplay->GetContainer()->FindChild("hud") : nullptr;
    return hud && hud->HasContainer() ? hud->GetContainer() : nullptr;
}

// --- The HUD ------------------------------------------------------------------------------

void GameMenu::showHud(bool show) {
    record("showHud", show);
}

void GameMenu::resetHud() {
    record("resetHud");
    clear();
    clearQueued();
}

void GameMenu::setTransportIcons(std::int32_t location) {
    record("setTransportIcons", location);
}

void GameMenu::setTransportPath(std::int32_t state) {
    record("setTransportPath", state);
}

void GameMenu::setMoneyOffset(float x) {
    record("setMoneyOffset", x);
}

void GameMenu::setCombometerValue(std::int32_t percent) {
    record("setCombometerValue", percent);
}

void GameMenu::showCombometer(bool show) {
    record("showCombometer", show);
}

void GameMenu::updateBuyButtons() {
    record("updateBuyButtons");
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

ruvo::GUI::ProgressBar* GameMenu::addProgressBar(const char* name, float x, float y, float z,
                                                 std::int32_t type) {
    record("addProgressBar", name, x, y, z, type);
    progressBars.push_back(std::make_unique<ruvo::GUI::ProgressBar>(name, nullptr));
    return progressBars.back().get();
}

ruvo::GUI::Window* GameMenu::addBoard(std::int32_t index, std::int32_t kind, float x, float y,
                                      float z, std::int32_t type, std::int32_t price, bool fixed) {
    record("addBoard", index, kind, x, y, z, type, price, fixed);
    const char* form = type == 0 || type == 2 ? "board_replace_%d_%d" : "board_update_%d_%d";
    auto board =
        std::make_unique<ruvo::GUI::Window>(ruvo::strprintf(form, index, kind).c_str(), nullptr);
    ruvo::GUI::Container* parts = board->GetContainer();
    parts->AddChild(new ruvo::GUI::Label("price", parts));
    parts->AddChild(new ruvo::GUI::Image("icon", parts));
    boards.push_back(std::move(board));
    return boards.back().get();
}

ruvo::GUI::Window* GameMenu::findBoard(const std::string& name) const {
    for (const std::unique_ptr<ruvo::GUI::Window>& board : boards)
        if (const char* own = board->GetName(); own && name == own)
            return board.get();
    return nullptr;
}

void GameMenu::clearBoards() {
    record("clearBoards");
    boards.clear();
    progressBars.clear();
}

void GameMenu::updateBoards(float zoom) {
    boardsZoom = zoom;
}

void GameMenu::hideDelayedHint() {
    record("hideDelayedHint");
}

void GameMenu::flyMessage(const ruvo::Vector3f& position, const std::string& text) {
    record("flyMessage", position, text);
    UINotifications::flyMessage(position.x, position.y, position.z,
                                ruvo::utf8ToUtf16(text).c_str());
}

void GameMenu::refreshShop(std::int32_t uid) {
    record("refreshShop", uid);
}

void GameMenu::toggleCheatPanel() {
    record("toggleCheatPanel");
}

// --- Dialogs ------------------------------------------------------------------------------

void GameMenu::showResults(bool show) {
    record("showResults", show);
}

void GameMenu::showPause(bool show) {
    record("showPause", show);
}

void GameMenu::showOptions(bool show) {
    record("showOptions", show);
}

void GameMenu::showShop(std::int32_t mode) {
    record("showShop", mode);
    shopMode = mode;
}

void GameMenu::showGoals(std::int32_t mode) {
    record("showGoals", mode);
    if (mode == goalsMode)
        return;
    goalsMode = mode;
    if (mode == 1)
        controller->setStatus(GAME_STATUS_GOALS_SCREEN);
    else if (mode == 2)
        controller->setStatus(GAME_STATUS_GOALS_PAUSE);
}

void GameMenu::showHelp(bool show) {
    record("showHelp", show);
    if (!show)
        controller->setStatus(GAME_STATUS_PAUSE);
}

void GameMenu::showHelpAnimals(bool show) {
    record("showHelpAnimals", show);
    if (!show)
        controller->setStatus(GAME_STATUS_PAUSE);
}

void GameMenu::showHelpAchieve(bool show) {
    record("showHelpAchieve", show);
    if (!show)
        controller->setStatus(GAME_STATUS_PAUSE);
}

void GameMenu::showExitConfirmation(bool show) {
    record("showExitConfirmation", show);
}

void GameMenu::showGoalsExitConfirmation(bool show) {
    record("showGoalsExitConfirmation", show);
    goalsMode = 0;
}

void GameMenu::showRestartConfirmation(bool show) {
    record("showRestartConfirmation", show);
}

void GameMenu::showTutorialRestartConfirmation(bool show) {
    record("showTutorialRestartConfirmation", show);
}

void GameMenu::showAchievementsResult() {
    record("showAchievementsResult");
}

void GameMenu::addResultCollectionItem(std::int32_t item) {
    record("addResultCollectionItem", item);
}

void GameMenu::addAchievementResult(std::int32_t index) {
    record("addAchievementResult", index);
}

void GameMenu::showCollectionsSlots(bool open, bool apply) {
    record("showCollectionsSlots", open, apply);
    collections->showSlots(open);
    if (!open && apply)
        controller->setStatus(GAME_STATUS_COLLECTIONS_SCREEN_APPLY);
}

void GameMenu::updateCollectionsScreen() {
    record("updateCollectionsScreen");
    if (collections->getMode() == COLLECTIONS_CLOSED)
        showCollectionsSlots(false, true);
}

// --- The tutorial dialog ------------------------------------------------------------------

void GameMenu::showTutorialText(const std::string& textKey, bool withNext) {
    record("showTutorialText", textKey, withNext);
    dialog->showHelperText(ruvo::toWString(textKey), withNext);
    controller->setStatus(withNext ? GAME_STATUS_TUTORIAL_DIALOG
                                   : GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
}

void GameMenu::showTutorialDialog(bool show) {
    record("showTutorialDialog", show);
    const GameStatus status = controller->getStatus();
    if (show) {
        dialogActive = true;
        if (status != GAME_STATUS_TUTORIAL_DIALOG && status != GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ)
            savedStatus = status;
    } else {
        if (savedStatus != GAME_STATUS_NONE && status != GAME_STATUS_RESTART)
            controller->setStatus(savedStatus);
        else
            savedStatus = GAME_STATUS_NONE;
        if (dialog->isConfirmationShown()) {
            dialogActive = false;
            dialog->showSkipConfirmation(false);
        }
    }
    dialog->showDialog(show);
}

bool GameMenu::isDialogActive() const {
    const GameStatus status = controller->getStatus();
    return dialogActive &&
           (status == GAME_STATUS_TUTORIAL_DIALOG || status == GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
}

bool GameMenu::takeTutorialNext() {
    record("takeTutorialNext");
    return dialog->takeNextPressed();
}

bool GameMenu::takeSkipConfirmed() {
    record("takeSkipConfirmed");
    return dialog->takeSkipConfirmed();
}

// --- The popups' buttons -----------------------------------------------------------------

void GameMenu::clickButton(const std::string& name) {
    record("click", name);
    if (name == "goals-button-ok") {
        showGoals(0);
        controller->setStatus(GAME_STATUS_COLLECTIONS_SCREEN_OPEN);
    } else if (name == "goals-button-continue") {
        showGoals(0);
        controller->setStatus(GAME_STATUS_TO_PLAY);
    } else if (name == "popup-goals-close") {
        controller->setStatus(GAME_STATUS_CONFIRM_GOALS_EXIT);
    } else if (name == "results-button-ok") {
        showResults(false);
        controller->setStatus(GAME_STATUS_ACHIEVES_SCREEN);
    } else if (name == "results-button-restart") {
        controller->overwriteStatus(GAME_STATUS_RESTART);
    } else if (name == "achievements-popup-close") {
        gameUI->quitLevel();
    } else if (name == "button-pause") {
        controller->setStatus(GAME_STATUS_TO_PAUSE);
    }
}

// --- Input --------------------------------------------------------------------------------

// The collection screen's status gives it all of the pointer; the tutorial dialog's statuses
// give the pointer to the dialog: all of it while the world waits for it, first otherwise.
template <class ToCollections, class ToDialog>
bool GameMenu::routePointer(ToCollections toCollections, ToDialog toDialog) {
    const GameStatus status = controller->getStatus();
    if (status == GAME_STATUS_COLLECTIONS_SCREEN) {
        toCollections();
        return true;
    }
    if (status == GAME_STATUS_TUTORIAL_DIALOG) {
        toDialog();
        return true;
    }
    if (status == GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ && toDialog())
        return true;
    return pointerOverHud;
}

bool GameMenu::onPointerMove(std::int32_t x, std::int32_t y) {
    record("onPointerMove", x, y);
    return routePointer([&] { return collections->onPointerMove(x, y); },
                        [&] { return dialog->onPointerMove(x, y); });
}

bool GameMenu::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    record("onPointerDown", x, y, button);
    return routePointer([&] { return collections->onPointerDown(x, y, button); },
                        [&] { return dialog->onPointerDown(x, y, button); });
}

bool GameMenu::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    record("onPointerUp", x, y, button);
    return routePointer([&] { return collections->onPointerUp(x, y, button); },
                        [&] { return dialog->onPointerUp(x, y, button); });
}

void GameMenu::onResize(std::int32_t width, std::int32_t height) {
    record("onResize", width, height);
}

// --- The hover hint -----------------------------------------------------------------------

void GameMenu::setPointerPosition(float x, float y) {
    pointer = {x, y};
    const std::uint32_t now = applicationMs();
    if (hoverCounting && !hoverShown && !hoverSuppressed)
        hoverRest += ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].delta;
    constexpr float kSame = std::numeric_limits<float>::epsilon();
    if (std::fabs(pointer.x - lastPointer.x) > kSame ||
        std::fabs(pointer.y - lastPointer.y) > kSame) {
        lastPointer = pointer;
        hoverRest = 0;
        hoverStamp = now;
        hoverSuppressed = false;
    }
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
        hoverSuppressed = true;
    }
}

void GameMenu::enableHoverHint() {
    record("enableHoverHint");
    if (hoverCounting)
        return;
    hoverRest = 0;
    hoverCounting = true;
}

bool GameMenu::isHoverHintDue() {
    record("isHoverHintDue");
    return !hoverSuppressed && hoverRest >= kHoverRestMs && !hoverShown;
}

void GameMenu::scheduleHoverHint(float x, float y) {
    record("scheduleHoverHint", x, y);
    hoverSuppressed = false;
    hoverShown = true;
    hoverStamp = applicationMs();
    lastPointer = {x, y};
}

void GameMenu::suspendHoverHint() {
    record("suspendHoverHint");
    if (hoverHint && hoverHint->IsVisible()) {
        hoverResume = true;
        hoverStamp = applicationMs();
        showHoverHint(false);
        return;
    }
    hoverRest = 0;
}

void GameMenu::resetHoverHint() {
    record("resetHoverHint");
    hoverRest = 0;
    hoverShown = false;
    hoverSuppressed = false;
    showHoverHint(false);
    hoverResume = false;
    hoverCounting = false;
}

void GameMenu::showHoverHint(bool show) {
    if (hoverHint)
        hoverHint->SetVisible(show);
}

// --- The log ------------------------------------------------------------------------------

std::vector<std::string> GameMenu::takeCalls() {
    std::vector<std::string> lines;
    lines.swap(calls);
    return lines;
}

int GameMenu::countCalls(const std::string& name) const {
    const std::string prefix = name + "(";
    int count = 0;
    for (const std::string& line : calls)
        if (line.compare(0, prefix.size(), prefix) == 0)
            ++count;
    return count;
}

void GameMenu::keep(std::string line) {
    if (calls.size() >= kLogLimit)
        calls.erase(calls.begin(), calls.begin() + std::ptrdiff_t(kLogLimit / 2));
    calls.push_back(std::move(line));
}

std::string GameMenu::argumentText(std::int32_t value) {
    return std::to_string(value);
}

std::string GameMenu::argumentText(bool value) {
    return value ? "true" : "false";
}

std::string GameMenu::argumentText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

std::string GameMenu::argumentText(const char* value) {
    return value ? value : "null";
}

std::string GameMenu::argumentText(const std::string& value) {
    return value;
}

std::string GameMenu::argumentText(const ruvo::Vector3f& value) {
    return argumentText(value.x) + " " + argumentText(value.y) + " " + argumentText(value.z);
}

std::string GameMenu::argumentText(const ruvo::Matrix4f& value) {
    std::string text = "[";
    for (int i = 0; i < 16; ++i) {
        if (i)
            text += ' ';
        text += argumentText(value.m[i]);
    }
    return text + "]";
}

} // namespace grv
