// A profile manager of its own for each test: a small store in a temporary current folder, the
// per-user folder in another temporary folder, and a content manager without its thread.
#pragma once

#include "core/logger.h"
#include "core/murmur_hash.h"
#include "core/timer.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"
#include "system/system.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace profiletest {

// Lids 1 to 3 in reverse name order: the first requires nothing, each the one before.
inline const char* const kSmallLevelList = R"(<levels>
  <level lid="1" name="c_one" scene="scene_grand_farm" giver="granddad" time="5.30"
         localizedName="$one"/>
  <level lid="2" name="b_two" scene="scene_town" giver="mayor" time="2.00">
    <require><level lid="1"/></require>
  </level>
  <level lid="3" name="a_three" scene="scene_village" giver="chef" time="3.15">
    <require><level lid="2"/></require>
  </level>
</levels>
)";

// Every uid costs its own number, but for two that show the truncation towards zero.
inline const char* const kSmallPrices = R"(
prices = {}
for uid = 1, 327 do prices[uid] = uid end
prices[303] = 10.9
prices[304] = -7.9
)";

class ProfileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log stays where the test process opened it.
        ruvo::Logger::getInstance();
        home = win::GetCurrentDirectory();
        appdata = std::make_unique<testsupport::ScopedEnvironment>("APPDATA", user.path());
        ASSERT_TRUE(win::SetCurrentDirectory(store.path()));
        std::filesystem::create_directories("store/scripts");
        testsupport::writeFile("store/levels.xml", kSmallLevelList);
        testsupport::writeFile("store/scripts/prices.lua", kSmallPrices);
    }

    void TearDown() override {
        manager.reset();
        content.reset();
        win::SetCurrentDirectory(home);
        appdata.reset();
    }

    // A manager constructed now over the store as the test left it.
    grv::ProfileManager& make() {
        manager.reset();
        content = std::make_unique<ruvo::ContentManager>(false);
        manager = std::make_unique<grv::ProfileManager>(*content);
        return *manager;
    }

    std::string userFolder() const { return user.path() + "/NorvaneEntertainment/DRB/Grovia"; }
    std::string users() const { return userFolder() + "/users"; }
    std::string lastProfile() const { return userFolder() + "/lastprofile"; }
    // Where a profile of that name is kept.
    std::string pathOf(const std::u16string& name) const {
        return users() + "/" + std::to_string(ruvo::murmurHash(name)) + ".sav";
    }

    testsupport::TempFolder store{"grv-store"};
    testsupport::TempFolder user{"grv-appdata"};
    std::unique_ptr<ruvo::ContentManager> content;
    std::unique_ptr<grv::ProfileManager> manager;

private:
    std::string home;
    std::unique_ptr<testsupport::ScopedEnvironment> appdata;
};

// The clocks run on the injected tick: application time from 0, game time from 100000 ms.
class ClockedProfileManagerTest : public ProfileManagerTest {
protected:
    void SetUp() override {
        ProfileManagerTest::SetUp();
        win::setTickSource([this] { return tick; });
        ruvo::Timer& timer = ruvo::Timer::getInstance();
        timer.channels[ruvo::Timer::APPLICATION_TIME].time = 0;
        timer.channels[ruvo::Timer::GAME_TIME].time = 100000;
        timer.start(ruvo::Timer::APPLICATION_TIME);
        timer.start(ruvo::Timer::GAME_TIME);
    }
    void TearDown() override {
        win::setTickSource({});
        ProfileManagerTest::TearDown();
    }
    void advance(win::DWORD ms) {
        tick += ms;
        ruvo::Timer::getInstance().update();
    }

    win::DWORD tick = 700000;
};

} // namespace profiletest
