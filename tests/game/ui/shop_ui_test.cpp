// The shop on the first level of the sample store, with the car and the plane given through the
// profile, driven by the player's hand: opening from the storage, the rows and cells, the units
// buttons and the totals, the capacity bar, sending and closing, the buy list and its notices,
// the tutorial's locks, the tooltips and taking a cargo entry off.
#include "sample_screen_fixture.h"

#include "core/timer.h"
#include "gameplay/game_lock.h"
#include "gameplay/game_status.h"
#include "gameplay/scene_game_play.h"
#include "gui/bars.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui/list.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"
#include "support/test_support.h"
#include "ui/game_menu.h"
#include "ui/popup.h"
#include "ui/shop_ui.h"
#include "world/building.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using grv::ProfileManager;
using grv::SceneGamePlay;
using grv::ShopUI;
using ruvo::GUI::Control;

// Not the level's goal (eggs): stocking them wins nothing. Yarn takes one unit of room.
constexpr std::int32_t kFlour = 302;
constexpr std::int32_t kYarn = 311;

// Gives an empty string for a null control, a control that is not a label and a label without
// text, so a missing control shows up as a failed comparison instead of a crash.
std::string textOf(Control* control) {
    auto* label = dynamic_cast<ruvo::GUI::Label*>(control);
    return label && label->GetText() ? ruvo::toString(label->GetText()) : "";
}

// Runs a real level with the shop's HUD on the recording device. The tests act through the pointer
// and then compare three things: the controls found by name, the profile's cargo, stock and money,
// and the recorded event and sound lines. Reading either log with take() empties it, so a test
// takes once before the step it wants to judge.
class ShopTest : public screentest::SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        // An ASSERT in the base's SetUp returns from that function only, so the failure has to be
        // asked for here before anything is built on a half-made screen.
        if (HasFatalFailure())
            return;
        profile().setTutorialOff(true);
        ASSERT_EQ(profile().setCurrentLevelByName("1_warm_welcome"), 0);
        level = &makeScene<SceneGamePlay>(1);
        // Watching starts before the load, so whatever the level raises while it loads and starts
        // lands in the log too; the take() at the end of this function drops it.
        events.watch(*level);
        level->load();
        // The transports are raised after the level has loaded, hence the separate
        // loadTransportModels() call below. Tests that want a transport away set its level back to
        // 0.
        profile().setTransportLevel(ProfileManager::kCar, 1);
        profile().setTransportLevel(ProfileManager::kPlane, 1);
        // The capacity expected of the storage's bar comes from this level: 20 units fill 20/250
        // of it, so another level here changes those numbers.
        profile().setStorageLevel(2);
        level->loadTransportModels();
        level->setStatus(grv::GAME_STATUS_TO_BEGIN);
        level->setStatus(grv::GAME_STATUS_PLAY);
        level->cameraLocked = true;
        // With the scene route a click passes through the level's pointer operations, so the same
        // route serves the storage in the world and the shop's controls.
        useScreen(level->gameMenu.get(), &level->gameMenu->getHudManager(), Route::Scene, true);
        frames(2);
        ASSERT_EQ(level->getStatus(), grv::GAME_STATUS_PLAY);
        ASSERT_NE(level->gameMenu->shopUI, nullptr);
        // Both logs are emptied last, so a test starts without the lines of the set-up.
        events.take();
        sound().take();
    }
    void TearDown() override {
        // LockedControls is one instance for the whole process. A lock set by one test would
        // otherwise still hold the close button in the next one, also when the test stopped at a
        // failed ASSERT.
        grv::LockedControls::instance().unlockShopClose();
        // The pointer is only borrowed from makeScene, so it is cleared before the base's
        // tear-down.
        level = nullptr;
        SampleScreenTest::TearDown();
    }

    ShopUI& shop() { return *level->gameMenu->shopUI; }

    // Adds one unit per call. A failed ASSERT leaves this helper only, and the calling test goes
    // on with the failure recorded, so a full storage shows here first and then in the test's own
    // numbers.
    void stock(std::int32_t uid, std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i)
            ASSERT_TRUE(profile().addItem(uid)) << uid;
    }

    // A click on the storage, as the player opens the sell shop (or the storage's view).
    void clickStorage() {
        grv::Building* storage = level->findStorage();
        ASSERT_NE(storage, nullptr);
        std::vector<grv::PickShape> shapes;
        // The click point comes from the building's own pick shape, the first one, so it follows
        // the storage wherever the level places it.
        storage->collectPickShapes(shapes);
        ASSERT_FALSE(shapes.empty());
        clickWorld({shapes[0].x, shapes[0].y, shapes[0].z});
        frames(1); // the status opens the shop, the next render shows it
    }
    void openSell() {
        clickStorage();
        // The same click gives GAME_STATUS_SHOP_STORAGE when the car is away, so this helper needs
        // the car at level 1 and at home.
        ASSERT_EQ(level->getStatus(), grv::GAME_STATUS_SHOP_SELL);
        ASSERT_EQ(activeWindow(), "shop");
    }
    // The plane's shop, opened as a click on the plane's place opens it.
    void openBuy() {
        // The basket is emptied first, so each order starts from nothing. The status is set
        // directly, without a click in the world, and the frame after it brings the window up.
        profile().clearCargo(ProfileManager::kPlane);
        level->setStatus(grv::GAME_STATUS_SHOP_BUY);
        frames(1);
        ASSERT_EQ(activeWindow(), "shop");
    }

    // A control of the popup itself (rows hold controls of the same names).
    Control* own(const char* name) {
        // The search starts at the popup's container and not at the window's root. The result is
        // null when the popup is not shown or has no such child, and most callers use it
        // unchecked.
        auto* popup = dynamic_cast<grv::Popup*>(find("shop_window"));
        return popup ? popup->GetContainer()->FindChild(name) : nullptr;
    }
    ruvo::GUI::List* list(const char* name) { return dynamic_cast<ruvo::GUI::List*>(own(name)); }
    // The names of a list's items, in order.
    std::vector<std::string> itemsOf(const char* name) {
        // A missing list gives an empty vector and an unnamed item an empty string, so the places
        // in the result still match the places in the list.
        std::vector<std::string> out;
        if (ruvo::GUI::List* l = list(name))
            for (Control* item : l->GetContainer()->GetChildren())
                out.push_back(item->GetName() ? item->GetName() : "");
        return out;
    }
    Control* inRow(const std::string& row, const char* name) {
        // Looks the row up by name first and the part inside it second, since a search for the
        // part alone could end in another row. Padding rows share the name "item_0" and cannot be
        // told apart this way.
        Control* window = find(row);
        return window && window->HasContainer() ? window->GetContainer()->FindChild(name) : nullptr;
    }
    // A click on a part of a row, as the player's hand gives it (several rows have one).
    bool clickIn(std::int32_t uid, const char* part) {
        Control* target = inRow("item_" + std::to_string(uid), part);
        // The units buttons are visible only while their row is selected, so a test hovers the row
        // before it clicks one of them. Whether the part is enabled is not asked: a true result
        // says that the input was sent, not that the shop acted on it.
        if (!target || !target->IsVisible()) {
            ADD_FAILURE() << "no visible '" << part << "' in item_" << uid;
            return false;
        }
        const ruvo::Vector2f at = target->GetAbsoluteRect().center();
        // The pointer takes whole pixels, so a centre such as 100.5 becomes 100, which is still
        // inside the control.
        const auto x = std::int32_t(std::floor(at.x));
        const auto y = std::int32_t(std::floor(at.y));
        move(x, y);
        // The frame between the move and the press lets the screen take in the hover first; the
        // second frame below lets it take in the click.
        frame();
        press(x, y);
        release(x, y);
        frame();
        return true;
    }
    float fill() {
        auto* bar = dynamic_cast<ruvo::GUI::ProgressBar*>(own("transport_space"));
        // The width of the scale part serves as a fraction, 0 for empty and 1 for full. A missing
        // bar gives -1, which no test expects, so it cannot pass for an empty one.
        return bar ? bar->GetScalePart()->GetWidth() : -1.0f;
    }
    std::string hint() {
        ruvo::GUI::Window* window = shop().getHintWindow();
        // A hidden hint window counts as no hint, whatever text it still holds.
        if (!window || !window->IsVisible())
            return "";
        return textOf(window->GetContainer()->FindChild("text"));
    }
    // The trigger events of the shop's controls (7) since the last take.
    std::vector<std::string> controlEvents() {
        std::vector<std::string> out;
        // The whole log is taken and the lines of other kinds are dropped for good, so
        // controlEvents() and transportEvents() cannot both be asked about the same step.
        for (const std::string& line : events.take())
            if (line.rfind("7 ", 0) == 0)
                out.push_back(line);
        return out;
    }
    // The level's transport events (8) since the last take: 2 and 3 tell a sell and a buy shop
    // closed (its statuses 28 and 29), 4 and 5 that its transport left while it was open.
    std::vector<std::string> transportEvents() {
        std::vector<std::string> out;
        for (const std::string& line : events.take())
            if (line.rfind("8 ", 0) == 0)
                out.push_back(line);
        return out;
    }
    // Frames until the shop's two sounds have played out (the storage's click plays one).
    void quiet() {
        ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
        ruvo::Sound* click = content.LoadSound(ShopUI::kClickSound);
        ruvo::Sound* nothing = content.LoadSound(ShopUI::kNothingSound);
        // A negative result means that the sounds were still playing when the limit of 500 was
        // reached. The wait matters because a sound that is still playing is not started again,
        // and its missing "play" line would look like a missing click.
        ASSERT_GE(runUntil([&] { return !click->isPlaying() && !nothing->isPlaying(); }, 500), 0);
        sound().take();
    }
    // Reads the cargo from the profile and not from the labels, so the tests can hold the shown
    // numbers against what is really loaded.
    std::int32_t carUnits(std::int32_t uid) {
        return profile().getCargoCount(ProfileManager::kCar, uid);
    }

    SceneGamePlay* level = nullptr;
};

// --- Opening ------------------------------------------------------------------------------------

TEST_F(ShopTest, TheStorageOpensTheSellShopWithTwelveRowsAndEightCells) {
    // Yarn is stocked before flour, yet the row of 302 is expected before that of 311: the order
    // comes from the numbers, not from the time of stocking.
    stock(kYarn, 4);
    stock(kFlour, 2);
    for (std::int32_t special : {326, 327})
        stock(special, 1);
    // The capture must exist before the click, since the complaints looked for at the end would be
    // logged while the shop is being built.
    testsupport::LogCapture log;
    clickStorage();
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_SHOP_SELL);
    ASSERT_EQ(activeWindow(), "shop");
    EXPECT_EQ(shop().getMode(), ShopUI::MODE_SELL);
    EXPECT_EQ(shop().getIntProperty("mode"), 1);
    EXPECT_EQ(shop().getIntProperty("caption"), 0);

    // Only the products 300 to 325 in stock, padded to twelve; no specials, no grass or water.
    const std::vector<std::string> rows = itemsOf("shop_list_sell");
    // Two products in stock leave ten rows of padding, each named "item_0".
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0], "item_302");
    EXPECT_EQ(rows[1], "item_311");
    for (std::size_t i = 2; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], "item_0") << i;
    EXPECT_EQ(textOf(inRow("item_311", "count")), "4");
    EXPECT_EQ(textOf(inRow("item_311", "price")), std::to_string(profile().getPrice(kYarn)));
    EXPECT_FALSE(list("shop_list_buy")->IsVisible());

    // The car of level 1: two free slots, six locked.
    EXPECT_EQ(itemsOf("transport_list"),
              (std::vector<std::string>{"transport_item_empty", "transport_item_empty",
                                        "transport_item_free", "transport_item_free",
                                        "transport_item_free", "transport_item_free",
                                        "transport_item_free", "transport_item_free"}));
    // Each cell carries its place in the strip.
    std::int32_t place = 0;
    // The places must run from 0 to 7 in the order of the children, and an unloaded cell counts 0
    // units in use.
    for (Control* cell : list("transport_list")->GetContainer()->GetChildren()) {
        const ShopUI::CellValue* value = ShopUI::cellValueOf(cell);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->index, place++);
        EXPECT_EQ(value->inUse, 0);
    }

    auto* popup = dynamic_cast<grv::Popup*>(find("shop_window"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(ruvo::toString(popup->getCaption().GetText()), "Shop");
    EXPECT_EQ(textOf(popup->findInBody("money_total")), std::to_string(profile().getMoney()));
    EXPECT_NE(popup->findInBody("coin_total"), nullptr);
    EXPECT_TRUE(find("button_products") &&
                dynamic_cast<ruvo::GUI::CheckButton*>(find("button_products"))->checked);
    EXPECT_FALSE(dynamic_cast<ruvo::GUI::CheckButton*>(find("button_animals"))->checked);
    EXPECT_FALSE(own("button_shop_buy")->IsEnabled()) << "nothing loaded";
    EXPECT_EQ(fill(), 0.0f);
    for (const char* complaint :
         {"not found", "Undefined control class", "Can't", "failed", "Not_Found", "not exist"})
        EXPECT_FALSE(log.contains(complaint)) << complaint << "\n" << log.text();
}

TEST_F(ShopTest, WithTheCarAwayTheStorageShowsItsViewWithoutTrading) {
    stock(kYarn, 20);
    // Level 0 takes the car away. That alone turns the storage's click from the sell shop into the
    // plain view.
    profile().setTransportLevel(ProfileManager::kCar, 0);
    clickStorage();
    ASSERT_EQ(level->getStatus(), grv::GAME_STATUS_SHOP_STORAGE);
    ASSERT_EQ(activeWindow(), "shop");
    auto* popup = dynamic_cast<grv::Popup*>(find("shop_window"));
    EXPECT_EQ(ruvo::toString(popup->getCaption().GetText()), "Storage");
    for (const char* trade :
         {"total_price", "panel_price", "coin", "transport_list", "button_shop_buy"})
        EXPECT_FALSE(own(trade)->IsVisible()) << trade;
    // The bar has changed its meaning with the mode: 20 units of yarn in a storage for 250 give
    // 0.08, while in the sell shop it shows the transport's load.
    EXPECT_NEAR(fill(), 20.0f / 250.0f, 1e-6f) << "the storage's own fill";
    // Rows take no selection here.
    ASSERT_TRUE(hover("item_311"));
    // 0 is the value for no selection.
    EXPECT_EQ(shop().getSelected(), 0);
    EXPECT_FALSE(inRow("item_311", "button_inc")->IsVisible());
    EXPECT_EQ(hint(), "");
    // Closing empties nothing and gives the sell shop's closing status.
    ASSERT_TRUE(click("shop_window-close"));
    EXPECT_EQ(profile().getItemCount(kYarn), 20);
    frames(2);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_PLAY);
    EXPECT_EQ(activeWindow(), "gameplay");
}

// --- Rows, units and totals ---------------------------------------------------------------------

TEST_F(ShopTest, UnitsButtonsLoadTheCarAndTheRowShowsTheTotals) {
    stock(kYarn, 10);
    openSell();
    ASSERT_TRUE(hover("item_311"));
    EXPECT_EQ(shop().getSelected(), kYarn);
    EXPECT_TRUE(inRow("item_311", "panel_select")->IsVisible());
    EXPECT_FALSE(inRow("item_311", "panel_notselect")->IsVisible());
    EXPECT_EQ(hint(), "Yarn");

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(clickIn(kYarn, "button_inc"));
    EXPECT_EQ(carUnits(kYarn), 3);
    // The label reads loaded over stocked, 3/10, while "count" shows what is left, 10 - 3 = 7. The
    // units stay in the profile's stock until the car is sent.
    EXPECT_EQ(textOf(inRow("item_311", "count_select")), "3/10");
    EXPECT_EQ(textOf(inRow("item_311", "count")), "7");
    EXPECT_EQ(textOf(own("total_price")), std::to_string(3 * profile().getPrice(kYarn)));
    EXPECT_TRUE(inRow("item_311", "button_dec")->IsEnabled());
    EXPECT_TRUE(own("button_shop_buy")->IsEnabled());
    // The strip shows the entry.
    ASSERT_EQ(itemsOf("transport_list")[0], "transport_item");
    // Cells are filled from the left, so the only entry is child 0, and its label counts the units
    // loaded.
    EXPECT_EQ(textOf(list("transport_list")
                         ->GetContainer()
                         ->GetChildren()[0]
                         ->GetContainer()
                         ->FindChild("count")),
              "3");

    // All: up to the stock, and no more can go on.
    ASSERT_TRUE(clickIn(kYarn, "button_all"));
    EXPECT_EQ(carUnits(kYarn), 10);
    EXPECT_EQ(textOf(inRow("item_311", "count_select")), "10/10");
    // With all 10 units loaded nothing is left to add, so both adding buttons go off. Taking one
    // unit back below must turn them on again.
    EXPECT_FALSE(inRow("item_311", "button_inc")->IsEnabled());
    EXPECT_FALSE(inRow("item_311", "button_all")->IsEnabled());
    ASSERT_TRUE(clickIn(kYarn, "button_dec"));
    EXPECT_EQ(carUnits(kYarn), 9);
    EXPECT_EQ(textOf(inRow("item_311", "count_select")), "9/10");
    EXPECT_TRUE(inRow("item_311", "button_inc")->IsEnabled());

    // Leaving the row puts its idle look back.
    leave();
    EXPECT_EQ(shop().getSelected(), 0);
    EXPECT_TRUE(inRow("item_311", "panel_notselect")->IsVisible());
    EXPECT_FALSE(inRow("item_311", "button_inc")->IsVisible());
    EXPECT_EQ(hint(), "");
}

TEST_F(ShopTest, AClickOnTheItemFillsWithASoundOnlyWhileMoreFits) {
    stock(kYarn, 5);
    openSell();
    ASSERT_TRUE(hover("item_311"));
    // The storage's click has just played a sound; without this wait the exact comparison below
    // would depend on how long it runs.
    quiet();
    ASSERT_TRUE(clickIn(kYarn, "item"));
    EXPECT_EQ(carUnits(kYarn), 5);
    EXPECT_EQ(sound().take(), (std::vector<std::string>{"play store/sounds/sfx_menu_click.wav"}));
    // Full up to the stock: the nothing sound, once, not restarted while it plays.
    quiet();
    // Two clicks in a row must give a single line in the log, as the second comes while the sound
    // of the first still plays.
    ASSERT_TRUE(clickIn(kYarn, "item"));
    ASSERT_TRUE(clickIn(kYarn, "item"));
    EXPECT_EQ(sound().take(), (std::vector<std::string>{"play store/sounds/sfx_nothing.wav"}));
    EXPECT_EQ(carUnits(kYarn), 5);
    // "All" fills without a sound of the shop's own.
    ASSERT_TRUE(clickIn(kYarn, "button_dec"));
    // Drops whatever taking the unit off has played, so that only the click on "button_all" is
    // judged.
    sound().take();
    ASSERT_TRUE(clickIn(kYarn, "button_all"));
    EXPECT_EQ(carUnits(kYarn), 5);
    // Other sounds are allowed here; only the one that tells that nothing fits would be wrong.
    for (const std::string& line : sound().take())
        EXPECT_NE(line, "play store/sounds/sfx_nothing.wav");
}

TEST_F(ShopTest, TheCapacityBarShowsASmallFillAndStopsShortOfFull) {
    // The car of level 1 carries 40 eggs.
    stock(kYarn, 41);
    // The stock of 41 is one more than the car holds, so further down "button_all" is stopped by
    // the room at 40 and not by the stock.
    openSell();
    ASSERT_TRUE(hover("item_311"));
    ASSERT_TRUE(clickIn(kYarn, "button_inc"));
    // 1/40 is 0.025, too thin to show, so the bar is raised to the least fill. At 5/40, which is
    // 0.125, the true share is shown.
    EXPECT_NEAR(fill(), ShopUI::kLeastFill, 1e-6f) << "1 of 40";
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(clickIn(kYarn, "button_inc"));
    EXPECT_NEAR(fill(), 5.0f / 40.0f, 1e-6f);
    ASSERT_TRUE(clickIn(kYarn, "button_all"));
    EXPECT_EQ(carUnits(kYarn), 40);
    EXPECT_NEAR(fill(), 1.0f, 1e-6f);
    ASSERT_TRUE(clickIn(kYarn, "button_dec"));
    // 39/40 is 0.975 and would look full, so the bar is held back at this value. A bar of 1.0
    // therefore means that the load has reached the limit.
    EXPECT_NEAR(fill(), ShopUI::kMostFillShort, 1e-6f) << "39 of 40";
    // Hovered, the bar tells the load.
    ASSERT_TRUE(hover("transport_space"));
    EXPECT_EQ(hint(), "39 / 40");
}

TEST_F(ShopTest, TheStoragesBarWithoutRoomIsEmptyOrFull) {
    // The rows below count in units and the bar counts in room; the two are equal only while a
    // yarn takes one unit of room.
    ASSERT_EQ(profile().getItemSize(kYarn), 1);
    openSell();
    // The first two rows have no capacity to divide by: an empty storage shows 0 and a stocked one
    // 1. The others divide by 250: 1/250 = 0.004 is raised to the least fill, 249/250 = 0.996 is
    // held at 0.95, and 100/250 = 0.4 is shown as it is.
    const struct {
        std::int32_t units;
        bool noRoom; // the collection bonus takes all the room away
        float fill;
    } rows[] = {{0, true, 0.0f},     {3, true, 1.0f},    {1, false, ShopUI::kLeastFill},
                {249, false, 0.95f}, {250, false, 1.0f}, {100, false, 0.4f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.units);
        while (profile().getItemCount(kYarn) > 0)
            ASSERT_TRUE(profile().removeItem(kYarn));
        // The bonus goes back to 0 before stocking, as the row before may have taken the room away
        // and addItem would then have nowhere to put the yarn. For the same reason the room is
        // taken away only after stocking.
        profile().setStorageBonus(0);
        stock(kYarn, row.units);
        if (row.noRoom)
            profile().setStorageBonus(-profile().getStorageRoom());
        // The mode is set on the open shop and the panel shown again, so each row of the table is
        // measured without closing and opening the window.
        shop().setIntProperty("mode", ShopUI::MODE_STORAGE);
        shop().showPanel();
        EXPECT_NEAR(fill(), row.fill, 1e-6f);
    }
}

// --- Sending and closing ------------------------------------------------------------------------

TEST_F(ShopTest, SendingTakesTheCargoOutOfStockAndClosingDiscardsIt) {
    stock(kYarn, 10);
    openSell();
    ASSERT_TRUE(hover("item_311"));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(clickIn(kYarn, "button_inc"));
    // Drops the lines of the hovers and clicks so far, so the next take holds the sending alone.
    events.take();
    ASSERT_TRUE(click("button_shop_buy"));
    // The sell shop closed (28) and its car left.
    EXPECT_EQ(transportEvents(), (std::vector<std::string>{"8 2 i:0", "8 4 i:0"}));
    EXPECT_FALSE(profile().isTransportAvailable(ProfileManager::kCar)) << "the car left";
    // 10 in stock less the 4 sent: only now does the loaded cargo leave the stock.
    EXPECT_EQ(profile().getItemCount(kYarn), 6);
    frames(1);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_PLAY);
    EXPECT_EQ(activeWindow(), "gameplay");

    // The plane's order is closed instead: its basket goes, the money stays.
    profile().unlockEntity(308);
    openBuy();
    ASSERT_TRUE(hover("item_308"));
    ASSERT_TRUE(clickIn(308, "button_inc"));
    ASSERT_EQ(profile().getCargoCount(ProfileManager::kPlane, 308), 1);
    // The money is read with one unit already in the basket, so the comparison after closing shows
    // that closing neither charges nor pays.
    const std::int32_t money = profile().getMoney();
    events.take();
    ASSERT_TRUE(click("shop_window-close"));
    EXPECT_EQ(transportEvents(), (std::vector<std::string>{"8 3 i:0"})) << "29, nothing left";
    EXPECT_TRUE(profile().isCargoEmpty(ProfileManager::kPlane));
    EXPECT_EQ(profile().getMoney(), money);
    EXPECT_TRUE(profile().isTransportAvailable(ProfileManager::kPlane));
}

TEST_F(ShopTest, ClosingTheSellShopKeepsTheStock) {
    stock(kYarn, 10);
    openSell();
    ASSERT_TRUE(hover("item_311"));
    ASSERT_TRUE(clickIn(kYarn, "button_all"));
    events.take();
    ASSERT_TRUE(click("shop_window-close"));
    // Only the closing is told. A line "8 4 i:0" would mean that the car had left with the cargo.
    EXPECT_EQ(transportEvents(), (std::vector<std::string>{"8 2 i:0"}));
    EXPECT_TRUE(profile().isCargoEmpty(ProfileManager::kCar));
    // All ten units were in the car, and the stock is still whole because loading never took them
    // out of it.
    EXPECT_EQ(profile().getItemCount(kYarn), 10);
    EXPECT_TRUE(profile().isTransportAvailable(ProfileManager::kCar));
}

// --- The buy shop -------------------------------------------------------------------------------

TEST_F(ShopTest, TheBuyShopOffersTheFiveGoodsAndTellsWhySendingCannot) {
    // 301 and 325 are unlocked as well but are not among the goods on offer, so the list must hold
    // five rows and not seven, with 12 - 5 = 7 rows of padding.
    for (std::int32_t uid : {301, 308, 313, 318, 320, 322, 325})
        profile().unlockEntity(uid);
    openBuy();
    EXPECT_EQ(shop().getMode(), ShopUI::MODE_BUY);
    const std::vector<std::string> rows = itemsOf("shop_list_buy");
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(
        std::vector<std::string>(rows.begin(), rows.begin() + 5),
        (std::vector<std::string>{"item_308", "item_313", "item_318", "item_320", "item_322"}));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "item_0"), 7);
    EXPECT_FALSE(list("shop_list_sell")->IsVisible());
    EXPECT_FALSE(find("button_animals")->IsVisible());
    EXPECT_FALSE(inRow("item_308", "count")->IsVisible());

    // Nothing loaded: the arrow at the first free cell.
    ASSERT_FALSE(own("button_shop_buy")->IsEnabled());
    // The button is off, yet the click still reaches the shop, which answers with an arrow instead
    // of sending.
    ASSERT_TRUE(click("button_shop_buy"));
    grv::NotifyControl* empty = level->gameMenu->find("notify_shop_empty_transport");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTarget(),
              list("transport_list")->GetContainer()->FindChild("transport_item_empty"));
    EXPECT_FALSE(profile().isCargoEmpty(ProfileManager::kPlane) &&
                 level->gameMenu->contains("notify_shop_no_money"));

    // Loaded beyond the money: the button stays off and the arrow goes to the money.
    ASSERT_TRUE(hover("item_308"));
    // Nothing of this is in stock; a buy row shows 1000 as its upper number where a sell row shows
    // the stock.
    EXPECT_EQ(textOf(inRow("item_308", "count_select")), "0/1000");
    ASSERT_TRUE(clickIn(308, "button_inc"));
    EXPECT_EQ(level->gameMenu->find("notify_shop_empty_transport"), nullptr)
        << "the cells it pointed at were rebuilt";
    // Brings the money to exactly 0 while one unit is loaded. The basket is then no longer empty,
    // so the shop has to point at the money and not at a free cell.
    ASSERT_TRUE(profile().addMoney(-profile().getMoney(), 0, 0));
    ASSERT_TRUE(clickIn(308, "button_inc"));
    ASSERT_FALSE(own("button_shop_buy")->IsEnabled());
    ASSERT_TRUE(click("button_shop_buy"));
    grv::NotifyControl* money = level->gameMenu->find("notify_shop_no_money");
    ASSERT_NE(money, nullptr);
    auto* popup = dynamic_cast<grv::Popup*>(find("shop_window"));
    EXPECT_EQ(money->getTarget(), popup->findInBody("coin_total"));
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_SHOP_BUY);
    frames(3); // the arrows run on, the rebuilt cells gone
}

TEST_F(ShopTest, APlaneWithoutSlotsGetsNoArrow) {
    profile().setTransportLevel(ProfileManager::kPlane, 0);
    openBuy();
    const std::vector<std::string> cells = itemsOf("transport_list");
    // In spite of its name, "transport_item_free" is a locked cell; a cell that can be loaded is
    // "transport_item_empty". With all eight locked, the arrow has no cell to point at.
    EXPECT_EQ(std::count(cells.begin(), cells.end(), "transport_item_free"), 8);
    ASSERT_TRUE(click("button_shop_buy"));
    EXPECT_EQ(level->gameMenu->find("notify_shop_empty_transport"), nullptr);
    frames(2);
}

TEST_F(ShopTest, ThePlanePaysForItsOrder) {
    profile().unlockEntity(313);
    // Makes sure that two units can be paid for; the check of cost against money below guards this
    // when prices change.
    ASSERT_TRUE(profile().addMoney(1000, 0, 0));
    openBuy();
    ASSERT_TRUE(hover("item_313"));
    ASSERT_TRUE(clickIn(313, "button_inc"));
    ASSERT_TRUE(clickIn(313, "button_inc"));
    // Read after loading and before sending, so the difference at the end is the charge made by
    // the sending itself.
    const std::int32_t money = profile().getMoney();
    const std::int32_t cost = 2 * profile().getPrice(313);
    ASSERT_LE(cost, money);
    events.take();
    ASSERT_TRUE(click("button_shop_buy"));
    EXPECT_EQ(transportEvents(), (std::vector<std::string>{"8 3 i:0", "8 5 i:0"}));
    EXPECT_EQ(profile().getMoney(), money - cost);
    EXPECT_FALSE(profile().isTransportAvailable(ProfileManager::kPlane));
}

// --- Tabs, locks and the tutorial ---------------------------------------------------------------

TEST_F(ShopTest, TheAnimalsTabListsTheAnimalsAndItsLockKeepsTheProducts) {
    stock(kYarn, 1);
    openSell();
    ASSERT_TRUE(click("button_animals"));
    EXPECT_TRUE(shop().isAnimalsTab());
    const std::vector<std::string> rows = itemsOf("shop_list_sell");
    ASSERT_EQ(rows.size(), 12u);
    // Both chickens share one row, so the next row is already padding.
    EXPECT_EQ(rows[0], "item_1") << "the level's two chickens";
    EXPECT_EQ(rows[1], "item_0");
    EXPECT_TRUE(dynamic_cast<ruvo::GUI::CheckButton*>(find("button_animals"))->checked);
    ASSERT_TRUE(click("button_products"));
    EXPECT_EQ(itemsOf("shop_list_sell")[0], "item_311");

    // The lock is set while the products are shown, and the tab's button takes it over in the next
    // frame.
    level->setActionLock(ShopUI::kLockTabs, 1);
    frames(1);
    EXPECT_FALSE(find("button_animals")->IsEnabled());
    EXPECT_TRUE(dynamic_cast<ruvo::GUI::CheckButton*>(find("button_products"))->checked);
}

TEST_F(ShopTest, EachLockStopsItsAction) {
    stock(kYarn, 10);
    stock(kFlour, 10);
    openSell();
    ASSERT_TRUE(hover("item_311"));
    // One unit is loaded so that each locked action would show if it went through: there is a unit
    // to take off, more stock to add and a cargo to send. The count must stay at 1 throughout.
    ASSERT_TRUE(clickIn(kYarn, "button_inc"));
    events.take();
    const struct {
        std::int32_t lock;
        const char* control;
        bool inRow; // a part of the yarn's row
    } rows[] = {
        {ShopUI::kLockUnits, "button_inc", true},
        {ShopUI::kLockUnits, "button_dec", true},
        {ShopUI::kLockFill, "button_all", true},
        {ShopUI::kLockFill, "item", true},
        {ShopUI::kLockSend, "button_shop_buy", false},
        {ShopUI::kLockClose, "shop_window-close", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        level->setActionLock(row.lock, 1);
        // Hovering the yarn's row again brings its buttons back, since the clicks on the send and
        // close buttons move the pointer off it.
        ASSERT_TRUE(hover("item_311"));
        // A part of a row needs clickIn() to reach the right row, while the popup's own buttons
        // can be found by name.
        ASSERT_TRUE(row.inRow ? clickIn(kYarn, row.control) : click(row.control));
        EXPECT_EQ(carUnits(kYarn), 1);
        EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_SHOP_SELL);
        EXPECT_TRUE(profile().isTransportAvailable(ProfileManager::kCar));
        // The level still heard the click.
        const std::vector<std::string> heard = controlEvents();
        // The log also holds lines of other controls passed on the way, so the click's line, for
        // example "7 0 s:button_inc", is searched for and not compared with the whole list.
        EXPECT_NE(std::find(heard.begin(), heard.end(), std::string("7 0 s:") + row.control),
                  heard.end());
        // The lock is lifted again, so the next row of the table proves its own lock and not this
        // one.
        level->setActionLock(row.lock, 0);
    }
    // Selecting: 22 for most, 23 for the flour alone.
    leave();
    level->setActionLock(ShopUI::kLockSelectFlour, 1);
    ASSERT_TRUE(hover("item_302"));
    EXPECT_FALSE(inRow("item_302", "button_inc")->IsVisible());
    EXPECT_EQ(hint(), "");
    ASSERT_TRUE(hover("item_311"));
    EXPECT_TRUE(inRow("item_311", "button_inc")->IsVisible());
    // Without leaving first, the yarn's row would still be selected from the hover above, and the
    // next hover could not show that the lock stops a new selection.
    leave();
    level->setActionLock(ShopUI::kLockSelect, 1);
    ASSERT_TRUE(hover("item_311"));
    EXPECT_FALSE(inRow("item_311", "button_inc")->IsVisible());
}

TEST_F(ShopTest, ALockedCloseButtonOnlyTellsTheLevel) {
    stock(kYarn, 3);
    openSell();
    ASSERT_TRUE(hover("item_311"));
    ASSERT_TRUE(clickIn(kYarn, "button_inc"));
    // This lock belongs to the shared LockedControls and not to the level's action locks of the
    // test above; TearDown() lifts it.
    grv::LockedControls::instance().lockShopClose();
    events.take();
    ASSERT_TRUE(click("shop_window-close"));
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_SHOP_SELL);
    // Closing would have emptied the car, so the unit still on board shows that nothing of the
    // closing was done.
    EXPECT_EQ(carUnits(kYarn), 1);
    std::vector<std::string> heard = controlEvents();
    // Keeps only the lines that name the close button, as the pointer's way there can raise lines
    // for other controls too.
    heard.erase(std::remove_if(heard.begin(), heard.end(),
                               [](const std::string& line) {
                                   return line.find("shop_window-close") == std::string::npos;
                               }),
                heard.end());
    EXPECT_EQ(heard,
              (std::vector<std::string>{"7 1 s:shop_window-close", "7 0 s:shop_window-close"}));
    frames(1);
    EXPECT_EQ(activeWindow(), "shop");
}

TEST_F(ShopTest, TheTutorialPicksARowAndRefreshesTheLists) {
    stock(kYarn, 5);
    stock(kFlour, 5);
    openSell();
    // The row is selected by the level's call with no pointer over it, and must look the same as a
    // hovered one, hint included.
    level->selectShopItem(kFlour);
    EXPECT_EQ(shop().getSelected(), kFlour);
    EXPECT_TRUE(inRow("item_302", "panel_select")->IsVisible());
    EXPECT_EQ(hint(), "Flour");
    level->addToBasket(ProfileManager::kCar, kFlour, 2);
    // The strip shows the new entry before any frame has run.
    EXPECT_EQ(itemsOf("transport_list")[0], "transport_item");
    frames(1);
    EXPECT_EQ(level->gameMenu->countCalls("shop.showPanel"), 1);
}

// --- Cells --------------------------------------------------------------------------------------

TEST_F(ShopTest, ACellShowsItsFreeButtonAndTakesItsEntryOff) {
    stock(kYarn, 5);
    stock(kFlour, 5);
    openSell();
    ASSERT_TRUE(hover("item_311"));
    ASSERT_TRUE(clickIn(kYarn, "button_inc"));
    ASSERT_TRUE(hover("item_302"));
    ASSERT_TRUE(clickIn(kFlour, "button_inc"));
    ASSERT_TRUE(clickIn(kFlour, "button_inc"));
    // Entries keep the order of loading: yarn is in cell 0 and flour in cell 1, although flour has
    // the lower number.
    ASSERT_EQ(itemsOf("transport_list")[1], "transport_item");

    // Both loaded cells have this name; the search gives the first, as the hint "Yarn" confirms.
    ASSERT_TRUE(hover("transport_item"));
    Control* freeButton = find("transport_cell_free");
    ASSERT_TRUE(freeButton->IsVisible());
    EXPECT_EQ(hint(), "Yarn");
    ASSERT_TRUE(click("transport_cell_free"));
    EXPECT_EQ(carUnits(kYarn), 0);
    EXPECT_EQ(carUnits(kFlour), 2);
    EXPECT_EQ(itemsOf("transport_list"),
              (std::vector<std::string>{"transport_item", "transport_item_empty",
                                        "transport_item_free", "transport_item_free",
                                        "transport_item_free", "transport_item_free",
                                        "transport_item_free", "transport_item_free"}));
    // The flour has moved from cell 1 to cell 0: the strip closes the gap, and the freed cell is
    // at its end.
    EXPECT_EQ(ShopUI::cellValueOf(list("transport_list")->GetContainer()->GetChildren()[0])->uid,
              kFlour);
    EXPECT_EQ(shop().getSelected(), 0);
    EXPECT_EQ(itemsOf("shop_list_sell")[1], "item_311") << "the lists were rebuilt";
    // The removed cells and rows go at the next frame; the pointer goes on over the new ones.
    frames(2);
    ASSERT_TRUE(hover("transport_item"));
    EXPECT_EQ(hint(), "Flour");
    // The icon works like the free button, and one click takes off the whole entry, both units of
    // flour.
    ASSERT_TRUE(click("transport_cell_icon"));
    EXPECT_TRUE(profile().isCargoEmpty(ProfileManager::kCar));
    frames(2);

    // A free cell's icon has no entry: nothing is taken off, the nothing sound plays.
    sound().take();
    Control* emptyIcon = list("transport_list")
                             ->GetContainer()
                             ->GetChildren()[0]
                             ->GetContainer()
                             ->FindChild("transport_cell_icon");
    // Takes the cell's value off the icon, so the handler has to cope with a control that carries
    // none. The event is then given to the shop directly, which leaves the pointer and its hover
    // out of it.
    emptyIcon->FreeUserData();
    shop().onEvent(emptyIcon, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    EXPECT_EQ(sound().take(), (std::vector<std::string>{"play store/sounds/sfx_nothing.wav"}));
}

} // namespace
