// The sample store's animals as tests give them to creatures: the model of a kind and the clips
// the AI and the level play on it (the AI script would load them).
#pragma once

#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "world/creature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace creaturetest {

inline ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

// The sample store's model of a kind, with the clips the creatures play.
inline std::string modelOf(std::int32_t kind) {
    const char* name = grv::creatureKindName(kind);
    return std::string("store/models/") + (name ? name : "chicken") + ".mob";
}

// Gives the creature an instance of the model at path with the clips of its name that the
// store has, idle and not playing.
inline void giveModel(grv::Creature& creature, const std::string& path) {
    ruvo::MOModel* loaded = content().LoadModel(path);
    ASSERT_NE(loaded, nullptr) << path;
    creature.model.reset(ruvo::MOModel::createInstance(loaded));
    const std::string stem = path.substr(0, path.size() - 4); // without ".mob"
    const std::string name = stem.substr(stem.rfind('/') + 1);
    std::vector<std::string> clips{"walk", "idle", "eat", "drop", "appearance", "sleep"};
    if (name == "bear")
        clips.push_back("fear_2");
    for (const std::string& clip : clips)
        if (ruvo::MOAnimation* animation =
                content().LoadAnimation("store/models/animation/" + name + "_" + clip + ".mobsa"))
            creature.model->AddAnimation(animation);
    creature.model->playing = 0;
}

} // namespace creaturetest
