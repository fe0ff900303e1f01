// grv::Customization: the popup in which the player picks the player character's outfit
// (farmer, Hawaiian, cowboy) of the gender the avatar already has. The player-farm hub opens it
// and polls isShown() to notice the closing; OK stores the choice as the profile's avatar. It
// keeps a menu manager of its own on the game skin.
#pragma once

#include "gui/menu_handler.h"

#include <cstdint>

namespace ruvo::GUI {
class MenuManager;
}

namespace grv {

class Customization : public ruvo::GUI::MenuHandler {
public:
    Customization();
    ~Customization() override;
    Customization(const Customization&) = delete;
    Customization& operator=(const Customization&) = delete;

    void render() override;
    void load() override;
    void onUpdate(ruvo::GUI::Container*) override {}
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;
    bool onPointerMove(std::int32_t x, std::int32_t y) override;
    bool onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    bool onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;

    // Opening takes the gender and the choice from the profile's avatar.
    void showPopup(bool open);
    bool isShown() const { return shown; }

    ruvo::GUI::MenuManager* getMenuManager() const { return menuManager; }
    std::int32_t getChosenAvatar() const { return chosenAvatar; }
    std::int32_t getGender() const { return gender; }

private:
    // Button k (1..3) checked, the other two not; 0 checks none.
    void checkOnly(std::int32_t k);

    std::int32_t chosenAvatar = 0;
    std::int32_t gender = 0; // 0 male, 1 female
    ruvo::GUI::MenuManager* menuManager;
    bool shown = false;
};

} // namespace grv
