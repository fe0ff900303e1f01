// grv::Shooting: a flying target (entity type 6) that the player clicks for combometer points.
// Thirteen kinds: birds (0, 1) and a bee (10) flying along animated paths, butterflies (4), an
// owl (8), a tumbleweed (11) and a spider web (12) moving along paths, fruit on a tree (2 apple,
// 3 ashberry), a maple leaf blowing to the ground (9), fish swimming round a home (5, 6) and a
// frog (7). A target glows softly; the first click shows the hit effect and plays "sfx_hit",
// and the target reports itself removed once the effect has played.
//
// A path kind carries a second model whose "process" animation moves a tag; the target rides
// on it. A finished path waits 20 to 59 s (the bee waits first), then flies again shifted by a
// random offset. The owl flies its path once and idles at its end, or flies a landing flight
// to its perch when told.
//
// The level calls updateLogic while the world runs (it takes the frame time), update in its
// draw pass (which consumes that time, so a frozen world stands still), collectPickShapes when
// picking and onClick for a hit. A model whose files are missing is an empty one: it draws
// nothing, and a missing hit effect counts as played. Main thread only.
#pragma once

#include "core/matrix.h"
#include "core/quaternion.h"
#include "core/vector.h"
#include "world/entity.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ruvo {
class MOEmitter;
class MOModel;
class MOTag;
} // namespace ruvo

namespace grv {

enum ShootingKind : std::int32_t {
    SHOOTING_BIRD = 0,
    SHOOTING_SMALL_BIRD = 1,
    SHOOTING_APPLE = 2,
    SHOOTING_ASHBERRY = 3,
    SHOOTING_BUTTERFLY = 4,
    SHOOTING_CARP = 5,
    SHOOTING_SMALL_FISH = 6,
    SHOOTING_FROG = 7,
    SHOOTING_OWL = 8,
    SHOOTING_MAPLE_LEAF = 9,
    SHOOTING_BEE = 10,
    SHOOTING_TUMBLEWEED = 11,
    SHOOTING_WEB = 12,
};

// A butterfly's rotation on its path tag: the fixed turn (pi/2, 0, -pi/2) times the rotation of
// m (Hamilton product, the fixed turn on the left); the translation stays.
void turnLikeButterfly(ruvo::Matrix4f& m);

class Shooting : public Entity {
public:
    static constexpr std::int32_t kKinds = 13;
    static constexpr float kMaxStep = 0.06f; // seconds: a longer frame counts as this
    static constexpr float kLeafCeiling = 500.0f;
    static constexpr float kFishDepth = 55.0f;
    static constexpr float kOwlLandingStep = 9.0f; // units a frame
    static constexpr float kOwlLandingReach = 12.0f;
    static const ruvo::Vector3f kOwlLandingStart;
    static const ruvo::Vector3f kOwlPerch;
    static const ruvo::Vector3f kTutorialTargetSpot;

    // A target of kind 0 to 12; pathName is the owl's path (kind 8 only), such as
    // "game_grand_farm_owl_path".
    explicit Shooting(std::int32_t kind, const char* pathName = nullptr);
    ~Shooting() override;

    // grv::Entity.
    void updateLogic() override;
    void update(bool refreshHud) override;
    ruvo::Vector3f getPosition() const override { return position; }
    void onClick() override;
    void drawPickShape() override;
    void collectPickShapes(std::vector<PickShape>& shapes) override;

    // A fish's centre of wandering: home, position and target all become the point.
    void setHome(float x, float y, float z);
    // The owl's landing flight from behind the field to its perch.
    void startOwlLanding();
    // The tutorial's ashberry at its spot (the landing values matter to owls only).
    void placeTutorialTarget();

    // True for the kinds that ride a tag of a looping or once-played path, the owl aside.
    bool followsPath() const;
    // The path model has stopped: a flight ended (or has not begun, for the bee).
    bool pathFinished() const;
    // The kind's pick radius: 35 for the butterfly and the bee, 70 for the others.
    float pickRadius() const;

    std::unique_ptr<ruvo::MOModel> shootEffect;
    std::unique_ptr<ruvo::MOModel> pathModel; // none for the kinds without a path
    ruvo::MOTag* pathTag = nullptr;           // of pathModel, not owned
    std::int32_t kind = 0;
    ruvo::Matrix4f pathMatrix;
    ruvo::Vector3f pathOffset;
    ruvo::Vector3f position;
    ruvo::Vector3f target;
    ruvo::Vector3f home;
    ruvo::MOEmitter* rangeEmitter = nullptr; // owned through emitters
    float heading = 0.0f;
    float waitTime = 0.0f;
    float glowPhase = 0.0f;
    std::uint8_t hit = 0;
    ruvo::Vector3f landingStart;
    ruvo::Vector3f landingTarget;
    ruvo::Quaternionf landingRotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint8_t landing = 0;
    float frameSeconds = 0.0f;
    std::string pathName; // the owl's, as given

private:
    void drawHitEffect(float dt);
    void flyPath(float dt);
    void hangFruit(float dt);
    void blowLeaf(float dt);
    void swim(float dt);
    void flyLanding();
    void flyOwlPath(float dt);
    // Where the pick sphere sits (see collectPickShapes).
    ruvo::Vector3f pickCentre() const;
    bool givesPickShape() const;
};

} // namespace grv
