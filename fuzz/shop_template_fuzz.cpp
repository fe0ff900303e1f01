// Fuzz target of the shop's templates ("store/gui/shop_item_tmpl.ui",
// "store/gui/shop_transport_item_tmpl.ui" and "store/gui/hint_tmpl.ui"): the bytes as all three
// files, read by the shop of a farm level as it opens in each mode, then the player's hand on
// every row and cell it made (pointer in and out, the units buttons, the free buttons), the
// frames that delete what the rebuilds removed, the shop drawn by the HUD's manager in a frame on
// the recording device, and the level's tear-down. A template that cannot be read makes no row,
// cell or tooltip.
#include "draw_harness.h"
#include "fuzz_support.h"
#include "gameplay/scene_game_play.h"
#include "gui/container.h"
#include "gui/list.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "ui/game_menu.h"
#include "ui/popup.h"
#include "ui/shop_ui.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// The shop's window as the sample store has it, cut to the controls the shop reads.
constexpr char kShop[] = R"(<ui version="0.1"><widget class="RUVOWindow" name="shop">
<property><rect><x>0</x><y>0</y><width>1</width><height>1</height></rect>
<visible>true</visible></property><item><widget class="GRVPopup" name="shop_window"><property>
<rect><x>0.1</x><y>0.14</y><width>0.8</width><height>0.8</height></rect>
<closebutton>true</closebutton></property><item>
<widget class="RUVOCheckButton" name="button_products"><property><rect><x>0</x><y>0</y>
<width>0.1</width><height>0.1</height></rect></property></widget>
<widget class="RUVOCheckButton" name="button_animals"><property><rect><x>0.1</x><y>0</y>
<width>0.1</width><height>0.1</height></rect></property></widget>
<widget class="RUVOList" name="shop_list_sell"><property><rect><x>0</x><y>0.1</y>
<width>0.6</width><height>0.5</height></rect></property></widget>
<widget class="RUVOList" name="shop_list_buy"><property><rect><x>0</x><y>0.1</y>
<width>0.6</width><height>0.5</height></rect></property></widget>
<widget class="RUVOList" name="transport_list"><property><rect><x>0</x><y>0.7</y>
<width>0.6</width><height>0.3</height></rect></property></widget>
<widget class="RUVOProgressBar" name="transport_space"><property><rect><x>0.7</x><y>0.4</y>
<width>0.3</width><height>0.05</height></rect></property></widget>
<widget class="RUVOLabel" name="total_price"><property><rect><x>0.7</x><y>0.5</y>
<width>0.3</width><height>0.1</height></rect></property></widget>
<widget class="RUVOImage" name="icon"><property><rect><x>0.7</x><y>0</y>
<width>0.3</width><height>0.3</height></rect></property></widget>
<widget class="RUVOButton" name="button_shop_buy"><property><rect><x>0.7</x><y>0.7</y>
<width>0.3</width><height>0.2</height></rect></property></widget>
</item></widget></item></widget></ui>)";

using ruvo::GUI::Control;

void send(grv::ShopUI& shop, Control* control, std::int32_t type) {
    if (control)
        shop.onEvent(control, type, 100, 100, 0);
}

// The hand on every item of a list: in, the named parts clicked, out. The items are taken
// first: a click may rebuild the list under the loop (the removed ones live until a frame).
void workList(grv::ShopUI& shop, ruvo::GUI::List* list) {
    if (!list)
        return;
    const std::vector<Control*> items = list->GetContainer()->GetChildren();
    for (Control* item : items) {
        send(shop, item, ruvo::GUI::GUI_EVENT_ENTER);
        send(shop, item, ruvo::GUI::GUI_EVENT_MOVE);
        if (item->HasContainer()) {
            const std::vector<Control*> parts = item->GetContainer()->GetChildren();
            for (Control* part : parts) {
                send(shop, part, ruvo::GUI::GUI_EVENT_CLICK);
                send(shop, part, ruvo::GUI::GUI_EVENT_DISABLED_CLICK);
            }
        }
        send(shop, item, ruvo::GUI::GUI_EVENT_LEAVE);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::DrawHarness& harness = fuzzsupport::DrawHarness::get(1280, 720);
    // A static object: its folder goes when the process ends.
    static const fuzzsupport::StoreFolder store;
    static const bool ready = [] {
        std::filesystem::create_directories(store.path("gui"));
        store.put("gui/game_shop.ui", reinterpret_cast<const std::uint8_t*>(kShop),
                  sizeof kShop - 1);
        fuzzsupport::gameScreen(1280, 720);
        return true;
    }();
    (void)ready;
    for (const char* name :
         {"gui/shop_item_tmpl.ui", "gui/shop_transport_item_tmpl.ui", "gui/hint_tmpl.ui"})
        store.put(name, data, size);

    grv::ProfileManager& profile = grv::ProfileManager::getInstance();
    profile.resetLevelState();
    {
        grv::SceneGamePlay level(nullptr, 1);
        profile.setTransportLevel(grv::ProfileManager::kCar, 1);
        profile.setTransportLevel(grv::ProfileManager::kPlane, 2);
        profile.setStorageLevel(2);
        profile.unlockEntity(308);
        for (std::int32_t uid : {301, 301, 302, 1})
            profile.addItem(uid);
        grv::GameMenu& menu = *level.gameMenu;
        grv::ShopUI* shop = menu.shopUI;
        ruvo::GUI::Window* window = menu.getHudManager().getWindow("shop");
        if (!shop || !window)
            std::abort(); // the shop's own layout is whole
        for (std::int32_t mode : {1, 2, 3, 1}) {
            menu.showShop(mode);
            shop->onShow();
            for (const char* name : {"shop_list_sell", "shop_list_buy", "transport_list"})
                workList(*shop, dynamic_cast<ruvo::GUI::List*>(grv::findInPopup(
                                    menu.getHudManager(), "shop", "shop_window", name)));
            shop->refreshShop(301);
            shop->onUpdate(window->GetContainer());
            harness.frame(menu.getHudManager(), *window);
            menu.showShop(0);
        }
    }
    if (profile.getListener())
        std::abort(); // the level let go of the profile
    return 0;
}
