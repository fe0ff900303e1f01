// The farm level's pick: once every drawn frame, after the world pass, the ray through the
// pointer is tested against the pick spheres of the field in a fixed order, and the first
// sphere it meets names what a click would act on (hoveredId). The order, not the distance,
// decides: a bear stands in front of everything, a place's tag behind everything.
#include "gameplay/scene_game_play.h"

#include "core/device_manager.h"
#include "core/matrix.h"
#include "graphics/renderer.h"
#include "profile/farm_kinds.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"

#include <vector>

namespace grv {

namespace {

// These three tables are read with the same side number, 0 for the car and 1 for the plane, so
// their entries must stay in the same order as the models in vehicleModel.
const char* const kPlaceTags[SceneGamePlay::kTransportCount] = {"tag_car", "tag_plane"};
const std::int32_t kFigureIds[SceneGamePlay::kTransportCount] = {kPickCar, kPickPlane};
const std::int32_t kPlaceIds[SceneGamePlay::kTransportCount] = {kPickCarPlace, kPickPlanePlace};

} // namespace

// A tag held in vehicleTags wins over the one of the location model. Null means the side is out of
// range, or there is neither such a tag nor a location to search; both the pick and drawVehicle
// check for it.
ruvo::MOTag* SceneGamePlay::placeTag(std::size_t side) const {
    if (side >= std::size_t(kTransportCount))
        return nullptr;
    if (vehicleTags[side])
        return vehicleTags[side];
    return locationModel ? locationModel->getTag(kPlaceTags[side]) : nullptr;
}

ruvo::MOModel* SceneGamePlay::vehicleModel(std::size_t side) const {
    return side == 0 ? carModel.get() : side == 1 ? planeModel.get() : nullptr;
}

void SceneGamePlay::renderOverlay() {
    pickEntityUnderPointer();
}

void SceneGamePlay::pickEntityUnderPointer() {
    ruvo::Renderer* r = ruvo::DeviceManager::getInstance().getRenderer();
    if (!r)
        return;
    // The world matrix is made the identity before unprojecting, so that the two points come out
    // in world space, where the spheres are. The caller's matrix is put back by the pop.
    const ruvo::Matrix4f identity;
    r->pushMatrix();
    r->setMatrix(ruvo::MATRIX_WORLD, identity.m);
    const float x = float(pointerX);
    const float y = float(pointerY);
    ruvo::Vector3f nearPoint, farPoint;
    // The same pixel is taken at depth 0 and at depth 1; the line from the first point to the
    // second is the ray.
    r->unprojectPoint(nearPoint, {x, y, 0.0f});
    r->unprojectPoint(farPoint, {x, y, 1.0f});

    // The order of pushing is the priority, so moving one of these loops changes what wins where
    // spheres overlap: bears, critters, items, buildings, figures, places.
    std::vector<PickShape> shapes;
    for (const std::unique_ptr<Creature>& creature : creatures)
        if (creature->isBear())
            creature->collectPickShapes(shapes);
    for (const std::unique_ptr<Entity>& critter : critters)
        critter->collectPickShapes(shapes);
    // Grass is left out, so it cannot hide a building or a place behind it from the pointer.
    for (const std::unique_ptr<Item>& item : items)
        if (item->uid != kGrassUid)
            item->collectPickShapes(shapes);
    for (const std::unique_ptr<Building>& building : buildings)
        building->collectPickShapes(shapes);
    const std::int32_t index = ProfileManager::getInstance().getCurrentLevelIndex();
    // The same range of levels for which drawFigures draws nothing; the two tests must agree, or a
    // figure nobody sees could be picked.
    if (index < kNoFiguresFirst || index > kNoFiguresLast)
        for (std::size_t side = 0; side < std::size_t(kTransportCount); ++side)
            if (const ruvo::MOModel* figure = npcModels[side]) {
                const float radius = figure->getMaxSizeXY();
                const ruvo::Vector3f at = figure->transform.getTranslation();
                // The centre is lifted by the radius so that the sphere stands on the figure's
                // position: radius 40 at height 0 puts the centre at 40 and covers 0 to 80.
                shapes.push_back({radius, at.x, at.y, at.z + radius, kFigureIds[side]});
            }
    // A place counts only while its vehicle model exists, even if the tag is there.
    for (std::size_t side = 0; side < std::size_t(kTransportCount); ++side)
        if (const ruvo::MOTag* tag = vehicleModel(side) ? placeTag(side) : nullptr)
            shapes.push_back({kPlacePickRadius, tag->position.x, tag->position.y, tag->position.z,
                              kPlaceIds[side]});

    r->setMatrix(ruvo::MATRIX_WORLD, identity.m);
    r->popMatrix();

    const ruvo::Vector3f direction = (farPoint - nearPoint).normalized();
    // Cleared first, so a pointer over nothing ends with kPickNothing. When there is no renderer
    // the method has already returned and the earlier pick stands.
    hoveredId = kPickNothing;
    for (const PickShape& shape : shapes)
        if (intersectPickSphere(direction, nearPoint, shape) > 0.0f) {
            hoveredId = shape.id;
            return;
        }
}

} // namespace grv
