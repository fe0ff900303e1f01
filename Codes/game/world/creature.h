// grv::Creature: an animal of a farm level (a chicken, cow, dog, pig, cat or sheep) or a bear
// raiding it, the entity kind of type 3. Its behaviour has two halves: the fixed per-frame
// machinery here (the action step, falling in, walking with a limited turning rate, steering
// that reflects the walk target at the field border and sidesteps other animals, dropping
// products, drawing) and the decisions of the shared AI script "store/scripts/ai/animals.lua",
// which every creature runs in a Lua state of its own and which steers it through the action
// code, the walk target and the event set.
//
// Life: the level constructs the creature with its kind (which fetches the script), calls init
// when it adds it (the level's index, the AI start, the heart, arrival and bear-box effects and
// the kind's sounds), and then runs update from its draw pass every frame and drawGround from
// its ground pass; markRemoved (Die) ends it, and the level deletes it in its next ground pass.
// A creature has no model of its own until the script loads one (tests give it one directly);
// one without a model is neither stepped, steered nor drawn, and the others' collision tests
// and steering pass over it.
//
// The AI bridge (creature_ai.cpp) makes the four Lua calls: "init" when the creature joins the
// level, "process" while it is idle (at most every 300 game ms), "tick" every sixth step and
// "click" when it is clicked; the script answers through the 40 script methods
// (creature_script.cpp), which the class "Creature" offers (bindings/creature_class.h).
// Not here yet: the bear box's clicks, step, drawing and flight; the places they plug into are
// marked.
//
// The target entity (a grass tuft or a creature to walk to) is a non-owning link kept through
// the target's related-object list, so a target deleted first clears it. Main thread only.
#pragma once

#include "core/vector.h"
#include "lua/lua_value.h"
#include "world/entity.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ruvo {
class MOModel;
class Script;
class Texture;
struct Rect;
} // namespace ruvo

namespace grv {

class SceneGamePlay;

// The kind numbers, shared with the profile's uids under which a kind is bought and counted.
enum CreatureKind : std::int32_t {
    CREATURE_CHICKEN = 1,
    CREATURE_COW = 2,
    CREATURE_DOG = 3,
    CREATURE_PIG = 4,
    CREATURE_BEAR = 5,
    CREATURE_CAT = 6,
    CREATURE_SHEEP = 7,
};

// The code the action step runs each frame; the script reads and writes it. 6, 9, 14 and
// anything above 15 do nothing.
enum CreatureAction : std::int32_t {
    CREATURE_IDLE = 0,           // the script decides ("process")
    CREATURE_WALK = 1,           // to target
    CREATURE_WALK_ALT = 2,       // the same
    CREATURE_HOLD = 3,           // stands still
    CREATURE_WAIT_ANIM = 4,      // until the model's animation stops
    CREATURE_EAT = 5,            // to targetEntity, then eats
    CREATURE_PAUSE = 7,          // in its idle pose until the animation stops
    CREATURE_DEAD = 8,           // removed in the same step
    CREATURE_DROP = 10,          // drops a product, then walks to a random point
    CREATURE_WAIT_ANIM_ALT = 11, // as 7
    CREATURE_CAPTURED = 12,      // a boxed bear flying to the storage
    CREATURE_FALLING = 13,       // falling in
    CREATURE_DROP_SLEEP = 15,    // drops a product, then sleeps
};

// The asset name of a kind ("chicken" ... "sheep"), or null outside 1 to 7.
const char* creatureKindName(std::int32_t kind);
// The kind's arrival sound file, or null outside 1 to 7.
const char* creatureArrivalSound(std::int32_t kind);
// The unit vector of v turned about the vertical axis by angle (z 0).
ruvo::Vector3f rotateAboutZ(const ruvo::Vector3f& v, float angle);
// The heading (radians, 0 to 2 pi) that faces a walker at from towards to: the one whose
// facing (sin, -cos) points along to - from. 0 for equal points. The walk turns by it: the
// engine's angleBetweenPoints mirrors every direction off the axes, so a walker turned by it
// would never face its target.
float headingTowards(const ruvo::Vector2f& to, const ruvo::Vector2f& from);

class Creature : public Entity, public IEntityRelatedObjects {
public:
    static constexpr const char* kScriptPath = "store/scripts/ai/animals.lua";
    static constexpr float kStepInterval = 1.0f / 30.0f;
    static constexpr std::int32_t kNoProduct = 8; // a product uid that drops nothing
    static constexpr std::int32_t kDefaultProduct = 518;
    static constexpr float kNearDistance = 100.0f;
    static constexpr float kTurnRate = 1.8f; // radians per second
    static constexpr float kSharpTurnDegrees = 150.0f;
    static constexpr float kFallHeight = 20.0f; // above it a creature falls, whatever its code
    static constexpr float kFallAcceleration = 30.0f;
    static constexpr std::size_t kCrowd = 12;      // no collisions from this many creatures on
    static constexpr std::size_t kBearCompany = 4; // a bear counts beside more than this many
    static constexpr int kSidestepTries = 13;
    static constexpr float kSteerInterval = 0.2f; // seconds between two avoidance runs
    static constexpr float kBearCalmDistance = 200.0f;
    static constexpr float kBearSizeShare = 3.5f;
    static constexpr float kBoxScale = 2.3f;
    static constexpr int kBoxStages = 10;
    static constexpr float kHeartSpinScale = 2.5f;
    static constexpr float kHeartSpinLift = 128.0f;

    // The level's form: the kind, lookAhead drawn (one win::rand), and a new script object of
    // its own from the content manager (not run yet; null, logged, when no state can be made).
    explicit Creature(std::int32_t kind);
    // The script's form ("Creature.new"): exactly one number, the kind, truncated. Sets up the
    // entity part, the empty event set and the kind and nothing else: no script, no stopwatch,
    // no random draw, no asset (the other fields keep their defaults). Throws the binding kit's
    // LuaError for another count and its type mismatch naming "number" for another type.
    explicit Creature(const Diluculum::LuaValueList& params);
    // WARNING "Creature::~Creature()\n"; deletes the stopwatch, the model, the script, the
    // arrival, box, heart-spin and heart-blow models, then empties the event set. The level is
    // not told.
    ~Creature() override;

    // Joins the level: its index from the level's creature counter, the AI start, the heart
    // effects, for a bear the box and its sounds, the kind's sounds, the arrival effect.
    void init(SceneGamePlay* level);
    // The AI start. Without a script: the FATAL_ERROR entry and no AI. Otherwise the script's
    // text runs once (after the game's script globals are installed in its state), then its
    // "init" with the creature; any failure is logged and leaves the creature without a script.
    void doInitAI();

    // grv::Entity.
    // The frame: the action step and the steering (unless frozen), the models advanced and
    // drawn, the heart effects and the emitters. Nothing at all on the goals screen, and
    // nothing without a level.
    void update(bool refreshHud) override;
    // "click" joins the event set, a bear runs its box rules, then the script's "click" with
    // the game channel's last delta; a failing call is only logged.
    void onClick() override;
    // Die.
    void markRemoved() override { Die(); }

    // WARNING "Creature::Die\n", a death sound, action 8, removed.
    void Die();
    // "s1" or "s2" (randomInt 0 to 1: 1 "s1", 0 "s2") unless either is playing; a name the
    // script never loaded is skipped.
    void playDeathSound();
    // The level's ground pass: the shadow.
    void drawGround();
    // Selects the animation, playing and not looping. An animation the model lacks plays
    // nothing (the model is left stopped, so the creature never waits on it).
    void playAnimationOnce(const std::string& name);
    // A new item of productUid thrown backwards from the creature onto the level's field;
    // nothing for 8 or a uid without an item. A first product (326 to 328) then becomes the
    // kind's regular one (301, 305, 303).
    void dropProduct();

    // The action step (unless frozen).
    void process();
    // One walking step; true once within 100 of target.
    bool walkStep();
    // Border reflection and collision avoidance; false when it reflected the target at the
    // border or stopped the creature.
    bool steer();
    // False (nothing changes) within 100 of the point on the ground plane; else action 1 and
    // target = the point.
    bool setWalkTarget(float x, float y, float z);
    // Ground-plane distance to p of 100 or less.
    bool isNear(const ruvo::Vector3f& p) const;
    // The last creature of list (never this one, never one without a model) that overlaps a
    // circle at p of radius r, summing every overlap into penetration when given. None from
    // 12 creatures on. A bear on either side counts the other as a 3.5th of its size farther.
    Creature* findCollidingCreature(const std::vector<Creature*>& list, const ruvo::Vector3f& p,
                                    float r, float* penetration = nullptr) const;
    // Whether the segment p -> q on the ground plane crosses an edge of the field (x = minX,
    // x = maxX, y = minY, y = maxY, in that order; a later crossing overwrites hit and normal).
    static bool crossesFieldBorder(const ruvo::Rect& field, const ruvo::Vector3f& p,
                                   const ruvo::Vector3f& q, ruvo::Vector3f& hit,
                                   ruvo::Vector3f& normal);
    // False only strictly inside.
    static bool isOutsideField(const ruvo::Rect& field, float x, float y);
    // A random point ahead, within 45 degrees of the walk direction.
    ruvo::Vector3f viewPoint() const;

    // The target entity, registered with it so its deletion clears the link.
    void setTargetEntity(Entity* entity);
    Entity* getTargetEntity() const { return targetEntity; }
    // grv::IEntityRelatedObjects: the target is going away.
    void onEntityRemoved() override { targetEntity = nullptr; }

    std::int32_t getKind() const { return kind; }
    bool isBear() const { return kind == CREATURE_BEAR; }
    SceneGamePlay* getScene() const { return scene; }
    // The look-ahead segment: from the position to lookAhead along the target (to = from while
    // action is 7).
    void lookAheadSegment(ruvo::Vector3f& from, ruvo::Vector3f& to) const;
    // Half the model's largest horizontal extent (0 without a model).
    float halfSize() const;

    // --- The script methods (creature_script.cpp) ---------------------------------------
    // Each takes the arguments after self and gives its results; a wrong count raises the
    // binding kit's LuaError with the method's own text, a wrong type its type mismatch. The
    // ones that need a level or a model give their "nothing" results without one.
    using LuaValueList = Diluculum::LuaValueList;
    int luaGetPosition(lua_State* state);
    LuaValueList luaGetType(const LuaValueList& params);
    LuaValueList luaRand(const LuaValueList& params);
    LuaValueList luaGetSpeed(const LuaValueList& params);
    LuaValueList luaSetSpeed(const LuaValueList& params);
    // Also for the null Creature (a block of a creature that is gone), where it does nothing.
    static LuaValueList luaSendEvent(Creature* self, const LuaValueList& params);
    // An empty set throws std::out_of_range, which the class wrapper reports as an unknown
    // exception; nothing is removed.
    LuaValueList luaGetEvent(const LuaValueList& params);
    LuaValueList luaAvailableEvent(const LuaValueList& params);
    LuaValueList luaClearAllEvent(const LuaValueList& params);
    LuaValueList luaSetAction(const LuaValueList& params);
    LuaValueList luaGetAction(const LuaValueList& params);
    LuaValueList luaGetLastAction(const LuaValueList& params);
    LuaValueList luaHandleBonus(const LuaValueList& params);
    LuaValueList luaPickupItem(const LuaValueList& params);
    LuaValueList luaFindItem(const LuaValueList& params);
    LuaValueList luaFindFood(const LuaValueList& params);
    LuaValueList luaAteFood(const LuaValueList& params);
    int luaGetFoodPosition(lua_State* state);
    LuaValueList luaGoTo(const LuaValueList& params);
    LuaValueList luaGoToCreature(const LuaValueList& params);
    LuaValueList luaFindCreature(const LuaValueList& params);
    LuaValueList luaIsPlayAnimation(const LuaValueList& params);
    LuaValueList luaPlayAnim(const LuaValueList& params);
    LuaValueList luaLoadModel(const LuaValueList& params);
    LuaValueList luaLoadAnimation(const LuaValueList& params);
    LuaValueList luaLoadSound3D(const LuaValueList& params);
    LuaValueList luaPlaySound3D(const LuaValueList& params);
    LuaValueList luaSetItemType(const LuaValueList& params);
    LuaValueList luaSetCollisionFilter(const LuaValueList& params);
    LuaValueList luaAddParticleEmitter(const LuaValueList& params);
    LuaValueList luaPartclesPlayAll(const LuaValueList& params);
    LuaValueList luaParticlesPlay(const LuaValueList& params);
    LuaValueList luaCheckPach(const LuaValueList& params);
    int luaRandomViewPoint(lua_State* state);
    LuaValueList luaGetMapPoint(const LuaValueList& params);
    LuaValueList luaFearGetPoint(const LuaValueList& params);
    LuaValueList luaSetSleep(const LuaValueList& params);
    LuaValueList luaHeartCommand(const LuaValueList& params);
    LuaValueList luaFindBonuseCreature(const LuaValueList& params);
    LuaValueList luaGetCollide(const LuaValueList& params);

    std::map<std::string, std::string> events; // each key equals its value
    std::int32_t index = 0;
    std::int32_t kind = 0;
    std::int32_t action = CREATURE_IDLE;
    std::int32_t lastAction = 0; // nothing changes it
    std::int32_t tickFrames = 0;
    float idleClock = 0.0f; // game ms since "process"
    std::uint8_t sleeping = 0;
    float walkClock = 0.0f; // seconds
    float heading = 0.0f;   // radians, 0 to 2 pi
    float flightProgress = 0.0f;
    ruvo::Vector3f flightStart; // where the flight into the storage began
    ruvo::Vector3f target;
    Entity* targetEntity = nullptr; // not owned; see setTargetEntity
    SceneGamePlay* scene = nullptr; // not owned
    ruvo::Vector3f fallVelocity;    // per frame
    std::unique_ptr<ruvo::MOModel> appearModel;
    std::uint8_t appearPlayed = 0;
    std::unique_ptr<ruvo::Script> script;
    std::int32_t mapPoint = 0;
    float walkSpeed = 0.0f; // units per second; 0 until the script's first setSpeed
    float steerClock = 0.0f;
    std::int32_t tickClock = 0; // game ms since "tick"
    std::int32_t productUid = kDefaultProduct;
    float animSpeed = 1.0f;
    ruvo::Texture* shadowTexture = nullptr; // the content manager's
    float shadowSize = 0.0f;
    std::int32_t collisionFilter = 1; // stored for the script; nothing reads it
    float lookAhead = 0.0f;
    ruvo::Vector3f forwardPoint;
    std::unique_ptr<ruvo::MOModel> boxModel; // bears only
    std::int32_t boxStage = 0;
    std::int32_t boxCycle = 0;
    float unwindClock = 0.0f;
    float holdClock = 0.0f;
    std::uint8_t handleBonus = 1;
    std::unique_ptr<ruvo::MOModel> heartBlowModel;
    std::unique_ptr<ruvo::MOModel> heartSpinModel;
    ruvo::Vector3f heartPoint;
    std::uint8_t landed = 0;

private:
    void loadEffects();
    void loadBox();
    // Falling in (step code 13).
    void fall();
    // Actions 10 and 15 once the model has stopped.
    void finishDrop(bool thenSleep);
    // The steering's border reflection with the probe point: true when it reflected target.
    bool reflectAtBorder(const ruvo::Rect& field, const ruvo::Vector3f& from,
                         const ruvo::Vector3f& probe, float h, bool outside);
    // Up to 13 random sidesteps around a collider; false when every try failed (collider then
    // holds the last try's, or none).
    bool trySidesteps(const std::vector<Creature*>& list, const ruvo::Rect& field,
                      const ruvo::Vector3f& from, float h, float reach, bool outside,
                      Creature*& collider);
    // The model drawn twice in the depth tests the creature needs (not-equal, then less), the
    // device's comparison put back.
    void drawModel();
    void drawHearts(float step);
    // The AI bridge: "process" (from the idle step, when more than 300 game ms have passed
    // since the last one; then a full collection of the state) and "tick" (after every step,
    // from the sixth on, never while falling in). A failing call removes the creature.
    void aiProcess();
    void aiTick(std::int32_t stepCode);
    // The bear box (creature_box.cpp): a click's share, false when the click ends at once.
    bool boxClick();
    // The box's stage animation "stage_<n>", once, from its first frame or backwards from
    // its last.
    void playBoxStage(std::int32_t n, bool backwards);
    // Unwinding, the events for the script, and the shakes of a finished box, by the step.
    void boxStep(float step);
    // The bear's fear and the box in its transform, advanced by the step.
    void drawBox(float step);
    // Action 12: into the storage, or gone when it has no room.
    void flyToStorage();
};

} // namespace grv
