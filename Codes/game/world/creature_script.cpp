// The creature's 40 script methods, through which the AI script steers it: positions and
// searches of the level, the action code, the event set, walk targets, the model with its
// animations, sounds, particle emitters and heart effects, and the product it drops.
//
// Several count errors name another method or another count than the one checked; scripts
// have always seen these texts, so they stay as they are. A creature made by Creature.new has
// no level and no model: what needs either gives its "nothing" result there (false, a null
// object, 0, its own position).
#include "world/creature.h"

#include "bindings/creature_class.h"
#include "core/random.h"
#include "core/rect.h"
#include "gameplay/scene_game_play.h"
#include "lua/lua_exceptions.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "script/vector_script.h"
#include "sound/sound.h"
#include "system/system.h"
#include "world/item.h"

#include <algorithm>
#include <stdexcept>

namespace grv {

namespace {

using Diluculum::LuaError;
using Diluculum::LuaUserData;
using Diluculum::LuaValue;
using Diluculum::LuaValueList;
using ruvo::Vector3fClass;

// entityReference writes this name into a block and itemOf compares against it, so both have to go
// on sharing the one constant.
constexpr const char* kEntityClass = "Entity";
constexpr float kSearchReach = 1000.0f; // findBonuseCreature's "nothing found" distance
constexpr float kBearMapDivisor = 1.5f;
constexpr float kMapDivisor = 2.0f;
constexpr float kMapOffset = 150.0f;
constexpr float kMapLift = 10.0f;
constexpr float kBearKeepOff = 100.0f;
constexpr float kShadowMargin = 10.0f;
constexpr const char* kShadowTexture = "store/textures/shadow.";

// Runs as the first statement of its callers, so a wrong count throws before the creature has
// changed. Surplus arguments are refused just like missing ones.
void expectCount(const LuaValueList& params, std::size_t count, const char* text) {
    if (params.size() != count)
        throw LuaError(text);
}

// An item handed to the script: a block of the class "Entity" (no class is registered, so it
// has no methods) carrying the entity's serial, or a null one.
LuaValue entityReference(Entity* entity) {
    // A null entity still yields a block, with serial 0, so a script that unpacks several results
    // finds one in its place.
    return LuaValue(LuaUserData::reference(kEntityClass, entity, entity ? entity->getSerial() : 0));
}

// The item a script's "Entity" block stands for, when it is still alive; null for anything
// else (a null or stale block, a block of another class, a foreign userdata).
Item* itemOf(const LuaValue& value) {
    // luaPickupItem has already made sure that the value is a userdata. The kind and the class
    // name are tested before the object pointer is used as an entity.
    const LuaUserData& data = value.asUserData();
    if (data.getKind() != LuaUserData::REFERENCE || data.getClassName() != kEntityClass)
        return nullptr;
    // The cast gives null both for an entity that is no longer found and for a live one that is
    // not an item, so the caller has a single case to test.
    return dynamic_cast<Item*>(Entity::findLive(data.getObject(), data.getSerial()));
}

// Callers also pass null here, to keep the creature's place in a result list when nothing was
// found.
LuaValue creatureReference(Creature* creature) {
    return CreatureClass::byReference(creature);
}

} // namespace

// Works on the Lua stack directly: it pushes its value itself and returns the number of results,
// unlike the methods that return a value list.
int Creature::luaGetPosition(lua_State* state) {
    Vector3fClass::pushCopy(state, getPosition());
    return 1;
}

LuaValueList Creature::luaGetType(const LuaValueList&) {
    return {kind};
}

// The number is not reduced to a range; a script that wants one has to fold it, as viewPoint does
// with a modulo.
LuaValueList Creature::luaRand(const LuaValueList&) {
    return {win::rand()};
}

LuaValueList Creature::luaGetSpeed(const LuaValueList& params) {
    if (params.empty())
        throw LuaError("Creature::luaSetSpeed() Exactly one parameter was expected.");
    // Scripts see the speed in hundreds of units: a walkSpeed of 40 reads as 0.4.
    return {double(walkSpeed) / 100.0};
}

LuaValueList Creature::luaSetSpeed(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaSetSpeed() Exactly one parameter was expected.");
    // The inverse of the scaling in luaGetSpeed: 0.4 is stored as 40, and walkStep then covers 40
    // units per second of game time.
    walkSpeed = float(params[0].asNumber() * 100.0);
    return {};
}

// Acts on the creature passed as self, and a null one returns quietly before the parameters are
// even counted.
LuaValueList Creature::luaSendEvent(Creature* self, const LuaValueList& params) {
    if (!self)
        return {};
    if (params.empty())
        throw LuaError("Creature::luaSendEvent() Exactly one parameter was expected.");
    // The names before a bad argument stay added.
    for (const LuaValue& param : params) {
        const std::string& name = param.asString();
        // The name serves as key and value alike; luaGetEvent and luaAvailableEvent look only at
        // the key.
        self->events.emplace(name, name);
    }
    return {};
}

// Takes one event out and returns its name. Events leave in the container's own order, not in the
// order they were sent, so a script must not rely on the sequence.
LuaValueList Creature::luaGetEvent(const LuaValueList& params) {
    expectCount(params, 0, "Creature::luaSendEvent() Exactly one parameter was expected.");
    // An empty container raises an error instead of giving an empty result, so the script has to
    // know that an event is waiting before it asks.
    if (events.empty())
        throw std::out_of_range("invalid map/set<T> iterator");
    const auto first = events.begin();
    // The name is copied out first, because erasing the entry destroys the string it holds.
    std::string name = first->first;
    events.erase(first);
    return {std::move(name)};
}

// Only looks: the event stays until luaGetEvent takes it or luaClearAllEvent drops it.
LuaValueList Creature::luaAvailableEvent(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaAvailableEvent() Exactly one parameter was expected.");
    return {events.count(params[0].asString()) != 0};
}

LuaValueList Creature::luaClearAllEvent(const LuaValueList&) {
    events.clear();
    return {};
}

LuaValueList Creature::luaSetAction(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaSetAction() Exactly one parameter was expected.");
    // The code is stored unchecked and takes effect when process() next switches on it. An unknown
    // code reaches the default branch there, and above kFallHeight the creature falls whatever is
    // set here.
    action = params[0].asInteger();
    return {};
}

LuaValueList Creature::luaGetAction(const LuaValueList& params) {
    if (params.size() == 1)
        throw LuaError("Creature::luaGetAction() Exactly one parameter was expected.");
    return {action};
}

LuaValueList Creature::luaGetLastAction(const LuaValueList& params) {
    if (params.size() == 1)
        throw LuaError("Creature::luaGetAction() Exactly one parameter was expected.");
    return {lastAction};
}

// Reads the flag without parameters and sets it with one. The flag decides whether
// luaFindBonuseCreature may return this creature.
LuaValueList Creature::luaHandleBonus(const LuaValueList& params) {
    if (params.empty())
        return {handleBonus != 0};
    handleBonus = params[0].asBoolean() ? 1 : 0;
    return {};
}

LuaValueList Creature::luaPickupItem(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaPickupItem() Exactly one parameter was expected.");
    // A value that is no userdata is a mistake in the script and throws, whereas an item that has
    // gone since the script found it is an ordinary false further down.
    if (params[0].type() != LUA_TUSERDATA)
        throw Diluculum::TypeMismatchError("userdata", params[0].typeName());
    Item* item = itemOf(params[0]);
    if (!item || !scene)
        return {false};
    scene->pickUpItem(item);
    return {true};
}

LuaValueList Creature::luaFindItem(const LuaValueList&) {
    Item* item = scene ? scene->findNearestItem(getPosition()) : nullptr;
    // All three results are present even when nothing was found, with a default position and a
    // null block, so the flag has to be tested first.
    return {item != nullptr, Vector3fClass::byCopy(item ? item->getPosition() : ruvo::Vector3f{}),
            entityReference(item)};
}

LuaValueList Creature::luaFindFood(const LuaValueList&) {
    if (!scene)
        return {false};
    Item* tuft = scene->findNearestGrass(getPosition());
    // CREATURE_EAT in process() walks to this linked entity. A failed search passes null on as
    // well, so that the creature does not keep heading for its former target.
    setTargetEntity(tuft);
    return {tuft != nullptr};
}

LuaValueList Creature::luaAteFood(const LuaValueList& params) {
    expectCount(params, 0, "Creature::luaAteFood() Exactly one parameter was expected.");
    // The tuft is searched afresh from where the creature stands and not taken from targetEntity,
    // so it is the nearest one now that gets eaten.
    if (scene)
        if (Item* tuft = scene->findNearestGrass(getPosition()))
            tuft->consume(ITEM_REMOVAL_EATEN, false);
    return {};
}

int Creature::luaGetFoodPosition(lua_State* state) {
    // Without an uneaten tuft the creature's own position: the script then walks nowhere.
    ruvo::Vector3f at = getPosition();
    if (scene)
        if (Item* tuft = scene->findNearestGrass(at))
            at = tuft->getPosition();
    Vector3fClass::pushCopy(state, at);
    return 1;
}

// setWalkTarget ignores a point within kNearDistance and leaves action and target as they were;
// the script is not told.
LuaValueList Creature::luaGoTo(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaGoTo() Exactly one parameter was expected.");
    const ruvo::Vector3f point = *Vector3fClass::objectFrom(params[0]);
    if (model)
        setWalkTarget(point.x, point.y, point.z);
    return {};
}

LuaValueList Creature::luaGoToCreature(const LuaValueList& params) {
    if (params.empty())
        throw LuaError("Creature::luaGoToCreature() Exactly one parameter was expected.");
    const Creature* other = CreatureClass::objectFrom(params[0]);
    ruvo::Vector3f point = other->getPosition();
    // The optional second number shifts the destination along y, so that a script can have the
    // creature stop beside the other one. For a bear the shift comes before the distance is
    // measured.
    if (params.size() >= 2)
        point.y += float(params[1].asInteger());
    const bool towardsBear = other->isBear();
    if (!model)
        return {};
    if (towardsBear) {
        // 100 short of the bear on the line to it (behind this one when the bear is nearer).
        const ruvo::Vector3f at = getPosition();
        const float d = ruvo::Vector3f::distance(at, point);
        // At a distance of 250 it walks 150 towards the bear; at 60 the factor is -40, and it
        // backs off by 40.
        point = at + (point - at).normalized() * (d - kBearKeepOff);
    }
    setWalkTarget(point.x, point.y, point.z);
    return {};
}

LuaValueList Creature::luaFindCreature(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaFindCreature() Exactly one parameter was expected.");
    const std::int32_t wanted = params[0].asInteger();
    if (!scene)
        return {false, creatureReference(nullptr), 0};
    const ruvo::Vector3f at = getPosition();
    Creature* found = scene->findNearestCreature(at, wanted);
    // The creature found also becomes the linked target, and a failed search passes null. The
    // distance is then 0, so only the flag tells a miss from a meeting.
    setTargetEntity(found);
    const float distance = found ? ruvo::Vector3f::distance(at, found->getPosition()) : 0.0f;
    return {found != nullptr, creatureReference(found), distance};
}

LuaValueList Creature::luaIsPlayAnimation(const LuaValueList&) {
    return {model && model->playing != 0};
}

LuaValueList Creature::luaPlayAnim(const LuaValueList& params) {
    expectCount(params, 3, "Creature::luaPlayAnim() Exactly one parameter was expected.");
    const std::string& name = params[0].asString();
    const bool running = params[1].asBoolean();
    const std::int32_t once = params[2].asInteger();
    if (!model || !model->SetAnimation(name))
        return {false};
    model->playing = running ? 1 : 0;
    // The third parameter is inverted here: 0 makes the animation loop, any other number plays it
    // once. Both flags stay untouched when the name is not accepted.
    model->looping = once == 0 ? 1 : 0;
    return {true};
}

LuaValueList Creature::luaLoadModel(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaLoadModel() Exactly one parameter was expected.");
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    ruvo::MOModel* loaded = content.LoadModel(params[0].asString());
    if (!loaded)
        return {}; // the content manager has logged it; the creature keeps what it had
    // The creature owns only this instance; the loaded model stays with the content manager and
    // must not be freed here.
    std::unique_ptr<ruvo::MOModel> instance(ruvo::MOModel::createInstance(loaded));
    // Emitters follow tags of the model they were made on: move them to the new one first.
    for (auto& [name, object] : emitters)
        if (object && object->model == model.get()) {
            // The tag is looked up again by name in the new model, while an emitter without a tag
            // stays without one.
            object->tag = object->tag ? instance->getTag(object->tag->name) : nullptr;
            object->model = instance.get();
        }
    // The assignment destroys the old model, so no emitter may still point to it by now.
    model = std::move(instance);
    shadowSize = model->getMaxSize() + kShadowMargin;
    shadowTexture = content.LoadTexture2D(kShadowTexture);
    return {};
}

// False stands for a missing model only, so the script has to call luaLoadModel first.
LuaValueList Creature::luaLoadAnimation(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaLoadAnimation() Exactly one parameter was expected.");
    if (!model)
        return {false};
    if (ruvo::MOAnimation* animation =
            ruvo::ContentManager::getInstance().LoadAnimation(params[0].asString()))
        model->AddAnimation(animation);
    return {true};
}

LuaValueList Creature::luaLoadSound3D(const LuaValueList& params) {
    expectCount(params, 2, "Creature::luaLoadSound3D() Exactly one parameter was expected.");
    // The file comes first in the parameters and the name second. fall() asks for the names
    // "sfx_in" and, for a bear, "sfx_fall", so the script has to load the arrival sounds under
    // these.
    const std::string& name = params[1].asString(); // the name is checked first
    const std::string& file = params[0].asString();
    sounds.LoadSound(file.c_str(), name.c_str());
    return {};
}

LuaValueList Creature::luaPlaySound3D(const LuaValueList& params) {
    if (params.empty())
        throw LuaError("Creature::luaPlaySound3D() Exactly one parameter was expected.");
    ruvo::Sound* sound = sounds.getSound(params[0].asString());
    // A sound that is still playing is neither restarted nor changed in volume.
    if (!sound || sound->isPlaying())
        return {};
    sound->play();
    // Only now is the volume looked at: a bad one fails after the sound has started.
    if (params.size() == 2)
        sound->setVolume(float(params[1].asNumber()));
    return {};
}

LuaValueList Creature::luaSetItemType(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaSetItemType() Exactly one parameter was expected.");
    productUid = params[0].asInteger();
    return {};
}

LuaValueList Creature::luaSetCollisionFilter(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaSetCollisionFilter() Exactly one parameter was expected.");
    collisionFilter = params[0].asInteger();
    return {};
}

LuaValueList Creature::luaAddParticleEmitter(const LuaValueList& params) {
    expectCount(params, 3, "Creature::luaAddParticleEmitter() Exactly two parameter was expected.");
    if (!model)
        throw LuaError("Creature::luaAddParticleEmitter() Model not loaded.");
    const std::string& name = params[0].asString();
    const std::string& tag = params[1].asString();
    const std::string& effect = params[2].asString();
    if (emitters.count(name))
        return {}; // the one made first stays
    // The emitter is tied to the current model by a plain pointer, which is why luaLoadModel has
    // to redirect it when the model is replaced.
    auto* emitter = new ruvo::MOEmitter(model.get(), tag);
    emitter->setParticlesEffectName(effect);
    emitter->setMode(1);
    emitter->setEnabled(true);
    emitters[name] = emitter;
    return {};
}

LuaValueList Creature::luaPartclesPlayAll(const LuaValueList& params) {
    expectCount(params, 0, "Creature::luaPartclesPlayAll() Exactly two parameter was expected.");
    ruvo::enableAllEmitters(emitters);
    return {};
}

LuaValueList Creature::luaParticlesPlay(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaAddParticleEmitter() Exactly 3 parameter was expected.");
    const auto found = emitters.find(params[0].asString());
    // An unknown name, or an object that is not an emitter, is passed over without an error.
    if (found != emitters.end())
        if (auto* emitter = dynamic_cast<ruvo::MOEmitter*>(found->second))
            emitter->setEnabled(true);
    return {};
}

LuaValueList Creature::luaCheckPach(const LuaValueList&) {
    // False means that the border turned the target or that the creature paused, hemmed in. True
    // also covers a sidestep that changed the target, and calls where steer() skipped its check. A
    // call here adds a frame's time to steerClock, so it brings the next check nearer.
    return {steer()};
}

int Creature::luaRandomViewPoint(lua_State* state) {
    // Without a level or a model there is nowhere to look: the own position.
    Vector3fClass::pushCopy(state, scene && model ? viewPoint() : getPosition());
    return 1;
}

// Has three forms: without parameters it returns the remembered corner, with one it returns a
// point near that corner, and with more it returns nothing.
LuaValueList Creature::luaGetMapPoint(const LuaValueList& params) {
    if (params.empty())
        return {mapPoint};
    if (params.size() > 1)
        return {};
    const std::int32_t corner = params[0].asInteger();
    const float divisor = isBear() ? kBearMapDivisor : kMapDivisor;
    // Only a bear remembers its corner, and it does so even when there is no level to compute a
    // point in.
    if (isBear())
        mapPoint = corner;
    if (!scene)
        return {Vector3fClass::byCopy(ruvo::Vector3f{})};
    const ruvo::Rect field = scene->getFieldBounds();
    const float ox = randomFloat(kMapOffset, -kMapOffset);
    const float oy = randomFloat(kMapOffset, -kMapOffset);
    // The sides of the rectangle may come in either order, so they are sorted before the corners
    // are named.
    const float minX = std::min(field.left, field.right), maxX = std::max(field.left, field.right);
    const float minY = std::min(field.bottom, field.top), maxY = std::max(field.bottom, field.top);
    ruvo::Vector3f point;
    switch (corner) {
    case 1:
        point = {minX, maxY, kMapLift};
        break;
    case 2:
        point = {maxX, maxY, kMapLift};
        break;
    case 3:
        point = {minX, minY, kMapLift};
        break;
    case 4:
        point = {maxX, minY, kMapLift};
        break;
    default:
        break;
    }
    // Pulls the corner towards the world origin: an x of 600 becomes 300, or 400 for a bear,
    // before the random offset is added. The height is divided too, so a corner point ends at 10 /
    // 2 + 10 = 15.
    point = point / divisor;
    return {Vector3fClass::byCopy(point + ruvo::Vector3f{ox, oy, kMapLift})};
}

LuaValueList Creature::luaFearGetPoint(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaSetCollisionFilter() Exactly one parameter was expected.");
    return {};
}

LuaValueList Creature::luaSetSleep(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaSetSleep() Exactly one parameter was expected.");
    // Sets the flag alone, not the action or the animation. steer() reads it: a sleeping creature
    // that is hemmed in is not sent into its pause.
    sleeping = params[0].asBoolean() ? 1 : 0;
    return {};
}

LuaValueList Creature::luaHeartCommand(const LuaValueList& params) {
    if (params.empty())
        throw LuaError("Creature::luaHeartCommand() Exactly one parameter was expected.");
    const std::int32_t mode = params[0].asInteger();
    // Any other mode starts no effect, but a point given with it is still stored.
    ruvo::MOModel* heart = mode == 0   ? heartBlowModel.get()
                           : mode == 1 ? heartSpinModel.get()
                                       : nullptr;
    if (heart && heart->SetAnimation("process"))
        heart->playing = 1;
    // The point is looked at only now: a bad one fails after the effect has started.
    if (params.size() >= 2)
        heartPoint = *Vector3fClass::objectFrom(params[1]);
    return {};
}

LuaValueList Creature::luaFindBonuseCreature(const LuaValueList& params) {
    expectCount(params, 1, "Creature::luaFindBonuseCreature() Exactly one parameter was expected.");
    const std::int32_t wanted = params[0].asInteger();
    // Serves as the search limit and as the distance reported on a miss: a creature exactly 1000
    // away is not found, and the script then gets 1000 rather than the 0 of luaFindCreature.
    float best = kSearchReach;
    Creature* found = nullptr;
    if (scene) {
        const ruvo::Vector3f at = getPosition();
        // The caller itself counts when it is of the kind.
        for (Creature* creature : scene->getCreatures()) {
            if (!creature || creature->kind != wanted)
                continue;
            const float d = ruvo::Vector3f::distance(creature->getPosition(), at);
            // The strict comparison keeps the first of two equally near creatures.
            if (d < best && creature->handleBonus) {
                best = d;
                found = creature;
            }
        }
    }
    setTargetEntity(found);
    return {found != nullptr, creatureReference(found), best};
}

LuaValueList Creature::luaGetCollide(const LuaValueList&) {
    if (!scene || !model)
        return {false, creatureReference(nullptr), 0};
    float penetration = 0.0f;
    // Passes the full size where walkStep and steer pass half, so contact is reported earlier:
    // with no bear involved, two animals of size 40 meet below 80 here and below 60 there. At a
    // distance of 70 the overlap is 10. Overlaps of several colliders add up, while the creature
    // returned is the last one in the list.
    Creature* found = findCollidingCreature(scene->getCreatures(), getPosition(),
                                            model->getMaxSizeXY(), &penetration);
    return {found != nullptr, creatureReference(found), penetration};
}

} // namespace grv
