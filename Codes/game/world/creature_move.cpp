// The creature's action step and movement: falling in, walking with a limited turning rate,
// the steering that reflects the walk target at the field border and sidesteps other animals,
// the collision test between animals, the field-border test and the random view point.
#include "world/creature.h"

#include "core/device_manager.h"
#include "core/geometry.h"
#include "core/matrix.h"
#include "core/rect.h"
#include "core/timer.h"
#include "gameplay/scene_game_play.h"
#include "resource/mo_mesh.h"
#include "system/system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace grv {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kDegreesPerRadian = 180.0f / kPi;
constexpr float kAppearHeight = 8.0f;   // the arrival effect stands this high under the creature
constexpr float kAppearStart = 50.0f;   // below it the arrival effect starts
constexpr float kLandingSound = 60.0f;  // below it the arrival sound plays
constexpr float kLanded = 5.0f;         // below it the fall ends once the animation has
constexpr float kCollisionPush = 10.0f; // added to the overlap when pushed off a collider
constexpr float kHeadOnDegrees = 30.0f; // below it a pushed creature pauses
constexpr int kViewSpreadDegrees = 45;  // either side of the walk direction
constexpr float kViewSizeDivisor = 1.2f;
constexpr float kViewReach = 5.0f;
constexpr float kDegreeInRadians = 0.0174532925f;

std::int32_t gameDeltaMs() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].delta;
}

// How far a kind looks ahead for the field border and how far it sidesteps a partner, both
// in half sizes.
struct SteerFactors {
    float probe;
    float reach;
};

SteerFactors steerFactors(std::int32_t kind) {
    if (kind == CREATURE_CHICKEN)
        return {2.0f, 8.0f};
    if (kind >= CREATURE_COW && kind <= CREATURE_SHEEP)
        return {1.1f, 3.7f};
    return {1.5f, 1.0f};
}

struct Bounds {
    float minX, minY, maxX, maxY;
};

Bounds boundsOf(const ruvo::Rect& field) {
    return {std::min(field.left, field.right), std::min(field.bottom, field.top),
            std::max(field.left, field.right), std::max(field.bottom, field.top)};
}

float cross(float ax, float ay, float bx, float by) {
    return ax * by - ay * bx;
}

} // namespace

void Creature::lookAheadSegment(ruvo::Vector3f& from, ruvo::Vector3f& to) const {
    from = getPosition();
    to = action == CREATURE_PAUSE ? from : from + (target - from).normalized() * lookAhead;
}

float Creature::halfSize() const {
    return model ? model->getMaxSizeXY() / 2.0f : 0.0f;
}

bool Creature::isNear(const ruvo::Vector3f& p) const {
    const ruvo::Vector3f at = getPosition();
    return ruvo::Vector2f::distance({at.x, at.y}, {p.x, p.y}) <= kNearDistance;
}

bool Creature::setWalkTarget(float x, float y, float z) {
    const ruvo::Vector3f point{x, y, z};
    if (isNear(point))
        return false;
    action = CREATURE_WALK;
    target = point;
    return true;
}

// ---- The action step ------------------------------------------------------------------------

void Creature::process() {
    if (!model)
        return;
    const std::int32_t code = getPosition().z > kFallHeight ? CREATURE_FALLING : action;
    switch (code) {
    case CREATURE_IDLE:
        aiProcess();
        break;
    case CREATURE_WALK:
    case CREATURE_WALK_ALT:
        if (walkStep())
            action = CREATURE_IDLE;
        break;
    case CREATURE_WAIT_ANIM:
        if (!model->playing)
            action = CREATURE_IDLE;
        break;
    case CREATURE_EAT:
        // The tuft or creature may have gone (its deletion clears the link).
        if (!targetEntity) {
            action = CREATURE_IDLE;
            break;
        }
        target = targetEntity->getPosition();
        if (walkStep())
            playAnimationOnce("eat"); // every frame while near; the script ends the meal
        break;
    case CREATURE_PAUSE:
    case CREATURE_WAIT_ANIM_ALT:
        if (!model->playing || !model->currentAnimation)
            action = CREATURE_IDLE;
        break;
    case CREATURE_DEAD:
        removed = 1;
        break;
    case CREATURE_DROP:
    case CREATURE_DROP_SLEEP:
        if (!model->playing)
            finishDrop(code == CREATURE_DROP_SLEEP);
        break;
    case CREATURE_CAPTURED:
        flyToStorage();
        break;
    case CREATURE_FALLING:
        fall();
        break;
    default:
        break;
    }
    idleClock += float(gameDeltaMs());
    ++tickFrames;
    aiTick(code);
}

void Creature::finishDrop(bool thenSleep) {
    dropProduct();
    if (thenSleep) {
        model->SetAnimation("sleep");
        action = CREATURE_IDLE;
        return;
    }
    if (model->SetAnimation("walk")) {
        model->playing = 1;
        model->looping = 1;
        restartModelAnimation(model.get());
    }
    action = CREATURE_WALK;
    if (scene) {
        const ruvo::Vector3f point = scene->getRandomFieldPoint();
        setWalkTarget(point.x, point.y, point.z);
    }
}

void Creature::fall() {
    fallVelocity.z -= kFallAcceleration * getFrameSeconds();
    fallVelocity.x = 0.0f;
    fallVelocity.y = 0.0f;
    ruvo::Vector3f at = getPosition() + fallVelocity; // a per-frame velocity
    if (appearModel)
        appearModel->transform.setTranslation({at.x, at.y, kAppearHeight});
    at.z = std::max(at.z, 0.0f);
    if (at.z < kAppearStart && appearModel && !appearModel->playing && !appearPlayed) {
        appearPlayed = 1;
        appearModel->playAnimation("process");
    }
    setPosition(at.x, at.y, at.z);
    if (at.z < kLandingSound && !landed) {
        if (ruvo::Sound* sound = sounds.getSound("sfx_in"))
            sound->play();
        landed = 1;
        if (isBear())
            if (ruvo::Sound* sound = sounds.getSound("sfx_fall"))
                sound->play();
    }
    if (at.z < kLanded && !model->playing)
        action = CREATURE_IDLE;
    else if (!model->playing && !isBear())
        playAnimationOnce("idle");
}

// ---- Walking --------------------------------------------------------------------------------

bool Creature::walkStep() {
    if (!model)
        return false;
    steer();
    const float dt = float(gameDeltaMs()) / 1000.0f;
    walkClock += dt;
    const ruvo::Vector3f at = getPosition();
    const float toward = headingTowards({target.x, target.y}, {at.x, at.y});
    const float diff = toward - heading;
    const float turn = dt * kTurnRate;
    bool faced = false;
    // A target behind it: an animal turns round on the spot now and then, and otherwise stops
    // a moment in its idle pose; a bear just keeps turning.
    if (std::fabs(diff) * kDegreesPerRadian > kSharpTurnDegrees && !isBear()) {
        if (walkClock > 1.0f) {
            walkClock = 0.0f;
            heading = toward;
            faced = true;
        } else {
            playAnimationOnce("idle");
            action = CREATURE_PAUSE;
        }
    }
    if (!faced) {
        const float size = std::fabs(diff);
        if (size > kPi) // the short way round is the other way
            heading -= std::copysign(std::min(turn, kTwoPi - size), diff);
        else
            heading += std::copysign(std::min(turn, size), diff);
    }
    forwardPoint = at + ruvo::Vector3f{std::sin(heading), -std::cos(heading), 0.0f};
    if (heading < 0.0f)
        heading += kTwoPi;
    else if (heading > kTwoPi)
        heading -= kTwoPi;
    setYaw(model->transform, heading);
    if (isNear(target))
        return true;

    const ruvo::Vector3f facing =
        ruvo::Vector3f{forwardPoint.x - at.x, forwardPoint.y - at.y, 0.0f}.normalized();
    const ruvo::Vector3f move = facing * (walkSpeed * dt);
    const std::vector<Creature*> list = scene ? scene->getCreatures() : std::vector<Creature*>{};
    const bool bearPresent =
        list.size() > kBearCompany && std::any_of(list.begin(), list.end(), [](const Creature* c) {
            return c && c->model && c->isBear();
        });
    const bool crowded = list.size() >= kCrowd;
    const ruvo::Vector3f candidate{at.x + move.x, at.y + move.y, 0.0f};
    float penetration = 0.0f;
    Creature* collider = findCollidingCreature(list, candidate, halfSize(), &penetration);
    if (!collider || bearPresent || crowded) {
        setPosition(at.x + move.x, at.y + move.y, at.z);
        return false;
    }
    // Pushed off the collider by half the overlap, and made to think again.
    const ruvo::Vector3f away =
        (at - collider->getPosition()).normalized() * ((penetration + kCollisionPush) * 0.5f);
    setPosition(at.x + move.x + away.x, at.y + move.y + away.y, at.z);
    action = CREATURE_IDLE;
    ruvo::Vector3f otherFrom, otherTo, ownFrom, ownTo;
    collider->lookAheadSegment(otherFrom, otherTo);
    lookAheadSegment(ownFrom, ownTo);
    const ruvo::Vector3f a = (otherFrom - otherTo).normalized();
    const ruvo::Vector3f b = (candidate - ownTo).normalized();
    // The engine's own angle of b -> a, as the animals were tuned with it (not a heading).
    if (ruvo::angleBetweenPoints({a.x, a.y}, {b.x, b.y}) * kDegreesPerRadian < kHeadOnDegrees &&
        !isBear()) {
        playAnimationOnce("idle");
        action = CREATURE_PAUSE;
    }
    return false;
}

// ---- Steering -------------------------------------------------------------------------------

bool Creature::steer() {
    if (!model || !scene)
        return true;
    const ruvo::Rect field = scene->getFieldBounds();
    ruvo::Vector3f from, to;
    lookAheadSegment(from, to);
    const float h = halfSize();
    const bool outside = isOutsideField(field, from.x, from.y);
    const SteerFactors factors = steerFactors(kind);
    const ruvo::Vector3f probe = from + (to - from).normalized() * (h * factors.probe);

    steerClock += getFrameSeconds();
    const std::vector<Creature*> list = scene->getCreatures();
    const Creature* bear = nullptr;
    for (const Creature* c : list)
        if (c && c->model && c->isBear()) {
            bear = c; // this creature itself counts
            break;
        }
    const float bearDistance = bear ? ruvo::Vector3f::distance(bear->getPosition(), from) : 0.0f;

    // Beside a bear on a busy farm, the animals only keep inside the field.
    if (bear && list.size() > kBearCompany)
        return !reflectAtBorder(field, from, probe, h, outside);

    if (removed || list.size() > kCrowd || steerClock <= kSteerInterval ||
        action == CREATURE_PAUSE || (bearDistance != 0.0f && bearDistance <= kBearCalmDistance))
        return true;
    steerClock = 0.0f;
    if (reflectAtBorder(field, from, probe, h, outside))
        return false;

    Creature* collider = findCollidingCreature(list, from, h);
    if (!collider || collider->isBear())
        return true;
    if (trySidesteps(list, field, from, h, h * factors.reach, outside, collider))
        return true;
    // Hemmed in by another animal: it stops where it is.
    if (action != CREATURE_PAUSE && !sleeping && collider && !collider->isBear() && !isBear()) {
        target = from;
        playAnimationOnce("idle");
        action = CREATURE_PAUSE;
        return false;
    }
    return true;
}

bool Creature::reflectAtBorder(const ruvo::Rect& field, const ruvo::Vector3f& from,
                               const ruvo::Vector3f& probe, float h, bool outside) {
    ruvo::Vector3f hit, normal;
    if (!crossesFieldBorder(field, from, probe, hit, normal) || outside)
        return false;
    const ruvo::Vector3f v = (probe - from).normalized();
    target = hit + ruvo::Vector3f::reflect(v, normal) * (2.0f * h);
    return true;
}

bool Creature::trySidesteps(const std::vector<Creature*>& list, const ruvo::Rect& field,
                            const ruvo::Vector3f& from, float h, float reach, bool outside,
                            Creature*& collider) {
    for (int attempt = 0; attempt < kSidestepTries; ++attempt) {
        // A direction seen from the world origin, not from the creature.
        const ruvo::Vector3f candidate = from + scene->getRandomFieldPoint().normalized() * reach;
        collider = findCollidingCreature(list, candidate, h);
        ruvo::Vector3f hit, normal;
        if (!collider && !crossesFieldBorder(field, from, candidate, hit, normal) && !outside) {
            target = candidate;
            return true;
        }
    }
    return false;
}

Creature* Creature::findCollidingCreature(const std::vector<Creature*>& list,
                                          const ruvo::Vector3f& p, float r,
                                          float* penetration) const {
    if (list.empty() || list.size() >= kCrowd)
        return nullptr;
    Creature* found = nullptr;
    for (Creature* c : list) {
        // One without a model has no size to meet.
        if (!c || c == this || !c->model)
            continue;
        const float size = c->model->getMaxSizeXY();
        float distance = ruvo::Vector3f::distance(p, c->getPosition());
        if (c->isBear() || isBear())
            distance += size / kBearSizeShare;
        if (size + r > distance) {
            found = c;
            if (penetration)
                *penetration += size + r - distance;
        }
    }
    return found;
}

// ---- The field ------------------------------------------------------------------------------

bool Creature::crossesFieldBorder(const ruvo::Rect& field, const ruvo::Vector3f& p,
                                  const ruvo::Vector3f& q, ruvo::Vector3f& hit,
                                  ruvo::Vector3f& normal) {
    const Bounds b = boundsOf(field);
    const ruvo::Vector2f edges[4][2] = {{{b.minX, b.maxY}, {b.minX, b.minY}},
                                        {{b.maxX, b.maxY}, {b.maxX, b.minY}},
                                        {{b.minX, b.minY}, {b.maxX, b.minY}},
                                        {{b.minX, b.maxY}, {b.maxX, b.maxY}}};
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    bool crossed = false;
    for (const auto& edge : edges) {
        const float ex = edge[1].x - edge[0].x;
        const float ey = edge[1].y - edge[0].y;
        const float den = cross(dx, dy, ex, ey);
        if (den == 0.0f)
            continue; // parallel
        const float wx = edge[0].x - p.x;
        const float wy = edge[0].y - p.y;
        const float u = cross(wx, wy, ex, ey) / den; // along p -> q
        const float t = cross(wx, wy, dx, dy) / den; // along the edge
        if (u < 0.0f || u > 1.0f || t < 0.0f || t > 1.0f)
            continue;
        hit = {p.x + u * dx, p.y + u * dy, 0.0f};
        const ruvo::Vector2f e = ruvo::Vector2f{ex, ey}.normalized();
        normal = {e.y, -e.x, 0.0f};
        crossed = true;
    }
    return crossed;
}

bool Creature::isOutsideField(const ruvo::Rect& field, float x, float y) {
    const Bounds b = boundsOf(field);
    return !(b.minX < x && x < b.maxX && b.minY < y && y < b.maxY);
}

ruvo::Vector3f Creature::viewPoint() const {
    ruvo::Vector3f from, to;
    lookAheadSegment(from, to);
    const float k = model ? model->getMaxSizeXY() / kViewSizeDivisor : 0.0f;
    const float angle =
        float(win::rand() % (2 * kViewSpreadDegrees) - kViewSpreadDegrees) * kDegreeInRadians;
    const ruvo::Vector3f p = from + rotateAboutZ(to - from, angle) * (k * kViewReach);
    const Bounds b = boundsOf(scene ? scene->getFieldBounds() : ruvo::Rect{});
    if (b.minX <= p.x && p.x <= b.maxX && b.minY <= p.y && p.y <= b.maxY)
        return p;
    // Outside the field: as far the other way, towards the origin.
    return from - p.normalized() * ruvo::Vector3f::distance(p, from);
}

} // namespace grv
