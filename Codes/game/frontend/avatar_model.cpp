// The player's avatar model and its animations.
#include "frontend/avatar_model.h"

#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"

#include <string>
#include <vector>

namespace grv {

namespace {

// Chooses the player's avatar model from the profile and loads it with the animation clips that
// belong to it. The avatar code and the child or adult choice give a model name, and that one name
// then decides the model path, the clip list and the clip paths. A new model therefore needs an
// entry in the name tables and a clip list that fits it. The lists are function statics, so the
// references returned stay valid after the call.
const std::vector<const char*>& clipsOf(const std::string& model) {
    static const std::vector<const char*> boy = {"walk",   "wait",  "talk_4", "talk_3", "talk_2",
                                                 "talk_1", "stone", "still",  "run",    "round",
                                                 "idle",   "hug",   "relief", "hand"};
    static const std::vector<const char*> girl = {"walk",   "wait",  "talk_4", "talk_3", "talk_2",
                                                  "talk_1", "still", "run",    "round",  "idle",
                                                  "hug",    "hair",  "relief", "hand"};
    static const std::vector<const char*> adult = {"walk",   "turn",   "tilt", "talk_3",
                                                   "talk_2", "talk_1", "sit",  "run",
                                                   "round",  "relief", "idle", "hand"};
    static const std::vector<const char*> hawaii = {"walk",   "turn", "talk_3", "talk_2",
                                                    "talk_1", "sit",  "run",    "round",
                                                    "relief", "idle", "hand"};
    if (model == "npc_boy")
        return boy;
    if (model == "npc_girl")
        return girl;
    if (model == "npc_female_hawaii")
        return hawaii;
    // The remaining five adult models share this list; npc_female_hawaii has its own because it
    // goes without "tilt".
    return adult;
}

} // namespace

const char* avatarModelName(int code, bool adult) {
    static const char* const kChild[] = {"npc_boy",  "npc_boy",  "npc_boy",
                                         "npc_girl", "npc_girl", "npc_girl"};
    static const char* const kAdult[] = {"npc_male",   "npc_male_hawaii",   "npc_male_cowboy",
                                         "npc_female", "npc_female_hawaii", "npc_female_cowgirl"};
    // Both tables have six entries, so this test also keeps the index inside them.
    if (code < 0 || code > 5)
        return nullptr;
    // Code 4 gives "npc_female_hawaii" for an adult and "npc_girl" for a child, as the child table
    // repeats one model for three codes.
    return adult ? kAdult[code] : kChild[code];
}

void loadAvatarModel(ruvo::MOModel*& slot, bool childOnly, bool adultOnly) {
    const ProfileManager& profile = ProfileManager::getInstance();
    // The second feature flag: set once a level with lid 7 or higher is finished.
    const bool grownUp = profile.getUnlockFlag(1) != 0;
    // adultOnly wins if both switches are set.
    const bool adult = adultOnly || (!childOnly && grownUp);
    const char* name = avatarModelName(profile.getAvatar(), adult);
    if (!name)
        return;
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    const std::string model = name;
    // The result goes straight into the slot, so a failed load leaves it null, unlike an unknown
    // avatar code, which returns before this point.
    slot = content.LoadModel("store/models/" + model + ".mob");
    if (!slot)
        return;
    // A clip path looks like store/models/animation/npc_boy_walk.mobsa. A clip that fails to load
    // is skipped and the others are still attached.
    for (const char* clip : clipsOf(model))
        if (ruvo::MOAnimation* animation =
                content.LoadAnimation("store/models/animation/" + model + "_" + clip + ".mobsa"))
            slot->AddAnimation(animation);
}

} // namespace grv
