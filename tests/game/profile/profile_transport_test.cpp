// The car and the plane: loading within capacity, slots and stock, trips on game time shortened
// by collection effects, the order of the arrival calls, and the income of collection effect 4.
#include "core/timer.h"
#include "lua/lua_value.h"
#include "profile/profile_manager.h"
#include "profile_manager_fixture.h"
#include "recording_listener.h"
#include "system/system.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using grv::ProfileManager;
using profiletest::RecordingListener;
using Calls = std::vector<std::string>;

// These numbers also appear in the listener's notices: "departed 1" is the car and "departed 2"
// the plane.
constexpr std::int32_t kCar = 1;
constexpr std::int32_t kPlane = 2;

// No listener is attached by default, because some calls behave differently without one: a plane
// then keeps its cargo on arrival. Tests that read the notices attach it themselves. The storage
// level is raised before a test puts in stock.
class TransportTest : public profiletest::ClockedProfileManagerTest {
protected:
    void SetUp() override {
        ClockedProfileManagerTest::SetUp();
        pm = &make();
        pm->setStorageLevel(4);
    }
    // A failed ASSERT here ends this helper but not the calling test, so the uid in the message
    // shows which item was refused.
    void stock(std::int32_t uid, std::int32_t count) {
        ASSERT_TRUE(pm->setItemCountPaid(uid, count)) << uid;
    }
    // Effects in force for the level, through the collection exchange.
    void activate(std::vector<std::int32_t> effects) {
        // Slots without an effect are written as 0, so an earlier choice cannot linger. No
        // collection items have to be held for the effects to come into force.
        for (std::int32_t slot = 0; slot < 3; ++slot)
            pm->setChosenEffect(slot, slot < std::int32_t(effects.size()) ? effects[slot] : 0);
        pm->applyCollectionEffects();
    }

    ProfileManager* pm = nullptr;
    RecordingListener listener;
};

TEST_F(TransportTest, TheTableByLevel) {
    struct Row {
        std::int32_t level, carCapacity, planeCapacity, slots, carTrip, planeTrip;
    };
    // Levels 1 to 4 are the valid ones. The rows for 0 and 5 check the levels just outside, where
    // every value is 0. Trips are in milliseconds.
    const Row rows[] = {
        {0, 0, 0, 0, 0, 0},
        {1, 40, 30, 2, 25000, 20000},
        {2, 100, 60, 3, 20000, 17000},
        {3, 240, 120, 5, 20000, 14000},
        {4, 500, 250, 7, 17000, 12000},
        {5, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        pm->setTransportLevel(kCar, r.level);
        pm->setTransportLevel(kPlane, r.level);
        EXPECT_EQ(pm->getTransportCapacity(kCar), r.carCapacity) << r.level;
        EXPECT_EQ(pm->getTransportCapacity(kPlane), r.planeCapacity) << r.level;
        EXPECT_EQ(pm->getCargoSlots(kCar), r.slots) << r.level;
        EXPECT_EQ(pm->getCargoSlots(kPlane), r.slots) << r.level;
        EXPECT_EQ(pm->getTripDuration(kCar), float(r.carTrip)) << r.level;
        EXPECT_EQ(pm->getTripDuration(kPlane), float(r.planeTrip)) << r.level;
    }
    // Transports other than 1 and 2 have nothing and change nothing.
    for (std::int32_t t : {0, 3, -1}) {
        pm->setTransportLevel(t, 2);
        EXPECT_EQ(pm->getTransportLevel(t), 0);
        EXPECT_EQ(pm->getTransportCapacity(t), 0);
        EXPECT_FALSE(pm->addCargoUnit(t, 301));
        EXPECT_FALSE(pm->fillCargo(t, 301));
        EXPECT_FALSE(pm->dispatchTransport(t));
        // An unknown transport reports 1.0, the same progress as a finished trip, so it never
        // looks as if it were under way.
        EXPECT_EQ(pm->updateTransport(t), 1.0f);
        EXPECT_TRUE(pm->getCargo(t).empty());
        EXPECT_EQ(pm->getCargoFillRatio(t), 0.0f);
    }
}

TEST_F(TransportTest, ALevelOneCarFillsUpAndHasTwoSlots) {
    pm->setTransportLevel(kCar, 1);
    stock(302, 30); // size 2
    stock(301, 10); // size 1
    stock(303, 10); // size 4
    pm->setListener(&listener);
    // Capacity 40 at size 2 takes 20 units. The last five calls are refused and give no notice, so
    // 20 notices are expected below, each ending with the units then aboard.
    for (int i = 0; i < 25; ++i)
        pm->addCargoUnit(kCar, 302);
    EXPECT_EQ(pm->getCargoCount(kCar, 302), 20);
    EXPECT_EQ(pm->getCargoLoad(kCar), 40);
    EXPECT_TRUE(pm->isCargoFull(kCar));
    EXPECT_EQ(pm->getCargoFillRatio(kCar), 1.0f);
    EXPECT_FALSE(pm->canAddCargo(kCar, 301));
    EXPECT_FALSE(pm->addCargoUnit(kCar, 301));
    // Exactly full, even a kind that takes no room is refused, though a slot is free.
    ASSERT_EQ(pm->getItemSize(306), 0);
    EXPECT_FALSE(pm->canAddCargo(kCar, 306));
    EXPECT_FALSE(pm->canAddCargo(kCar, 302));
    Calls calls = listener.take();
    ASSERT_EQ(calls.size(), 20u);
    EXPECT_EQ(calls.front(), "basket 1 302 1");
    EXPECT_EQ(calls.back(), "basket 1 302 20");

    // With room left, a third kind still has no slot.
    for (int i = 0; i < 6; ++i)
        pm->removeCargoUnit(kCar, 302);
    EXPECT_TRUE(pm->addCargoUnit(kCar, 301));
    EXPECT_EQ(pm->getCargoLoad(kCar), 29);
    EXPECT_FALSE(pm->canAddCargo(kCar, 303));
    EXPECT_FALSE(pm->addCargoUnit(kCar, 303));
    EXPECT_TRUE(pm->canAddCargo(kCar, 302));
    EXPECT_EQ(pm->getCargo(kCar).size(), 2u);

    // The last unit taken off removes the entry.
    listener.take();
    pm->removeCargoUnit(kCar, 301);
    EXPECT_EQ(pm->getCargo(kCar).size(), 1u);
    EXPECT_EQ(listener.take(), (Calls{"basket 1 301 0"}));
    // Taking off a kind that is not aboard does nothing and sends no notice.
    pm->removeCargoUnit(kCar, 301); // none left
    EXPECT_TRUE(listener.take().empty());
}

TEST_F(TransportTest, TheCarTakesNoMoreThanTheStock) {
    // A level 4 car has room for 500 in seven slots, so the stock of three, with a load of 12, is
    // the limit here.
    pm->setTransportLevel(kCar, 4);
    stock(303, 3);
    for (int i = 0; i < 5; ++i)
        pm->addCargoUnit(kCar, 303);
    EXPECT_EQ(pm->getCargoCount(kCar, 303), 3);
    // Filling answers true although all the stock is already aboard, but false for a kind with no
    // stock at all.
    EXPECT_TRUE(pm->fillCargo(kCar, 303));
    EXPECT_EQ(pm->getCargoCount(kCar, 303), 3);
    EXPECT_FALSE(pm->fillCargo(kCar, 304)); // none held
    // The plane brings what it is paid for, not what is held.
    pm->setTransportLevel(kPlane, 4);
    EXPECT_TRUE(pm->fillCargo(kPlane, 304));
    // 62 units make a load of 248, and the remaining 2 are too little for another.
    EXPECT_EQ(pm->getCargoCount(kPlane, 304), 62); // 250 / size 4
}

TEST_F(TransportTest, FillingThePlaneTwiceDropsTheFirstLoadSilently) {
    pm->setListener(&listener);
    pm->setTransportLevel(kPlane, 1);
    // A chicken takes 4 of the capacity of 30, so seven fit with a load of 28. The second round
    // must give the same notices, counting from 1 again, with no "basket 2 1 0" for the load it
    // replaces.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(pm->fillCargo(kPlane, 1)); // a chicken takes 4
        EXPECT_EQ(pm->getCargoCount(kPlane, 1), 7);
        EXPECT_EQ(pm->getCargo(kPlane).size(), 1u);
        Calls expected;
        for (int units = 1; units <= 7; ++units)
            expected.push_back("basket 2 1 " + std::to_string(units));
        EXPECT_EQ(listener.take(), expected) << round;
    }
    // A kind of size 0 stops at the plane's limit of 100.
    pm->clearCargo(kPlane);
    // Units of size 0 never use up the capacity, so without a separate limit the filling would
    // have no end.
    EXPECT_TRUE(pm->fillCargo(kPlane, 306));
    EXPECT_EQ(pm->getCargoCount(kPlane, 306), 100);
}

TEST_F(TransportTest, EntriesRemovedWithoutNotice) {
    pm->setListener(&listener);
    pm->setTransportLevel(kPlane, 4);
    pm->fillCargo(kPlane, 2); // cows of 20: 12 units, load 240
    // The cows leave 10 of the 250, room for two of these. Filling with another kind keeps the
    // cows aboard, so there are two entries to remove.
    pm->fillCargo(kPlane, 303);
    listener.take();
    // The entry index comes first and the transport second. With two entries, index 2 is just past
    // the end.
    EXPECT_FALSE(pm->removeCargoEntry(2, kPlane));
    EXPECT_FALSE(pm->removeCargoEntry(-1, kPlane));
    EXPECT_TRUE(pm->removeCargoEntry(0, kPlane));
    ASSERT_EQ(pm->getCargo(kPlane).size(), 1u);
    EXPECT_EQ(pm->getCargo(kPlane)[0].uid, 303);
    pm->clearCargo(kPlane);
    EXPECT_TRUE(pm->isCargoEmpty(kPlane));
    EXPECT_TRUE(listener.take().empty());
    // Units taken off the plane were never paid for, so they do not turn up in the stock.
    EXPECT_EQ(pm->getItemCount(2), 0);
}

TEST_F(TransportTest, TripsLastTheirTimeShortenedByEffects) {
    struct Case {
        std::int32_t t, level;
        std::vector<std::int32_t> effects;
        std::uint32_t ms;
    };
    // Effect 3 takes 2000 ms off either transport and effect 7 takes 4000 ms off the car alone. A
    // level 1 car with both needs 25000 - 2000 - 4000 = 19000, while effect 7 leaves the level 4
    // plane at 12000. Effects 4 and 11 do not change the trip.
    const Case cases[] = {
        {kCar, 1, {3, 7}, 19000},     {kCar, 1, {}, 25000},    {kCar, 2, {7}, 16000},
        {kPlane, 4, {7}, 12000},      {kPlane, 4, {3}, 10000}, {kPlane, 1, {4, 3}, 18000},
        {kCar, 3, {11, 3, 7}, 14000},
    };
    for (const Case& c : cases) {
        // Each case starts with both transports at home and no trips counted. The reset also
        // undoes the level's settings, so storage and money are set again; the money pays for the
        // plane's cargo.
        pm->resetLevelState();
        pm->setStorageLevel(4);
        pm->luaSetMoneyCount({100000});
        activate(c.effects);
        pm->setTransportLevel(c.t, c.level);
        stock(301, 1);
        ASSERT_TRUE(pm->addCargoUnit(c.t, 301));
        ASSERT_TRUE(pm->dispatchTransport(c.t));
        EXPECT_FALSE(pm->isTransportAvailable(c.t));
        // The three steps add up to the trip: for 19000 they are 9500, 9499 and 1. This checks the
        // halfway point, the last millisecond on the way and the exact arrival.
        advance(c.ms / 2);
        EXPECT_NEAR(pm->updateTransport(c.t), 0.5f, 1e-6f) << c.ms;
        advance(c.ms / 2 - 1);
        EXPECT_LT(pm->updateTransport(c.t), 1.0f) << c.ms;
        advance(1);
        // The update that finds the time elapsed also ends the trip, which is why the transport is
        // available right after it.
        EXPECT_GE(pm->updateTransport(c.t), 1.0f) << c.ms;
        EXPECT_TRUE(pm->isTransportAvailable(c.t)) << c.ms;
        EXPECT_EQ(pm->getTripCount(c.t), 1);
    }
}

TEST_F(TransportTest, TheCarSellsOnArrivalBetweenItsTwoNotices) {
    pm->setListener(&listener);
    // Level 2 gives the three slots this mixed cargo needs, one for each kind.
    pm->setTransportLevel(kCar, 2);
    stock(301, 5); // price 301, size 1
    stock(303, 2); // price 10, size 4
    stock(1, 2);   // chickens: on the field, not in the storage
    for (int i = 0; i < 3; ++i)
        pm->addCargoUnit(kCar, 301);
    pm->addCargoUnit(kCar, 303);
    pm->addCargoUnit(kCar, 303);
    pm->addCargoUnit(kCar, 1);
    pm->addCargoUnit(kCar, 1);
    const std::int32_t used = pm->getUsedStorage();
    listener.take();

    ASSERT_TRUE(pm->dispatchTransport(kCar));
    // The stored goods leave the stock on departure, not on sale: 3 x 1 and 2 x 4 free 11 units of
    // storage. The chickens take no storage; the listener gets one "remove" for each before the
    // departure notice.
    EXPECT_EQ(pm->getItemCount(301), 2);
    EXPECT_EQ(pm->getItemCount(303), 0);
    EXPECT_EQ(pm->getItemCount(1), 2); // the level's creatures leave by removeEntity
    EXPECT_EQ(pm->getUsedStorage(), used - 3 - 8);
    EXPECT_EQ(listener.take(), (Calls{"remove 1", "remove 1", "departed 1"}));
    EXPECT_EQ(pm->getTripCount(kCar), 1);
    EXPECT_FALSE(pm->isTransportAvailable(kCar));

    advance(20000);
    pm->update(); // the update ends trips too
    // Each kind is sold as one amount, in loading order: 3 x 301 = 903, 2 x 10 = 20, 2 x 1 = 2.
    // The listener is asked about each amount first and then told the new total. The sales fall
    // between "arrived" and "returned".
    EXPECT_EQ(listener.take(), (Calls{
                                   "arrived 1",
                                   "allowed 903 5 0",
                                   "money 903",
                                   "allowed 20 5 0",
                                   "money 923",
                                   "allowed 2 5 0",
                                   "money 925",
                                   "returned 1",
                               }));
    EXPECT_TRUE(pm->isCargoEmpty(kCar));
    EXPECT_TRUE(pm->isTransportAvailable(kCar));
}

TEST_F(TransportTest, AnEmptyCarStaysAndARefusedPlaneKeepsItsCargo) {
    pm->setListener(&listener);
    pm->setTransportLevel(kCar, 1);
    pm->setTransportLevel(kPlane, 1);
    EXPECT_FALSE(pm->dispatchTransport(kCar));
    EXPECT_EQ(pm->getTripCount(kCar), 0);

    // Loading does not look at the money; 30 coins of cargo go aboard with 25 in hand. The price
    // is checked on departure.
    pm->luaSetMoneyCount({25});
    for (int i = 0; i < 3; ++i)
        pm->addCargoUnit(kPlane, 303); // 3 x 10 coins
    listener.take();
    EXPECT_FALSE(pm->dispatchTransport(kPlane));
    EXPECT_EQ(pm->getCargoCount(kPlane, 303), 3);
    EXPECT_EQ(pm->getMoney(), 25);
    EXPECT_TRUE(pm->isTransportAvailable(kPlane));
    // The listener was asked about the payment, but neither a money nor a departure notice follows
    // the refusal.
    EXPECT_EQ(listener.take(), (Calls{"allowed -30 4 0"}));
}

TEST_F(TransportTest, ThePlaneIsPaidOnDepartureAndDeliversUnitByUnit) {
    pm->setListener(&listener);
    pm->setTransportLevel(kPlane, 2);
    pm->luaSetMoneyCount({1000});
    pm->addCargoUnit(kPlane, 1);
    pm->addCargoUnit(kPlane, 1);
    pm->addCargoUnit(kPlane, 303);
    listener.take();
    ASSERT_TRUE(pm->dispatchTransport(kPlane));
    // Unlike the car's sales, the whole cargo is paid in one amount: two chickens at 1 and one 303
    // at 10 make 12.
    EXPECT_EQ(pm->getMoney(), 1000 - 2 * 1 - 10);
    EXPECT_EQ(listener.take(), (Calls{"allowed -12 4 0", "money 988", "departed 2"}));
    advance(17000);
    EXPECT_GE(pm->updateTransport(kPlane), 1.0f);
    // One spawn for each unit, not for each kind, in the order of the cargo. The cargo is emptied
    // once everything has been handed over.
    EXPECT_EQ(listener.take(),
              (Calls{"arrived 2", "spawn 1", "spawn 1", "spawn 303", "returned 2"}));
    EXPECT_TRUE(pm->isCargoEmpty(kPlane));
    EXPECT_EQ(pm->getItemCount(1), 0); // the level counts what it adds to the field
}

TEST_F(TransportTest, WithoutALevelThePlaneKeepsWhatItBrought) {
    pm->setTransportLevel(kPlane, 1);
    pm->luaSetMoneyCount({100});
    pm->addCargoUnit(kPlane, 303);
    ASSERT_TRUE(pm->dispatchTransport(kPlane)); // allowed without a level
    EXPECT_EQ(pm->getMoney(), 90);
    advance(20000);
    EXPECT_GE(pm->updateTransport(kPlane), 1.0f);
    // With no listener to take the delivery, the cargo stays aboard, though the trip itself has
    // ended.
    EXPECT_EQ(pm->getCargoCount(kPlane, 303), 1);
    EXPECT_TRUE(pm->isTransportAvailable(kPlane));
}

TEST_F(TransportTest, AvailabilityAndADepartureAtGameTimeZero) {
    EXPECT_FALSE(pm->isTransportAvailable(kCar)); // level 0
    pm->setTransportLevel(kCar, 1);
    EXPECT_TRUE(pm->isTransportAvailable(kCar));
    // Sets the game clock directly, since a departure at exactly 0 is the case under test. The
    // departure is stored as 1 instead, so the trip ends at 25001.
    ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time = 0;
    stock(301, 1);
    pm->addCargoUnit(kCar, 301);
    ASSERT_TRUE(pm->dispatchTransport(kCar));
    EXPECT_FALSE(pm->isTransportAvailable(kCar)); // 0 would mean "at home"
    advance(25000);                               // it left at 1 ms
    EXPECT_LT(pm->updateTransport(kCar), 1.0f);
    advance(1);
    EXPECT_GE(pm->updateTransport(kCar), 1.0f);
    EXPECT_EQ(pm->getMoney(), 301);
}

TEST_F(TransportTest, EffectFourPaysFiveCoinsASecondOfGameTime) {
    pm->setListener(&listener);
    activate({4});
    // At 999 ms nothing is paid, not even the 4 whole coins that time would be worth. The time is
    // kept, and one more millisecond completes the second and brings 5.
    advance(999);
    pm->update();
    EXPECT_EQ(pm->getMoney(), 0);
    advance(1);
    pm->update();
    EXPECT_EQ(pm->getMoney(), 5);
    EXPECT_EQ(listener.take(), (Calls{"allowed 5 6 0", "money 5"}));
    // 1500 ms give 7 coins in a single payment, so the total goes from 5 to 12.
    advance(1500); // one long frame: 7.5 coins, rounded down
    pm->update();
    EXPECT_EQ(pm->getMoney(), 12);
    // Without the effect nothing is paid.
    pm->resetLevelState();
    advance(5000);
    pm->update();
    EXPECT_EQ(pm->getMoney(), 0);
}

} // namespace
