// Creatures on the scene harness: a farm level whose field is a known rectangle, holding
// creatures that the tests give their models directly (the AI would load them), framed as the
// level's draw pass frames them. The level is not the harness's drawn scene: each frame runs
// only the creatures' update inside the renderer's frame, so the tests see the creatures' own
// work and nothing of the level's passes.
#pragma once

#include "game/support/creature_models.h"
#include "game/support/scene_harness.h"
#include "gameplay/scene_game_play.h"
#include "script/script.h"
#include "world/creature.h"

#include <memory>
#include <string>
#include <vector>

namespace creaturetest {

class CreatureField : public scenetest::SceneHarness {
protected:
    static constexpr float kMinX = -1000.0f;
    static constexpr float kMinY = -800.0f;
    static constexpr float kMaxX = 1000.0f;
    static constexpr float kMaxY = 800.0f;

    void SetUp() override {
        SceneHarness::SetUp();
        level = &makeScene<grv::SceneGamePlay>(1);
        useScene(nullptr);
        level->fieldRect = ruvo::Rect{kMinX, kMaxY, kMaxX, kMinY};
        level->fieldMarginX = 0;
        level->fieldMarginTop = 0;
        level->setStatus(grv::GAME_STATUS_PLAY);
        drawExtra = [this] {
            for (grv::Creature* creature : level->getCreatures())
                creature->update(true);
        };
    }

    // A creature of kind joined to the level, standing at (x, y, z) with the sample model of
    // its kind and its clips, idle and not playing.
    grv::Creature& add(std::int32_t kind, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
        return addWearing(kind, modelOf(kind), x, y, z);
    }
    // The same with another model; none for an empty path (the creature then stands at the
    // origin, as a creature without a model does). Its AI is aiText (quiet by default: the
    // tests drive the creature themselves).
    grv::Creature& addWearing(std::int32_t kind, const std::string& model, float x = 0.0f,
                              float y = 0.0f, float z = 0.0f) {
        auto made = std::make_unique<grv::Creature>(kind);
        grv::Creature& creature = *made;
        if (creature.script && !aiText.empty())
            creature.script->setText(aiText.c_str());
        creature.init(level);
        if (!model.empty())
            giveModel(creature, model);
        creature.setPosition(x, y, z);
        level->creatures.push_back(std::move(made));
        return creature;
    }

    // n creatures of kind in a row far from the others, 300 apart.
    void addCrowd(int n, std::int32_t kind = grv::CREATURE_COW) {
        for (int i = 0; i < n; ++i)
            add(kind, -900.0f + 150.0f * float(i % 12), 700.0f - 150.0f * float(i / 12));
    }

    // The game clock's delta of the next walk or steering step, without a frame.
    static void setGameDelta(std::int32_t ms) {
        ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].delta = ms;
    }

    // An AI that answers every call and does nothing.
    static constexpr const char* kQuietAI = "function init(c) end function process(c) end "
                                            "function tick(c, ms, calm) end "
                                            "function click(c, ms) end";

    grv::SceneGamePlay* level = nullptr;
    // The text every creature added here runs as its AI; empty: the store's own.
    std::string aiText = kQuietAI;
};

} // namespace creaturetest
