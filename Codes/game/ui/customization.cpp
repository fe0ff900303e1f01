// The outfit choice.
#include "ui/customization.h"

#include "core/device_manager.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "ui/popup.h"

#include <cstring>

namespace grv {

namespace {

using ruvo::GUI::Control;
using ruvo::GUI::MenuManager;

// Runs a popup of three outfit buttons that behave as one choice and edit the profile's avatar
// code. Opening reads the code and splits it into gender and outfit; a click only changes the
// pending code in chosenAvatar, and the OK button writes it back. Controls are looked up by name
// at each use, so load() has to bring in the layout before the popup can appear.
const char kLayout[] = "store/gui/customization.ui";
const char kWindow[] = "customization";
const char kPopup[] = "popup-player-customization";
const char* const kButtons[] = {"button-custom-1", "button-custom-2", "button-custom-3"};
// By gender, then outfit.
const char* const kGlyphs[2][3] = {
    {"store/textures/ui/icons/characters/male_farmer",
     "store/textures/ui/icons/characters/male_hawaii",
     "store/textures/ui/icons/characters/male_cowboy"},
    {"store/textures/ui/icons/characters/female_farmer",
     "store/textures/ui/icons/characters/female_hawaii",
     "store/textures/ui/icons/characters/female_cowboy"},
};

} // namespace

Customization::Customization() {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    menuManager = new MenuManager(&device, device.getWidth(), device.getHeight());
    menuManager->setGameSkin();
}

Customization::~Customization() {
    delete menuManager;
}

void Customization::render() {
    menuManager->render();
}

void Customization::load() {
    menuManager->onApplicationInit();
    menuManager->loadMenu(kLayout, this);
    menuManager->switchMenu(kWindow);
}

namespace {

// A null name asks for the popup itself, any other for a control inside it.
Control* findIn(MenuManager& manager, const char* name) {
    return name ? findInPopup(manager, kWindow, kPopup, name) : findPopup(manager, kWindow, kPopup);
}

ruvo::GUI::CheckButton* buttonAt(MenuManager& manager, std::int32_t k) {
    return dynamic_cast<ruvo::GUI::CheckButton*>(findIn(manager, kButtons[k]));
}

} // namespace

void Customization::checkOnly(std::int32_t k) {
    for (std::int32_t i = 0; i < 3; ++i)
        if (ruvo::GUI::CheckButton* button = buttonAt(*menuManager, i))
            button->checked = i + 1 == k;
}

void Customization::showPopup(bool open) {
    // The lookup may yield null; shown is still updated then, so isShown() follows the request and
    // not the control.
    Control* popup = findIn(*menuManager, nullptr);
    if (!open) {
        shown = false;
        if (popup)
            popup->SetVisible(false);
        return;
    }
    shown = true;
    checkOnly(0);
    chosenAvatar = ProfileManager::getInstance().getAvatar();
    // Another code keeps the gender and glyphs of the last opening and checks nothing.
    if (chosenAvatar >= 0 && chosenAvatar <= 5) {
        // Codes 0 to 2 are the male outfits and 3 to 5 the female ones. Code 4 gives gender 1 and,
        // through 4 % 3 + 1, button 2.
        gender = chosenAvatar / 3;
        for (std::int32_t i = 0; i < 3; ++i)
            if (ruvo::GUI::CheckButton* button = buttonAt(*menuManager, i))
                button->SetGlyph(kGlyphs[gender][i]);
        checkOnly(chosenAvatar % 3 + 1);
    }
    if (popup)
        popup->SetVisible(true);
}

void Customization::onEvent(Control* sender, std::int32_t type, std::int32_t, std::int32_t,
                            std::int32_t) {
    if (type != ruvo::GUI::GUI_EVENT_CLICK || !sender || !sender->GetName())
        return;
    const char* name = sender->GetName();
    for (std::int32_t k = 1; k <= 3; ++k)
        if (std::strcmp(name, kButtons[k - 1]) == 0) {
            checkOnly(k);
            // The reverse of the split made on opening: button 2 gives 1 for gender 0 and 4 for
            // gender 1.
            chosenAvatar = gender == 0 ? k - 1 : k + 2;
            return;
        }
    if (std::strcmp(name, "button-player-custom-ok") == 0) {
        // Without a click on an outfit this stores the code read on opening, even one outside 0 to
        // 5. The close button skips this call, so the pending choice is dropped and the next
        // opening reads the profile again.
        ProfileManager::getInstance().setAvatar(chosenAvatar);
        showPopup(false);
    } else if (std::strcmp(name, "popup-player-customization-close") == 0) {
        showPopup(false);
    }
}

bool Customization::onPointerMove(std::int32_t x, std::int32_t y) {
    // The manager handles the move first, so the answer below is read after it has processed the
    // new position.
    menuManager->onPointerMove(x, y);
    return menuManager->isPointerOverGUI();
}

bool Customization::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuManager->onPointerUp(x, y, button);
    return menuManager->isPointerOverGUI();
}

bool Customization::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuManager->onPointerDown(x, y, button);
    return menuManager->isPointerOverGUI();
}

} // namespace grv
