// Action locks and the locked shop controls.
#include "gameplay/game_lock.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using grv::GameLock;
using grv::LockedControls;

TEST(GameLock, AllOpenThenLockAllAndOpenOne) {
    GameLock lock;
    for (int i = 0; i < GameLock::kLockCount; ++i)
        EXPECT_EQ(lock.getLock(i), 0) << i;
    lock.lockAll();
    // Opened after everything was locked, to show that one index changes and its neighbours do
    // not.
    lock.setLock(5, 0);
    for (int i = 0; i < GameLock::kLockCount; ++i)
        EXPECT_EQ(lock.getLock(i), i == 5 ? 0 : 1) << i;
    lock.unlockAll();
    EXPECT_EQ(lock.getLock(1), 0);
}

TEST(GameLock, IndicesOutsideTheRowAreIgnoredAndReadOpen) {
    GameLock lock;
    lock.lockAll();
    testsupport::LogCapture log;
    lock.setLock(30, 1);
    lock.setLock(-1, 1);
    EXPECT_EQ(log.count("GameLock::setLock() No action lock 30\n"), 1);
    EXPECT_EQ(log.count("GameLock::setLock() No action lock -1\n"), 1);
    // Every lock inside the row is closed at this point, so 0 here is the answer for a bad index
    // and not a stored value.
    EXPECT_EQ(lock.getLock(30), 0);
    EXPECT_EQ(lock.getLock(-1), 0);
    // Index 29 is the last in the row; the refused write to 30 must not disturb it.
    EXPECT_EQ(lock.getLock(29), 1);
}

TEST(LockedControls, TheShopCloseButtonIsASetMember) {
    LockedControls& controls = LockedControls::instance();
    EXPECT_EQ(&controls, &LockedControls::instance());
    EXPECT_FALSE(controls.isLocked("shop_window-close"));
    controls.lockShopClose();
    // Locked twice on purpose: the name is held once, not counted, so the single unlock below
    // opens it again.
    controls.lockShopClose();
    EXPECT_TRUE(controls.isLocked("shop_window-close"));
    EXPECT_FALSE(controls.isLocked("button_shop_buy"));
    EXPECT_FALSE(controls.isLocked(""));
    controls.unlockShopClose();
    EXPECT_FALSE(controls.isLocked("shop_window-close"));
    // Unlocking an open control does nothing. The instance is shared by the whole program, so the
    // test has to leave it unlocked.
    controls.unlockShopClose();
    EXPECT_FALSE(controls.isLocked("shop_window-close"));
}

} // namespace
