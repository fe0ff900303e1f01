// grv::ShopUI: the handler of the window "shop" (store/gui/game_shop.ui) of the in-game menu.
// One popup, "shop_window", serves three modes: 1 loads the car with products or animals from
// the storage, 2 orders goods by plane, 3 only shows the storage. The player points at a row
// of a list, puts units into the transport's cargo with the row's buttons (or all that fit with
// a click on the item), takes a whole entry off with a cargo cell's button, sees the cargo's
// value and the transport's fill, and sends the transport off or closes the shop.
//
// Stock and cargo live in grv::ProfileManager: the shop shows them and calls the profile's
// cargo operations. The level opens the shop through the game status (GameMenu::showShop sets
// the integer property "mode" first) and hears every event of the shop's controls through the
// menu's IGameUICallback; the tutorial locks actions 19 to 28 and the control names of
// grv::LockedControls.
//
// Rows ("item_<uid>", store/gui/shop_item_tmpl.ui), cargo cells (store/gui/shop_transport_
// item_tmpl.ui) and the tooltip "shop_hint" (store/gui/hint_tmpl.ui) come from templates; one
// whose template does not load is not made. The lists are rebuilt from inside the events of
// their own rows and cells, so they are emptied with List::Clear and the rows go at the next
// onUpdate, never under the event that removed them. Main thread.
#pragma once

#include "gui/menu_handler.h"

#include <cstdint>
#include <string>

namespace ruvo {
class Sound;
namespace GUI {
class Container;
class Control;
class List;
class Window;
} // namespace GUI
} // namespace ruvo

namespace grv {

class GameMenu;
class Popup;

class ShopUI : public ruvo::GUI::MenuHandler {
public:
    static constexpr const char* kItemTemplate = "store/gui/shop_item_tmpl.ui";
    static constexpr const char* kCellTemplate = "store/gui/shop_transport_item_tmpl.ui";
    static constexpr const char* kHintTemplate = "store/gui/hint_tmpl.ui";
    static constexpr const char* kClickSound = "store/sounds/sfx_menu_click";
    static constexpr const char* kNothingSound = "store/sounds/sfx_nothing";

    enum Mode : std::int32_t { MODE_NONE = 0, MODE_SELL = 1, MODE_BUY = 2, MODE_STORAGE = 3 };

    // Action locks of the tutorial that the shop asks.
    static constexpr std::int32_t kLockClose = 19;
    static constexpr std::int32_t kLockTabs = 20;
    static constexpr std::int32_t kLockSend = 21;
    static constexpr std::int32_t kLockSelect = 22;
    static constexpr std::int32_t kLockSelectFlour = 23; // uid 302
    static constexpr std::int32_t kLockSelectSugar = 24; // uid 308
    static constexpr std::int32_t kLockUnits = 26;
    static constexpr std::int32_t kLockFill = 27;
    static constexpr std::int32_t kLockCellHint = 28;

    // Every list shows at least this many rows, padded with empty ones; the cargo strip always
    // has this many cells.
    static constexpr std::int32_t kRows = 12;
    static constexpr std::int32_t kCells = 8;
    // The units a plane order counts against.
    static constexpr std::int32_t kBuyLimit = 1000;
    // The bar's smallest visible fill, and the most it shows while the load is short of the
    // capacity.
    static constexpr float kLeastFill = 0.044f;
    static constexpr float kMostFillShort = 0.95f;

    // The value each cargo cell, its icon and its free button carry.
    static constexpr std::uint32_t kCellTag = 0x001D1D1D;
    struct CellValue {
        std::uint32_t tag = kCellTag;
        std::int32_t index = 0; // the entry's place in the cargo list
        std::int32_t uid = 0;
        std::uint8_t inUse = 0;
    };
    static_assert(sizeof(CellValue) == 16, "the cells' value is 16 bytes");

    // Mode 0, nothing selected, the two sounds loaded. owner is not owned; its gameUI,
    // controller and manager are used.
    explicit ShopUI(GameMenu* owner);

    // Only "mode": other names are ignored (and read 0).
    void setIntProperty(const char* name, std::int32_t value) override;
    std::int32_t getIntProperty(const char* name) override;
    // The caption, the money in the header and the tooltip (made once), the transport's
    // picture and send button by mode, then showPanel.
    void onShow() override;
    void onHide() override {}
    // Rows and cells removed since the last frame deleted, the HUD's update (its clocks go on
    // while the shop is open), the animals tab by lock 20.
    void onUpdate(ruvo::GUI::Container* window) override;
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t x, std::int32_t y,
                 std::int32_t extra) override;
    // The money in the header placed again for the window size.
    void onResize(std::int32_t width, std::int32_t height) override;

    // The popup shown, both lists rebuilt for the mode and the tab, then the capacity bar and
    // the cargo cells.
    void showPanel();
    // The row of uid selected as if the pointer had entered it (the tutorial picks for the
    // player).
    void refreshShop(std::int32_t uid);

    std::int32_t getMode() const { return mode; }
    std::int32_t getSelected() const { return selected; }
    bool isAnimalsTab() const { return animalsTab != 0; }
    bool areTotalsMade() const { return totalsMade; }
    // The tooltip, once made.
    ruvo::GUI::Window* getHintWindow() const { return hintWindow; }
    // A cell's value, or null for a control without one.
    static const CellValue* cellValueOf(ruvo::GUI::Control* control);

private:
    // 1 the car in mode 1, 2 the plane in mode 2, else 0.
    std::int32_t transport() const;
    bool transportAtStand() const;
    // The lock that guards selecting uid.
    static std::int32_t selectLock(std::int32_t uid);
    bool allowed(std::int32_t lock) const;

    ruvo::GUI::Container* shopContainer() const;
    Popup* popup() const;
    // A control of the popup (its own children), or null.
    ruvo::GUI::Control* control(const char* name) const;
    ruvo::GUI::List* list(const char* name) const;
    // The list the mode shows rows in.
    ruvo::GUI::List* rowList() const;
    ruvo::GUI::Window* findRow(std::int32_t uid) const;

    void makeTotals(Popup& popup);
    void placeTotals();
    void showMoney();
    void makeHint(Popup& popup);

    void rebuildLists();
    void addRow(ruvo::GUI::List& list, std::int32_t uid, std::int32_t count, bool sell);
    void rebuildCells();
    void addCell(ruvo::GUI::List& list, const char* name, const CellValue& value,
                 std::int32_t units);
    void updateCapacity();
    // The row of uid after a selection or a cargo change; the capacity bar always.
    void updateTotals(std::int32_t uid);

    void showTooltip(std::int32_t x, std::int32_t y, const std::u16string& text);
    void hideTooltip();
    // The text the control shows as a tooltip where the pointer is on it; false for none.
    bool tooltipFor(ruvo::GUI::Control& sender, std::u16string& text) const;

    void selectRow(ruvo::GUI::Window& row, std::int32_t x, std::int32_t y);
    void onEnter(ruvo::GUI::Control& sender, std::int32_t x, std::int32_t y);
    void onMove(ruvo::GUI::Control& sender, std::int32_t x, std::int32_t y);
    void onLeave(ruvo::GUI::Control& sender);
    void onDisabledRelease(ruvo::GUI::Control& sender);
    void onClick(ruvo::GUI::Control& sender);
    // The cell's entry taken off the cargo; false when the control carries no cell value.
    bool freeCell(ruvo::GUI::Control& sender);
    // Plays the sound unless it is playing.
    static void playOnce(ruvo::Sound* sound);

    GameMenu* owner; // not owned
    std::int32_t selected = 0;
    std::int32_t mode = MODE_NONE;
    std::int32_t animalsTab = 0;
    bool totalsMade = false;
    ruvo::GUI::Window* hintWindow = nullptr; // owned by "shop_window"
    ruvo::Sound* clickSound = nullptr;       // the content manager's
    ruvo::Sound* nothingSound = nullptr;
};

} // namespace grv
