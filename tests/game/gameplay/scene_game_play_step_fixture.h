// The farm level's game step on the scene harness: the fixture the step's tests share (a
// loaded level, its HUD's buttons clicked by the screen driver, sounds in its bank, the HUD's
// calls without the lines of every frame,
// cursors, a complete collection, moles holding products) and its small helper classes.
#pragma once

#include "game/support/entity_farewell.h"
#include "game/support/hud_driver.h"
#include "game/support/scene_harness.h"

#include "core/timer.h"
#include "gameplay/scene_game_play.h"
#include "profile/profile_buffer.h"
#include "resource/resource_manager.h"
#include "sound/sound_manager.h"
#include "support/test_support.h"
#include "system/system.h"
#include "ui/game_menu.h"
#include "window/window.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"
#include "world/mole.h"
#include "world/shooting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <list>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace steptest {

using grv::SceneGamePlay;

inline ruvo::TimerChannel& levelClock() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::LEVEL_TIME];
}

inline std::uint32_t gameClock() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time;
}

using scenetest::Farewell;

// A critter that counts the logic steps the level gives it.
class CountingCritter : public grv::Entity {
public:
    CountingCritter() : Entity(grv::ENTITY_BUTTERFLY) {}
    void updateLogic() override { ++steps; }
    void update(bool) override {}
    int steps = 0;
};

// A level whose loading adds a timed drop, as a level script does.
class DroppingLevel : public SceneGamePlay {
public:
    using SceneGamePlay::SceneGamePlay;
    void load() override {
        SceneGamePlay::load();
        addTimedDrop(5000, grv::CREATURE_CHICKEN, 2);
        ++loads;
    }
    int loads = 0;
};

class SceneGamePlayStepTest : public scenetest::HudDriverOn<scenetest::SceneHarness> {
protected:
    void TearDown() override {
        destroyScene();
        for (win::HCURSOR cursor : cursors)
            win::DestroyCursor(cursor);
        HudDriverOn::TearDown();
    }

    SceneGamePlay& makeLevel(std::int32_t location = 1) {
        SceneGamePlay& level = makeScene<SceneGamePlay>(location);
        events.watch(level);
        level.load();
        return level;
    }

    // A sound of the level's bank, made by the recording manager (music or an effect).
    void bankSound(SceneGamePlay& level, const std::string& name, bool music = false) {
        level.sounds.sounds[name] = sound().makeSound(
            name, music ? ruvo::SoundResource::kTypeOgg : ruvo::SoundResource::kTypeWav, nullptr,
            0);
    }

    // The HUD's calls since the last look, without the lines of every frame: the combometer's
    // value and the world pass's matrices.
    static std::vector<std::string> hud(SceneGamePlay& level) {
        std::vector<std::string> out;
        for (std::string& line : level.gameMenu->takeCalls())
            if (line.rfind("setCombometerValue(", 0) != 0 && line.rfind("setHudTransform", 0) != 0)
                out.push_back(std::move(line));
        return out;
    }
    // The combometer value the HUD was last given, as its line.
    static std::string lastCombometerLine(const SceneGamePlay& level) {
        const std::vector<std::string>& calls = level.gameMenu->getCalls();
        for (auto line = calls.rbegin(); line != calls.rend(); ++line)
            if (line->rfind("setCombometerValue(", 0) == 0)
                return *line;
        return {};
    }

    // A cursor object of the window layer, destroyed with the test.
    win::HCURSOR makeCursor() {
        win::HCURSOR cursor = owner().loadCursor("store/cursor.cur");
        cursors.push_back(cursor);
        return cursor;
    }

    // Every item of the collection held once, through the profile's own payload.
    void completeCollection(std::int32_t collection) {
        grv::ProfileBuffer buffer;
        profile().writePayload(buffer);
        std::vector<std::uint8_t> bytes(buffer.getData(), buffer.getData() + buffer.getPosition());
        // The payload of an unnamed profile: the collection block follows these items.
        const std::size_t items = 2 + 4 + 4 + 1 + 1 + 4 + 28 + 12 + 12 + 4 + 4 + 4 + 1 + 4;
        ASSERT_GE(bytes.size(), items + 86);
        const std::size_t first = items + std::size_t(5 * collection - 4);
        for (std::size_t item = first; item < first + 5; ++item)
            bytes[item] = 1;
        grv::ProfileBuffer in;
        in.write(bytes.data(), std::int32_t(bytes.size()));
        in.rewind();
        profile().readPayload(in);
        ASSERT_TRUE(profile().isCollectionComplete(collection));
    }

    // A mole with a product of the field in its hold.
    grv::Mole& moleWithProduct(SceneGamePlay& level, std::int32_t kind, std::int32_t state,
                               grv::Item*& product) {
        std::unique_ptr<grv::Item> item = grv::Item::create(301);
        EXPECT_NE(item, nullptr);
        product = &level.addItemToField(std::move(item));
        product->setPosition(100.0f, 50.0f, 0.0f);
        auto mole = std::make_unique<grv::Mole>(kind);
        mole->position = {80.0f, 50.0f, 0.0f};
        mole->grabItem(product);
        mole->state = state;
        grv::Mole& added = *mole;
        level.critters.push_back(std::move(mole));
        return added;
    }

    std::vector<win::HCURSOR> cursors;
    std::vector<std::string> gone;
    std::list<Farewell> farewells;
};

} // namespace steptest
