// The in-game menu: construction, loading, finding the controls of its windows, and the log.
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
#include "ui/game_menu_parts.h"
#include "ui/help.h"
#include "ui/help_achieve.h"
#include "ui/help_animals.h"
#include "ui/hint.h"
#include "ui/options_menu.h"
#include "ui/pause_ui.h"
#include "ui/popup.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace grv {

using menuparts::applicationMs;

// Sets up the in-game menu on a window manager of its own, finds controls in its windows and keeps
// a text log of calls. The constructor makes the manager and hands it to the notifications; load
// then fills it with layouts and handlers, so lookups by window name have nothing to find before
// that. Lookups give null at the first missing step, and callers have to test for it. The log is
// one list: keep appends, countCalls reads, takeCalls empties.
GameMenu::GameMenu(GameController* controller_, IGameUICallback* gameUI_)
    : CutsceneMenu(controller_), controller(controller_), gameUI(gameUI_),
      collections(std::make_unique<Collections>(controller_)),
      helpAchieve(std::make_unique<HelpAchieve>(nullptr, nullptr)),
      helpAnimals(std::make_unique<HelpAnimals>(nullptr, nullptr)) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    hudManager = std::make_unique<ruvo::GUI::MenuManager>(
        &device, static_cast<std::int32_t>(device.getWidth()),
        static_cast<std::int32_t>(device.getHeight()));
    hudManager->setGameSkin();
    UINotifications::setMenuManager(hudManager.get());
}

GameMenu::~GameMenu() {
    // The notifications and boards go before the windows holding their controls.
    UINotifications::clear();
    clearQueued();
    // The entries hold plain pointers to controls the "hud" container owns, so clearing forgets
    // them and deletes nothing.
    boards.clear();
    hudManager.reset();
}

void GameMenu::load() {
    record("load");
    hudManager->onApplicationInit();
    shopUI = new ShopUI(this);
    pauseUI = new PauseUI(this);
    optionsMenu = new OptionsMenu(this, true, true);
    help = new Help(this);
    // A handler whose layout is missing has no window to delete it; the menu itself, the
    // HUD layout's handler, is its owner's.
    auto loadWith = [&](const char* file, ruvo::GUI::MenuHandler* handler, const char* window) {
        hudManager->loadMenu(file, handler);
        const ruvo::GUI::Scheme::Entry* entry = hudManager->findEntry(window);
        // A handler counts as taken over only when the window exists and its container names this
        // same handler; otherwise it is deleted and false tells the caller to null the member.
        if (handler && handler != this &&
            (!entry || !entry->window || entry->window->GetContainer()->GetHandler() != handler)) {
            delete handler;
            return false;
        }
        return true;
    };
    loadWith(kHudLayout, this, "gameplay");
    // A deleted handler is forgotten: the calls for its screen find none.
    if (!loadWith(kShopLayout, shopUI, "shop"))
        shopUI = nullptr;
    if (!loadWith(kPauseLayout, pauseUI, "pause"))
        pauseUI = nullptr;
    if (!loadWith(kOptionsLayout, optionsMenu, "options"))
        optionsMenu = nullptr;
    if (!loadWith(kHelpLayout, help, "help"))
        help = nullptr;
    hudManager->loadMenu(kConfirmationLayout, nullptr);
    if (hudManager->findEntry("gameplay"))
        hudManager->switchMenu("gameplay");
    collections->load();
    helpAchieve->load();
    helpAnimals->load();
    hideResultCollectionItems();
    setTransportPath(-2);
    // The two bubbles live in the window "gameplay", hidden until shown.
    if (ruvo::GUI::Window* gameplay = getHudWindow()) {
        // Without this window both hint pointers stay null.
        ruvo::GUI::Container* container = gameplay->GetContainer();
        hoverHint = new Hint(container);
        container->AddChild(hoverHint);
        boardHint = new Hint(container);
        container->AddChild(boardHint);
        boardHint->setLayout(0);
        boardHint->setIcon1(324);
        boardHint->setIcon2(324);
        boardHint->setIcon3(324);
        boardHint->setCaption(u"TEST");
        boardHint->setTime(applicationMs());
    }
    // Qualified so that the base's load runs; a plain load() would call this override again
    // without end.
    CutsceneMenu::load();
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

ruvo::GUI::Control* GameMenu::findHudControl(const char* name) const {
    ruvo::GUI::Container* hud = hudContainer();
    return hud ? hud->FindChild(name) : nullptr;
}

ruvo::GUI::Control* GameMenu::findInWindow(const char* window, const char* name) const {
    const ruvo::GUI::Scheme::Entry* entry = hudManager->findEntry(window);
    if (!entry || !entry->window)
        return nullptr;
    ruvo::GUI::Container* container = entry->window->GetContainer();
    // A direct child wins over a nested one of the same name; among nested ones the first in child
    // order wins.
    if (ruvo::GUI::Control* child = container->FindChild(name))
        return child;
    for (ruvo::GUI::Control* child : container->GetChildren()) {
        if (child->HasContainer())
            if (ruvo::GUI::Control* inner = child->GetContainer()->FindChild(name))
                return inner;
        // A popup may pass the container test above and still be searched here, as its body is
        // asked separately.
        if (auto* popup = dynamic_cast<Popup*>(child))
            if (ruvo::GUI::Control* inner = popup->findInBody(name))
                return inner;
    }
    return nullptr;
}

ruvo::GUI::Control* GameMenu::findGameplayControl(const char* name) const {
    return findInWindow("gameplay", name);
}

// --- The log ------------------------------------------------------------------------------

std::vector<std::string> GameMenu::takeCalls() {
    std::vector<std::string> lines;
    // Swapping moves the lines out without copying and leaves the log empty, so counts start again
    // from zero.
    lines.swap(calls);
    return lines;
}

int GameMenu::countCalls(const std::string& name) const {
    // The bracket ends the name: counting showGoals matches "showGoals(1)" but not
    // "showGoalsExitConfirmation(true)".
    const std::string prefix = name + "(";
    int count = 0;
    for (const std::string& line : calls)
        if (line.compare(0, prefix.size(), prefix) == 0)
            ++count;
    return count;
}

void GameMenu::keep(std::string line) {
    // At 100000 lines the oldest 50000 go, and the new line makes 50001. Dropping half at once
    // keeps the costly shift of the rest rare, but later counts miss the dropped calls.
    if (calls.size() >= kLogLimit)
        calls.erase(calls.begin(), calls.begin() + std::ptrdiff_t(kLogLimit / 2));
    calls.push_back(std::move(line));
}

std::string GameMenu::argumentText(std::int32_t value) {
    return std::to_string(value);
}

// Pointers with no overload of their own, such as const char16_t*, convert to bool and are logged
// as "true" or "false".
std::string GameMenu::argumentText(bool value) {
    return value ? "true" : "false";
}

std::string GameMenu::argumentText(float value) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 1234567 gives
    // "1.23457e+06". The 32 bytes hold any such result.
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

std::string GameMenu::argumentText(const char* value) {
    // Building a std::string from a null pointer is undefined, so null becomes a word.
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
    // The elements go out in storage order with spaces between, leaving the comma to separate
    // arguments in a log line.
    for (int i = 0; i < 16; ++i) {
        if (i)
            text += ' ';
        text += argumentText(value.m[i]);
    }
    return text + "]";
}

} // namespace grv
