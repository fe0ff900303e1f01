// The flying target: construction and the tutorial's placements.
#include "world/shooting.h"

namespace grv {

namespace {

const ruvo::Vector3f kOwlLandingStart{1400.0f, 489.0f, 230.0f};
const ruvo::Vector3f kTutorialTargetSpot{843.0f, 230.0f, 160.0f};
const ruvo::Vector3f kOwlPerch{836.0f, -71.5f, 117.5f};

} // namespace

Shooting::Shooting(std::int32_t kind_, const char* pathName_)
    : Entity(ENTITY_SHOOTING), kind(kind_), pathName(pathName_ ? pathName_ : "") {}

void Shooting::startOwlLanding() {
    landingStart = kOwlLandingStart;
    landingTarget = kOwlPerch;
    landing = 1;
    setPosition(landingStart.x, landingStart.y, landingStart.z);
}

void Shooting::placeTutorialTarget() {
    landingStart = kTutorialTargetSpot;
    position = landingStart;
    landingTarget = kOwlPerch;
    landing = 1;
    setPosition(landingStart.x, landingStart.y, landingStart.z);
}

} // namespace grv
