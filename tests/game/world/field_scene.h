// A field for item tests on the scene harness: a 3-D scene that holds items and drives them as
// the level does (each frame the step unless the world is frozen, then the ground pass and the
// draw pass), deleting an item once it is removed and writing down how it went.
#pragma once

#include "game/support/scene_harness.h"
#include "gameplay/game_status.h"
#include "world/item.h"

#include <memory>
#include <vector>

namespace fieldtest {

// A removed item as the level reads it before deleting it.
struct Gone {
    std::int32_t uid = 0;
    std::int32_t reason = -1;
    int frame = 0; // the harness frame whose step removed it
    ruvo::Vector3f position;
};

class FieldScene : public grv::SceneGame {
public:
    using SceneGame::SceneGame;

    grv::Item& add(std::unique_ptr<grv::Item> item) {
        items.push_back(std::move(item));
        return *items.back();
    }
    // The item of uid still on the field, or null.
    grv::Item* find(std::int32_t uid) const {
        for (const std::unique_ptr<grv::Item>& item : items)
            if (item->uid == uid)
                return item.get();
        return nullptr;
    }

    void update() override {
        ++frames;
        if (isWorldFrozenStatus())
            return;
        for (const std::unique_ptr<grv::Item>& item : items)
            item->step();
        std::erase_if(items, [this](const std::unique_ptr<grv::Item>& item) {
            if (!item->isRemoved())
                return false;
            gone.push_back({item->uid, item->getRemovalReason(), frames, item->getPosition()});
            return true;
        });
    }
    void renderWorld(bool groundPass, bool drawPass) override {
        if (groundPass)
            for (const std::unique_ptr<grv::Item>& item : items)
                item->drawGround();
        if (drawPass)
            for (const std::unique_ptr<grv::Item>& item : items)
                item->update(false);
    }

    std::vector<std::unique_ptr<grv::Item>> items;
    std::vector<Gone> gone;
    int frames = 0;
};

} // namespace fieldtest
