// The shop: construction, the opening (caption, money, tooltip, transport picture), the two
// lists and their rows, the cargo cells, the totals and the capacity bar. Its events are in
// shop_ui_events.cpp.
#include "ui/shop_ui.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/string_utils.h"
#include "gameplay/game_ui_callback.h"
#include "gui/bars.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/list.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"
#include "ui/game_menu.h"
#include "ui/icon_tables.h"
#include "ui/popup.h"
#include "ui/shop_ui_parts.h"

#include <algorithm>
#include <cstring>

namespace grv {

using ruvo::GUI::Button;
using ruvo::GUI::CheckButton;
using ruvo::GUI::Container;
using ruvo::GUI::Control;
using ruvo::GUI::Image;
using ruvo::GUI::Label;
using ruvo::GUI::List;
using ruvo::GUI::ProgressBar;
using ruvo::GUI::Window;
using namespace shopparts;

namespace {

// Row sizes as fractions of the list; the lists lay rows out four across.
constexpr float kRowWidth = 0.22978f;
// Also the sell grid's row pitch in rebuildLists, so the layout adds no gap between rows; the same
// holds for the buy height.
constexpr float kSellRowHeight = 0.3146f;
constexpr float kBuyRowHeight = 0.28112f;
// The column pitch: 0.25 against a row width of 0.22978 leaves a gap of 0.02022 of the list
// between neighbours.
constexpr float kRowColumn = 0.25f;
// Cargo cells and their spacing in the strip.
constexpr float kCellWidth = 0.23809f;
constexpr float kCellHeight = 0.46445f;
// The pitch exceeds the cell on both axes: 0.249 - 0.23809 leaves 0.01091 across, and 0.54027 -
// 0.46445 leaves 0.07582 down.
constexpr float kCellColumn = 0.249f;
constexpr float kCellRow = 0.54027f;
// The margins of a count's panel around its text, pixels.
constexpr float kCountMargin = 5.0f;

// The goods the plane brings, when the profile offers them.
constexpr std::int32_t kBuyGoods[] = {308, 313, 318, 320, 322};
// What the sell list shows: products up to the specials, animals up to 8.
constexpr std::int32_t kFirstProduct = 300;
// Inclusive, like kLastAnimal: the loops in rebuildLists run up to and including it.
constexpr std::int32_t kLastSoldProduct = 325;
constexpr std::int32_t kFirstAnimal = 1;
constexpr std::int32_t kLastAnimal = 8;
// The plane's rows show this count (hidden).
constexpr std::int32_t kBuyRowCount = 100;

// The count panel follows its label's text, grown by the margins.
void frameAround(Control* panel, Control* text) {
    // Callers pass the results of template lookups directly, so either control may be missing; the
    // panel then stays as the template made it.
    if (!panel || !text)
        return;
    panel->SetAttachTarget(text);
    panel->SetAttachMargins(kCountMargin, kCountMargin, kCountMargin, kCountMargin);
    panel->SetAttached(true);
}

// Takes null so that a label lookup can be passed in without a check.
void setCount(Label* label, std::int32_t value) {
    if (label)
        label->SetText(u"%d", value);
}

} // namespace

ShopUI::ShopUI(GameMenu* owner_) : MenuHandler(true), owner(owner_) {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    clickSound = content.LoadSound(kClickSound);
    nothingSound = content.LoadSound(kNothingSound);
}

// Only stores the value, with no range check and no redraw: the controls follow at the next
// onShow. With a value outside 1 to 3, rebuildLists shows no list and transport() gives 0.
void ShopUI::setIntProperty(const char* name, std::int32_t value) {
    if (name && std::strcmp(name, "mode") == 0)
        mode = value;
}

// An unknown name reads 0, the same as MODE_NONE, so the caller cannot tell the two apart.
std::int32_t ShopUI::getIntProperty(const char* name) {
    return name && std::strcmp(name, "mode") == 0 ? mode : 0;
}

// --- Lookups ------------------------------------------------------------------------------------

std::int32_t ShopUI::transport() const {
    // The 0 returned for the other modes means "no transport"; rebuildCells, updateCapacity and
    // updateTotals test for it before asking the profile about cargo.
    if (mode == MODE_SELL)
        return ProfileManager::kCar;
    if (mode == MODE_BUY)
        return ProfileManager::kPlane;
    return 0;
}

// The test for 0 comes first, so the profile is not asked about a transport in storage mode.
bool ShopUI::transportAtStand() const {
    const std::int32_t t = transport();
    return t != 0 && profile().isTransportAvailable(t);
}

// The lock depends on the uid alone, not on the mode: 308 is both in the sold product range and
// among the plane's goods, so its lock guards it in either list.
std::int32_t ShopUI::selectLock(std::int32_t uid) {
    if (uid == 302)
        return kLockSelectFlour;
    if (uid == 308)
        return kLockSelectSugar;
    return kLockSelect;
}

// Without a menu or its game callback nothing is locked. The order of the tests matters, as each
// one guards the pointer that the next one follows.
bool ShopUI::allowed(std::int32_t lock) const {
    return !owner || !owner->gameUI || owner->gameUI->isActionAllowed(lock);
}

// Looked up on each call instead of being kept, so no stored pointer has to follow the window's
// lifetime. Null at any stage gives null, which popup() and control() pass on.
Container* ShopUI::shopContainer() const {
    if (!owner)
        return nullptr;
    const ruvo::GUI::Scheme::Entry* entry = owner->getHudManager().findEntry("shop");
    return entry && entry->window ? entry->window->GetContainer() : nullptr;
}

Popup* ShopUI::popup() const {
    return childOf<Popup>(shopContainer(), "shop_window");
}

// Searches the popup's own container, not its body: "money_total" and "coin_total" live in the
// body and need findInBody instead.
Control* ShopUI::control(const char* name) const {
    Popup* shop = popup();
    return shop ? shop->GetContainer()->FindChild(name) : nullptr;
}

// The cast makes a control of another type look like a missing one, so callers have one null to
// check.
List* ShopUI::list(const char* name) const {
    return dynamic_cast<List*>(control(name));
}

// Every mode but buying falls back to the sell list, MODE_NONE included.
List* ShopUI::rowList() const {
    return list(mode == MODE_BUY ? "shop_list_buy" : "shop_list_sell");
}

// The name must match the one addRow builds, for example "item_302". Padding rows are all named
// "item_0", so a search for uid 0 does not identify one row; updateTotals returns before that
// case.
Window* ShopUI::findRow(std::int32_t uid) const {
    List* rows = rowList();
    const std::string name = ruvo::strprintf("item_%d", uid);
    return rows ? childOf<Window>(rows->GetContainer(), name.c_str()) : nullptr;
}

const ShopUI::CellValue* ShopUI::cellValueOf(Control* control) {
    // The size is checked before the tag, since reading the tag from smaller data would run past
    // its end. The tag then tells a cell value from other data that happens to be 16 bytes long.
    if (!control || control->GetUserDataSize() != sizeof(CellValue))
        return nullptr;
    const auto* value = static_cast<const CellValue*>(control->GetUserData());
    return value->tag == kCellTag ? value : nullptr;
}

// --- Opening ------------------------------------------------------------------------------------

void ShopUI::onShow() {
    Popup* shop = popup();
    if (shop) {
        shop->getCaption().SetText(mode == MODE_STORAGE ? u"$build_storage" : u"$shop");
        // Of a window 720 pixels high, -0.02083 is about -15 pixels, which raises the top of the
        // caption rect above the header's.
        shop->setCaptionMargins(0.0f, -0.02083f, 0.0f, 0.0f);
        // This runs at every opening, so the flag keeps a second coin and label from being added.
        // The tooltip is guarded by its pointer, which stays null after a failed load, so the next
        // opening tries again.
        if (!totalsMade)
            makeTotals(*shop);
        if (!hintWindow)
            makeHint(*shop);
    }
    // Has to follow makeTotals: at the first opening the label does not exist before it.
    showMoney();

    const ProfileManager& player = profile();
    auto* animals = dynamic_cast<CheckButton*>(control("button_animals"));
    auto* icon = dynamic_cast<Image*>(control("icon"));
    auto* send = dynamic_cast<Button*>(control("button_shop_buy"));
    if (mode == MODE_BUY) {
        setShown(animals, false);
        // The temporary string lives until the end of the full expression, so its c_str() stays
        // valid during the call. Level 2 gives the picture "plane_2".
        if (icon)
            icon->SetImage(ruvo::strprintf("store/textures/ui/shop/plane_%d",
                                           player.getTransportLevel(ProfileManager::kPlane))
                               .c_str());
        if (send) {
            send->SetGlyph("store/textures/ui/plane_accept.");
            send->SetDisabledGlyph("store/textures/ui/plane_accept_disabled.");
        }
    } else {
        // The mark set here is provisional: for selling and storage, rebuildLists sets both tabs
        // again from animalsTab, which keeps its value between openings.
        if (animals) {
            animals->SetVisible(true);
            animals->checked = true;
        }
        // With the car away, the storage picture stands in for it. The test applies in storage
        // mode too, where a car at home still shows its own picture.
        const bool carHome = player.isTransportAvailable(ProfileManager::kCar);
        if (icon)
            icon->SetImage(carHome ? ruvo::strprintf("store/textures/ui/shop/car_%d",
                                                     player.getTransportLevel(ProfileManager::kCar))
                                         .c_str()
                                   : "store/textures/ui/shop/storage_4");
        if (send) {
            send->SetGlyph("store/textures/ui/car_accept.");
            send->SetDisabledGlyph("store/textures/ui/car_accept_disabled.");
        }
    }
    // Storage mode only displays stock, so the price, the cargo strip and the send button are
    // hidden there.
    const bool trading = mode != MODE_STORAGE;
    for (const char* name :
         {"total_price", "panel_price", "coin", "transport_list", "button_shop_buy"})
        setShown(control(name), trading);
    if (auto* total = dynamic_cast<Label*>(control("total_price")))
        total->SetText(u"0");
    // Comes last because it fills the lists and cells for the mode and gives the tabs their final
    // state.
    showPanel();
}

// Needs a non-null owner for the skin. No pointers to the two controls are kept: placeTotals and
// showMoney find them again by name in the body, so the names must stay the same in all three
// places.
void ShopUI::makeTotals(Popup& shop) {
    auto* coin = new Image("coin_total", &shop.getBody());
    coin->SetImage("store/textures/ui/coin");
    coin->SetFocusable(false);
    shop.addToBody(coin);
    auto* money = new Label("money_total", &shop.getBody());
    money->SetSkin(owner->getHudManager().getSkin(), "label-large");
    money->SetFocusable(false);
    shop.addToBody(money);
    totalsMade = true;
    placeTotals();
}

// Fractions of the popup: the money sits in the header band, beside its caption. Every
// window size takes the same offsets; the header scales with the window.
void ShopUI::placeTotals() {
    Popup* shop = popup();
    if (!shop)
        return;
    // Negative offsets lie above the popup's own rect, where the header band is. The coin spans
    // -0.048 to -0.007 vertically and ends at 0.48035 across, just left of the money at 0.49256.
    if (Control* coin = shop->findInBody("coin_total"))
        coin->SetRect(0.45435f, -0.048f, 0.45435f + 0.026f, -0.048f + 0.041f);
    if (Control* money = shop->findInBody("money_total"))
        money->SetRect(0.49256f, -0.0599f, 0.49256f + 0.11783f, -0.0599f + 0.04991f);
}

// Writes the balance as it is at the time of the call; before makeTotals has run there is no label
// and nothing happens.
void ShopUI::showMoney() {
    Popup* shop = popup();
    if (auto* money = shop ? dynamic_cast<Label*>(shop->findInBody("money_total")) : nullptr)
        money->SetText(u"%d", profile().getMoney());
}

void ShopUI::makeHint(Popup& shop) {
    Window* hint = owner->getHudManager().loadTemplateWindow(kHintTemplate, "shop_hint", nullptr);
    if (!hint)
        return; // logged by the loader: the shop shows no tooltips
    // The tooltip becomes a direct child of the popup, not of its body, and starts hidden.
    hint->SetParent(shop.GetContainer());
    shop.GetContainer()->AddChild(hint);
    hint->SetVisible(false);
    frameAround(childOf<Control>(hint, "panel_back"), childOf<Control>(hint, "text"));
    // Set only after the window is fully placed, so a non-null pointer means a usable tooltip.
    hintWindow = hint;
}

// A resize before the first opening has nothing to place; onShow makes and places the controls
// later.
void ShopUI::onResize(std::int32_t, std::int32_t) {
    if (!totalsMade)
        return;
    placeTotals();
    showMoney();
}

// --- The lists ----------------------------------------------------------------------------------

void ShopUI::showPanel() {
    if (Popup* shop = popup())
        shop->SetVisible(true);
    // Nothing is updated in place: each call refills the lists and the cells from the profile, so
    // it suits any change of mode, tab or cargo.
    rebuildLists();
    updateCapacity();
    rebuildCells();
}

void ShopUI::rebuildLists() {
    List* sell = list("shop_list_sell");
    List* buy = list("shop_list_buy");
    // Rebuilt from inside a row's or cell's event: the rows go at the next update.
    for (List* rows : {sell, buy})
        if (rows) {
            // Both lists are emptied, not just the one to be shown, so the hidden one keeps no
            // rows from an earlier mode.
            rows->Clear();
            rows->SetItemsHandler(this);
        }
    const ProfileManager& player = profile();
    List* shown = nullptr;
    bool sellRows = true;
    if (mode == MODE_SELL || mode == MODE_STORAGE) {
        setShown(sell, true);
        setShown(control("panel_sell"), true);
        setShown(buy, false);
        setShown(control("panel_buy"), false);
        auto* products = dynamic_cast<CheckButton*>(control("button_products"));
        auto* animals = dynamic_cast<CheckButton*>(control("button_animals"));
        // With animalsTab 0 the products button is checked and raised above its neighbour, and the
        // animals button is unchecked; any other value swaps them. Either button may be missing.
        CheckButton* front = animalsTab ? animals : products;
        CheckButton* back = animalsTab ? products : animals;
        if (front) {
            front->checked = true;
            front->BringToFront();
        }
        if (back)
            back->checked = false;
        shown = sell;
        if (shown) {
            // Rows come in ascending uid order, and an item with no stock gets none, so one that
            // has run out disappears at the next rebuild.
            if (animalsTab) {
                for (std::int32_t uid = kFirstAnimal; uid <= kLastAnimal; ++uid)
                    if (player.getItemCount(uid) > 0)
                        addRow(*shown, uid, player.getItemCount(uid), true);
            } else {
                for (std::int32_t uid = kFirstProduct; uid <= kLastSoldProduct; ++uid)
                    if (player.getItemCount(uid) >= 1)
                        addRow(*shown, uid, player.getItemCount(uid), true);
            }
        }
    } else if (mode == MODE_BUY) {
        setShown(buy, true);
        setShown(control("panel_buy"), true);
        setShown(sell, false);
        setShown(control("panel_sell"), false);
        shown = buy;
        // Picks the buy height for the grid below and for the padding rows, which must match the
        // real ones.
        sellRows = false;
        if (shown)
            for (std::int32_t uid : kBuyGoods)
                if (player.isUnlocked(uid))
                    addRow(*shown, uid, kBuyRowCount, false);
    }
    // Reached with null when the mode shows no list or the layout lacks it.
    if (!shown)
        return;
    shown->SetGridLayout();
    shown->SetColumnWidth(kRowColumn);
    shown->SetRowHeight(sellRows ? kSellRowHeight : kBuyRowHeight);
    // Pads up to kRows: five goods in the list are followed by seven empty rows, and twelve or
    // more by none. The loop advances its own counter instead of asking the list again, so it ends
    // even when the template fails to load and addRow adds nothing.
    for (std::size_t rows = shown->GetContainer()->GetChildren().size(); rows < std::size_t(kRows);
         ++rows)
        addRow(*shown, 0, 0, sellRows);
}

// A uid of 0 asks for an empty padding row; its count is then ignored.
void ShopUI::addRow(List& rows, std::int32_t uid, std::int32_t count, bool sell) {
    const std::string name = ruvo::strprintf("item_%d", uid);
    Window* row = owner->getHudManager().loadTemplateWindow(kItemTemplate, name.c_str(), this);
    if (!row)
        return; // logged by the loader
    row->SetParent(rows.GetContainer());
    row->SetWidth(kRowWidth);
    row->SetHeight(sell ? kSellRowHeight : kBuyRowHeight);
    row->SetVisible(true);
    if (uid == 0) {
        // Everything is hidden first and only the two "free" parts are shown again, so controls
        // added to the template stay out of padding rows without a change here.
        for (Control* child : row->GetContainer()->GetChildren())
            child->SetVisible(false);
        setShown(row, "panel_free", true);
        setShown(row, "image_free", true);
    } else {
        if (auto* item = childOf<Image>(row, "item"))
            item->SetTexture(getEntityIcon(uid));
        if (auto* price = childOf<Label>(row, "price"))
            price->SetText(u"%d", profile().getPrice(uid));
        setCount(childOf<Label>(row, "count"), count);
        // A new row starts unselected: the selection panel, the loaded count and the unit buttons
        // are hidden.
        setShown(row, "panel_notselect", true);
        for (const char* hidden : {"panel_select", "count_select", "button_dec", "button_inc",
                                   "button_all", "panel_free", "image_free"})
            setShown(row, hidden, false);
        // Only sold items have a stock to show. A plane row gets its count text too, but both
        // label and panel are hidden.
        if (sell) {
            frameAround(childOf<Control>(row, "panel_count"), childOf<Control>(row, "count"));
        } else {
            setShown(row, "panel_count", false);
            setShown(row, "count", false);
        }
    }
    // The row joins the list only once it is sized and filled.
    rows.AddItem(row);
}

// --- The cargo cells ----------------------------------------------------------------------------

void ShopUI::rebuildCells() {
    // The empty-transport arrow points at a cell of the strip that is going.
    if (owner)
        owner->remove("notify_shop_empty_transport");
    List* strip = list("transport_list");
    if (!strip)
        return;
    strip->Clear();
    strip->SetItemsHandler(this);
    strip->SetGridLayout();
    strip->SetColumnWidth(kCellColumn);
    strip->SetRowHeight(kCellRow);
    const std::int32_t t = transport();
    // In storage mode the strip stays empty: it was cleared above and gets no cells.
    if (t == 0)
        return;
    const ProfileManager& player = profile();
    const std::vector<CargoEntry> cargo = player.getCargo(t);
    std::int32_t cells = 0;
    for (const CargoEntry& entry : cargo) {
        // The strip has room for kCells entries; further cargo entries get no cell.
        if (cells == kCells)
            break;
        // The index is the entry's place in the cargo list, which holds because cells and entries
        // advance together from 0.
        addCell(*strip, "transport_item", {kCellTag, cells, entry.uid, 1}, entry.units);
        ++cells;
    }
    // The counter carries on through the three loops. With two entries and five slots, cells 0 and
    // 1 are loaded, 2 to 4 are empty and 5 to 7 are locked. Capping the slots at kCells keeps the
    // strip at eight.
    const std::int32_t slots = std::min(player.getCargoSlots(t), kCells);
    for (; cells < slots; ++cells)
        addCell(*strip, "transport_item_empty", {kCellTag, cells, 0, 0}, 0);
    for (; cells < kCells; ++cells)
        addCell(*strip, "transport_item_free", {kCellTag, cells, 0, 0}, 0);
}

void ShopUI::addCell(List& strip, const char* name, const CellValue& value, std::int32_t units) {
    Window* cell = owner->getHudManager().loadTemplateWindow(kCellTemplate, name, this);
    if (!cell)
        return; // logged by the loader
    cell->SetParent(strip.GetContainer());
    cell->SetWidth(kCellWidth);
    cell->SetHeight(kCellHeight);
    cell->SetVisible(true);
    auto* icon = childOf<Image>(cell, "transport_cell_icon");
    auto* free = childOf<Button>(cell, "transport_cell_free");
    auto* count = childOf<Label>(cell, "count");
    Control* countPanel = childOf<Control>(cell, "panel_count");
    // All three controls carry the same value, so cellValueOf works whichever of them sends an
    // event. The casts give the braced list one common pointer type, without which the loop would
    // not compile.
    for (Control* carrier :
         {static_cast<Control*>(cell), static_cast<Control*>(icon), static_cast<Control*>(free)})
        if (carrier)
            carrier->SetUserData(&value, sizeof value);
    if (free) {
        free->SetSoundEnabled(false);
        free->SetVisible(false);
    }
    // The template name doubles as the cell's state: only "transport_item_free" marks a slot the
    // transport does not have, so renaming it in rebuildCells alone would make locked cells look
    // empty.
    const bool locked = std::strcmp(name, "transport_item_free") == 0;
    if (locked) {
        for (Control* child : cell->GetContainer()->GetChildren())
            child->SetVisible(false);
        setShown(cell, "panel_free", true);
        setShown(cell, "image_free", true);
    } else {
        setShown(cell, "panel_free", false);
        setShown(cell, "image_free", false);
        if (value.inUse) {
            if (icon)
                icon->SetTexture(getEntityIcon(value.uid));
            setCount(count, units);
            frameAround(countPanel, count);
        } else {
            // An empty slot hides its count panel and disables the button, as there is no entry to
            // take off.
            setCount(count, 0);
            setShown(countPanel, false);
            if (free)
                free->SetEnabled(false);
        }
    }
    strip.AddItem(cell);
}

// --- Totals -------------------------------------------------------------------------------------

void ShopUI::updateCapacity() {
    const ProfileManager& player = profile();
    float fill = 0.0f;
    bool short_ = false;
    if (mode == MODE_STORAGE) {
        const std::int64_t used = player.getUsedStorage();
        // Both terms are widened before the addition, so the sum cannot overflow 32 bits.
        const std::int64_t room =
            std::int64_t(player.getStorageRoom()) + std::int64_t(player.getStorageBonus());
        // No room at all: empty or full, never a division by nothing.
        if (room > 0)
            fill = float(double(used) / double(room));
        else
            fill = used > 0 ? 1.0f : 0.0f;
        short_ = used < room;
    } else if (const std::int32_t t = transport()) {
        // Sending needs some cargo. A plane order must also be covered by the player's money: with
        // 50 in hand and a cargo worth 60 the button is disabled, while the car has no such
        // condition.
        if (auto* send = control("button_shop_buy"))
            send->SetEnabled(!player.isCargoEmpty(t) &&
                             (mode != MODE_BUY || player.getMoney() >= player.getCargoValue(t)));
        fill = player.getCargoFillRatio(t);
        short_ = player.getCargoLoad(t) < player.getTransportCapacity(t);
    }
    // A small load still shows: 1 unit of 1000 gives 0.001, raised to 0.044. Exactly 0 is left
    // alone, so an empty transport keeps an empty bar.
    if (fill > 0.0f && fill < kLeastFill)
        fill = kLeastFill;
    // Keeps a nearly full load from looking full: 970 of 1000 gives 0.97 and shows as 0.95. At
    // full capacity short_ is false and the bar reaches its end.
    if (fill > kMostFillShort && short_)
        fill = kMostFillShort;
    if (auto* bar = dynamic_cast<ProgressBar*>(control("transport_space")))
        bar->SetProgress(fill);
}

void ShopUI::updateTotals(std::int32_t uid) {
    // Runs before the early return, so the bar and the send button are refreshed even when no row
    // is selected.
    updateCapacity();
    const std::int32_t t = transport();
    if (mode == MODE_STORAGE || uid == 0 || t == 0)
        return;
    const ProfileManager& player = profile();
    const std::int32_t units = player.getCargoCount(t, uid);
    Window* row = findRow(uid);
    std::int32_t limit = kBuyLimit;
    if (mode == MODE_SELL) {
        // The stock still includes the loaded units, so the remainder is worked out here: with 10
        // in stock and 3 loaded, the row shows "3/10" and a count of 7.
        limit = player.getItemCount(uid);
        if (auto* loaded = childOf<Label>(row, "count_select"))
            loaded->SetText(u"%d/%d", units, limit);
        setCount(childOf<Label>(row, "count"), limit - units);
    } else if (auto* loaded = childOf<Label>(row, "count_select")) {
        // An order has no stock to draw on, so the fixed limit takes its place: 3 units show as
        // "3/1000".
        loaded->SetText(u"%d/%d", units, kBuyLimit);
    }
    // The value of the whole cargo, not just of this row's item.
    if (auto* total = dynamic_cast<Label*>(control("total_price")))
        total->SetText(u"%d", player.getCargoValue(t));
    if (Control* less = childOf<Control>(row, "button_dec"))
        less->SetEnabled(units > 0);
    // One answer serves both adding buttons. With 10 in stock and 10 loaded they are disabled even
    // if the transport has space left, and canAddCargo can still refuse this item when the other
    // two tests pass.
    const bool more = !player.isCargoFull(t) && units < limit && player.canAddCargo(t, uid);
    for (const char* name : {"button_all", "button_inc"})
        if (Control* button = childOf<Control>(row, name))
            button->SetEnabled(more);
}

} // namespace grv
