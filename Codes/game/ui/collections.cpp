// The collection screens: slots, exchange with its spin, and the list of sets.
#include "ui/collections.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/random.h"
#include "core/timer.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/list.h"
#include "gui/menu_manager.h"
#include "gui/panel.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"
#include "ui/icon_tables.h"
#include "ui/key_tables.h"
#include "ui/popup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace grv {

using namespace ruvo::GUI;

namespace {

// Each window name is also the name of the popup inside that window: openWindow() and
// closeWindow() look up the same string twice, once as the window and once as the control.
constexpr const char* kSlotsWindow = "collections-slots";
constexpr const char* kExchangeWindow = "collections-exchange";
constexpr const char* kListWindow = "collections-list";
constexpr const char* kListName = "collections_list";
constexpr const char* kArrowName = "exchange-arrow";
constexpr const char* kSwapSound = "sfx_element_swap";
constexpr const char* kGetSound = "sfx_element_get";
// The numbers behind these prefixes count differently. Trade and item buttons carry the set's
// index from 0, while the slot and free buttons carry a slot number from 1.
constexpr const char* kTradePrefix = "button_trade_";
constexpr const char* kItemPrefix = "collection_slot_";
constexpr const char* kExchangeSlotPrefix = "collections-exchange-slot";
constexpr const char* kExchangeFreePrefix = "collections-exchange-free";
constexpr const char* kSlotsSlotPrefix = "collections-slots-slot";
constexpr const char* kSlotsFreePrefix = "collections-slots-free";
constexpr std::int32_t kItemCount = ProfileManager::kCollectionItemCount;

bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// The number after a fixed prefix ("button_trade_3" -> 3); -1 when the name does not start
// with it or no digits follow.
std::int32_t numberAfter(const char* name, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    if (!name || std::strncmp(name, prefix, length) != 0)
        return -1;
    const char* digits = name + length;
    // This test is needed because strtol would also accept leading blanks or a sign.
    if (*digits < '0' || *digits > '9')
        return -1;
    // Reading stops at the first character that isn't a digit, so "collection_slot_3_2" gives 3,
    // the set's index, and the item's position is ignored.
    const long value = std::strtol(digits, nullptr, 10);
    // The limit also catches the value strtol returns on overflow, so the narrowing cast stays in
    // range.
    return value > 1000 ? -1 : static_cast<std::int32_t>(value);
}

// The value is unsigned, so the differences taken in stepSpin() stay correct even when the clock
// wraps past zero.
std::uint32_t now() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].time;
}

// The pattern must contain exactly one integer conversion. Names longer than 63 characters are cut
// off.
std::string format(const char* pattern, std::int32_t n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// Positions and sizes are fractions of the parent, so 0.5 means half of it.
void place(Control& control, float left, float top, float width, float height) {
    control.set_positioning(POSITIONING_PERCENTS);
    control.set_left(left);
    control.set_top(top);
    control.SetWidth(width);
    control.SetHeight(height);
}

// The first control of that name below a container: children, what they hold, popup bodies.
Control* findIn(Container* container, const char* name) {
    if (!container)
        return nullptr;
    // The search goes depth first in child order: a match deep inside an early child wins over a
    // direct child that comes later. Names should therefore be unique within a window.
    for (Control* child : container->GetChildren()) {
        if (is(child->GetName(), name))
            return child;
        if (child->HasContainer())
            if (Control* found = findIn(child->GetContainer(), name))
                return found;
        if (auto* popup = dynamic_cast<Popup*>(child))
            if (Control* found = findIn(&popup->getBody(), name))
                return found;
    }
    return nullptr;
}

// Item positions across a set's window, k = 1 to 5.
constexpr float kItemLeft[] = {0.0409f, 0.2339f, 0.4269f, 0.6199f, 0.8129f};
// Left edges of the count badges, which overlap the right edge of their item. For k = 1 the item
// spans 0.0409 to 0.1824 (width 0.1415) and the badge 0.1520 to 0.2093 (width 0.0573).
constexpr float kCountLeft[] = {0.1520f, 0.3450f, 0.5380f, 0.7368f, 0.9298f};

} // namespace

Collections::Collections(GameController* controller_) : controller(controller_) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    menuManager = new MenuManager(&device, static_cast<std::int32_t>(device.getWidth()),
                                  static_cast<std::int32_t>(device.getHeight()));
    menuManager->setGameSkin();
    setMenuManager(menuManager);
}

Collections::~Collections() {
    clear(); // the notifications go before the windows holding their controls
    clearQueued();
    delete menuManager;
}

void Collections::render() {
    menuManager->render();
}

void Collections::load() {
    menuManager->onApplicationInit();
    menuManager->loadMenu(kSlotsLayout, this);
    menuManager->loadMenu(kExchangeLayout, this);
    menuManager->loadMenu(kListLayout, this);
    skin = ruvo::ContentManager::getInstance().LoadSkin(kSkinPath);
    sounds.LoadSound("store/sounds/sfx_element_swap", kSwapSound);
    sounds.LoadSound("store/sounds/sfx_element_get", kGetSound);
    // Clearing comes after the layouts, because setSlot() and setExchangeSlot() also reset the
    // buttons, which they look up in the loaded windows.
    clearSlots();
    clearExchange();
}

std::int32_t Collections::getSlotSet(std::int32_t k) const {
    // k counts from 1. An index out of range gives 0, the same answer as an empty slot.
    return k >= 1 && k <= kSlotCount ? slotSets[k - 1] : 0;
}

std::int32_t Collections::getExchangeItem(std::int32_t k) const {
    return k >= 1 && k <= kExchangeCount ? exchangeItems[k - 1] : 0;
}

std::int32_t Collections::getExchangeOriginal(std::int32_t k) const {
    return k >= 1 && k <= kExchangeCount ? exchangeOriginals[k - 1] : 0;
}

Control* Collections::findControl(const char* window, const char* name) const {
    // Null stands for an unknown window, an entry without a window or a missing control. Callers
    // test for it and go on, so a layout lacking a control loses only that control's effect.
    const Scheme::Entry* entry = menuManager->findEntry(window);
    return entry && entry->window ? findIn(entry->window->GetContainer(), name) : nullptr;
}

bool Collections::inSlots(std::int32_t set) const {
    // Empty slots hold 0, so the question makes sense only for set numbers from 1.
    for (std::int32_t s : slotSets)
        if (s == set)
            return true;
    return false;
}

bool Collections::spinRunning() const {
    // Relies on the enum keeping the spin's modes next to each other, from requested to over.
    return mode >= COLLECTIONS_SPIN_REQUESTED && mode <= COLLECTIONS_SPIN_OVER;
}

std::int32_t Collections::availableCount(std::int32_t item, std::int32_t purpose) const {
    // Items placed on screen are still in the profile, so they are subtracted here. With 3 of item
    // 7 owned and two exchange slots holding it, 1 is left. For the effect slots a placed set uses
    // one of each of its items: item 7 belongs to set (7 - 1) / 5 + 1 = 2, so it counts one less
    // when set 2 is placed. Viewing shows the plain count.
    std::int32_t count = ProfileManager::getInstance().getCollectionItemCount(item);
    if (purpose == LIST_FOR_EXCHANGE) {
        for (std::int32_t held : exchangeItems)
            if (held == item)
                --count;
    } else if (purpose == LIST_FOR_SLOTS) {
        if (inSlots((item - 1) / 5 + 1))
            --count;
    }
    return count;
}

// --- Slots and exchange buttons --------------------------------------------------------------

void Collections::setSlot(std::int32_t k, std::int32_t set) {
    if (k < 1 || k > kSlotCount)
        return;
    // The set number, the icon, the free button and OK are kept in step here, so slotSets
    // shouldn't be written directly. The number is stored even when the button isn't found.
    slotSets[k - 1] = set;
    if (auto* button = dynamic_cast<Button*>(
            findControl(kSlotsWindow, format("collections-slots-slot%d", k).c_str()))) {
        if (set != 0)
            button->SetGlyphTexture(getCollectionSetIcon(set));
        else
            button->SetGlyph(kEmptyIcon);
    }
    if (Control* free = findControl(kSlotsWindow, format("collections-slots-free%d", k).c_str()))
        free->SetVisible(set != 0);
    updateSlotsOk();
}

void Collections::updateSlotsOk() {
    // One filled slot is enough for OK; the others may stay empty.
    bool any = false;
    for (std::int32_t s : slotSets)
        any = any || s != 0;
    if (Control* ok = findControl(kSlotsWindow, "collections-slots-ok"))
        ok->SetEnabled(any);
}

void Collections::setExchangeSlot(std::int32_t k, std::int32_t item) {
    if (k < 1 || k > kExchangeCount)
        return;
    // The counterpart of setSlot() for the exchange, but it leaves OK alone: pressing OK with
    // empty slots is answered by the arrow instead of a disabled button.
    exchangeItems[k - 1] = item;
    if (auto* button = dynamic_cast<Button*>(
            findControl(kExchangeWindow, format("collections-exchange-slot%d", k).c_str()))) {
        if (item != 0)
            button->SetGlyphTexture(getCollectionItemIcon(item));
        else
            button->SetGlyph(kEmptyIcon);
    }
    if (Control* free =
            findControl(kExchangeWindow, format("collections-exchange-free%d", k).c_str()))
        free->SetVisible(item != 0);
}

void Collections::clearSlots() {
    for (std::int32_t k = 1; k <= kSlotCount; ++k)
        setSlot(k, 0);
}

void Collections::clearExchange() {
    for (std::int32_t k = 1; k <= kExchangeCount; ++k)
        setExchangeSlot(k, 0);
}

void Collections::resetExchangeTexts() {
    // Puts back the caption and title that payOut() replaced.
    if (auto* ok =
            dynamic_cast<ButtonBase*>(findControl(kExchangeWindow, "collections-exchange-ok")))
        ok->SetCaptionF(u"$collections_exchange_begin");
    if (auto* text = dynamic_cast<Label*>(findControl(kExchangeWindow, "text")))
        text->SetText(u"$collections_exchange_title_begin");
}

// --- Opening and closing ---------------------------------------------------------------------

void Collections::openWindow(const char* window, std::int32_t newMode) {
    // The mode is set even if the window isn't found, since event handling and the hub's polling
    // go by the mode, not by what is visible.
    mode = newMode;
    if (menuManager->findEntry(window))
        menuManager->switchMenu(window);
    if (Control* popup = findControl(window, window))
        popup->Show();
}

void Collections::closeWindow(const char* window) {
    // Only the popup is hidden; the manager isn't switched to another window. To go back to
    // another screen, the caller must open it after this call, or the mode stays closed.
    mode = COLLECTIONS_CLOSED;
    if (Control* popup = findControl(window, window))
        popup->Hide();
}

void Collections::showSlots(bool open) {
    if (open) {
        // A repeated opening changes nothing. Coming from the list the mode is
        // COLLECTIONS_LIST_SLOTS, so that way back isn't caught here.
        if (mode == COLLECTIONS_SLOTS)
            return;
        if (Control* ok = findControl(kSlotsWindow, "collections-slots-ok"))
            ok->SetEnabled(false);
        openWindow(kSlotsWindow, COLLECTIONS_SLOTS);
        // Back from the list with sets already placed: OK follows them.
        updateSlotsOk();
        return;
    }
    // Drops only the choice on screen. Effects that OK has stored are already in the profile.
    clearSlots();
    closeWindow(kSlotsWindow);
}

void Collections::showExchange(bool open) {
    if (open) {
        // The slots aren't cleared on opening, because this is also the way back from the item
        // list.
        openWindow(kExchangeWindow, COLLECTIONS_EXCHANGE);
        return;
    }
    // Nothing leaves the profile before payOut(), so closing early costs the player no items.
    // Closing during the spin also sets the mode to COLLECTIONS_CLOSED, which stops stepSpin()
    // before any payment.
    clearExchange();
    resetExchangeTexts();
    closeWindow(kExchangeWindow);
}

void Collections::closeList() {
    // Must not be called while handling a click on one of the list's own items, because the sender
    // would be among the items deleted.
    closeWindow(kListWindow);
    if (auto* list = dynamic_cast<List*>(findControl(kListWindow, kListName)))
        list->DeleteAll();
}

void Collections::showList(bool open) {
    if (!open) {
        closeList();
        return;
    }
    // The list is rebuilt for every opening, since the counts, the enabled buttons and the trade
    // button all depend on the purpose and on what is placed at that moment.
    buildList(LIST_FOR_VIEWING);
    openWindow(kListWindow, COLLECTIONS_LIST_VIEW);
}

void Collections::showListForExchange(bool open) {
    if (!open) {
        closeList();
        return;
    }
    buildList(LIST_FOR_EXCHANGE);
    openWindow(kListWindow, COLLECTIONS_LIST_EXCHANGE);
}

void Collections::showListForSlots() {
    // There is no closing form of this method: the close button calls closeList() and then
    // showSlots(true).
    buildList(LIST_FOR_SLOTS);
    openWindow(kListWindow, COLLECTIONS_LIST_SLOTS);
}

// --- The list ----------------------------------------------------------------------------------

void Collections::buildList(std::int32_t purpose) {
    auto* list = dynamic_cast<List*>(findControl(kListWindow, kListName));
    // The caller opens the window all the same, without newly built entries.
    if (!list) {
        ruvo::Logger::getInstance().error("Collections::buildList() No list '%s'\n", kListName);
        return;
    }
    list->Clear();
    // Clicks on the buttons inside the items arrive in onEvent() through this handler.
    list->SetItemsHandler(this);
    list->SetColumnWidth(0.94476f);
    list->SetRowHeight(0.70476f);
    list->SetProperty("tablealign", "center");
    Container* items = list->GetContainer();
    const ProfileManager& profile = ProfileManager::getInstance();

    auto label = [this](ParentControl* parent, float l, float t, float w, float h) {
        auto* made = new Label(nullptr, parent);
        place(*made, l, t, w, h);
        made->SetSkin(skin, "label-default");
        return made;
    };

    for (std::int32_t i = 0; i < kSets; ++i) {
        // Three numberings meet here. For i = 2 the set is 3 and its items are 11 to 15; the item
        // at k = 4 is n = 14, its button is "collection_slot_2_4" and its user data is 13. The
        // trade button is "button_trade_2". onEvent() adds the 1 back to both the set index and
        // the user data.
        const std::int32_t set = i + 1;
        auto* window = new Window(format("collection_%d", i).c_str(), items);
        place(*window, 0.0351f, 0.0952f, 0.9448f, 0.7048f);
        window->SetVisible(true);
        Container* inside = window->GetContainer();

        struct PanelSpec {
            const char* skinName;
            float l, t, w, h;
        };
        static constexpr PanelSpec kPanels[] = {
            {"panel-back-2", 0.0222f, 0.0f, 0.9532f, 0.9865f},
            {"panel-collections-info", 0.2515f, 0.7162f, 0.4737f, 0.2568f},
            {"panel-collections-front", 0.0f, 0.1216f, 1.0f, 0.5811f},
        };
        Panel* panels[3];
        for (std::int32_t p = 0; p < 3; ++p) {
            panels[p] = new Panel(nullptr, inside);
            place(*panels[p], kPanels[p].l, kPanels[p].t, kPanels[p].w, kPanels[p].h);
            panels[p]->SetSkin(skin, kPanels[p].skinName);
        }

        auto* trade = new Button(format("button_trade_%d", i).c_str(), inside);
        place(*trade, 0.7661f, 0.7703f, 0.1871f, 0.1486f);
        trade->SetCaptionF(u"$trade_in");
        trade->SetSkin(skin, "button-small");
        // A first answer from the profile alone; once the five items are counted, it can still be
        // taken back below.
        trade->SetEnabled(profile.isCollectionComplete(set));
        trade->SetVisible(purpose == LIST_FOR_SLOTS);

        // Kept until the end of the loop, so that the items can be added after the panels.
        Control* parts[5][4];
        bool allAvailable = true;
        for (std::int32_t k = 1; k <= 5; ++k) {
            const std::int32_t n = 5 * i + k;
            const std::int32_t available = availableCount(n, purpose);
            // One item with nothing left is enough to rule the set out for trading.
            allAvailable = allAvailable && available != 0;
            const std::string itemName = format("collection_slot_%d_", i) + std::to_string(k);
            auto* item = new Button(itemName.c_str(), inside);
            place(*item, kItemLeft[k - 1], 0.1757f, 0.1415f, 0.3270f);
            item->SetSkin(skin, "button-icons");
            item->SetGlyphTexture(getCollectionItemIcon(n));
            const std::int32_t data = n - 1;
            item->SetUserData(&data, sizeof data);
            // Only the exchange lets an item be picked, and only while one is left. Viewing and
            // the slots list disable the buttons but keep the normal icon; the disabled icon
            // appears just in the exchange.
            if (purpose == LIST_FOR_EXCHANGE && available >= 1) {
                item->SetEnabled(true);
            } else {
                item->SetEnabled(false);
                if (purpose == LIST_FOR_EXCHANGE)
                    item->SetGlyphTexture(getCollectionItemDisabledIcon(n));
            }
            auto* round = new Image(nullptr, inside);
            place(*round, kCountLeft[k - 1], 0.4054f, 0.0573f, 0.1324f);
            round->SetTexture(
                ruvo::ContentManager::getInstance().LoadTexture2D("store/textures/ui/round", true));
            Label* count = label(inside, kCountLeft[k - 1], 0.4054f, 0.0573f, 0.1324f);
            count->SetText(u"%d", available);
            Label* key = label(inside, kItemLeft[k - 1], 0.5f, 0.1404f, 0.1757f);
            key->SetPlainText(collectionItemKey(n).c_str());
            parts[k - 1][0] = item;
            parts[k - 1][1] = round;
            parts[k - 1][2] = count;
            parts[k - 1][3] = key;
        }
        Label* title = label(inside, 0.0234f, 0.0f, 0.9532f, 0.1216f);
        title->SetPlainText(collectionSetKey(set).c_str());
        Label* about = label(inside, 0.3015f, 0.7162f, 0.3737f, 0.2568f);
        about->SetPlainText(collectionAboutKey(set).c_str());

        // A complete set is refused if it already sits in a slot, so one set can't fill two slots.
        // With just one of each item, placing the set brings its counts to 0 as well.
        if (purpose == LIST_FOR_SLOTS && (!allAvailable || inSlots(set)))
            trade->SetEnabled(false);

        // The panels go in before the text and buttons that lie over them. Keep this order when
        // adding a control.
        for (Panel* panel : panels)
            inside->AddChild(panel);
        inside->AddChild(title);
        inside->AddChild(about);
        inside->AddChild(trade);
        for (auto& part : parts)
            for (Control* control : part)
                inside->AddChild(control);
        list->AddItem(window);
    }
}

// --- The spin ------------------------------------------------------------------------------------

void Collections::onUpdate(Container*) {
    // The notifications step first, then the spin. The spin needs this call to advance, so it
    // stands still while the collections aren't rendered.
    update(true);
    stepSpin();
}

void Collections::stepSpin() {
    // Each call moves the spin at most one mode on: requested, spinning, over, done. All
    // comparisons in a call use this one reading of the clock.
    const std::uint32_t t = now();
    switch (mode) {
    case COLLECTIONS_SPIN_REQUESTED:
        // Both times start together, so the first swap comes only after a full kSwapGap.
        spinStart = lastSwap = t;
        if (Control* ok = findControl(kExchangeWindow, "collections-exchange-ok"))
            ok->SetEnabled(true);
        // Remembers what the player put in before the first swap overwrites it. payOut() takes
        // these items, and swapSlots() avoids drawing them.
        exchangeOriginals = exchangeItems;
        mode = COLLECTIONS_SPINNING;
        break;
    case COLLECTIONS_SPINNING:
        if (t - spinStart > kSpinLength)
            mode = COLLECTIONS_SPIN_OVER; // this frame still swaps
        // Still runs in the frame that ends the spin. Payment waits for the next update, so what
        // is paid is what the slots showed last.
        if (t - lastSwap > kSwapGap) {
            lastSwap = t;
            swapSlots();
        }
        break;
    case COLLECTIONS_SPIN_OVER:
        // The mode moves on in the same step, so one spin is paid once.
        payOut();
        mode = COLLECTIONS_EXCHANGE_DONE;
        break;
    default:
        break;
    }
}

void Collections::swapSlots() {
    for (std::int32_t k = 1; k <= kExchangeCount; ++k) {
        const std::int32_t current = exchangeItems[k - 1];
        // Empty slots stay empty through the spin, which is how payOut() knows to skip them.
        if (current == 0)
            continue;
        const std::int32_t original = exchangeOriginals[k - 1];
        std::int32_t drawn;
        // Draws again until the item differs from the one shown and from the one put in. With 7
        // put in and 12 showing, both are rejected, so each swap is visible and a swapped slot
        // doesn't give back its own item. The loop needs at least three item numbers to be sure of
        // ending.
        do
            drawn = randomInt(1, kItemCount);
        while (drawn == current || drawn == original);
        setExchangeSlot(k, drawn);
    }
    if (ruvo::Sound* sound = sounds.getSound(kSwapSound))
        sound->play();
}

void Collections::payOut() {
    // The button gets its new caption here; the next click on it clears the slots for another
    // exchange.
    if (auto* ok =
            dynamic_cast<ButtonBase*>(findControl(kExchangeWindow, "collections-exchange-ok"))) {
        ok->SetEnabled(true);
        ok->SetCaptionF(u"$collections_exchange_complete");
    }
    if (auto* text = dynamic_cast<Label*>(findControl(kExchangeWindow, "text")))
        text->SetText(u"$collections_exchange_title_complete");
    if (ruvo::Sound* sound = sounds.getSound(kGetSound))
        sound->play();
    ProfileManager& profile = ProfileManager::getInstance();
    for (std::int32_t k = 0; k < kExchangeCount; ++k) {
        // A slot emptied on the way pays nothing and takes nothing.
        if (exchangeOriginals[k] == 0 || exchangeItems[k] == 0)
            continue;
        // Slots are settled one by one. If 7 went in and 12 came out, the profile loses one 7 and
        // gains one 12. The same item in two slots is taken twice, which availableCount() allowed
        // for when they were filled.
        profile.decrementCollectionItem(exchangeOriginals[k]);
        profile.incrementCollectionItem(exchangeItems[k]);
    }
}

// --- Events -----------------------------------------------------------------------------------

void Collections::showEmptyExchangeArrow() {
    // Repeated clicks on OK don't stack arrows: while one of this name exists, no other is made.
    if (find(kArrowName))
        return;
    Control* target = findControl(kExchangeWindow, "collections-exchange-slot1");
    NotifyControl* arrow = arrowOnWindow(NOTIFY_WINDOW_EXCHANGE, kArrowName, nullptr, target, 3);
    if (!arrow)
        return;
    // Size and lifetime can be set only on an arrow that was really made; arrowOnWindow() may
    // return null.
    arrow->setHintSize(330, 150);
    arrow->setLifetime(kArrowLifetime);
    if (arrow->getArrow())
        arrow->getArrow()->BringToFront();
}

void Collections::onEvent(Control* sender, std::int32_t type, std::int32_t, std::int32_t,
                          std::int32_t) {
    // Everything below goes by the sender's name, so other event types and nameless controls are
    // dropped here.
    if (type != GUI_EVENT_CLICK || !sender)
        return;
    const char* name = sender->GetName();
    if (!name)
        return;
    ProfileManager& profile = ProfileManager::getInstance();
    std::int32_t n = -1;

    if (is(name, "collections-list-close")) {
        // The mode says where the list was opened from, and it must be read before closing,
        // because closeList() sets it to COLLECTIONS_CLOSED. Each case then reopens the screen the
        // player came from, or none after plain viewing.
        switch (mode) {
        case COLLECTIONS_LIST_VIEW:
            showList(false);
            break;
        case COLLECTIONS_LIST_EXCHANGE:
            showListForExchange(false);
            showExchange(true);
            break;
        case COLLECTIONS_LIST_SLOTS:
            closeList();
            showSlots(true);
            break;
        default:
            break;
        }
    } else if (is(name, "collections-exchange-close")) {
        // The arrow points at a slot of this window, so it goes before the window closes.
        remove(kArrowName);
        showExchange(false);
    } else if (is(name, "collections-slots-close")) {
        showSlots(false);
    } else if ((n = numberAfter(name, kTradePrefix)) >= 0) {
        const std::int32_t set = n + 1;
        // The list's items stay until the list is built or closed again: the sender is one.
        if (mode == COLLECTIONS_LIST_SLOTS && profile.isCollectionComplete(set) && !inSlots(set)) {
            // Opens the slots window first, then fills the slot that was clicked before the list
            // came up. setSlot() also enables OK, which showSlots() may just have left disabled.
            showSlots(true);
            setSlot(currentSlot, set);
        }
    } else if ((n = numberAfter(name, kItemPrefix)) >= 0) {
        if (mode == COLLECTIONS_LIST_EXCHANGE &&
            sender->GetUserDataSize() == sizeof(std::int32_t)) {
            // The button's name only identifies it as an item; which item it is comes from the
            // user data. The size is checked before the copy and the range after it, so a value of
            // 13 becomes item 14.
            std::int32_t data = 0;
            std::memcpy(&data, sender->GetUserData(), sizeof data);
            if (data >= 0 && data < kItemCount) {
                setExchangeSlot(currentSlot, data + 1);
                showExchange(true);
            }
        }
    } else if ((n = numberAfter(name, kSlotsSlotPrefix)) >= 1 && n <= kSlotCount) {
        // Remembered across the list, because the later click on a trade button doesn't say which
        // slot it is for.
        currentSlot = n;
        showListForSlots();
    } else if ((n = numberAfter(name, kSlotsFreePrefix)) >= 1 && n <= kSlotCount) {
        currentSlot = n;
        setSlot(n, 0);
    } else if (is(name, "collections-slots-ok")) {
        // Only filled slots are written, so an empty one leaves the effect stored earlier for that
        // position. Slots count from 0 here, unlike in setSlot(). Storing comes before
        // showSlots(false), which clears them.
        for (std::int32_t k = 0; k < kSlotCount; ++k)
            if (slotSets[k] != 0)
                profile.setChosenEffect(k, slotSets[k]);
        profile.applyCollectionEffects();
        showSlots(false);
    } else if (is(name, "collections-exchange-ok")) {
        if (mode == COLLECTIONS_EXCHANGE) {
            // A single item is enough to start. With none, the player gets the arrow at the first
            // slot and the mode stays as it is.
            bool any = false;
            for (std::int32_t item : exchangeItems)
                any = any || item != 0;
            if (any)
                mode = COLLECTIONS_SPIN_REQUESTED;
            else
                showEmptyExchangeArrow();
        } else if (mode == COLLECTIONS_SPIN_OVER || mode == COLLECTIONS_EXCHANGE_DONE) {
            // After a finished exchange the same button starts over: the texts go back, the slots
            // are emptied, and the window stays open for new items.
            resetExchangeTexts();
            clearExchange();
            mode = COLLECTIONS_EXCHANGE;
        }
    } else if ((n = numberAfter(name, kExchangeSlotPrefix)) >= 1 && n <= kExchangeCount) {
        // Items can be chosen only before the spin; a finished exchange must first be cleared with
        // OK.
        if (mode == COLLECTIONS_EXCHANGE) {
            currentSlot = n;
            showListForExchange(true);
        }
    } else if ((n = numberAfter(name, kExchangeFreePrefix)) >= 1 && n <= kExchangeCount) {
        // During the spin a freed slot would pay out nothing for the item taken.
        if (!spinRunning()) {
            currentSlot = n;
            setExchangeSlot(n, 0);
        }
    }
}

bool Collections::onPointerMove(std::int32_t x, std::int32_t y) {
    // The move is passed on first, so the answer is about the new position.
    menuManager->onPointerMove(x, y);
    return menuManager->isPointerOverGUI();
}

bool Collections::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuManager->onPointerUp(x, y, button);
    // Asked after the release has been handled, so if the click switched windows, the answer
    // reflects the new state.
    return menuManager->isPointerOverGUI();
}

bool Collections::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuManager->onPointerDown(x, y, button);
    return menuManager->isPointerOverGUI();
}

} // namespace grv
