// The collection screens on the screen driver: the list's counts by purpose, the exchange's
// spin and payout, the slots before a level, and the empty exchange's arrow.
#include "sample_screen_fixture.h"

#include "core/timer.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui/list.h"
#include "profile/profile_manager.h"
#include "ui/collections.h"
#include "ui/icon_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using grv::Collections;

// Drives the collection screens frame by frame on a simulated clock and checks modes, item counts,
// sounds and chosen effects. The fixture clears the shared profile, loads the screen and draws it
// through a hook, and its helpers give items, open the list from an exchange slot and pick from
// it. A test sets its counts first, then opens a screen and clicks through it, since the list's
// buttons follow what is held at that moment. Items are numbered from 1 to 85, five to a set,
// while control names count sets from zero.
class CollectionsScreen : public screentest::SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // tested for here before the screen is built.
        if (HasFatalFailure())
            return;
        // The profile is a singleton that outlives each test, so counts and effects are cleared
        // here as well as in TearDown.
        profile().resetGameProgress();
        screen = std::make_unique<Collections>(nullptr);
        screen->load();
        useScreen(screen.get(), screen->getManager(), Route::Screen, false);
        drawExtra = [this] {
            renderer->setClearColor(kClearColour);
            renderer->clear();
            screen->render();
            renderer->flush();
        };
        // Taking the sound log empties it, so later counts don't include anything played while
        // loading.
        sound().take();
    }
    void TearDown() override {
        // The hook dereferences the screen, so it has to go before the screen is destroyed; a
        // frame drawn in between would otherwise use a null pointer.
        drawExtra = nullptr;
        screen.reset();
        profile().resetGameProgress();
        SampleScreenTest::TearDown();
    }

    static grv::ProfileManager& profile() { return grv::ProfileManager::getInstance(); }

    static void setCount(std::int32_t item, std::int32_t count) {
        // The count is reached in single steps: down to zero first, then up, so the result doesn't
        // depend on what was held before.
        while (profile().getCollectionItemCount(item) > 0)
            profile().decrementCollectionItem(item);
        for (std::int32_t i = 0; i < count; ++i)
            profile().incrementCollectionItem(item);
    }
    // Indexed by item number, so entry 0 is unused and stays zero. Two snapshots compare whole,
    // which also catches a change to an item the test didn't touch.
    static std::array<std::int32_t, 86> counts() {
        std::array<std::int32_t, 86> out{};
        for (std::int32_t item = 1; item <= 85; ++item)
            out[item] = profile().getCollectionItemCount(item);
        return out;
    }

    // The item button of item n in the shown list.
    ruvo::GUI::Control* itemButton(std::int32_t n) {
        // Sets count from zero and places within a set from one: item 7 gives i = 6 / 5 = 1 and k
        // = 6 % 5 + 1 = 2, so "collection_slot_1_2".
        const std::int32_t i = (n - 1) / 5;
        const std::int32_t k = (n - 1) % 5 + 1;
        return find("collection_slot_" + std::to_string(i) + "_" + std::to_string(k));
    }

    // Into exchange slot k through its button and the list.
    void putInExchange(std::int32_t k, std::int32_t item) {
        // The exchange must be open and the item still available, or its list button is disabled
        // and the pick fails. A failed ASSERT leaves only this helper, not the test that called
        // it.
        ASSERT_TRUE(click("collections-exchange-slot" + std::to_string(k)));
        ASSERT_EQ(screen->getMode(), grv::COLLECTIONS_LIST_EXCHANGE);
        ruvo::GUI::Control* button = itemButton(item);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(clickInList(button->GetName()));
        ASSERT_EQ(screen->getMode(), grv::COLLECTIONS_EXCHANGE);
        ASSERT_EQ(screen->getExchangeItem(k), item);
    }

    // A click on a control of the list's items, which must be shown and enabled (the sets
    // below the list's view are only reached by scrolling).
    bool clickInList(const std::string& name) {
        ruvo::GUI::Control* control = find(name);
        if (!control || !control->IsVisible() || !control->IsEnabled()) {
            ADD_FAILURE() << "can't click '" << name << "' in the list";
            return false;
        }
        // The event goes straight to the screen, with no pointer position involved, so a set
        // outside the visible part of the list can be used without scrolling. That is why
        // visibility and the enabled state are checked by hand above.
        screen->onEvent(control, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
        frame();
        return true;
    }

    std::int32_t plays(const std::vector<std::string>& lines, const std::string& name) {
        // Counts the log lines that begin with "play " and contain the name anywhere, so a name
        // that is part of a longer one would match both.
        return std::int32_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind("play ", 0) == 0 && l.find(name) != std::string::npos;
        }));
    }

    // Frames of 50 ms of application time.
    void frameOf50() {
        // The frame itself advances the clock by kFrameMs, so only the rest of the 50 ms is added
        // beforehand.
        advanceTick(50 - kFrameMs);
        frame();
    }

    std::unique_ptr<Collections> screen;
};

TEST_F(CollectionsScreen, TheListIsBuiltPerSetWithItsCountsAndButtonsByPurpose) {
    setCount(7, 3);
    screen->showList(true);
    frame();
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_LIST_VIEW);
    EXPECT_EQ(activeWindow(), "collections-list");
    auto* list = dynamic_cast<ruvo::GUI::List*>(find("collections_list"));
    ASSERT_NE(list, nullptr);
    const auto& sets = list->GetContainer()->GetChildren();
    // 17 sets of five make the 85 items. Each set holds 26 controls: six of its own and four for
    // each of its five items, 6 + 5 * 4.
    ASSERT_EQ(sets.size(), 17u);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        EXPECT_EQ(std::string(sets[i]->GetName()), "collection_" + std::to_string(i));
        // Three panels, title, about, trade, and a button, round, count and key per item.
        EXPECT_EQ(sets[i]->GetContainer()->GetChildren().size(), 26u);
    }
    EXPECT_EQ(list->GetTableAlign(), 2);
    ruvo::GUI::Control* item = itemButton(7);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->GetUserDataSize(), 4u);
    // The button carries the item's zero-based index in its user data, so item 7 is stored as 6.
    EXPECT_EQ(*static_cast<const std::int32_t*>(item->GetUserData()), 6);
    EXPECT_FALSE(item->IsEnabled()); // viewing only
    EXPECT_FALSE(find("button_trade_1")->IsVisible());
    EXPECT_EQ(screen->availableCount(7, grv::LIST_FOR_VIEWING), 3);

    ASSERT_TRUE(click("collections-list-close"));
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_CLOSED);
    // Closing destroys the items but keeps the list control, so pointers to item buttons must be
    // looked up again after each opening.
    EXPECT_TRUE(list->GetContainer()->GetChildren().empty());
}

TEST_F(CollectionsScreen, AnItemFillsOnlyAsManyExchangeSlotsAsItIsHeld) {
    struct Case {
        std::int32_t held;
        std::int32_t fillable;
    } cases[] = {{1, 1}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        setCount(7, c.held);
        screen->showExchange(true);
        frame();
        for (std::int32_t k = 1; k <= c.fillable; ++k)
            putInExchange(k, 7);
        // One slot more than the item can fill: with two held, slots 1 and 2 take both and slot 3
        // opens a list where 2 - 2 = 0 are left.
        ASSERT_TRUE(click("collections-exchange-slot" + std::to_string(c.fillable + 1)));
        ruvo::GUI::Control* button = itemButton(7);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(screen->availableCount(7, grv::LIST_FOR_EXCHANGE), 0);
        EXPECT_FALSE(button->IsEnabled());
        EXPECT_EQ(dynamic_cast<ruvo::GUI::Button*>(button)->GetGlyph(),
                  grv::getCollectionItemDisabledIcon(7));
        EXPECT_TRUE(itemButton(8) != nullptr && !itemButton(8)->IsEnabled()); // none held
        // The list's close button goes back to the exchange with what was placed.
        ASSERT_TRUE(click("collections-list-close"));
        EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_EXCHANGE);
        EXPECT_EQ(activeWindow(), "collections-exchange");
        EXPECT_EQ(screen->getExchangeItem(c.fillable), 7);
        EXPECT_EQ(screen->getExchangeItem(c.fillable + 1), 0);
        ASSERT_TRUE(click("collections-exchange-close"));
        EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_CLOSED);
        // Closing the exchange empties its slots, so the next case starts with nothing placed.
        EXPECT_EQ(screen->getExchangeItem(1), 0);
    }
}

TEST_F(CollectionsScreen, TheSpinSwapsEveryHundredFiftyMsForFiveSecondsAndPaysOut) {
    // A fixed seed makes the draws repeatable. The expectations are still worked out from what the
    // slots show, not from particular items.
    reseed(4711);
    setCount(7, 1);
    setCount(13, 2);
    screen->showExchange(true);
    frame();
    putInExchange(1, 7);
    putInExchange(3, 13);
    const auto before = counts();
    ASSERT_TRUE(click("collections-exchange-ok"));
    sound().take();
    ASSERT_EQ(screen->getMode(), grv::COLLECTIONS_SPINNING); // the click's frame started it
    const std::uint32_t start = scenetest::applicationMs();

    std::int32_t swaps = 0;
    std::uint32_t lastSwapAt = start;
    // What each slot showed after the previous frame, indexed by slot number with entry 0 unused.
    // Only slots 1 and 3 are filled; the empty ones must stay empty throughout.
    std::array<std::int32_t, 6> shown{0, 7, 0, 13, 0, 0};
    while (screen->getMode() == grv::COLLECTIONS_SPINNING) {
        frameOf50();
        const auto lines = sound().take();
        // Slot 1 stands for the whole swap: the check on both filled slots below requires them to
        // change in the same frame.
        const bool swapped = screen->getExchangeItem(1) != shown[1];
        if (swapped) {
            ++swaps;
            // Together the two bounds allow only 150 ms, the first multiple of the 50 ms frame
            // that is past 149.
            EXPECT_GT(scenetest::applicationMs() - lastSwapAt, 149u);
            EXPECT_LE(scenetest::applicationMs() - lastSwapAt, 150u);
            lastSwapAt = scenetest::applicationMs();
        }
        EXPECT_EQ(plays(lines, "sfx_element_swap"), swapped ? 1 : 0);
        for (std::int32_t k : {1, 3}) {
            const std::int32_t now = screen->getExchangeItem(k);
            // Until the first swap the slots still show what was placed. From then on a slot may
            // show anything but its own original item.
            if (swaps > 0) {
                EXPECT_NE(now, screen->getExchangeOriginal(k));
            }
            EXPECT_EQ(now != shown[k], swapped) << "slot " << k;
            EXPECT_TRUE(now >= 1 && now <= 85);
            shown[k] = now;
        }
        for (std::int32_t k : {2, 4, 5})
            EXPECT_EQ(screen->getExchangeItem(k), 0);
        // Bounds the loop, so a spin that never ends fails the test instead of hanging it.
        ASSERT_LT(scenetest::applicationMs() - start, 6000u);
    }
    // 33 swaps at 150 ms reach 4950 ms; the next would be due at 5100 ms, after the spin has ended
    // at 5000.
    EXPECT_EQ(swaps, 33);
    EXPECT_EQ(scenetest::applicationMs() - start, 5000u);
    EXPECT_EQ(counts(), before); // nothing paid yet
    // The end of the spin and the payout fall in separate frames, so the counts are still
    // unchanged just before this one.
    frameOf50();
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_EXCHANGE_DONE);
    EXPECT_EQ(plays(sound().take(), "sfx_element_get"), 1);

    // Each slot is booked on its own, so overlaps add up correctly: if slot 1 ended on item 13,
    // that count would go 2 - 1 + 1 = 2.
    auto expected = before;
    --expected[7];
    --expected[13];
    ++expected[screen->getExchangeItem(1)];
    ++expected[screen->getExchangeItem(3)];
    EXPECT_EQ(counts(), expected);
    auto* ok = dynamic_cast<ruvo::GUI::ButtonBase*>(find("collections-exchange-ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(std::u16string(ok->GetCaption()), u"Again"); // "$collections_exchange_complete"

    // Closing after the payout keeps it.
    ASSERT_TRUE(click("collections-exchange-close"));
    EXPECT_EQ(counts(), expected);
    EXPECT_EQ(std::u16string(ok->GetCaption()), u"Exchange"); // "$collections_exchange_begin"
}

TEST_F(CollectionsScreen, TheSpinSwapsOnlyPastItsGapAndEndsOnlyPastFiveSeconds) {
    setCount(7, 1);
    screen->showExchange(true);
    frame();
    putInExchange(1, 7);
    ASSERT_TRUE(click("collections-exchange-ok"));
    ASSERT_EQ(screen->getMode(), grv::COLLECTIONS_SPINNING);
    sound().take();
    const std::uint32_t start = scenetest::applicationMs();
    std::uint32_t lastSwap = start;
    // A frame that ends exactly sinceSwap ms after the last swap (or the start); true when it
    // swapped, which the slot and the sound agree on.
    auto frameAt = [&](std::uint32_t sinceSwap) {
        // The target is measured from the last swap, so the time already passed since then and the
        // frame's own kFrameMs are subtracted. Going from 129 to 149 ms, the clock is moved by 20
        // - kFrameMs and the frame adds the rest.
        advanceTick(lastSwap + sinceSwap - scenetest::applicationMs() - kFrameMs);
        const std::int32_t before = screen->getExchangeItem(1);
        frame();
        const bool swapped = plays(sound().take(), "sfx_element_swap") == 1;
        EXPECT_EQ(screen->getExchangeItem(1) != before, swapped);
        if (swapped)
            lastSwap = scenetest::applicationMs();
        return swapped;
    };
    // Each round has a late swap at 169 ms and then one at 150 ms. The second shows that the gap
    // runs from the swap that really happened, not from a fixed 150 ms grid.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(frameAt(129));
        EXPECT_FALSE(frameAt(149)); // not more than 149 ms
        EXPECT_TRUE(frameAt(169));
        EXPECT_FALSE(frameAt(130));
        EXPECT_TRUE(frameAt(150));
    }
    // The three rounds take 3 * (169 + 150) = 957 ms. Swaps every 150 ms then bring the last one
    // to 957 + 26 * 150 = 4857 ms, which leaves 142 ms to the 4999 mark, too short for another
    // swap.
    while (lastSwap - start + 150 < 4999)
        ASSERT_TRUE(frameAt(150));
    const std::uint32_t toEnd = start + 4999 - lastSwap;
    ASSERT_TRUE(toEnd >= kFrameMs && toEnd < 150) << toEnd;
    EXPECT_FALSE(frameAt(toEnd)); // 4999 ms after the start: still spinning
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_SPINNING);
    // This frame ends 4857 + 150 = 5007 ms after the start. The swap is due and the time is up in
    // the same frame, and both must take effect.
    EXPECT_TRUE(frameAt(150)); // past it: the last swap, then the payout
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_SPIN_OVER);
    frame();
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_EXCHANGE_DONE);
}

TEST_F(CollectionsScreen, ClosingOrFreeingASlotDuringTheSpinChangesNoCount) {
    setCount(7, 1);
    setCount(8, 1);
    screen->showExchange(true);
    frame();
    putInExchange(1, 7);
    putInExchange(2, 8);
    const auto before = counts();
    ASSERT_TRUE(click("collections-exchange-ok"));
    // 20 frames are 1000 ms, well inside the five seconds, so the clicks below land in the middle
    // of the spin.
    for (int i = 0; i < 20; ++i)
        frameOf50();
    ASSERT_EQ(screen->getMode(), grv::COLLECTIONS_SPINNING);
    // The free button shows during the spin, and does nothing there.
    ASSERT_TRUE(click("collections-exchange-free1"));
    EXPECT_NE(screen->getExchangeItem(1), 0);
    ASSERT_TRUE(click("collections-exchange-close"));
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_CLOSED);
    // 120 frames are 6000 ms, longer than a whole spin, so a payout left pending by the close
    // would show in the counts.
    for (int i = 0; i < 120; ++i)
        frameOf50();
    EXPECT_EQ(counts(), before);
}

TEST_F(CollectionsScreen, AFreedSlotAndFullCountsPayOutWithinTheirBounds) {
    // Every count at the top: what the exchange gives stays 255.
    for (std::int32_t item = 1; item <= 85; ++item)
        setCount(item, 255);
    screen->showExchange(true);
    frame();
    putInExchange(1, 7);
    putInExchange(2, 40);
    ASSERT_TRUE(click("collections-exchange-free2")); // before the spin it frees the slot
    EXPECT_EQ(screen->getExchangeItem(2), 0);
    ASSERT_TRUE(click("collections-exchange-ok"));
    while (screen->getMode() != grv::COLLECTIONS_EXCHANGE_DONE)
        frameOf50();
    const std::int32_t gained = screen->getExchangeItem(1);
    // Only the item spent drops, from 255 to 254. The item gained is already at the limit and
    // stays there, and item 40 is untouched because its slot was freed before the spin.
    for (std::int32_t item = 1; item <= 85; ++item)
        EXPECT_EQ(profile().getCollectionItemCount(item), item == 7 ? 254 : 255) << item;
    // Follows from the spin never showing a slot's original item; otherwise item 7 would be back
    // at 255.
    EXPECT_NE(gained, 7);
    // OK again: a fresh exchange.
    ASSERT_TRUE(click("collections-exchange-ok"));
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_EXCHANGE);
    EXPECT_EQ(screen->getExchangeItem(1), 0);
}

TEST_F(CollectionsScreen, ASetPlacedInASlotBecomesAnEffectAndUsesUpItsItems) {
    for (std::int32_t item = 6; item <= 10; ++item)
        setCount(item, 2); // set 2 complete
    for (std::int32_t item = 1; item <= 4; ++item)
        setCount(item, 1);           // set 1 lacks item 5
    // Effects are indexed from zero and slots from one, so index 1 belongs to slot 2.
    profile().setChosenEffect(1, 9); // kept: slot 2 stays empty
    screen->showSlots(true);
    frame();
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_SLOTS);
    EXPECT_FALSE(find("collections-slots-ok")->IsEnabled());
    EXPECT_FALSE(find("collections-slots-free1")->IsVisible());

    ASSERT_TRUE(click("collections-slots-slot1"));
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_LIST_SLOTS);
    EXPECT_TRUE(find("button_trade_1")->IsVisible());
    // Set 1 has the zero-based button 0, and with item 5 missing it can't be placed.
    EXPECT_FALSE(find("button_trade_0")->IsEnabled());
    ASSERT_TRUE(clickInList("button_trade_1"));
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_SLOTS);
    EXPECT_EQ(activeWindow(), "collections-slots");
    EXPECT_EQ(screen->getSlotSet(1), 2);
    EXPECT_TRUE(find("collections-slots-ok")->IsEnabled());
    EXPECT_TRUE(find("collections-slots-free1")->IsVisible());

    // Already in a slot: the trade button is disabled, and a click would change nothing.
    ASSERT_TRUE(click("collections-slots-slot3"));
    EXPECT_FALSE(find("button_trade_1")->IsEnabled());
    // The placed set already claims one of the two held. A full second set would remain, so the
    // button is disabled because the set is in a slot, not for lack of items.
    EXPECT_EQ(screen->availableCount(6, grv::LIST_FOR_SLOTS), 1);
    // Sent directly because the button is disabled, which clickInList would report as a failure.
    // The screen has to refuse the event itself.
    screen->onEvent(find("button_trade_1"), ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_LIST_SLOTS);
    EXPECT_EQ(screen->getSlotSet(3), 0);
    ASSERT_TRUE(click("collections-list-close"));
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_SLOTS);
    EXPECT_EQ(activeWindow(), "collections-slots");

    ASSERT_TRUE(click("collections-slots-ok"));
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_CLOSED);
    // Slot 1 holds set 2, so effect 0 becomes 2. Slot 2 is empty and keeps the 9 chosen earlier,
    // and slot 3 has neither and stays 0.
    EXPECT_EQ(profile().getActiveEffect(0), 2);
    EXPECT_EQ(profile().getActiveEffect(1), 9);
    EXPECT_EQ(profile().getActiveEffect(2), 0);
    for (std::int32_t item = 6; item <= 10; ++item)
        EXPECT_EQ(profile().getCollectionItemCount(item), 1) << item;
    EXPECT_EQ(profile().getCollectionItemCount(1), 1);
    EXPECT_EQ(screen->getSlotSet(1), 0);
}

TEST_F(CollectionsScreen, TheSlotsCloseButtonAppliesNothing) {
    for (std::int32_t item = 6; item <= 10; ++item)
        setCount(item, 1);
    screen->showSlots(true);
    frame();
    ASSERT_TRUE(click("collections-slots-slot2"));
    ASSERT_TRUE(clickInList("button_trade_1"));
    ASSERT_TRUE(click("collections-slots-free2"));
    EXPECT_EQ(screen->getSlotSet(2), 0);
    EXPECT_FALSE(find("collections-slots-ok")->IsEnabled());
    // With only one of each item held, placing the set again works only if freeing the slot gave
    // its items back.
    ASSERT_TRUE(click("collections-slots-slot2"));
    ASSERT_TRUE(clickInList("button_trade_1"));
    ASSERT_TRUE(click("collections-slots-close"));
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_CLOSED);
    EXPECT_EQ(profile().getActiveEffect(0), 0);
    EXPECT_EQ(profile().getChosenEffect(1), 0);
    EXPECT_EQ(profile().getCollectionItemCount(6), 1);
}

TEST_F(CollectionsScreen, AnEmptyExchangesOkPointsAtTheFirstSlotOnceForTwoSeconds) {
    screen->showExchange(true);
    frame();
    ASSERT_TRUE(click("collections-exchange-ok"));
    EXPECT_EQ(screen->getMode(), grv::COLLECTIONS_EXCHANGE);
    grv::NotifyControl* arrow = screen->find("exchange-arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getLifetime(), 2000u);
    EXPECT_EQ(arrow->getTarget(), find("collections-exchange-slot1"));
    EXPECT_EQ(arrow->getScreenSide(), 3);
    // A second click while the arrow is up must not add another one.
    ASSERT_TRUE(click("collections-exchange-ok"));
    EXPECT_EQ(screen->getShown().size(), 1u);
    // 45 frames are 2250 ms, past the arrow's 2000 ms lifetime even if counted from the second
    // click.
    for (int i = 0; i < 45; ++i)
        frameOf50();
    EXPECT_EQ(screen->find("exchange-arrow"), nullptr);

    // Closing takes a showing arrow with it.
    ASSERT_TRUE(click("collections-exchange-ok"));
    ASSERT_NE(screen->find("exchange-arrow"), nullptr);
    ASSERT_TRUE(click("collections-exchange-close"));
    EXPECT_EQ(screen->find("exchange-arrow"), nullptr);
}

TEST_F(CollectionsScreen, PointerInputAnswersWhetherItIsOverTheScreen) {
    screen->showExchange(true);
    frame();
    // The raw pointer calls are used here instead of click, because their return values are what
    // is tested.
    const ruvo::Vector2f at = find("collections-exchange-ok")->GetAbsoluteRect().center();
    EXPECT_TRUE(screen->onPointerDown(std::int32_t(at.x), std::int32_t(at.y), ruvo::BUTTON_LEFT));
    EXPECT_TRUE(screen->onPointerUp(std::int32_t(at.x), std::int32_t(at.y), ruvo::BUTTON_LEFT));
    // Press and release on the same button made a click, and OK on an empty exchange shows the
    // arrow, so the input really reached the control.
    EXPECT_NE(screen->find("exchange-arrow"), nullptr);
}

} // namespace
