// grv::Collections: the screens of the collection items (85 kinds in 17 sets of five): the list
// of all sets with the count of each item (for viewing, for picking an item to exchange, or for
// picking a complete set), the exchange (up to five items spun for five seconds and each
// swapped for a random other), and the slots before a level (up to three complete sets become
// the level's collection effects).
//
// One object with its own GUI manager on the game skin, which also holds its notifications.
// The owner reads getMode() to learn whether a screen is open (0 closed). Counts change only
// through the profile's operations, which keep them within 0 to 255. Main thread only.
#pragma once

#include "gui/menu_handler.h"
#include "sound/sound_bank.h"
#include "ui/notifications.h"

#include <array>
#include <cstdint>

namespace ruvo::GUI {
class Container;
class Control;
class List;
class MenuManager;
class SkinContainer;
} // namespace ruvo::GUI

namespace grv {

class GameController;

enum CollectionsMode : std::int32_t {
    COLLECTIONS_CLOSED = 0,
    COLLECTIONS_SLOTS = 1,
    COLLECTIONS_EXCHANGE = 2,
    COLLECTIONS_SPIN_REQUESTED = 3,
    COLLECTIONS_SPINNING = 4,
    COLLECTIONS_SPIN_OVER = 5,
    COLLECTIONS_EXCHANGE_DONE = 6,
    COLLECTIONS_LIST_VIEW = 7,
    COLLECTIONS_LIST_EXCHANGE = 8,
    COLLECTIONS_LIST_SLOTS = 9,
};

// What the list is built for.
enum CollectionsListPurpose : std::int32_t {
    LIST_FOR_EXCHANGE = 0,
    LIST_FOR_SLOTS = 1,
    LIST_FOR_VIEWING = 2,
};

class Collections : public ruvo::GUI::MenuHandler, public UINotifications {
public:
    static constexpr const char* kSkinPath = "store/gui/grv.moss";
    static constexpr const char* kSlotsLayout = "store/gui/collections_slots.ui";
    static constexpr const char* kExchangeLayout = "store/gui/collections_exchange.ui";
    static constexpr const char* kListLayout = "store/gui/collections_list.ui";
    static constexpr const char* kEmptyIcon = "store/textures/ui/icons/collection/set/empty";
    static constexpr std::int32_t kSets = 17;
    static constexpr std::int32_t kSlotCount = 3;
    static constexpr std::int32_t kExchangeCount = 5;
    // The spin: a swap after more than kSwapGap ms, over after more than kSpinLength ms.
    static constexpr std::uint32_t kSwapGap = 149;
    static constexpr std::uint32_t kSpinLength = 4999;
    static constexpr std::uint32_t kArrowLifetime = 2000;

    // The controller is kept, not used. The manager is made for the device's window size.
    explicit Collections(GameController* controller);
    Collections(const Collections&) = delete;
    Collections& operator=(const Collections&) = delete;
    ~Collections() override;

    void render() override;
    void load() override;
    void onUpdate(ruvo::GUI::Container* window) override;
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;
    // Handed to the manager; true when the pointer is over its GUI.
    bool onPointerMove(std::int32_t x, std::int32_t y) override;
    bool onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    bool onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;

    void showSlots(bool open);
    void showExchange(bool open);
    void showList(bool open);
    void showListForExchange(bool open);
    void showListForSlots();

    std::int32_t getMode() const { return mode; }
    std::int32_t getCurrentSlot() const { return currentSlot; }
    // Slot k is 1 to 3 (sets) or 1 to 5 (items); 0 outside.
    std::int32_t getSlotSet(std::int32_t k) const;
    std::int32_t getExchangeItem(std::int32_t k) const;
    std::int32_t getExchangeOriginal(std::int32_t k) const;
    ruvo::GUI::MenuManager* getManager() const { return menuManager; }
    GameController* getController() const { return controller; }
    ruvo::SoundBank& getSounds() { return sounds; }

    // The available count of item n (1 to 85) for a list purpose.
    std::int32_t availableCount(std::int32_t item, std::int32_t purpose) const;
    // A control of one of the three windows by name (popup bodies and list items included),
    // or null.
    ruvo::GUI::Control* findControl(const char* window, const char* name) const;

private:
    void setSlot(std::int32_t k, std::int32_t set);
    void setExchangeSlot(std::int32_t k, std::int32_t item);
    void clearSlots();
    void clearExchange();
    void updateSlotsOk();
    void resetExchangeTexts();
    void openWindow(const char* window, std::int32_t newMode);
    void closeWindow(const char* window);
    void closeList();
    void buildList(std::int32_t purpose);
    void stepSpin();
    void swapSlots();
    void payOut();
    void showEmptyExchangeArrow();
    bool inSlots(std::int32_t set) const;
    bool spinRunning() const;

    GameController* controller; // kept, not used
    ruvo::GUI::MenuManager* menuManager = nullptr;
    std::int32_t mode = COLLECTIONS_CLOSED;
    std::int32_t currentSlot = 0;
    std::array<std::int32_t, kExchangeCount> exchangeItems{};
    std::array<std::int32_t, kExchangeCount> exchangeOriginals{};
    std::uint32_t spinStart = 0;
    std::uint32_t lastSwap = 0;
    std::array<std::int32_t, kSlotCount> slotSets{};
    ruvo::SoundBank sounds;
    ruvo::GUI::SkinContainer* skin = nullptr; // the content manager's
};

} // namespace grv
