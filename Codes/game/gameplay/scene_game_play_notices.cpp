// The level's notices, made as the HUD's notifications.
#include "gameplay/scene_game_play.h"

#include "gui/container.h"
#include "gui/window.h"
#include "ui/game_menu.h"
#include "ui/notifications.h"

namespace grv {

namespace {

constexpr const char* kNoMoney = "notify_no_money";
constexpr const char* kNoMoneyArrow = "notify_no_money_arrow";
constexpr std::int32_t kMoneyIcon = 400;
// Right of the coin, pointing at it.
constexpr std::int32_t kBesideRight = 2;

} // namespace

void SceneGamePlay::showNoMoney() {
    if (!gameMenu)
        return;
    if (NotifyControl* shown = gameMenu->findQueued(kNoMoney)) {
        shown->prolong();
        return;
    }
    ruvo::GUI::Window* hud = gameMenu->windowOf(NOTIFY_WINDOW_HUD);
    ruvo::GUI::Control* coin = hud ? hud->GetContainer()->FindChild("coin") : nullptr;
    NotifyControl* arrow =
        gameMenu->arrowOnWindow(NOTIFY_WINDOW_HUD, kNoMoneyArrow, nullptr, coin, kBesideRight);
    gameMenu->queueTextHint(kNoMoney, u"$money_low_popup", kMoneyIcon, arrow);
}

} // namespace grv
