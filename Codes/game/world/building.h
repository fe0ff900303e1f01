// grv::Building: one building on a numbered building slot of a farm level: the well, the
// storage, one of fifteen workshops, or an empty slot where that kind can be bought. It is
// dressed for a kind and level by setup (model, "process" animation, name key, working sound,
// the storage's box places), re-dressed when it is bought or upgraded, queues the assets of a
// level ahead of need, and gives the level its pick sphere and its ground decals.
//
// A built building works in cycles (building_production.cpp): activate takes its inputs from
// the storage, which fly in; when the time has run the products drop out one by one onto the
// field. The well refills the level's water over its cycle instead, and at level 4 is a pump
// that plants grass for coins; the storage shows its fill as boxes.
//
// A model prototype is shared by every building showing that kind and level, so a re-dressing
// releases the old level's prototype from the content manager only when no other building
// still shows it. Main thread only.
#pragma once

#include "world/building_kinds.h"
#include "world/entity.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvo {
class MOModel;
class Texture;
namespace GUI {
class ProgressBar;
} // namespace GUI
} // namespace ruvo

namespace grv {

class SceneGamePlay;

// An input on its way from the storage into a building.
struct InputFlight {
    float t = 0.0f;
    float startX = 0.0f, startY = 0.0f, startZ = 0.0f;
    float endX = 0.0f, endY = 0.0f, endZ = 0.0f;
    std::int32_t itemUid = 0;
    std::unique_ptr<ruvo::MOModel> model;
};

class Building : public Entity {
public:
    static constexpr std::int32_t kItemUidCount = 518;
    static constexpr float kStepInterval = 0.03333f;
    static constexpr float kStorageScaleAtLevel3 = 0.85f;
    static constexpr float kAuraMargin = 10.0f;
    static constexpr float kShadowFactor = 1.5f;
    static constexpr float kTimeDivisor = 1.5f;
    static constexpr float kFirstPoseStep = 0.0001f;

    // What a dressing may touch outside the building. The level loading builds every kind of
    // every slot once only to fill the content caches: that form leaves the profile alone.
    enum class Use { Play, CacheFill };

    // The script's form: type 1, an empty name key, no model, never dressed.
    Building();
    // A building of uid at level on slot, dressed (an empty slot is always at level 1).
    Building(std::int32_t uid, std::int32_t level, std::int32_t slot, Use use = Use::Play);
    ~Building() override;

    // Dresses the building for a kind and level; an upgrade with the upgrade effect at hand is
    // deferred (swapPending) until the effect has played far enough.
    void setup(std::int32_t uid, std::int32_t level);
    // Queues the model and animation (and the textures named for them) of a kind and level,
    // then the two board layouts, for the content manager's preload thread.
    static void preloadLevelAssets(std::int32_t uid, std::int32_t level);

    // The model's rotation block from a quaternion, scaled by 2 / |q|^2 (none for a zero q).
    void setRotation(float x, float y, float z, float w);
    void setScene(SceneGamePlay* value) { scene = value; }
    void setProgressBar(ruvo::GUI::ProgressBar* bar) { progressBar = bar; }

    // What activate answers.
    enum Activation : std::int32_t {
        ACTIVATE_STARTED = 0, // or the pump switched
        ACTIVATE_NO_MONEY = 1,
        ACTIVATE_NO_FIRST = 2,
        ACTIVATE_NO_SECOND = 3,
        ACTIVATE_NO_INPUTS = 4,
        ACTIVATE_REFUSED = 5, // an empty slot, or a cycle running
    };
    static constexpr std::int32_t kWellCost = 15; // coins a start of the well, levels 1 to 3
    static constexpr std::int32_t kPumpCost = 2;  // coins a second of the pump
    static constexpr std::uint32_t kPumpIntervalMs = 1000;
    static constexpr std::uint32_t kDropIntervalMs = 200;
    static constexpr float kFlightStagger = 0.06f;
    static constexpr float kFlightArc = 300.0f;
    static constexpr float kMostFlightStep = 1.0f / 45.0f; // seconds
    static constexpr std::int32_t kEffectSwapFrame = 30;
    static constexpr std::uint32_t kTutorialMixerMs = 4000;
    static constexpr std::uint32_t kMixerMs = 13333;

    // The start of a cycle when the player (or the tutorial) clicks the building: takes the
    // inputs (they fly in from the storage) and starts the clock; the pump is switched on or
    // off instead. Answers an Activation.
    std::int32_t activate();
    // A running cycle ends at the next production step (true); false when idle.
    bool finishCycle();
    // Drops, input flights and the cycle, every frame the world is not frozen.
    void stepProduction();
    // The HUD bar's percent, and for the workshops its visibility (shown while producing).
    void refreshProgressBar();
    // Boxes a storage at level shows at fill (used / room): 4 at level 1, 8 above; box n
    // from fill >= n / count, the first one also whenever anything is stored.
    static std::int32_t storageBoxesShown(std::int32_t level, float fill, bool anythingStored);
    // The water the well holds at its level (1 at the pump); 0 for other kinds.
    std::int32_t capacity() const;
    bool isWell() const;
    bool isStorage() const;

    void update(bool refreshHud) override;
    bool isPlaceholder() const override { return emptySlot != 0; }
    // Only with a model that has a mesh.
    void setPickable(bool value, std::int32_t id) override;
    void drawPickShape() override;
    void collectPickShapes(std::vector<PickShape>& shapes) override;

    // The level's draw pass, before update, while the world is not frozen: the model's
    // animation moves on by the frame time (twice that while fast).
    void advanceAnimation();
    // The level's ground pass: the shadow, and the progress ring while producing.
    void drawGround();

    // The production-time reductions of collection effects 5 (the crafts lose 30 %), 8 (the
    // foods lose 30 %) and 9 (every kind loses 2000 ms), each once a dressing.
    void applyCraftBoost();
    void applyFoodBoost();
    void applyTimeBonus();
    // The level's timed production boost: speedUp halves productionTime (truncated) and sets
    // fast, unless fast is set already; slowDown doubles it back and clears fast, when set.
    void speedUp();
    void slowDown();

    std::u16string nameKey;
    std::uint8_t fast = 0;
    std::uint8_t level = 1;
    std::uint8_t slot = 0;
    std::int32_t uid = 0;
    std::uint8_t emptySlot = 0;
    std::uint8_t placed = 0;
    std::uint8_t showGround = 0;
    std::uint8_t animated = 0;
    std::uint8_t craftBoost = 0;
    std::uint8_t foodBoost = 0;
    std::uint8_t timeBonus = 0;
    SceneGamePlay* scene = nullptr; // not owned, not used yet
    std::uint8_t producing = 0;
    std::uint32_t productionTime = 0;  // ms
    std::uint32_t productionStart = 0; // game time, ms
    std::int32_t input1 = 0;
    std::int32_t input2 = 0;
    std::int32_t output = 0;
    std::array<std::int32_t, kItemUidCount> outputPerCycle{};
    std::array<std::int32_t, kItemUidCount> inputPerCycle{};
    std::int32_t cycleUnits = 0;
    std::int32_t cost = 0;
    ruvo::Texture* shadowTexture = nullptr;
    ruvo::Texture* auraTexture = nullptr;
    float auraSize = 0.0f;
    ruvo::GUI::ProgressBar* progressBar = nullptr; // not owned
    std::uint8_t pendingDrops = 0;
    std::int32_t dropUid = 0;
    std::uint32_t lastDropTime = 0;
    std::unique_ptr<ruvo::MOModel> boxModel;
    std::unique_ptr<ruvo::MOModel> storageTagModel;
    std::unique_ptr<ruvo::MOModel> buyEffect;
    std::unique_ptr<ruvo::MOModel> upgradeEffect;
    std::uint8_t swapPending = 0;
    std::uint8_t pendingLevel = 0;
    std::int32_t pendingUid = 0;
    std::int32_t waterProduced = 0;
    std::uint8_t pumpOn = 0;
    std::uint32_t lastPumpTime = 0;
    std::vector<InputFlight> flights;

private:
    // The new model of a kind at a level in place of the old one; the old level's prototype
    // is released when releasable and no other building shows it.
    void replaceModel(const BuildingKind& kind, ruvo::MOModel* releasable);
    void restartProcess();
    // The inputs, output, amounts, time and cost of the kind at the level.
    void setProductionParameters();
    // The cycle's end and the pump's stop: the model stands, the emitters and sound stop.
    void stopWorking();
    void startFlights(std::int32_t uid, std::int32_t units);
    void stepFlights();
    void stepCycle();
    void stepPump();
    void applyMixerTime();
    void drawStorageBoxes();
    void drawBuyEffect();
    void drawUpgradeEffect();

    Use use = Use::Play;
};

} // namespace grv
