// The story scene on the scene harness: a fresh feature table, a profile whose latest open level
// a test chooses, a scene loaded by id, and the names of the characters in its slots.
#pragma once

#include "core/feature_table.h"
#include "frontend/scene_game_brief.h"
#include "game/support/scene_harness.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace briefscene {

using grv::SceneGameBrief;

class SceneGameBriefTest : public scenetest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        ruvo::FeatureTable::getInstance().loadFromText("");
    }
    void TearDown() override {
        destroyScene();
        ruvo::FeatureTable::getInstance().loadFromText("");
        SceneHarness::TearDown();
    }

    // Only one level open, under the lid given (0: none open at all).
    void latestLid(std::int32_t lid) {
        std::vector<grv::LevelRecord*> all = profile().getAllLevels();
        ASSERT_FALSE(all.empty());
        for (grv::LevelRecord* record : all)
            record->flags &= ~grv::LevelRecord::FLAG_OPEN;
        if (lid == 0)
            return;
        all.front()->lid = lid;
        all.front()->flags |= grv::LevelRecord::FLAG_OPEN;
    }

    template <class Scene = SceneGameBrief> Scene& loaded(std::int32_t id) {
        auto& scene = makeScene<Scene>(id);
        scene.load();
        return scene;
    }

    // The name of the character model in a slot ("" for none).
    static std::string slotName(const SceneGameBrief& scene, std::size_t slot) {
        const ruvo::MOModel* model = scene.npcModels[slot];
        if (!model)
            return "";
        for (const char* name :
             {"npc_cook", "npc_mayor", "npc_grandpa", "npc_grandma", "npc_alien", "npc_trader",
              "npc_confect", "npc_elder", "npc_boy", "npc_girl", "npc_male", "npc_female"})
            if (ruvo::ContentManager::getInstance().LoadModel(std::string("store/models/") + name +
                                                              ".mob") == model)
                return name;
        return "?";
    }
};

} // namespace briefscene
