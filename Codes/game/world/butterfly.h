// grv::Butterfly (entity type 7) and grv::Bird (entity type 8): decorative entities that ride a
// tag moved by a path animation, like the flying targets' path kinds but without glow, hit
// effect or waits. A butterfly's path model is the shared "store/models/butterfly_path", so
// every butterfly advances the one animation; a click takes a butterfly away at once. A bird
// loads nothing and cannot be picked or clicked; nothing gives it a model or a path. The
// owner deletes either. Main thread only.
#pragma once

#include "world/entity.h"

#include <cstdint>
#include <string>

namespace ruvo {
class MOModel;
class MOTag;
} // namespace ruvo

namespace grv {

// What the two share: the tag of pathModel named tagName, looked up again every logic step.
class PathRider : public Entity {
public:
    // Without a path model or a model nothing happens; a tag the path model lacks leaves
    // pathTag none and the model where it is.
    void updateLogic() override;
    // The path by a fifteenth of the device frame time, the model by all of it, then drawn.
    void update(bool refreshHud) override;

    ruvo::MOTag* pathTag = nullptr; // of pathModel
    std::string tagName;
    ruvo::MOModel* pathModel = nullptr; // not owned

protected:
    using Entity::Entity;
    virtual void beforeRender() {}
};

class Butterfly : public PathRider {
public:
    static constexpr float kPickRadius = 70.0f;

    // Butterfly n (1 to 4): "store/models/butterfly_<n>.mob" flapping "fly_<n>" on the tag
    // "butterfly_tag_<n>" of the shared path model.
    explicit Butterfly(std::int32_t n);

    void onClick() override { markRemoved(); }
    void drawPickShape() override;
    void collectPickShapes(std::vector<PickShape>& shapes) override;

protected:
    void beforeRender() override;
};

class Bird : public PathRider {
public:
    Bird() : PathRider(ENTITY_BIRD) {}

    void onClick() override {}
    void drawPickShape() override {}
    void collectPickShapes(std::vector<PickShape>&) override {}
};

} // namespace grv
