// The screen driver: the scene harness (scene_harness.h) with a GUI screen on it, a
// ruvo::GUI::MenuHandler and its ruvo::GUI::MenuManager drawn inside the renderer's frame as
// their owner draws them, and a player's hand on it: controls found, clicked and hovered by
// name, keys released, the shown window read back. Include it as "game/support/screen_driver.h".
//
//     class MyScreen : public scenetest::ScreenDriver {};        // ScreenGlDriver for pictures
//     TEST_F(MyScreen, CloseButtonCloses) {
//         scenetest::RecordingScreen screen;                     // or the game's own screen
//         openMenu("store/gui/popup_sample.ui", "popups", screen);
//         click("popup-full-close");                             // fails the test if it can't
//         EXPECT_EQ(screen.clicks(), (std::vector<std::string>{"popup-full-close", ...}));
//         EXPECT_EQ(activeWindow(), "popups");
//     }
//
// - menus() is the driver's own menu manager at the window size, on the game skin; openMenu
//   loads a layout into it, switches to its window and draws one frame. A screen that keeps a
//   manager of its own is driven with useScreen(handler, &itsManager); the level's HUD with
//   useScreen(hud, &itsManager, Route::Scene, false), so input goes through the level's
//   pointer operations and the level draws its GUI itself.
// - find(name) searches the shown window depth first: child windows, popup bodies, list
//   items. A control is clickable when it and every window above it are visible and it is the
//   top-most control under its centre at each level, as the containers test it.
// - click(name): the pointer to the centre of the control's GetAbsoluteRect(), a frame, the
//   left button down and up, a frame (unless the test reads the release's effect first);
//   through the screen's pointer operations (MenuHandler's
//   onPointerMove/Down/Up), or the level's. hover(name): the pointer to the centre, a frame.
//   leave(): the pointer to (-1, -1), off every control, a frame. A missing, hidden or covered
//   control fails the test and gets no input (clickable() asks without failing).
// - keyUp(vk): a released key record to MenuManager::onKeyReleased (the handler sees event 11
//   with a = vk).
// - activeWindow(): the name of the window the manager shows ("" for none).
// - Without a scene the frame is cleared to grey (kClearColour) before the GUI is drawn.
// Skins outlive content scopes: tear-down releases them, before the device they live on goes.
// A screen handed to openMenu or useScreen must outlive the tear-down, which deletes the
// driver's windows (their containers ask their handler whether to delete it): make it a member
// of the fixture, not a local of the test.
// A screen holding device objects is deleted in the fixture's tear-down after deleteMenus().
#pragma once

#include "game/support/scene_harness.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/menu_handler.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "resource/resource_manager.h"
#include "ruvo/gui/gui_fixture.h"
#include "ui/popup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace scenetest {

// The first control of that name below container, depth first in drawing order: each child,
// then what it holds (a window's children, a list's items), then a popup's body.
inline ruvo::GUI::Control* findControl(ruvo::GUI::Container* container, const std::string& name) {
    if (!container)
        return nullptr;
    for (ruvo::GUI::Control* child : container->GetChildren()) {
        const char* own = child->GetName();
        if (own && name == own)
            return child;
        if (child->HasContainer())
            if (ruvo::GUI::Control* found = findControl(child->GetContainer(), name))
                return found;
        if (auto* popup = dynamic_cast<grv::Popup*>(child))
            if (ruvo::GUI::Control* found = findControl(&popup->getBody(), name))
                return found;
    }
    return nullptr;
}

inline ruvo::GUI::Control* findControl(ruvo::GUI::Window* window, const std::string& name) {
    return window ? findControl(window->GetContainer(), name) : nullptr;
}

// A test's screen: the GUI tests' recording handler (events, shows and hides, updates) that
// hands its pointer input to its menu manager, as the game's screens do.
class RecordingScreen : public guitest::RecordingHandler {
public:
    bool onPointerMove(std::int32_t x, std::int32_t y) override {
        if (!manager)
            return false;
        manager->onPointerMove(x, y);
        return manager->isPointerOverGUI();
    }
    bool onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override {
        if (!manager)
            return false;
        manager->onPointerUp(x, y, button);
        return manager->isPointerOverGUI();
    }
    bool onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override {
        if (!manager)
            return false;
        manager->onPointerDown(x, y, button);
        return manager->isPointerOverGUI();
    }

    // The senders of the events of one type, in order.
    std::vector<std::string> sendersOf(std::int32_t type) const {
        std::vector<std::string> out;
        for (const guitest::Event& e : of({type}))
            out.push_back(e.sender);
        return out;
    }
    std::vector<std::string> clicks() const { return sendersOf(ruvo::GUI::GUI_EVENT_CLICK); }

    ruvo::GUI::MenuManager* manager = nullptr; // set by the driver's useScreen
};

template <class Harness> class ScreenDriverOn : public Harness {
public:
    // Where the driver's input goes: the screen's pointer operations, or the level's (through
    // the device's input events, which the harness hands to the scene).
    enum class Route { Screen, Scene };

protected:
    void SetUp() override {
        Harness::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        ownMenus =
            std::make_unique<ruvo::GUI::MenuManager>(&Harness::owner(), this->width, this->height);
        ownMenus->setGameSkin();
        ownMenus->onApplicationInit();
        manager = ownMenus.get();
        this->drawExtra = [this] {
            // Without a scene nothing else fills the frame: a plain grey under the screen.
            if (!this->scene && this->renderer) {
                this->renderer->setClearColor(kClearColour);
                this->renderer->clear();
            }
            if (drawMenus && manager)
                manager->render();
            // What the frame would flush after its draw callback, drawn now: the GL form
            // reads its picture at the end of the callback.
            if (this->renderer)
                this->renderer->flush();
        };
    }

    void TearDown() override {
        this->drawExtra = nullptr;
        screen = nullptr;
        manager = nullptr;
        ownMenus.reset();
        // Skins belong to no scope, and their atlases to this test's device.
        ruvo::ContentManager::getInstance().releaseSkins();
        Harness::TearDown();
    }

    // --- The screen -------------------------------------------------------------------------

    ruvo::GUI::MenuManager& menus() { return *ownMenus; }
    // The driver's manager and its windows deleted now, in a fixture's tear-down, so that a
    // screen holding device objects can go before the device does. No frame may follow.
    void deleteMenus() {
        this->drawExtra = nullptr;
        screen = nullptr;
        manager = nullptr;
        ownMenus.reset();
    }

    // The screen driven: its handler, the manager its windows live in (the driver's own when
    // null), how input reaches it, and whether the driver draws the manager each frame.
    void useScreen(ruvo::GUI::MenuHandler* handler, ruvo::GUI::MenuManager* itsManager = nullptr,
                   Route route = Route::Screen, bool draw = true) {
        screen = handler;
        manager = itsManager ? itsManager : ownMenus.get();
        inputRoute = route;
        drawMenus = draw;
        if (auto* recording = dynamic_cast<RecordingScreen*>(handler))
            recording->manager = manager;
    }

    // The layout read into the driver's manager with handler, its window shown (one frame);
    // null (a test failure) when the window is not there afterwards.
    ruvo::GUI::Window* openMenu(const std::string& layout, const std::string& windowName,
                                ruvo::GUI::MenuHandler& handler) {
        useScreen(&handler);
        ownMenus->loadMenu(layout, &handler);
        const ruvo::GUI::Scheme::Entry* entry = ownMenus->findEntry(windowName);
        if (!entry || !entry->window) {
            ADD_FAILURE() << "no window '" << windowName << "' in " << layout;
            return nullptr;
        }
        ownMenus->switchMenu(windowName);
        this->frame();
        return entry->window;
    }

    // The name of the window the manager shows; "" for none.
    std::string activeWindow() const {
        auto* container =
            manager ? dynamic_cast<ruvo::GUI::WindowContainer*>(manager->getActive()) : nullptr;
        const char* name =
            container && container->GetWindow() ? container->GetWindow()->GetName() : nullptr;
        return name ? name : "";
    }

    // --- Finding ----------------------------------------------------------------------------

    // In the shown window; null for none.
    ruvo::GUI::Control* find(const std::string& name) const {
        return manager ? findControl(manager->getActive(), name) : nullptr;
    }
    static ruvo::GUI::Control* find(ruvo::GUI::Window* window, const std::string& name) {
        return findControl(window, name);
    }

    // Why the control cannot be clicked ("" when it can).
    std::string whyNotClickable(const std::string& name) const {
        ruvo::GUI::Control* target = find(name);
        if (!target)
            return "no control '" + name + "' in the shown window '" + activeWindow() + "'";
        const ruvo::Vector2f at = target->GetAbsoluteRect().center();
        const auto x = std::int32_t(std::floor(at.x));
        const auto y = std::int32_t(std::floor(at.y));
        ruvo::GUI::Control* hit = topmostAt(manager->getActive(), x, y, target);
        if (hit == target)
            return "";
        if (!shown(target))
            return "'" + name + "' is hidden";
        const char* other = hit ? hit->GetName() : nullptr;
        return "'" + name + "' is covered at (" + std::to_string(x) + ", " + std::to_string(y) +
               ")" + (hit ? " by '" + std::string(other ? other : "") + "'" : "");
    }
    bool clickable(const std::string& name) const { return whyNotClickable(name).empty(); }

    // --- A player's hand --------------------------------------------------------------------

    // False (and a test failure) when the control cannot be clicked; it then gets no input.
    // Without frameAfter the click ends with the button's release: what it did is read before
    // the next frame acts on it.
    bool click(const std::string& name, bool frameAfter = true) {
        const std::string why = whyNotClickable(name);
        if (!why.empty()) {
            ADD_FAILURE() << "can't click: " << why;
            return false;
        }
        const ruvo::Vector2f at = find(name)->GetAbsoluteRect().center();
        const auto x = std::int32_t(std::floor(at.x));
        const auto y = std::int32_t(std::floor(at.y));
        pointerMove(x, y);
        this->frame();
        pointerDown(x, y);
        pointerUp(x, y);
        if (frameAfter)
            this->frame();
        return true;
    }
    bool hover(const std::string& name) {
        ruvo::GUI::Control* target = find(name);
        if (!target) {
            ADD_FAILURE() << "can't hover: no control '" << name << "'";
            return false;
        }
        const ruvo::Vector2f at = target->GetAbsoluteRect().center();
        pointerMove(std::int32_t(std::floor(at.x)), std::int32_t(std::floor(at.y)));
        this->frame();
        return true;
    }
    void leave() {
        pointerMove(-1, -1);
        this->frame();
    }
    void keyUp(std::uint16_t virtualKey) {
        if (manager)
            manager->onKeyReleased(ruvo::KeyEvent{1, virtualKey, 0, 0});
    }

    static constexpr std::uint32_t kClearColour = 0xFF808080;

    ruvo::GUI::MenuHandler* screen = nullptr;
    ruvo::GUI::MenuManager* manager = nullptr;
    Route inputRoute = Route::Screen;
    bool drawMenus = true;

private:
    void pointerMove(std::int32_t x, std::int32_t y) {
        if (inputRoute == Route::Scene)
            this->move(x, y);
        else if (screen)
            screen->onPointerMove(x, y);
    }
    void pointerDown(std::int32_t x, std::int32_t y) {
        if (inputRoute == Route::Scene)
            this->press(x, y, ruvo::BUTTON_LEFT);
        else if (screen)
            screen->onPointerDown(x, y, ruvo::BUTTON_LEFT);
    }
    void pointerUp(std::int32_t x, std::int32_t y) {
        if (inputRoute == Route::Scene)
            this->release(x, y, ruvo::BUTTON_LEFT);
        else if (screen)
            screen->onPointerUp(x, y, ruvo::BUTTON_LEFT);
    }

    // Visible, and so every window above it up to the shown one.
    static bool shown(ruvo::GUI::Control* control) {
        for (ruvo::GUI::Control* c = control; c;) {
            if (!c->IsVisible())
                return false;
            auto* container = dynamic_cast<ruvo::GUI::WindowContainer*>(c->GetParent());
            c = container ? container->GetWindow() : nullptr;
        }
        return true;
    }

    // The control the containers would give the pointer at (x, y), following it down into
    // windows and lists (a popup's body takes no input); stops at target.
    static ruvo::GUI::Control* topmostAt(ruvo::GUI::Container* container, std::int32_t x,
                                         std::int32_t y, ruvo::GUI::Control* target) {
        ruvo::GUI::Control* hit = nullptr;
        while (container) {
            const std::vector<ruvo::GUI::Control*>& children = container->GetChildren();
            ruvo::GUI::Control* next = nullptr;
            for (std::size_t i = children.size(); i-- > 0;) {
                ruvo::GUI::Control* child = children[i];
                if (child->IsVisible() && child->IsFocusable() &&
                    ruvo::GUI::pointInRect(child->GetImpactRect(), x, y)) {
                    next = child;
                    break;
                }
            }
            if (!next)
                return hit;
            hit = next;
            if (hit == target || !hit->HasContainer())
                return hit;
            container = hit->GetContainer();
        }
        return hit;
    }

    std::unique_ptr<ruvo::GUI::MenuManager> ownMenus;
};

using ScreenDriver = ScreenDriverOn<SceneHarness>;
// The picture form: picture() (SceneGlHarness) draws one frame with the screen on it.
using ScreenGlDriver = ScreenDriverOn<SceneGlHarness>;

} // namespace scenetest
