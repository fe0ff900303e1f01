// The farm level's uninvited visitors: bears by chance every few seconds, moles beside the
// products put on the field, the tutorial's mole, and flying targets and fruit by time.
#include "gameplay/scene_game_play.h"

#include "core/random.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "gameplay/env_tree_tag.h"
#include "gameplay/game_triggers.h"
#include "profile/farm_kinds.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "world/creature.h"
#include "world/item.h"
#include "world/mole.h"
#include "world/shooting.h"

#include <algorithm>
#include <cmath>

namespace grv {

namespace {

constexpr std::int32_t kNoMolesOrBearsEffect = 6;
// The lock the timed targets ask for, though no control of the lock table uses it.
constexpr std::int32_t kTimedTargetsLock = 29;
constexpr std::int32_t kFirstLevelWithTargets = 2; // by level index
constexpr std::int32_t kMoleSpawnParameter = 9;    // + the mole's kind
constexpr std::int32_t kFruitTags = 12;

// The bear, mole and target stamps are all taken from this clock, so subtracting them gives level
// time; a stamp from another channel would not compare.
std::uint32_t levelClock() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::LEVEL_TIME].time;
}

ruvo::Variable intValue(std::int32_t value) {
    return ruvo::Variable(value);
}

// A product a mole can grab: on the field (a product still in the air counts), not grass, not
// taken, not held by another mole.
bool moleCanTake(const Item& item) {
    // These flags are tested first; the state test below then rejects a product that is already on
    // its way off the field.
    if (item.isGrass() || item.isRemoved() || item.isCarried())
        return false;
    const std::int32_t state = item.getState();
    return state != ITEM_TAKEN && state != ITEM_LEAVING && state != ITEM_VANISHING;
}

// The first tree model whose first mesh's name holds the tree name.
ruvo::MOModel* treeNamed(const std::array<std::unique_ptr<ruvo::MOModel>, 4>& trees,
                         const std::string& tree) {
    // The match is by substring and the first in array order wins, so a tree name contained in
    // another tree's mesh name can pick the earlier model.
    for (const std::unique_ptr<ruvo::MOModel>& model : trees) {
        if (!model)
            continue;
        const ruvo::MOMesh* first = model->getFirstMesh();
        if (first && first->getName().find(tree) != std::string::npos)
            return model.get();
    }
    return nullptr;
}

} // namespace

// Makes one draw whose upper bound shrinks as the chance grows, and only a 1 passes. A chance of
// 0.5 draws from 0 to 5, one of 0.75 from 0 to 2, so the result is not the chance taken as a plain
// probability.
bool SceneGamePlay::passesChance(float chance) {
    if (chance >= 1.0f)
        return true;
    // Written as a negation so that NaN fails here too, before it reaches the conversion to int.
    if (!(chance > 0.0f))
        return false;
    return randomInt(0, std::int32_t(std::trunc(10.0f - 10.0f * chance))) == 1;
}

// A location without a path gives null, and stepTimedTargets then makes no owl.
const char* SceneGamePlay::owlPathOf(std::int32_t location) {
    switch (location) {
    case 1:
        return "game_grand_farm_owl_path";
    case 2:
        return "game_player_farm_owl_path";
    case 3:
        return "game_village_owl_path";
    default:
        return nullptr;
    }
}

// --- Bears ----------------------------------------------------------------------------------

void SceneGamePlay::stepBearSpawning() {
    ProfileManager& profile = ProfileManager::getInstance();
    if (profile.isCollectionEffectActive(kNoMolesOrBearsEffect) || !profile.isUnlocked(kBearUid) ||
        !bearsEnabled)
        return;
    const std::uint32_t now = levelClock();
    // A return here leaves the stamp alone, so a level whose chance rises from zero after a long
    // wait gets its draw at the next step. The unsigned subtraction stays right when the clock
    // wraps.
    if (now - lastBearTime < kBearSpawnMs || bearChance == 0.0f)
        return;
    if (passesChance(bearChance))
        addCreature(std::make_unique<Creature>(CREATURE_BEAR));
    // Stamped whether or not a bear came: a failed draw also waits the full interval.
    lastBearTime = now;
}

// --- Moles ----------------------------------------------------------------------------------

void SceneGamePlay::checkMoleSpawn(Item& product) {
    if (ProfileManager::getInstance().isCollectionEffectActive(kNoMolesOrBearsEffect) ||
        !canSpawnMoles() || active)
        return;
    if (moleChance != 1.0f && !passesChance(moleChance))
        return;
    // Counts the kinds that still have moles left, not the moles themselves.
    const std::int32_t kinds = std::int32_t(
        std::count_if(molesLeft.begin(), molesLeft.end(), [](std::int32_t n) { return n > 0; }));
    // Without this the draw below would get an upper bound of -1 and the search would never end.
    if (kinds == 0)
        return;
    // The draw is a starting index, moved on to the next kind with moles left, wrapping at the
    // end. With molesLeft at {0, 2, 1}, kinds is 2; a draw of 0 steps on to 1, and a draw of 1
    // stays there.
    std::size_t kind = std::size_t(randomInt(0, kinds - 1));
    while (molesLeft[kind] <= 0)
        kind = (kind + 1) % molesLeft.size();

    lastMoleTime = levelClock();
    auto mole = std::make_unique<Mole>(std::int32_t(kind));
    mole->setPickable(true, nextPickId++);
    mole->grabItem(&product);
    --molesLeft[kind];
    ++molesOnField;
    ++molesSpawned;
    critters.push_back(std::move(mole));
    // Both events fire once the mole is among the critters and the counts are up to date, so
    // whatever they set off sees the finished spawn. Kind 2 is reported as 9 + 2 = 11.
    fire(TRIGGER_EVENT_SPAWN, kMoleSpawnParameter + std::int32_t(kind), intValue(1));
    // The parameter is the running total of moles, so the third one fires with 3.
    fire(TRIGGER_EVENT_MOLE, molesSpawned, intValue(0));
}

// Takes the first product that qualifies and skips the chance, the lock-outs and the stock of
// checkMoleSpawn. The mole counts stay as they were and no event is fired here. False means no
// product was fit and no mole was made.
bool SceneGamePlay::sendTutorialMole(std::int32_t kind) {
    // Grass or a product already on its way would be let go at once, and the tutorial would
    // wait for a hit that cannot come.
    const auto found = std::find_if(items.begin(), items.end(),
                                    [](const auto& item) { return moleCanTake(*item); });
    if (found == items.end())
        return false;
    auto mole = std::make_unique<Mole>(kind);
    mole->setPickable(true, nextPickId++);
    mole->grabItem(found->get());
    mole->escapeTime = 0;
    critters.push_back(std::move(mole));
    return true;
}

// --- Flying targets -------------------------------------------------------------------------

Shooting& SceneGamePlay::addFlyingTarget(std::unique_ptr<Shooting> target) {
    // Taken before the move below empties the pointer; the target itself stays where it is, so the
    // reference holds for as long as critters keeps it.
    Shooting& added = *target;
    // These two kinds use up an extra pick id: with nextPickId at 40, the target gets 41 and the
    // next entity 42.
    if (added.kind == SHOOTING_OWL || added.kind == SHOOTING_TUMBLEWEED)
        ++nextPickId;
    added.setPickable(true, nextPickId++);
    added.setHovered(true);
    critters.push_back(std::move(target));
    return added;
}

std::unique_ptr<Shooting> SceneGamePlay::makeFruit(std::int32_t kind) {
    // The first tag is never drawn, so at least two are needed for the range from 1 to be valid.
    if (envTreeTags.size() < 2)
        return nullptr;
    ruvo::MOTag* place =
        envTreeTags[std::size_t(randomInt(1, std::int32_t(envTreeTags.size()) - 1))];
    if (!place)
        return nullptr;
    const std::optional<EnvTreeTag> parsed = parseEnvTreeTag(place->name);
    if (!parsed)
        return nullptr;
    ruvo::MOModel* tree = treeNamed(envTrees, parsed->tree);
    if (!tree)
        return nullptr;

    ruvo::Matrix4f placeMatrix;
    place->getMatrix(placeMatrix);
    const ruvo::Vector3f base = placeMatrix.getTranslation();
    ruvo::Vector3f at = base;
    // Each round draws a fruit tag again; if no draw meets the test, the last point is kept and
    // the fruit is still made.
    for (std::int32_t draw = 0; draw < kFruitTries; ++draw) {
        ruvo::Matrix4f fruit;
        if (ruvo::MOTag* tag =
                tree->getTag(ruvo::strprintf("tag_fruit_%i", randomInt(1, kFruitTags))))
            tag->getMatrix(fruit);
        ruvo::Matrix4f world;
        // The fruit tag lies in the tree's own space; the place's matrix carries it into the
        // world.
        ruvo::Matrix4f::multiply(world, fruit, placeMatrix);
        at = world.getTranslation();
        // The far side: away from the field's centre, seen from the tree.
        const float outward = (at.x - base.x) * (0.0f - base.x) + (at.y - base.y) * (0.0f - base.y);
        if (outward >= 0.0f)
            break;
    }
    auto made = std::make_unique<Shooting>(kind);
    made->position = at;
    return made;
}

void SceneGamePlay::stepTimedTargets() {
    // The random gate comes before the interval check, so once the interval is over a target
    // appears after a varying number of steps.
    if (ProfileManager::getInstance().getCurrentLevelIndex() < kFirstLevelWithTargets ||
        isActionLocked(kTimedTargetsLock) || randomInt(0, 3) != 1)
        return;
    // Counts every shooting entity among the critters, whichever way it got there.
    const auto targets = std::count_if(critters.begin(), critters.end(), [](const auto& entity) {
        return entity->getType() == ENTITY_SHOOTING;
    });
    if (targets >= kMaxTimedTargets)
        return;
    const std::uint32_t now = levelClock();
    if (now - lastTargetTime < kTargetSpawnMs)
        return;
    // Stamped before anything is made, so a fruit without a usable tree or an owl without a path
    // still costs the whole interval.
    lastTargetTime = now;

    std::int32_t drawn = 0;
    // Draws again on 5, 6, 7 and 12, which leaves nine kinds: 0 to 4 and 8 to 11.
    do
        drawn = randomInt(0, 12);
    while (!(drawn < 5 || (drawn >= 8 && drawn <= 11)));

    std::unique_ptr<Shooting> target;
    switch (drawn) {
    case SHOOTING_APPLE:
    case SHOOTING_ASHBERRY:
    case SHOOTING_MAPLE_LEAF:
        target = makeFruit(drawn);
        break;
    case SHOOTING_OWL:
        if (const char* path = owlPathOf(location))
            target = std::make_unique<Shooting>(SHOOTING_OWL, path);
        break;
    default:
        target = std::make_unique<Shooting>(drawn);
        break;
    }
    // Null when makeFruit found no place or the location has no owl path; nothing is added then.
    if (target)
        addFlyingTarget(std::move(target));
}

} // namespace grv
