// The shop's frame and events: the rows' selection and tooltips, the cargo cells' free buttons,
// the tabs, the units buttons, sending the transport and closing the shop.
#include "ui/shop_ui.h"

#include "core/device_manager.h"
#include "core/string_utils.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_lock.h"
#include "gameplay/game_status.h"
#include "gameplay/game_ui_callback.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/label.h"
#include "gui/list.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "sound/sound.h"
#include "ui/game_menu.h"
#include "ui/key_tables.h"
#include "ui/popup.h"
#include "ui/shop_ui_parts.h"

#include <cstdlib>
#include <cstring>

namespace grv {

using ruvo::GUI::CheckButton;
using ruvo::GUI::Container;
using ruvo::GUI::Control;
using ruvo::GUI::Label;
using ruvo::GUI::List;
using ruvo::GUI::Window;
using namespace shopparts;

namespace {

bool named(const char* name, const char* wanted) {
    return std::strcmp(name, wanted) == 0;
}

// The underscore is part of the prefix, so "item_401" is a row while the plain "item" is not.
// onClick relies on that: "item" is one of the buttons it handles for the selected row.
bool isRow(const char* name) {
    return std::strncmp(name, "item_", 5) == 0;
}

// The uid after "item_"; 0 for anything that does not read as a number.
std::int32_t rowUid(const char* name) {
    // Skips the five characters of "item_" without looking at them, so callers must have passed
    // the name through isRow first. "item_401" gives 401.
    return std::int32_t(std::strtol(name + 5, nullptr, 10));
}

} // namespace

// Leaves a sound that is still playing alone, so quick repeated clicks neither restart nor stack
// it. A null sound is accepted and stays silent.
void ShopUI::playOnce(ruvo::Sound* sound) {
    if (sound && !sound->isPlaying())
        sound->play();
}

// --- The frame ----------------------------------------------------------------------------------

void ShopUI::onUpdate(Container*) {
    // Rows and cells a rebuild took out: no event of theirs is under way now. Deleting only
    // when there are some keeps the lists' hover, so a row is not entered again every frame.
    for (const char* name : {"shop_list_sell", "shop_list_buy", "transport_list"})
        if (List* rows = list(name); rows && rows->GetContainer()->GetRemovedCount() > 0)
            rows->GetContainer()->DeleteRemoved();
    // The clearing of removed rows above needs no owner and has already run; the HUD and the tabs
    // below are skipped without one.
    if (!owner)
        return;
    owner->updateHud(nullptr);
    auto* animals = dynamic_cast<CheckButton*>(control("button_animals"));
    auto* products = dynamic_cast<CheckButton*>(control("button_products"));
    // The lock is asked again at each update, so the tabs follow it without an event. While it is
    // closed the animals tab is disabled and the products tab is held enabled and checked; once it
    // opens, the products button is left as it stands.
    if (allowed(kLockTabs)) {
        if (animals)
            animals->SetEnabled(true);
    } else {
        if (animals)
            animals->SetEnabled(false);
        if (products) {
            products->SetEnabled(true);
            products->checked = true;
        }
    }
}

// Repeats the enter event for the row of that uid as if the pointer stood at its centre, which
// selects the row, shows its buttons and places the tooltip again. It calls onEnter directly, so
// neither the gameUI callback nor the LockedControls test of onEvent takes part. A uid without a
// row does nothing.
void ShopUI::refreshShop(std::int32_t uid) {
    Window* row = findRow(uid);
    if (!row)
        return;
    const ruvo::Rect at = row->GetAbsoluteRect();
    const ruvo::Vector2f centre = at.center();
    onEnter(*row, std::int32_t(centre.x), std::int32_t(centre.y));
}

// --- Tooltip ------------------------------------------------------------------------------------

void ShopUI::showTooltip(std::int32_t x, std::int32_t y, const std::u16string& text) {
    if (!hintWindow)
        return;
    const float width = float(ruvo::DeviceManager::getInstance().getWidth());
    hintWindow->SetVisible(true);
    hintWindow->set_positioning(ruvo::GUI::POSITIONING_ABSOLUTE);
    // The hint is set off from the given point, 50 to the right and 32 down: a pointer at 400, 300
    // puts its corner at 450, 332.
    hintWindow->set_left(float(x) + 50.0f);
    hintWindow->set_top(float(y) + 32.0f);
    hintWindow->SetWidth(width - float(x));
    hintWindow->SetHeight(10.0f);
    hintWindow->BringToFront();
    if (auto* label = dynamic_cast<Label*>(childOf(*hintWindow, "text")))
        label->SetPlainText(text.c_str());
}

void ShopUI::hideTooltip() {
    if (hintWindow)
        hintWindow->SetVisible(false);
}

// Answers whether the sender has a hint to show now and writes text only when it does. It changes
// no selection and shows nothing itself, so onMove can call it for every pointer move.
bool ShopUI::tooltipFor(Control& sender, std::u16string& text) const {
    const char* name = sender.GetName();
    const ProfileManager& player = profile();
    if (isRow(name)) {
        const std::int32_t uid = rowUid(name);
        // The same conditions under which selectRow dresses a row, so moving over a row that may
        // not be selected brings up no hint.
        if (mode == MODE_STORAGE || !transportAtStand() || uid == 0 || !allowed(selectLock(uid)))
            return false;
        text = entityNameKey(uid);
        return true;
    }
    if (named(name, "transport_item")) {
        // The cell's value hangs on its "transport_cell_free" child, not on the cell that sent the
        // event.
        const CellValue* value = cellValueOf(childOf(sender, "transport_cell_free"));
        if (!allowed(kLockCellHint) || !value || !value->inUse)
            return false;
        text = entityNameKey(value->uid);
        return true;
    }
    if (named(name, "transport_space")) {
        std::int32_t load = 0, capacity = 0;
        // One gauge serves both views: the storage's fill, or the load of the current transport.
        // With 30 used, a room of 50 and a bonus of 10 the storage reads "30 / 60".
        if (mode == MODE_STORAGE) {
            load = player.getUsedStorage();
            capacity = player.getStorageRoom() + player.getStorageBonus();
        } else {
            load = player.getCargoLoad(transport());
            capacity = player.getTransportCapacity(transport());
        }
        text = ruvo::toWString(ruvo::strprintf("%d / %d", load, capacity));
        return true;
    }
    return false;
}

// --- Events -------------------------------------------------------------------------------------

void ShopUI::onEvent(Control* sender, std::int32_t type, std::int32_t x, std::int32_t y,
                     std::int32_t extra) {
    // The game's callback hears of the event before any test here, so it also receives those of
    // locked controls and a null sender.
    if (owner && owner->gameUI)
        owner->gameUI->onControlEvent(sender, type, x, y, extra);
    const char* name = sender ? sender->GetName() : nullptr;
    if (!name || LockedControls::instance().isLocked(name))
        return;
    switch (type) {
    case ruvo::GUI::GUI_EVENT_ENTER:
        onEnter(*sender, x, y);
        break;
    case ruvo::GUI::GUI_EVENT_MOVE:
        onMove(*sender, x, y);
        break;
    case ruvo::GUI::GUI_EVENT_LEAVE:
        onLeave(*sender);
        break;
    case ruvo::GUI::GUI_EVENT_DISABLED_CLICK:
        onDisabledRelease(*sender);
        break;
    case ruvo::GUI::GUI_EVENT_CLICK:
        onClick(*sender);
        break;
    default:
        break;
    }
}

void ShopUI::selectRow(Window& row, std::int32_t x, std::int32_t y) {
    const char* name = row.GetName();
    if (mode == MODE_STORAGE || !transportAtStand())
        return;
    // Set before the lock is asked, so a row whose lock is closed still becomes the selected one,
    // though undressed. onLeave asks the same lock, skips the undressing for such a row and still
    // clears selected.
    selected = rowUid(name);
    if (selected == 0 || !allowed(selectLock(selected)))
        return;
    setShown(row, "panel_notselect", false);
    setShown(row, "panel_select", true);
    // The count belongs to selling; onLeave hides it in either mode, which does no harm when it
    // was not shown.
    if (mode == MODE_SELL)
        setShown(row, "count_select", true);
    updateTotals(selected);
    for (const char* button : {"button_dec", "button_inc", "button_all"})
        setShown(row, button, true);
    showTooltip(x, y, entityNameKey(selected));
}

void ShopUI::onEnter(Control& sender, std::int32_t x, std::int32_t y) {
    const char* name = sender.GetName();
    if (isRow(name)) {
        if (auto* row = dynamic_cast<Window*>(&sender))
            selectRow(*row, x, y);
        return;
    }
    if (named(name, "transport_item")) {
        Control* free = childOf(sender, "transport_cell_free");
        const CellValue* value = cellValueOf(free);
        if (!allowed(kLockCellHint) || !value || !value->inUse)
            return;
        // The free button appears while the pointer is over a cell in use; onLeave hides it again.
        free->SetVisible(true);
        showTooltip(x, y, entityNameKey(value->uid));
        return;
    }
    std::u16string text;
    if (named(name, "transport_space") && tooltipFor(sender, text))
        showTooltip(x, y, text);
}

// Moves the hint along with the pointer. Selection and the free buttons stay with onEnter and
// onLeave, so a move costs no rebuild of totals.
void ShopUI::onMove(Control& sender, std::int32_t x, std::int32_t y) {
    std::u16string text;
    if (tooltipFor(sender, text))
        showTooltip(x, y, text);
}

void ShopUI::onLeave(Control& sender) {
    const char* name = sender.GetName();
    if (isRow(name)) {
        if (mode == MODE_STORAGE || !transportAtStand())
            return;
        if (selected != 0 && allowed(selectLock(selected))) {
            setShown(sender, "panel_notselect", true);
            for (const char* part :
                 {"panel_select", "count_select", "button_dec", "button_inc", "button_all"})
                setShown(sender, part, false);
            hideTooltip();
        }
        // From here the row's buttons in onClick do nothing until another row is entered.
        selected = 0;
        return;
    }
    if (named(name, "transport_item")) {
        if (!allowed(kLockCellHint))
            return;
        setShown(sender, "transport_cell_free", false);
        hideTooltip();
        return;
    }
    if (named(name, "transport_space"))
        hideTooltip();
}

// A disabled send button explains itself: the shop points at what is missing. The two tests are
// independent, so when both hold, both notices go out.
void ShopUI::onDisabledRelease(Control& sender) {
    if (!named(sender.GetName(), "button_shop_buy") || !allowed(kLockSend) || !owner)
        return;
    const ProfileManager& player = profile();
    const std::int32_t t = transport();
    if (player.isCargoEmpty(t)) {
        // A transport without cargo slots has no empty cell: no cell, no arrow.
        List* strip = list("transport_list");
        if (Control* cell =
                strip ? strip->GetContainer()->FindChild("transport_item_empty") : nullptr)
            owner->notifyControl(NOTIFY_WINDOW_SHOP, "notify_shop_empty_transport", nullptr, cell,
                                 3);
    }
    // Exactly enough money passes: with a cargo worth 140, 139 coins bring the notice and 140 do
    // not.
    if (mode == MODE_BUY && player.getMoney() < player.getCargoValue(t)) {
        Popup* shop = popup();
        if (Control* coin = shop ? shop->findInBody("coin_total") : nullptr)
            owner->notifyControl(NOTIFY_WINDOW_SHOP, "notify_shop_no_money", nullptr, coin, 3);
    }
}

// The answer tells whether the sender carried a cell value, not whether the cargo entry was
// removed; onClick plays nothingSound on false.
bool ShopUI::freeCell(Control& sender) {
    const CellValue* found = cellValueOf(&sender);
    if (!found)
        return false;
    // The value goes with the cell when the strip is rebuilt.
    const CellValue value = *found;
    // Rebuilding may take out the very cell whose click is being handled. onUpdate deletes such
    // cells later, and sender is not used after this point.
    if (profile().removeCargoEntry(value.index, transport()))
        rebuildCells();
    rebuildLists();
    // The freed item is selected just long enough to refresh its totals, then cleared, since the
    // pointer is on the cargo strip and not on a row.
    selected = value.uid;
    updateTotals(selected);
    selected = 0;
    return true;
}

void ShopUI::onClick(Control& sender) {
    const char* name = sender.GetName();
    ProfileManager& player = profile();
    GameController* controller = owner ? owner->controller : nullptr;
    const std::int32_t t = transport();

    if (named(name, "image_free")) {
        playOnce(nothingSound);
        return;
    }
    if (named(name, "button_shop_buy")) {
        if (allowed(kLockSend) && transportAtStand() && controller) {
            controller->setStatus(mode == MODE_SELL ? GAME_STATUS_SHOP_SELL_CLOSE
                                                    : GAME_STATUS_SHOP_BUY_CLOSE);
            player.dispatchTransport(t);
        }
        return;
    }
    if (named(name, "shop_window-close")) {
        // Closing gives up a cargo that was loaded but not sent. Unlike sending, it works without
        // a transport at the stand.
        if (allowed(kLockClose) && controller) {
            // The storage's view has no transport and empties nothing.
            if (t != 0 && transportAtStand())
                player.clearCargo(t);
            // Every mode but buying, the storage's view included, closes with the selling status.
            controller->setStatus(mode == MODE_BUY ? GAME_STATUS_SHOP_BUY_CLOSE
                                                   : GAME_STATUS_SHOP_SELL_CLOSE);
        }
        return;
    }
    if (named(name, "button_products") || named(name, "button_animals")) {
        if (allowed(kLockTabs)) {
            // Must be set before showPanel, which shows the tab now chosen.
            animalsTab = named(name, "button_animals") ? 1 : 0;
            showPanel();
        }
        return;
    }
    if (named(name, "transport_cell_free") || named(name, "transport_cell_icon")) {
        if (allowed(kLockUnits) && !freeCell(sender))
            playOnce(nothingSound);
        return;
    }

    // The row's buttons act on the selected item while the transport stands.
    if (!transportAtStand() || selected == 0)
        return;
    // The most units that can be loaded: the stock when selling, a fixed limit when buying. It
    // decides the sound below and does not cap the calls that load.
    const std::int32_t limit = mode == MODE_SELL ? player.getItemCount(selected) : kBuyLimit;
    bool changed = false;
    if (named(name, "item")) {
        if (allowed(kLockFill)) {
            // Worked out before fillCargo changes the counts. With a stock of 5, 4 already loaded
            // can still give clickSound, while 5 loaded gives nothingSound.
            const bool more = !player.isCargoFull(t) &&
                              player.getCargoCount(t, selected) != limit &&
                              player.canAddCargo(t, selected);
            playOnce(more ? clickSound : nothingSound);
            player.fillCargo(t, selected);
            changed = true;
        }
    } else if (named(name, "button_inc")) {
        if (allowed(kLockUnits)) {
            player.addCargoUnit(t, selected);
            changed = true;
        }
    } else if (named(name, "button_dec")) {
        if (allowed(kLockUnits)) {
            player.removeCargoUnit(t, selected);
            changed = true;
        }
    } else if (named(name, "button_all")) {
        if (allowed(kLockFill)) {
            player.fillCargo(t, selected);
            changed = true;
        }
    }
    // Set whenever the lock let the button through, even if the cargo stayed the same. The row
    // lists are not rebuilt here, so the row under the pointer keeps its selection.
    if (changed) {
        updateTotals(selected);
        rebuildCells();
    }
}

} // namespace grv
