// The HUD on a plain controller and a settable level callback: the timers and the medal, the
// boards' and buy buttons' states under the tutorial's locks and the money, the hover hint's
// clock, the transport path's fade, the boards following the zoom, the pointer in the help
// statuses, and the control arrows.
#include "game/support/game_menu_harness.h"

#include "core/murmur_hash.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_status.h"
#include "gameplay/game_ui_callback.h"
#include "gui/bars.h"
#include "gui/button.h"
#include "gui/control.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"
#include "ui/game_menu.h"
#include "ui/help_animals.h"
#include "ui/hint.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

using grv::GameMenu;

// Answers the HUD's lock questions from public fields, so a test changes the tutorial's state by
// plain assignment and the next step() shows the effect.
class Callback : public grv::IGameUICallback {
public:
    void onControlEvent(ruvo::GUI::Control* control, std::int32_t type, std::int32_t, std::int32_t,
                        std::int32_t) override {
        // A null or nameless control is recorded with an empty name, so the entry starts with the
        // space; a control named "coin" with type 2 gives "coin 2". The other three arguments are
        // dropped.
        events.push_back(std::string(control && control->GetName() ? control->GetName() : "") +
                         " " + std::to_string(type));
    }
    bool isTutorialActive() override { return inputLocked; }
    // Both lock queries read the same set, so they are exact opposites, and neither looks at
    // inputLocked. With locks = {6}, action 6 is locked even while isTutorialActive() returns
    // false.
    bool isActionLocked(std::int32_t index) override { return locks.count(index) != 0; }
    bool isActionAllowed(std::int32_t index) override { return locks.count(index) == 0; }
    void quitLevel() override {}

    bool inputLocked = false;
    std::set<std::int32_t> locks;
    std::vector<std::string> events;
};

class GameMenuHud : public scenetest::GameMenuHarness<Callback> {
protected:
    void SetUp() override {
        GameMenuHarness::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this check keeps
        // a menu from being made on a half-built harness.
        if (HasFatalFailure())
            return;
        makeMenu(grv::GAME_STATUS_PLAY);
        menu->render(); // the manager takes "gameplay"
    }
    // Returns a reference into the timer singleton, so tests write the clocks directly instead of
    // waiting for real time.
    static ruvo::TimerChannel& channel(int c) { return ruvo::Timer::getInstance().channels[c]; }
    // ms of application time pass in one frame of the HUD, the pointer staying where the
    // hover hint last saw it (the level hands it over every frame).
    void step(std::int32_t ms) {
        // Only the application clock moves: time accumulates while delta is replaced by this
        // frame's length. A test that depends on LEVEL_TIME has to set that channel itself.
        channel(ruvo::Timer::APPLICATION_TIME).time += std::uint32_t(ms);
        channel(ruvo::Timer::APPLICATION_TIME).delta = ms;
        menu->setPointerPosition(at.x, at.y);
        menu->render();
    }
    ruvo::Vector2f at{300.0f, 200.0f};
    // Reads a label's text or a button's caption, with a null string read as empty. A missing
    // control fails both casts and so lands in the reported failure, as does one of another type;
    // the failure is not fatal, so the test goes on with an empty string.
    std::u16string text(const char* name) {
        ruvo::GUI::Control* control = menu->findHudControl(name);
        if (auto* label = dynamic_cast<ruvo::GUI::Label*>(control))
            return label->GetText() ? label->GetText() : u"";
        if (auto* button = dynamic_cast<ruvo::GUI::Button*>(control))
            return button->GetCaption() ? button->GetCaption() : u"";
        ADD_FAILURE() << "no text control " << name;
        return u"";
    }
    ruvo::Texture* textureOf(const char* name) {
        auto* image = dynamic_cast<ruvo::GUI::Image*>(menu->findHudControl(name));
        return image ? image->GetTexture() : nullptr;
    }
    // The medal test compares textures by pointer, so it relies on the content manager giving the
    // same object for the same path.
    static ruvo::Texture* texture(const char* path) {
        return ruvo::ContentManager::getInstance().LoadTexture2D(path, true);
    }
    // Enabled and sound flags of a control, as "on"/"off" pairs.
    static std::string states(ruvo::GUI::Control* c) {
        // The two flags are reported together because they tell the reasons apart: in these tests
        // a tutorial lock reads "disabled silent", while too little money reads "disabled sound".
        // The control must exist, as it is dereferenced at once.
        return std::string(c->IsEnabled() ? "enabled" : "disabled") +
               (c->IsSoundEnabled() ? " sound" : " silent");
    }
    void setMoney(std::int32_t amount) {
        grv::ProfileManager& player = profile();
        // The profile is changed by a difference, which may be negative: going from 10000 to 50
        // adds -9950. The check after it ends only this helper if it fails, not the calling test.
        player.addMoney(amount - player.getMoney(), 0, 0);
        ASSERT_EQ(player.getMoney(), amount);
    }
};

TEST_F(GameMenuHud, TheElapsedTimerAndTheMedalTimerReadTheLevelClock) {
    // The level starts at 5000 rather than 0, so the expected times come out only if the start is
    // subtracted from the clock.
    controller.levelStartTime = channel(ruvo::Timer::LEVEL_TIME).time = 5000;
    controller.goldTime = 60000;
    controller.silverTime = 120000;
    // The rows sit on both sides of each limit. At 59999 ms gold still stands and the prize shows
    // the gold limit; at exactly 60000 it is lost and the prize turns to the silver limit, 02:00.
    // From 120000 on there is no medal left to win and the prize is empty.
    const struct {
        std::uint32_t since;
        const char16_t* elapsed;
        std::int32_t medal;
        const char* face;
        const char16_t* prize;
    } rows[] = {
        {59999, u"00:59", 0, "store/textures/ui/timer_gold", u"01:00"},
        {60000, u"01:00", 1, "store/textures/ui/timer_silver", u"02:00"},
        {119999, u"01:59", 1, "store/textures/ui/timer_silver", u"02:00"},
        {120000, u"02:00", 2, "store/textures/ui/timer_plain", u""},
        {3599000, u"59:59", 2, "store/textures/ui/timer_plain", u""},
        {3600000, u"01:00", 2, "store/textures/ui/timer_plain", u""}, // an hour: "%H:%M"
        {3600000 + 61000, u"01:01", 2, "store/textures/ui/timer_plain", u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.since);
        // The clock is set outright for each row, for example 5000 + 59999 = 64999. The step after
        // it renders the frame without moving this channel.
        channel(ruvo::Timer::LEVEL_TIME).time = 5000 + row.since;
        step(20);
        EXPECT_EQ(text("timer-elapsed"), row.elapsed);
        EXPECT_EQ(menu->getMedal(), row.medal);
        EXPECT_EQ(textureOf("timer"), texture(row.face));
        EXPECT_EQ(text("timer-prize"), row.prize);
    }
}

TEST_F(GameMenuHud, TheMoneyShowsTheDisplayedValue) {
    setMoney(250);
    step(20);
    // The expected text is taken from the profile's displayed value, not from the 250 just set, so
    // the check holds even if the two differ at this moment.
    EXPECT_EQ(text("money"), ruvo::toWString(std::to_string(profile().getDisplayedMoney())));
}

TEST_F(GameMenuHud, TutorialLocksDisableBoardsWhateverTheMoneyButMixersWhileTheirLockIsFree) {
    // Far above the boards' price of 100, so a board disabled in the first half can only be so
    // because of a lock.
    setMoney(10000);
    ruvo::GUI::Window* mixer = menu->addBoard(2, 110, 0.0f, 0.0f, 0.0f, 0, 100, false);
    ruvo::GUI::Window* dryer = menu->addBoard(3, 115, 0.0f, 0.0f, 0.0f, 0, 100, false);
    ruvo::GUI::Window* upgrade = menu->addBoard(4, 121, 0.0f, 0.0f, 0.0f, 1, 100, false);
    ruvo::GUI::Window* car = menu->addBoard(1, 2, 0.0f, 0.0f, 0.0f, 3, 100, false);
    ASSERT_TRUE(mixer && dryer && upgrade && car);
    // The transport board also depends on the player having the car, so level 1 is given first;
    // otherwise the board would be disabled before any lock is tried.
    profile().setTransportLevel(1, 1);
    ASSERT_TRUE(profile().isTransportAvailable(1));

    step(20);
    for (ruvo::GUI::Window* board : {mixer, dryer, upgrade, car})
        EXPECT_EQ(states(board), "enabled sound") << board->GetName();

    // The lock set is still empty here. The dryer and the upgrade go off with the tutorial alone,
    // while the mixer and the car each wait for a lock of their own.
    callback.inputLocked = true;
    step(20);
    EXPECT_EQ(states(mixer), "enabled sound") << "lock 18 is free";
    EXPECT_EQ(states(dryer), "disabled silent");
    EXPECT_EQ(states(upgrade), "disabled silent");
    EXPECT_EQ(states(car), "enabled sound") << "lock 3 is free";
    callback.locks = {18, 3};
    step(20);
    EXPECT_EQ(states(mixer), "disabled silent");
    EXPECT_EQ(states(car), "disabled silent");

    // Unlocked again: a car the player has not, and a board above the money.
    callback.inputLocked = false;
    callback.locks.clear();
    // Level 0 takes the car away again. Its board then keeps its sound, unlike under a lock.
    profile().setTransportLevel(1, 0);
    setMoney(50);
    step(20);
    EXPECT_EQ(states(car), "disabled sound");
    EXPECT_EQ(states(dryer), "disabled sound");
    setMoney(100);
    step(20);
    EXPECT_EQ(states(dryer), "enabled sound") << "a price equal to the money is affordable";
}

TEST_F(GameMenuHud, BuyButtonsByLockAndMoneyAndTheirCaptionsShowThePrices) {
    grv::ProfileManager& player = profile();
    for (std::int32_t kind : {1, 4})
        player.unlockEntity(kind);
    // The captions are refreshed by this call itself; no frame is stepped before they are read.
    menu->updateBuyButtons();
    EXPECT_EQ(text("buy-chicken"), ruvo::toWString(std::to_string(player.getPrice(1))));
    EXPECT_EQ(text("buy-pig"), ruvo::toWString(std::to_string(player.getPrice(4))));

    // With a price of 0 the next line would ask for -1 money, and the shortage case would mean
    // nothing.
    ASSERT_GT(player.getPrice(1), 0);
    setMoney(player.getPrice(1) - 1);
    // inputLocked stays false, so for a buy button the lock alone is enough. The pig reads silent
    // whether or not the money would cover it, which shows that the lock outranks the price.
    callback.locks = {6};
    step(20);
    EXPECT_EQ(states(menu->findHudControl("buy-chicken")), "disabled sound");
    EXPECT_EQ(states(menu->findHudControl("buy-pig")), "disabled silent");
    setMoney(player.getPrice(1));
    step(20);
    EXPECT_EQ(states(menu->findHudControl("buy-chicken")), "enabled sound");
}

TEST_F(GameMenuHud, TheHoverHintHidesAfterFiveSecondsAndAClickHidesItForThree) {
    grv::Hint* bubble = menu->hoverHint;
    ASSERT_NE(bubble, nullptr);
    menu->enableHoverHint();
    step(20); // the pointer moved: the rest starts
    EXPECT_FALSE(menu->isHoverHintDue());
    // 50 frames of 20 ms make the 1000 ms of rest with the pointer still.
    for (int i = 0; i < 50; ++i)
        step(20);
    EXPECT_TRUE(menu->isHoverHintDue()) << "rested 1000 ms";
    menu->scheduleHoverHint(300.0f, 200.0f);
    bubble->SetVisible(true); // the level fills and shows it
    // 4990 ms stays just short of the 5000 ms limit, and the next 20 ms bring the total to 5010.
    step(4990);
    EXPECT_TRUE(bubble->IsVisible());
    step(20);
    EXPECT_FALSE(bubble->IsVisible()) << "5000 ms after it appeared";
    EXPECT_TRUE(menu->isHoverSuppressed());
    // 1200 ms is longer than the rest that made the hint due earlier, so only the suppression can
    // be holding it back now.
    for (int i = 0; i < 60; ++i)
        step(20);
    EXPECT_FALSE(menu->isHoverHintDue()) << "away until the pointer moves";
    // A move of one unit is enough to lift the suppression.
    at = {301.0f, 200.0f};
    step(20);
    EXPECT_FALSE(menu->isHoverSuppressed());

    // A click hides a shown bubble; it comes back 3000 ms later.
    menu->scheduleHoverHint(301.0f, 200.0f);
    bubble->SetVisible(true);
    menu->suspendHoverHint();
    EXPECT_FALSE(bubble->IsVisible());
    // At exactly 3000 ms the bubble is still hidden; it returns in the next frame, at 3020.
    step(3000);
    EXPECT_FALSE(bubble->IsVisible());
    step(20);
    EXPECT_TRUE(bubble->IsVisible());
    EXPECT_FALSE(menu->isHoverResuming());
}

TEST_F(GameMenuHud, TheTransportPathFadesOverASecondEachWay) {
    ruvo::GUI::Control* path = menu->findHudControl("transport-path");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetOpacity(), 0.0f) << "hidden at load";
    // Starting the fade changes nothing by itself; the opacity follows the application time passed
    // since, so 500 ms give 0.5 and 999 ms give 0.999.
    menu->setTransportPath(1);
    EXPECT_EQ(path->GetOpacity(), 0.0f);
    step(500);
    EXPECT_NEAR(path->GetOpacity(), 0.5f, 1e-4f);
    step(499);
    EXPECT_NEAR(path->GetOpacity(), 0.999f, 1e-4f);
    EXPECT_EQ(menu->getPathState(), 1);
    step(1);
    // The state stays 1 while the path fades in and drops to 0 once the full 1000 ms have passed.
    EXPECT_EQ(menu->getPathState(), 0);

    // Fading out starts from full opacity at once, and 250 ms later 0.75 is left. It ends in state
    // -2 rather than 0, so a hidden path can be told from a shown one.
    menu->setTransportPath(-1);
    EXPECT_EQ(path->GetOpacity(), 1.0f);
    step(250);
    EXPECT_NEAR(path->GetOpacity(), 0.75f, 1e-4f);
    step(750);
    EXPECT_EQ(menu->getPathState(), -2);
    EXPECT_EQ(path->GetOpacity(), 0.0f);
}

TEST_F(GameMenuHud, BoardsFollowTheZoomByTypeAndFixedOnesStay) {
    struct Row {
        std::int32_t index, type;
        float x;
        bool fixed;
        float left, top, depth;
    };
    // e = 50, d = +-0.5 at zoom 0.5; made at (x, 10, 20).
    const Row rows[] = {
        {1, 0, 200.0f, false, 200.0f, 60.0f, 20.0f},   // top only
        {2, 1, 200.0f, false, 150.0f, 60.0f, 70.0f},   // left, top, depth
        {3, 2, -200.0f, false, -150.0f, 60.0f, 70.0f}, // left the other way
        {6, 1, 200.0f, false, 200.0f, 10.0f, 20.0f},   // place 6 stays
        {10, 2, 200.0f, false, 200.0f, 10.0f, 20.0f},  // place 10 stays
        {4, 1, 200.0f, true, 200.0f, 10.0f, 20.0f},    // fixed
        {1, 3, 200.0f, false, 200.0f, 10.0f, 20.0f},   // transport boards stay
    };
    // The first and last rows share place 1 and number 111, but their types, 0 and 3, name their
    // buttons with different prefixes, so the two boards stay distinct.
    for (const Row& r : rows)
        ASSERT_NE(menu->addBoard(r.index, 110 + r.index, r.x, 10.0f, 20.0f, r.type, 5, r.fixed),
                  nullptr);
    ruvo::GUI::ProgressBar* bar = menu->addProgressBar("storage", 200.0f, 10.0f, 20.0f, 4);
    ASSERT_NE(bar, nullptr);
    // The zoom is passed in directly and no frame is rendered, so the positions read below come
    // from this one call.
    menu->updateBoards(0.5f);
    const std::vector<grv::BoardEntry>& boards = menu->getBoards();
    // The progress bar is kept in the same list after the boards, hence the one extra entry; the
    // boards keep the order in which they were added, so index i matches row i.
    ASSERT_EQ(boards.size(), std::size(rows) + 1);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        ruvo::GUI::Control* c = boards[i].control;
        EXPECT_FLOAT_EQ(c->GetX(), rows[i].left);
        EXPECT_FLOAT_EQ(c->GetY(), rows[i].top);
        EXPECT_FLOAT_EQ(c->GetZ(), rows[i].depth);
    }
    // 200 - 70 x 0.5 = 165.
    EXPECT_FLOAT_EQ(bar->GetX(), 165.0f) << "a storage bar moves 70 x d";
    EXPECT_FLOAT_EQ(bar->GetY(), 10.0f);
}

TEST_F(GameMenuHud, BoardsAreNamedAndKeyedByTheirButtonsAndOtherTypesMakeNone) {
    // The window's name is built from its type, place and number: type 0 gives board_replace_3_116
    // and type 1 gives board_update_2_121.
    ruvo::GUI::Window* board = menu->addBoard(3, 116, 0.0f, 0.0f, 0.0f, 0, 40, false);
    ruvo::GUI::Window* update = menu->addBoard(2, 121, 0.0f, 0.0f, 0.0f, 1, 70, false);
    ruvo::GUI::Window* car = menu->addBoard(1, 2, 0.0f, 0.0f, 0.0f, 3, 90, true);
    ASSERT_TRUE(board && update && car);
    EXPECT_EQ(std::string(board->GetName()), "board_replace_3_116");
    EXPECT_EQ(std::string(update->GetName()), "board_update_2_121");
    ruvo::GUI::Container* parts = board->GetContainer();
    for (const char* name : {"building_set_3_116_confirm", "building_set_3_116_accept",
                             "building_set_3_116_cancel", "icon_back", "icon", "coin", "price"})
        EXPECT_NE(parts->FindChild(name), nullptr) << name;
    EXPECT_NE(car->GetContainer()->FindChild("transport_set_1_2_accept"), nullptr);
    EXPECT_EQ(car->GetContainer()->FindChild("icon_back"), nullptr);
    // The update boards keep their price as four bytes; the replace board none.
    ASSERT_EQ(update->GetUserDataSize(), 4u);
    std::int32_t price = 0;
    // The user data is raw bytes, so it is copied into an integer; the size assertion before it
    // makes sure that four bytes are there.
    std::memcpy(&price, update->GetUserData(), 4);
    EXPECT_EQ(price, 70);
    EXPECT_EQ(board->GetUserDataSize(), 0u);
    // A board is keyed by the hash of its buttons' common stem, without _confirm, _accept or
    // _cancel. A full button name therefore finds nothing, as the third lookup shows.
    EXPECT_EQ(menu->findBoard(ruvo::murmurHash("building_set_3_116"))->control, board);
    EXPECT_EQ(menu->findBoard(ruvo::murmurHash("transport_set_1_2"))->control, car);
    EXPECT_EQ(menu->findBoard(ruvo::murmurHash("building_set_3_116_confirm")), nullptr);

    // An unsupported type returns null and leaves the list at its three entries.
    EXPECT_EQ(menu->addBoard(5, 130, 0.0f, 0.0f, 0.0f, 4, 1, false), nullptr);
    EXPECT_EQ(menu->getBoards().size(), 3u);
    // Clearing also takes the windows out of the HUD, so they can no longer be found by name.
    menu->clearBoards();
    EXPECT_TRUE(menu->getBoards().empty());
    EXPECT_EQ(menu->findHudControl("board_replace_3_116"), nullptr);
}

TEST_F(GameMenuHud, AClosedHelpGivesThePauseAfterThePointersRelease) {
    controller.overwriteStatus(grv::GAME_STATUS_HELP_ANIMALS);
    menu->helpAnimals->show(true);
    EXPECT_TRUE(menu->onPointerMove(3, 3)) << "the help takes every event";
    EXPECT_TRUE(menu->onPointerUp(3, 3, 1));
    EXPECT_EQ(controller.getStatus(), grv::GAME_STATUS_HELP_ANIMALS);
    // Closing the help does not change the status by itself; the next pointer release does, and
    // that release is still reported as handled.
    menu->helpAnimals->show(false);
    EXPECT_TRUE(menu->onPointerUp(3, 3, 1));
    EXPECT_EQ(controller.getStatus(), grv::GAME_STATUS_PAUSE);
}

TEST_F(GameMenuHud, AControlArrowLivesFiveSecondsAndIsMadeOncePerName) {
    ruvo::GUI::Control* coin = menu->findHudControl("coin");
    ASSERT_NE(coin, nullptr);
    grv::NotifyControl* arrow =
        menu->notifyControl(grv::NOTIFY_WINDOW_HUD, "coin_arrow", nullptr, coin, 1);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getLifetime(), GameMenu::kControlArrowMs);
    // While the first arrow is shown, a second request under the same name returns null and adds
    // nothing to the list.
    EXPECT_EQ(menu->notifyControl(grv::NOTIFY_WINDOW_HUD, "coin_arrow", nullptr, coin, 1), nullptr);
    EXPECT_EQ(menu->getShown().size(), 1u);
}

TEST_F(GameMenuHud, TheDevelopersPanelTogglesAndTheHudShowsAndHides) {
    ruvo::GUI::Control* cheats = nullptr;
    // Only the direct children of the HUD window's container are searched, and a nameless child is
    // skipped before its name is made into a string.
    for (ruvo::GUI::Control* child : menu->getHudWindow()->GetContainer()->GetChildren())
        if (child->GetName() && std::string(child->GetName()) == "cheats")
            cheats = child;
    ASSERT_NE(cheats, nullptr);
    EXPECT_FALSE(cheats->IsVisible());
    menu->toggleCheatPanel();
    EXPECT_TRUE(cheats->IsVisible());
    menu->toggleCheatPanel();
    EXPECT_FALSE(cheats->IsVisible());
    menu->showHud(false);
    // What is checked is the "hud" child inside the window, not the visibility of the window
    // itself.
    EXPECT_FALSE(menu->getHudWindow()->GetContainer()->FindChild("hud")->IsVisible());
}

} // namespace
