// Buildings at work: the production rules of every kind and level, the time reductions, the
// start of a cycle, the production step (drops, input flights, the cycle and the well's
// water), the pump, and the per-frame update with the storage's boxes, the buy and upgrade
// effects and the HUD bar.
#include "world/building.h"

#include "core/device_manager.h"
#include "core/quaternion.h"
#include "core/string_utils.h"
#include "gameplay/game_handler.h"
#include "gameplay/scene_game_play.h"
#include "graphics/renderer.h"
#include "gui/bars.h"
#include "profile/farm_kinds.h"
#include "profile/profile_manager.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"
#include "world/item.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace grv {

namespace {

// Runs a building from the click that starts it to the goods it throws out. activate checks stock
// and money, takes the inputs and sets producing and productionStart; update then calls
// stepProduction on later frames, where stepCycle compares the elapsed time with productionTime
// and queues the drops. A well adds water during its cycle instead, and at the top level it has no
// cycle but a pump that activate switches and stepPump runs. setProductionParameters has to come
// before the boost functions, because it overwrites the productionTime they shorten.
constexpr const char* kProcess = "process";
// Both ends are included when activate looks for inputs in this range.
constexpr std::int32_t kFirstGood = 300;
constexpr std::int32_t kLastGood = 517;
constexpr std::int32_t kMixer = 111;
constexpr std::int32_t kCraftEffect = 5;
constexpr std::int32_t kFoodEffect = 8;
constexpr std::int32_t kTimeEffect = 9;
constexpr float kBoostShare = 0.3f;
constexpr std::uint32_t kTimeBonusMs = 2000;
constexpr float kUpgradeEffectScale = 3.0f;
constexpr float kUpgradeEffectTurn = -1.2217305f; // -70 degrees about the vertical
constexpr float kNearlyFull = 0.9999999f;
constexpr float kNearlyEmpty = 1.1920929e-7f;
constexpr float kStorageSliver = 0.044f;

// One row per kind that turns goods into another good. kind is the built uid (base + 1), and
// input2 is 0 when there is a single input. Amounts are not in the row: setProductionParameters
// sets them to the building's level. time is indexed by level - 1.
struct Workshop {
    std::int32_t kind;
    std::int32_t input1;
    std::int32_t input2;
    std::int32_t output;
    std::uint32_t time[kMaxBuildingLevel]; // ms at levels 1 to 4, before the division
};

// The well and the storage have no row, as setProductionParameters handles them before it searches
// here. Example: 126 at level 2 takes 2 of 307 and 2 of 308 and gives 2 of 312 after 20000 ms.
constexpr Workshop kWorkshops[] = {
    {111, 301, 0, 302, {20000, 15000, 15000, 10000}},
    {116, 302, 0, 314, {20000, 18000, 16000, 14000}},
    {121, 314, 0, 307, {20000, 18000, 16000, 15000}},
    {126, 307, 308, 312, {22000, 20000, 18000, 16000}},
    {131, 309, 0, 310, {28000, 24000, 22000, 20000}},
    {136, 303, 0, 304, {25000, 22000, 22000, 20000}},
    {141, 304, 0, 315, {26000, 23000, 21000, 20000}},
    {146, 305, 0, 311, {30000, 26000, 22000, 20000}},
    {151, 315, 313, 324, {28000, 24000, 22000, 20000}},
    {156, 310, 0, 316, {28000, 24000, 22000, 20000}},
    {161, 319, 320, 321, {30000, 28000, 26000, 24000}},
    {166, 311, 0, 319, {30000, 26000, 22000, 20000}},
    {171, 321, 322, 323, {30000, 28000, 26000, 24000}},
    {176, 316, 0, 317, {28000, 26000, 24000, 22000}},
    {181, 317, 318, 325, {28000, 26000, 24000, 22000}},
};

// Three entries are enough: level 4 runs by the pump and does not read this table.
constexpr std::uint32_t kWellTimes[3] = {5000, 4000, 3000};

// These are built uids, so an empty slot matches neither list. No kind stands in both, so a
// building gets the craft cut or the food cut, not the two together.
constexpr std::int32_t kCraftKinds[] = {146, 161, 166, 171};
constexpr std::int32_t kFoodKinds[] = {111, 116, 121, 126, 131, 136, 141, 151, 156, 176, 181};

template <std::size_t N> bool listed(const std::int32_t (&kinds)[N], std::int32_t kind) {
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

ProfileManager& profile() {
    return ProfileManager::getInstance();
}

ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

// Callers test the result for null before using it.
ruvo::Sound* processSound(ruvo::SoundBank& bank) {
    return bank.getSound(kProcess);
}

// The share of a whole, taken as 1 from nearly full and as 0 up to nearly empty.
float snappedShare(float value, float whole) {
    // Avoids a division by zero, for instance when capacity() gives 0.
    if (whole <= 0.0f)
        return 0.0f;
    const float share = value / whole;
    // Callers multiply by 100 and truncate, so a share a rounding error below 1 would show as 99
    // percent without this.
    if (share >= kNearlyFull)
        return 1.0f;
    if (share <= kNearlyEmpty)
        return 0.0f;
    return share;
}

// The used share of the room including the bonus; 0 when there is no room, so the division is not
// reached.
float storageFill() {
    const ProfileManager& p = profile();
    const float room = float(p.getStorageRoom()) + float(p.getStorageBonus());
    return room > 0.0f ? float(p.getUsedStorage()) / room : 0.0f;
}

} // namespace

bool Building::isWell() const {
    return !emptySlot && buildingBaseOf(uid) == kWellBase;
}

bool Building::isStorage() const {
    return !emptySlot && buildingBaseOf(uid) == kStorageBase;
}

std::int32_t Building::capacity() const {
    return isWell() ? wellCapacity(level) : 0;
}

// Fills in times, amounts and cost from uid and level. The level must be 1 to 4, since level - 1
// becomes an unsigned array index. Working from the base gives an empty slot the same values as
// its built kind. The amount arrays are written at this kind's goods alone; other entries are not
// cleared here.
void Building::setProductionParameters() {
    const std::int32_t base = buildingBaseOf(uid);
    const std::size_t step = std::size_t(level - 1);
    if (base == kWellBase) {
        // The pump pays by the second instead of by the start.
        cost = level < kMaxBuildingLevel ? kWellCost : 0;
        productionTime = level < kMaxBuildingLevel ? kWellTimes[step] : 0;
        outputPerCycle[kGrassUid] = wellCapacity(level);
        return;
    }
    if (base == kStorageBase) {
        productionTime = 0;
        return;
    }
    for (const Workshop& w : kWorkshops) {
        if (w.kind != base + 1)
            continue;
        input1 = w.input1;
        input2 = w.input2;
        output = w.output;
        // Amounts grow with the level while the time shrinks: 111 at level 3 takes 3 of 301 and
        // gives 3 of 302 in 15000 ms.
        inputPerCycle[std::size_t(w.input1)] = level;
        if (w.input2)
            inputPerCycle[std::size_t(w.input2)] = level;
        outputPerCycle[std::size_t(w.output)] = level;
        productionTime = w.time[step];
        // With no cost, activate skips the payment for a workshop.
        cost = 0;
        return;
    }
}

// The flag keeps the cut from being taken twice from the same time. Example: 30000 ms loses 9000
// and becomes 21000.
void Building::applyCraftBoost() {
    if (craftBoost || !listed(kCraftKinds, uid) ||
        !profile().isCollectionEffectActive(kCraftEffect))
        return;
    craftBoost = 1;
    productionTime -= std::uint32_t(float(productionTime) * kBoostShare);
}

void Building::applyFoodBoost() {
    if (foodBoost || !listed(kFoodKinds, uid) || !profile().isCollectionEffectActive(kFoodEffect))
        return;
    foodBoost = 1;
    productionTime -= std::uint32_t(float(productionTime) * kBoostShare);
}

// Unlike the two boosts this is not tied to a list of kinds. Order matters: 30000 ms with the
// craft cut first gives 21000 - 2000 = 19000, while the bonus first would give 28000 - 8400 =
// 19600.
void Building::applyTimeBonus() {
    if (timeBonus || !profile().isCollectionEffectActive(kTimeEffect))
        return;
    timeBonus = 1;
    // A time shorter than the bonus ends at once rather than wrapping round.
    productionTime = productionTime > kTimeBonusMs ? productionTime - kTimeBonusMs : 0;
}

// update calls this on each frame, so for a mixer at level 1 it replaces the table's 20000 ms. The
// tutorial time wins over any boost; outside the tutorial a boosted time is left as it is.
void Building::applyMixerTime() {
    if (uid != kMixer || level != 1)
        return;
    if (profile().isTutorialRunning())
        productionTime = kTutorialMixerMs;
    else if (!craftBoost && !foodBoost && !timeBonus)
        productionTime = fast ? kMixerMs / 2 : kMixerMs;
}

// Starts a cycle or switches the pump, and tells the caller why when it can't. Inputs are taken
// after the stock checks have passed, so a refusal for missing goods leaves the stock unchanged.
std::int32_t Building::activate() {
    if (emptySlot || producing)
        return ACTIVATE_REFUSED;
    // stepCycle books the difference to this count, so a value left from the last cycle would make
    // the first step of a new one subtract water.
    waterProduced = 0;

    // The pump does not set producing, so a second click gets here again and switches it off. Both
    // directions return ACTIVATE_STARTED.
    if (isWell() && level == kMaxBuildingLevel) {
        pumpOn = pumpOn ? 0 : 1;
        if (pumpOn) {
            restartProcess();
            if (ruvo::Sound* sound = processSound(sounds))
                sound->play();
        } else {
            stopWorking();
        }
        return ACTIVATE_STARTED;
    }

    // The first input found is enough, as setProductionParameters gives two inputs the same
    // amount. stock may lower the number further down.
    for (std::int32_t u = kFirstGood; u <= kLastGood; ++u) {
        if (inputPerCycle[std::size_t(u)] != 0) {
            cycleUnits = inputPerCycle[std::size_t(u)];
            break;
        }
    }

    // The payment can come before the stock checks because setProductionParameters charges the
    // well, which those checks skip, and gives workshops a cost of 0.
    if (cost != 0 &&
        !profile().addMoney(-cost, IGameHandler::ACTION_WATER_PAID, buildingLevelUid(uid, level)))
        return ACTIVATE_NO_MONEY;

    std::int32_t firstStock = 0;
    std::int32_t secondStock = 0;
    std::int32_t inputs = 0;
    std::array<std::int32_t, kItemUidCount> stocks{};
    for (std::int32_t u = kFirstGood; u <= kLastGood; ++u) {
        if (inputPerCycle[std::size_t(u)] <= 0)
            continue;
        const std::int32_t stock = profile().getItemCount(u);
        stocks[std::size_t(u)] = stock;
        // A short stock shrinks the cycle instead of refusing it: at level 3 with stocks of 5 and
        // 2, cycleUnits becomes 2, and both inputs and the output follow. A stock of 0 is passed
        // over here, since the checks below refuse it.
        if (stock != 0)
            cycleUnits = std::min(cycleUnits, stock);
        if (u == input1)
            firstStock = stock;
        else if (u == input2)
            secondStock = stock;
        ++inputs;
    }

    // With two inputs the result tells which one is missing, or that both are. A well has no
    // inputs and skips this.
    if (!isWell()) {
        if (inputs >= 2) {
            if (firstStock == 0)
                return secondStock != 0 ? ACTIVATE_NO_FIRST : ACTIVATE_NO_INPUTS;
            if (secondStock == 0)
                return ACTIVATE_NO_SECOND;
        } else if (firstStock == 0) {
            return ACTIVATE_NO_FIRST;
        }
    }

    for (std::int32_t u = kFirstGood; u <= kLastGood; ++u) {
        if (inputPerCycle[std::size_t(u)] < 1)
            continue;
        startFlights(u, cycleUnits);
        // This can't go below zero, because cycleUnits was lowered to the smallest stock above.
        profile().setItemCountPaid(u, stocks[std::size_t(u)] - cycleUnits);
    }

    productionStart = gameMs();
    producing = 1;
    restartProcess();
    if (ruvo::Sound* sound = processSound(sounds))
        sound->playWithFade();
    return ACTIVATE_STARTED;
}

// Queues the models seen flying from the storage to the building. They are for show: activate
// lowers the stock itself, and the cycle does not wait for them.
void Building::startFlights(std::int32_t itemUid, std::int32_t units) {
    // A level without a storage: the inputs rise from the building itself.
    const Building* storage = nullptr;
    if (scene)
        for (const std::unique_ptr<Building>& b : scene->buildings)
            if (b->uid == kStorageUid) {
                storage = b.get();
                break;
            }
    const ruvo::Vector3f from = storage ? storage->getPosition() : getPosition();
    const ruvo::Vector3f to = getPosition();
    for (std::int32_t i = 0; i < units; ++i) {
        InputFlight flight;
        // A negative t is a waiting time. Units leave one after another: the first in an empty
        // queue starts at 0, the next at -kFlightStagger, then at twice that. A second input
        // queues up behind the first.
        flight.t = -float(flights.size()) * kFlightStagger;
        flight.startX = from.x;
        flight.startY = from.y;
        flight.startZ = from.z;
        flight.endX = to.x;
        flight.endY = to.y;
        flight.endZ = to.z;
        flight.itemUid = itemUid;
        // Each flight gets its own instance, as stepFlights writes a separate position into it.
        // Without a model the flight still runs its course, undrawn.
        if (const char* path = itemModelPath(itemUid))
            if (ruvo::MOModel* loaded = ruvo::ContentManager::getInstance().LoadModel(path);
                loaded && loaded->getMeshCount() > 0)
                flight.model.reset(ruvo::MOModel::createInstance(loaded));
        flights.push_back(std::move(flight));
    }
}

// Moves the start back so that the elapsed time equals productionTime. The cycle then ends by the
// usual path in the next stepCycle, drops included.
bool Building::finishCycle() {
    if (!producing)
        return false;
    productionStart = gameMs() - productionTime;
    return true;
}

// Ends sound, animation and emitters but leaves producing and pumpOn alone; the callers clear
// those.
void Building::stopWorking() {
    if (ruvo::Sound* sound = processSound(sounds))
        sound->stop();
    if (model) {
        model->setFrame(0);
        model->playing = 0;
    }
    ruvo::disableAllEmitters(emitters);
}

// Drops come before the cycle, so goods queued by stepCycle in this frame wait for a later one.
void Building::stepProduction() {
    const std::uint32_t now = gameMs();
    // stepCycle sets lastDropTime when it queues the goods, so even the first one waits for an
    // interval. After that one item leaves per interval.
    if (pendingDrops > 0 && now - lastDropTime > kDropIntervalMs) {
        // A uid the item table lacks drops nothing, but still counts as dropped.
        if (std::unique_ptr<Item> item = Item::create(dropUid)) {
            const ruvo::Vector3f at = getPosition();
            item->launchFromBuilding(at.x, at.y, model ? model->getMaxSize() : 0.0f);
            if (scene)
                scene->addItemToField(std::move(item));
        }
        --pendingDrops;
        lastDropTime = now;
    }
    stepFlights();
    if (producing)
        stepCycle();
}

void Building::stepFlights() {
    // The upper bound keeps a long frame from carrying a flight to its end in one jump. Without a
    // stopwatch the flights stand still.
    const float dt = std::clamp(stopwatch ? stopwatch->elapsed() : 0.0f, 0.0f, kMostFlightStep);
    for (InputFlight& flight : flights) {
        // The doubled step takes a flight from 0 to 1 while dt adds up to 0.5.
        flight.t += 2.0f * dt;
        const float t = flight.t;
        ruvo::Vector3f at{flight.startX, flight.startY, flight.startZ};
        if (t >= 1.0f)
            at = {flight.endX, flight.endY, flight.endZ};
        else if (t > 0.0f)
            at = {flight.startX + (flight.endX - flight.startX) * t,
                  flight.startY + (flight.endY - flight.startY) * t,
                  flight.startZ + (flight.endZ - flight.startZ) * t};
        // The sine is 0 at both ends and 1 at t = 0.5, so the path rises by kFlightArc halfway.
        at.z += kFlightArc * std::sin(std::numbers::pi_v<float> * t);
        if (flight.model) {
            flight.model->transform.m[12] = at.x;
            flight.model->transform.m[13] = at.y;
            flight.model->transform.m[14] = at.z;
            if (t > 0.0f)
                flight.model->render();
        }
    }
    // Removal waits until the loop is done, as erasing inside it would invalidate the iteration.
    std::erase_if(flights, [](const InputFlight& flight) { return flight.t >= 1.0f; });
}

void Building::stepCycle() {
    const std::uint32_t now = gameMs();
    // Unsigned subtraction stays right when the millisecond counter wraps between start and now.
    const std::uint32_t elapsed = now - productionStart;
    if (isWell()) {
        const std::int32_t full = capacity();
        const float fraction = productionTime == 0
                                   ? 1.0f
                                   : std::clamp(float(elapsed) / float(productionTime), 0.0f, 1.0f);
        // Truncation adds water in whole units: with a capacity of 5, half the time gives 2. The
        // last unit comes when the fraction reaches 1, which also ends the cycle below.
        const std::int32_t target = std::int32_t(float(full) * fraction);
        // Only the difference since the last step is booked, so a slow frame may add several units
        // at once.
        if (target != waterProduced) {
            // Refused without room: the well goes on as if it had been stored.
            profile().addPaidItem402(target - waterProduced);
            waterProduced = target;
        }
        if (waterProduced == full) {
            stopWorking();
            producing = 0;
        }
        return;
    }
    if (elapsed < productionTime)
        return;
    for (std::int32_t u = 0; u < kItemUidCount; ++u) {
        if (u == kGrassUid || outputPerCycle[std::size_t(u)] <= 0)
            continue;
        // cycleUnits starts at the level and can only shrink, so a workshop's count is at most 4
        // and fits the byte. Using it rather than outputPerCycle makes a short cycle give less.
        pendingDrops = std::uint8_t(cycleUnits);
        dropUid = u;
        lastDropTime = now;
    }
    stopWorking();
    producing = 0;
}

void Building::stepPump() {
    if (!pumpOn || !isWell() || level != kMaxBuildingLevel)
        return;
    const std::uint32_t now = gameMs();
    if (now - lastPumpTime < kPumpIntervalMs)
        return;
    if (profile().addMoney(-kPumpCost, IGameHandler::ACTION_WATER_PAID,
                           buildingLevelUid(uid, level))) {
        // The interval restarts after a payment that went through.
        lastPumpTime = now;
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<Item> tuft = Item::create(kGrassUid);
            if (!tuft || !scene)
                continue;
            const ruvo::Vector3f at = scene->getRandomFieldPoint();
            tuft->setPosition(at.x, at.y, at.z);
            scene->addItemToField(std::move(tuft));
        }
        return;
    }
    // Switching off here also keeps the no-money message from coming back on the next frame.
    pumpOn = 0;
    stopWorking();
    if (scene)
        scene->showNoMoney();
}

// Box n appears once the fill reaches n / count. At level 2 a fill of 0.3 passes 1/8 and 2/8 but
// not 3/8, so 2 boxes show; at level 1 it passes 1/4 alone. The first box also shows for the
// smallest stored amount.
std::int32_t Building::storageBoxesShown(std::int32_t level, float fill, bool anythingStored) {
    const std::int32_t count = level == 1 ? 4 : 8;
    std::int32_t shown = 0;
    for (std::int32_t n = 1; n <= count; ++n) {
        const bool show = fill >= float(n) / float(count) || (n == 1 && anythingStored);
        if (!show)
            break;
        shown = n;
    }
    return shown;
}

// One box model is drawn again at tag after tag. The caller must have checked model, which is used
// here without a test.
void Building::drawStorageBoxes() {
    ruvo::Renderer* r = renderer();
    if (!boxModel || !storageTagModel || !r)
        return;
    const std::int32_t shown =
        storageBoxesShown(level, storageFill(), profile().getUsedStorage() > 0);
    if (shown == 0)
        return;
    r->pushMatrix();
    // The tag matrices are then taken relative to the building, so the boxes follow it. popMatrix
    // at the end restores the earlier matrix.
    r->setMatrix(ruvo::MATRIX_WORLD, model->transform.m);
    const ruvo::Quaternionf quarter =
        quaternionFromEuler(0.0f, -std::numbers::pi_v<float> / 2, 0.0f);
    ruvo::WrappedMesh* own = model->getWrappedMeshByIndex(0);
    ruvo::WrappedMesh* box = boxModel->getWrappedMeshByIndex(0);
    // The boxes take over the building's highlight, so applyHighlight has to run first, as it does
    // in update.
    if (own && own->material && box && box->material)
        box->material->highlight = own->material->highlight;
    for (std::int32_t n = 1; n <= shown; ++n) {
        // Tag numbers start at 1. A missing tag skips its box without stopping the others.
        ruvo::MOTag* tag = storageTagModel->getTag(ruvo::strprintf("tag_box_item_%i", n));
        if (!tag)
            continue;
        ruvo::Matrix4f at;
        tag->getMatrix(at);
        rotationFromQuaternion(at, quaternionProduct(quarter, quaternionFromMatrix(at)));
        boxModel->transform = at;
        boxModel->render();
    }
    r->popMatrix();
}

void Building::drawBuyEffect() {
    // The building stays hidden until the effect has passed this frame.
    if (buyEffect->frameA > kEffectSwapFrame)
        model->render();
    if (ruvo::Renderer* r = renderer())
        r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
    buyEffect->transform = model->transform;
    buyEffect->update(getFrameSeconds());
    buyEffect->render();
}

void Building::drawUpgradeEffect() {
    if (ruvo::Renderer* r = renderer())
        r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
    upgradeEffect->scale = {kUpgradeEffectScale, kUpgradeEffectScale, kUpgradeEffectScale};
    upgradeEffect->transform = model->transform;
    // A quaternion holds half the angle: -70 degrees gives -35, so z is about -0.574 and w about
    // 0.819.
    const float half = kUpgradeEffectTurn / 2.0f;
    rotationFromQuaternion(upgradeEffect->transform,
                           ruvo::Quaternionf{0.0f, 0.0f, std::sin(half), std::cos(half)});
    upgradeEffect->update(getFrameSeconds());
    upgradeEffect->render();
}

// Steps the building and then draws it. The mixer's time is set first so that the cycle is
// measured against it in the same frame. An empty slot leaves before anything is drawn.
void Building::update(bool refreshHud) {
    applyMixerTime();
    stepPump();
    if (emptySlot) {
        animated = 0;
        return;
    }
    // A frozen world skips drops, flights and the cycle check, while the building is still drawn.
    if (!scene || !scene->isWorldFrozenStatus())
        stepProduction();
    applyHighlight();
    if (model) {
        if (isStorage())
            drawStorageBoxes();
        if (buyEffect && buyEffect->playing)
            drawBuyEffect();
        else
            model->render();
        if (upgradeEffect && upgradeEffect->playing)
            drawUpgradeEffect();
        // The new model replaces the old in the middle of the effect; an effect that ended
        // (or never played) early still lets the swap happen.
        if (swapPending && (!upgradeEffect || !upgradeEffect->playing ||
                            upgradeEffect->frameA > kEffectSwapFrame)) {
            // setup comes after the drawing above, so this frame is completed with the old model.
            setup(pendingUid, pendingLevel);
            swapPending = 0;
        }
        ruvo::updateAllObjects(emitters);
        if (refreshHud)
            refreshProgressBar();
    }
    animated = 0;
}

void Building::refreshProgressBar() {
    if (!progressBar)
        return;
    if (isWell()) {
        progressBar->SetPercent(
            std::int32_t(snappedShare(profile().getDisplayedWater(), float(capacity())) * 100.0f));
    } else if (isStorage()) {
        const ProfileManager& p = profile();
        float share = snappedShare(float(p.getUsedStorage()),
                                   float(p.getStorageRoom()) + float(p.getStorageBonus()));
        // Lifts a tiny share to a visible bar: 1 used of 100 would be 1 percent but shows as 4.
        if (share > 0.0f)
            share = std::max(share, kStorageSliver);
        progressBar->SetPercent(std::int32_t(share * 100.0f));
    } else if (producing) {
        const std::uint32_t elapsed = gameMs() - productionStart;
        // The bar stops at 100; so does the percent, before it could overflow.
        const float percent =
            productionTime == 0 ? 100.0f : float(elapsed) / float(productionTime) * 100.0f;
        progressBar->SetPercent(std::int32_t(std::min(percent, 100.0f)));
    }
    // A workshop's bar disappears between cycles. The well and the storage show a level rather
    // than progress, so their visibility is not touched.
    if (!emptySlot && !isWell() && !isStorage())
        progressBar->SetVisible(producing != 0);
}

} // namespace grv
