// The achievement checker: the triggers of the 34 achievements and the rule each one carries
// out when it fires.
#include "profile/achieve.h"

#include "profile/farm_kinds.h"
#include "profile/profile_manager.h"

#include <map>
#include <string>
#include <vector>

namespace grv {

// Turns game events into achievements. A table of definitions ties each trigger name to an event
// condition, an achievement and a rule; registerAchievementTriggers clears the progress held in
// the object and adds triggers for what is still unearned. When one fires, onTrigger finds its
// definition by name and apply runs the rule, which may award, rearm the trigger for another
// event, or remove a counterpart trigger so that its award can no longer happen. Short-term
// progress lives in the object's own fields, long-term totals in the profile's statistics, so
// registration must come before the first event.
enum class Achieve::Rule : std::int32_t {
    AWARD,              // award at once
    REMOVE_COUNTERPART, // the level no longer qualifies: the counterpart goes
    AIRBORNE,
    ALL_IN,
    BABY_BOOM,
    TIMER,
    FAST_AND_FULL,
    FIELDS_OF_GOLD,
    GOLDEN_CHILD,
    GOLDEN_POT,
    HECTICAL_BUSY,
    HERE_WE_GO_AGAIN,
    HI_TECH,
    HUMANS_BEST_FRIENDS,
    INDUSTRIOUS,
    IRON_CURTAIN,
    LIGHT_FINISH,
    LIVESTOCK_LIFE,
    MASS_COLLECTOR,
    NO_GAS_WASTED_BREAK,
    NO_GAS_WASTED_COMPLETE,
    NOAHS_ARK,
    OVERPRODUCTION,
    SERIOUS_BUSINESS,
    SOLD_OUT,
    STOP_HAMMER_TIME,
    SUPER_SHOOTER,
    UNSTOPPABLE_BUILD,
    UNSTOPPABLE_UPDATE,
    ZOO_BEST_FRIEND,
};

namespace {

using Rule = Achieve::Rule;

// Lifetime counters of the profile's statistics.
constexpr std::int32_t kBearsSold = 0;
// These numbers index the profile's statistics, so changing one would continue from another
// counter's total.
constexpr std::int32_t kMolesBeaten = 1;
constexpr std::int32_t kLevelTime = 2;
constexpr std::int32_t kSpecialGoodsStored = 3;
constexpr std::int32_t kStorageFull = 22;

constexpr std::int32_t kCatUid = 6;
constexpr std::int32_t kDogUid = 3;
// The levels goals met event, the leave event.
constexpr std::int32_t kGoalsMet = 2;
constexpr std::int32_t kLeft = 3;
// The car arrives; a transport was sent from the sell shop.
constexpr std::int32_t kCarArrived = 8;
constexpr std::int32_t kSentFromShop = 4;

// One row per trigger. The event type, op, param and value go to addTrigger, while the rule,
// detail and counterpart are looked up again by name when the trigger fires. A counterpart must
// spell another row's full name, prefix included.
struct Definition {
    std::string name;
    std::int32_t achievement;
    std::int32_t eventType;
    std::int32_t op;
    std::int32_t param;
    std::int32_t value;
    Rule rule;
    std::int32_t detail = 0; // a rule's own number (the animal slot)
    const char* counterpart = nullptr;
};

// The six farm animals, in the livestock achievements' trigger order.
constexpr std::int32_t kLivestock[] = {1, 4, 2, 7, 6, 3};

// Names have to be unique, because findDefinition keeps only the first row of a name. Several rows
// may share an achievement: they are then alternative ways to the same award, or a pair in which
// one row cancels the other.
std::vector<Definition> makeDefinitions() {
    std::vector<Definition> definitions;
    auto add = [&definitions](Definition definition) {
        definitions.push_back(std::move(definition));
    };
    const std::string p = "achieve_";

    // The five goods have a trigger each but feed one common counter, so any mix of them adds up.
    const std::pair<const char*, std::int32_t> airborne[] = {
        {"sugar", 308}, {"ferment", 313}, {"coal", 318}, {"paint", 320}, {"chalk", 322}};
    for (auto [good, uid] : airborne)
        add({p + "airborne_" + good, 0, TRIGGER_EVENT_COUNT, TRIGGER_OP_GREATER_EQUAL, uid, 0,
             Rule::AIRBORNE});
    add({p + "allin", 1, TRIGGER_EVENT_LEVEL, TRIGGER_OP_GREATER_EQUAL, kGoalsMet, 0,
         Rule::ALL_IN});
    add({p + "banker", 2, TRIGGER_EVENT_MONEY, TRIGGER_OP_GREATER_EQUAL, 10000, 0, Rule::AWARD});
    add({p + "catcherinthesand1", 3, TRIGGER_EVENT_LEVEL, TRIGGER_OP_EQUAL, kGoalsMet, 90,
         Rule::AWARD});
    // This row and the next cancel the award of the first one: a lost item with either param
    // removes that trigger before the goals are met.
    add({p + "catcherinthesand2", 3, TRIGGER_EVENT_ITEM_LOST, TRIGGER_OP_GREATER_EQUAL, 1, 0,
         Rule::REMOVE_COUNTERPART, 0, "achieve_catcherinthesand1"});
    add({p + "catcherinthesand3", 3, TRIGGER_EVENT_ITEM_LOST, TRIGGER_OP_GREATER_EQUAL, 0, 0,
         Rule::REMOVE_COUNTERPART, 0, "achieve_catcherinthesand1"});
    add({p + "catmaniac_break", 4, TRIGGER_EVENT_STORED, TRIGGER_OP_ALWAYS, 0, 0,
         Rule::REMOVE_COUNTERPART, 0, "achieve_catmaniac_complete"});
    add({p + "catmaniac_complete", 4, TRIGGER_EVENT_LEVEL, TRIGGER_OP_GREATER_EQUAL, kGoalsMet, 0,
         Rule::AWARD});
    // The position in this list, not the uid, is passed as detail and indexes animalsBought: the
    // sheep has uid 7 but slot 4. The order differs from kLivestock, so the two lists can't be
    // exchanged.
    const std::pair<const char*, std::int32_t> babies[] = {
        {"chicken", 1}, {"cow", 2}, {"dog", 3}, {"pig", 4}, {"sheep", 7}, {"cat", 6}};
    for (std::int32_t slot = 0; slot < 6; ++slot)
        add({p + "babyboom_" + babies[slot].first, 5, TRIGGER_EVENT_ANIMAL_BOUGHT,
             TRIGGER_OP_GREATER_EQUAL, babies[slot].second, 0, Rule::BABY_BOOM, slot});
    add({p + "entrepneur", 6, TRIGGER_EVENT_LEVEL, TRIGGER_OP_EQUAL, kGoalsMet, 81, Rule::AWARD});
    // Registered while 7 or 19 is unearned (see registerAchievementTriggers).
    add({p + "timer", 7, TRIGGER_EVENT_LEVEL, TRIGGER_OP_GREATER_EQUAL, kLeft, 0, Rule::TIMER});
    // The number advances only for uids that get a trigger, so names stay consecutive across the
    // gap: 305 is fastandfull5, 307 is fastandfull6 and 325 is fastandfull24.
    std::int32_t number = 1;
    for (std::int32_t uid = 301; uid <= 325; ++uid)
        if (uid != 306)
            add({p + "fastandfull" + std::to_string(number++), 8, TRIGGER_EVENT_COUNT,
                 TRIGGER_OP_GREATER_EQUAL, uid, 0, Rule::FAST_AND_FULL});
    add({p + "fieldsofgold", 9, TRIGGER_EVENT_LEVEL, TRIGGER_OP_GREATER_EQUAL, kGoalsMet, 0,
         Rule::FIELDS_OF_GOLD});
    // One trigger per level number; whichever fires, the rule checks all seven levels.
    for (std::int32_t level = 1; level <= 7; ++level)
        add({p + "goldenchild" + std::to_string(level), 10, TRIGGER_EVENT_LEVEL, TRIGGER_OP_EQUAL,
             kGoalsMet, level, Rule::GOLDEN_CHILD});
    add({p + "goldenpot", 11, TRIGGER_EVENT_COMBO, TRIGGER_OP_EQUAL, 1, 0, Rule::GOLDEN_POT});
    add({p + "hardchoices", 12, TRIGGER_EVENT_BUILDING_BOUGHT, TRIGGER_OP_EQUAL, 1, 0,
         Rule::AWARD});
    add({p + "hecticalbusy1", 13, TRIGGER_EVENT_ITEM_LOST, TRIGGER_OP_EQUAL, 0, 0,
         Rule::HECTICAL_BUSY});
    add({p + "hecticalbusy2", 13, TRIGGER_EVENT_ITEM_LOST, TRIGGER_OP_EQUAL, 1, 0,
         Rule::HECTICAL_BUSY});
    add({p + "herewegoagain", 14, TRIGGER_EVENT_LEVEL, TRIGGER_OP_GREATER_EQUAL, kGoalsMet, 0,
         Rule::HERE_WE_GO_AGAIN});
    add({p + "hitech1", 15, TRIGGER_EVENT_BUILDING_BOUGHT, TRIGGER_OP_EQUAL, 0, 0, Rule::HI_TECH});
    add({p + "hitech2", 15, TRIGGER_EVENT_TRANSPORT_UPGRADED, TRIGGER_OP_EQUAL, 0, 0,
         Rule::HI_TECH});
    add({p + "humansbestfriens1", 16, TRIGGER_EVENT_COUNT, TRIGGER_OP_GREATER, kDogUid, 0,
         Rule::HUMANS_BEST_FRIENDS});
    add({p + "humansbestfriens2", 16, TRIGGER_EVENT_COUNT, TRIGGER_OP_GREATER, kCatUid, 0,
         Rule::HUMANS_BEST_FRIENDS});
    add({p + "industrious", 17, TRIGGER_EVENT_WORKSHOP, TRIGGER_OP_ALWAYS, 0, 0,
         Rule::INDUSTRIOUS});
    add({p + "ironcurtain", 18, TRIGGER_EVENT_COUNT, TRIGGER_OP_GREATER, kDogUid, 0,
         Rule::IRON_CURTAIN});
    add({p + "lightfinish", 20, TRIGGER_EVENT_LEVEL, TRIGGER_OP_GREATER_EQUAL, kGoalsMet, 0,
         Rule::LIGHT_FINISH});
    // A change in any of the six kinds fires its own trigger, and the rule then checks the whole
    // set again.
    for (std::int32_t i = 0; i < 6; ++i)
        add({p + "livestocklife" + std::to_string(i + 1), 21, TRIGGER_EVENT_COUNT,
             TRIGGER_OP_GREATER, kLivestock[i], 0, Rule::LIVESTOCK_LIFE});
    add({p + "masscollector", 22, TRIGGER_EVENT_LEVEL_RESULT, TRIGGER_OP_EQUAL, 0, 0,
         Rule::MASS_COLLECTOR});
    add({p + "masterfarmer", 23, TRIGGER_EVENT_LEVEL, TRIGGER_OP_EQUAL, kGoalsMet, 90,
         Rule::AWARD});
    // The first row cancels the second as soon as the car leaves with cargo that is not full.
    add({p + "nogaswasted_break", 24, TRIGGER_EVENT_TRANSPORT, TRIGGER_OP_GREATER_EQUAL,
         kCarArrived, 0, Rule::NO_GAS_WASTED_BREAK, 0, "achieve_nogaswasted_complete"});
    add({p + "nogaswasted_complete", 24, TRIGGER_EVENT_LEVEL, TRIGGER_OP_GREATER_EQUAL, kGoalsMet,
         0, Rule::NO_GAS_WASTED_COMPLETE});
    for (std::int32_t i = 0; i < 6; ++i)
        add({p + "noahsark" + std::to_string(i + 1), 25, TRIGGER_EVENT_COUNT,
             TRIGGER_OP_GREATER_EQUAL, kLivestock[i], 0, Rule::NOAHS_ARK});
    add({p + "overproduction1", 26, TRIGGER_EVENT_ITEM_LOST, TRIGGER_OP_EQUAL, 0, 0,
         Rule::OVERPRODUCTION});
    add({p + "overproduction2", 26, TRIGGER_EVENT_ITEM_LOST, TRIGGER_OP_EQUAL, 1, 0,
         Rule::OVERPRODUCTION});
    add({p + "seriousbuisness", 27, TRIGGER_EVENT_TRANSPORT, TRIGGER_OP_GREATER_EQUAL,
         kSentFromShop, 0, Rule::SERIOUS_BUSINESS});
    add({p + "soldout", 28, TRIGGER_EVENT_LEVEL, TRIGGER_OP_GREATER_EQUAL, kGoalsMet, 0,
         Rule::SOLD_OUT});
    add({p + "stophammertime", 29, TRIGGER_EVENT_MOLE, TRIGGER_OP_GREATER_EQUAL, 2, 0,
         Rule::STOP_HAMMER_TIME});
    add({p + "supershooter", 30, TRIGGER_EVENT_TARGET_SHOT, TRIGGER_OP_GREATER_EQUAL, 0, 0,
         Rule::SUPER_SHOOTER});
    // Both rows listen to the same event and differ in the param: 2 marks a family as built, 0
    // counts an upgrade.
    add({p + "unstoppableprogress_build", 31, TRIGGER_EVENT_BUILDING_BOUGHT, TRIGGER_OP_EQUAL, 2, 0,
         Rule::UNSTOPPABLE_BUILD});
    add({p + "unstoppableprogress_update", 31, TRIGGER_EVENT_BUILDING_BOUGHT, TRIGGER_OP_EQUAL, 0,
         0, Rule::UNSTOPPABLE_UPDATE});
    add({p + "wellwellused_break", 32, TRIGGER_EVENT_NO_GRASS, TRIGGER_OP_EQUAL, 0, 0,
         Rule::REMOVE_COUNTERPART, 0, "achieve_wellwellused_complete"});
    add({p + "wellwellused_complete", 32, TRIGGER_EVENT_LEVEL, TRIGGER_OP_GREATER_EQUAL, kGoalsMet,
         90, Rule::AWARD});
    add({p + "zoobestfriend", 33, TRIGGER_EVENT_TRANSPORT, TRIGGER_OP_EQUAL, kCarArrived, 0,
         Rule::ZOO_BEST_FRIEND});
    return definitions;
}

// Built on first use and unchanged afterwards, so pointers to its rows stay valid; findDefinition
// relies on that.
const std::vector<Definition>& definitions() {
    static const std::vector<Definition> table = makeDefinitions();
    return table;
}

// The index is made once from the table and stores pointers, not copies. An unknown name gives
// null.
const Definition* findDefinition(const std::string& name) {
    static const std::map<std::string, const Definition*> byName = [] {
        std::map<std::string, const Definition*> names;
        for (const Definition& definition : definitions())
            names.emplace(definition.name, &definition);
        return names;
    }();
    auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
}

// The next event may fire the trigger again.
void rearm(Trigger& trigger) {
    trigger.fired = false;
    // Clearing the value means that a rule has to read firedValue before it rearms.
    trigger.firedValue.clear();
}

// The family of a building uid as an index of the family counters; -1 outside 100 to 184.
std::int32_t familyOf(std::int32_t uid) {
    // The upper bound also guards the arrays, which are indexed with the result.
    if (uid < 100 || uid >= 100 + Achieve::kFamilies)
        return -1;
    // A family is five consecutive uids, one per level, and its index is the lowest uid less 100.
    // For example, 135 to 139 all give 35, so only multiples of five are used as indexes.
    return uid - uid % 5 - 100;
}

bool hasRoom(const ProfileManager& profile) {
    return profile.getFreeStorage() > 0;
}

// Each kind must reach the count by itself; a surplus of one does not make up for another.
bool holdsAtLeast(const ProfileManager& profile, const std::int32_t (&kinds)[6],
                  std::int32_t count) {
    for (std::int32_t uid : kinds)
        if (profile.getItemCount(uid) < count)
            return false;
    return true;
}

} // namespace

Achieve::Achieve(GameTriggers& triggers) : Achieve(triggers, ProfileManager::getInstance()) {}

Achieve::Achieve(GameTriggers& triggers, ProfileManager& profile)
    : triggers(&triggers), profile(profile) {}

// An index outside the array, including the -1 of familyOf, reads as 0.
std::int32_t Achieve::getFamilyStreak(std::int32_t family) const {
    return family >= 0 && family < kFamilies ? familyStreak[family] : 0;
}

// Registering again restarts the progress kept in this object, while the totals in the profile's
// statistics carry on.
void Achieve::registerAchievementTriggers() {
    familyBuilt.fill(0);
    familyStreak.fill(0);
    // No family is tracked until industrious sees the first top-level production.
    trackedFamily = -1;
    lostWhileFull = 0;
    targetsShot.fill(0);
    comboMoney = 0;
    animalsBought.fill(0);
    // Starting as true lets the first full storage count, even if no event with free room came
    // before it.
    storageHadRoom = true;
    for (const Definition& definition : definitions()) {
        // The timer row serves two achievements, so it is left out only when both are earned;
        // testing its own number 7 alone would not cover 19.
        const bool earned = definition.rule == Rule::TIMER
                                ? profile.isAchievementEarned(7) && profile.isAchievementEarned(19)
                                : profile.isAchievementEarned(definition.achievement);
        if (earned)
            continue;
        triggers->addTrigger(definition.name, definition.eventType, definition.op, definition.param,
                             ruvo::Variable(definition.value));
        // The trigger keeps a pointer to this object, which must therefore outlive its registered
        // triggers.
        triggers->setTriggerHandler(definition.name, this);
    }
}

// A trigger whose name is not in the table is ignored.
void Achieve::onTrigger(Trigger& trigger) {
    if (const Definition* definition = findDefinition(trigger.name))
        apply(definition->rule, definition->achievement, definition->detail,
              definition->counterpart, trigger);
}

void Achieve::award(std::int32_t achievement) {
    profile.awardAchievement(achievement);
}

// The sum is formed in 64 bits and then saturated, so a large amount cannot wrap the 32-bit
// counter. The new total is returned for the caller to compare with its threshold.
std::int32_t Achieve::addStatistic(std::int32_t entry, std::int64_t amount) {
    std::int32_t& counter = profile.getStatistics()[entry];
    counter = ProfileManager::saturate(counter + amount);
    return counter;
}

// A rule that neither awards nor rearms leaves its trigger fired. The rules judged on a level
// event do that, since they have one verdict to give, whereas the counting rules rearm until their
// goal is reached.
void Achieve::apply(Rule rule, std::int32_t achievement, std::int32_t detail,
                    const char* counterpart, Trigger& trigger) {
    // Award when the condition holds, else wait for the next event.
    auto awardOrRearm = [&](bool condition) {
        if (condition)
            award(achievement);
        else
            rearm(trigger);
    };
    switch (rule) {
    case Rule::AWARD:
        award(achievement);
        break;
    case Rule::REMOVE_COUNTERPART:
        // Never the trigger being handled: the dispatch copes with a removed counterpart.
        triggers->removeTrigger(counterpart);
        break;
    case Rule::AIRBORNE:
        // The statistic grows before the comparison, so with 99 already stored this event makes
        // 100 and awards.
        awardOrRearm(addStatistic(kSpecialGoodsStored, 1) >= 100);
        break;
    case Rule::ALL_IN:
        if (profile.getMoney() == 0)
            award(achievement);
        break;
    case Rule::BABY_BOOM:
        // Counts purchases per animal: ten of one kind are needed, and nine chickens with one cow
        // are not enough.
        awardOrRearm(++animalsBought[detail] >= 10);
        break;
    case Rule::TIMER: {
        // The time is added once and the same total is tested twice: 3600000 earns achievement 19,
        // and twelve times that, 43200000, earns 7.
        const std::int32_t total = addStatistic(kLevelTime, trigger.firedValue.getInt());
        if (total >= 3600000)
            award(19);
        if (total >= 43200000)
            award(7);
        break;
    }
    case Rule::FAST_AND_FULL:
        // A full storage counts once until it has had room again.
        if (!hasRoom(profile) && storageHadRoom) {
            // The flag is shared by all the fastandfull triggers, so goods of different kinds
            // arriving in the same full storage count as one filling.
            storageHadRoom = false;
            awardOrRearm(addStatistic(kStorageFull, 1) >= 30);
        } else {
            // Reached either with free room, which makes the next filling count again, or with a
            // storage still full since the last count, which changes nothing.
            if (hasRoom(profile))
                storageHadRoom = true;
            rearm(trigger);
        }
        break;
    case Rule::FIELDS_OF_GOLD: {
        // Covers every level record in the profile; a single one without the gold flag prevents
        // the award.
        bool gold = true;
        for (const auto& [key, record] : profile.getLevels())
            gold &= (record->flags & LevelRecord::FLAG_GOLD) != 0;
        if (gold)
            award(achievement);
        break;
    }
    case Rule::GOLDEN_CHILD: {
        bool gold = true;
        for (std::int32_t lid = 1; lid <= 7 && gold; ++lid) {
            // A level without a record counts as not gold, and the loop condition then ends the
            // search.
            const LevelRecord* record = profile.findLevelByLid(lid);
            gold = record && (record->flags & LevelRecord::FLAG_GOLD);
        }
        if (gold)
            award(achievement);
        break;
    }
    case Rule::GOLDEN_POT:
        // Widening before the addition keeps the sum from overflowing ahead of saturate.
        comboMoney =
            ProfileManager::saturate(std::int64_t(comboMoney) + trigger.firedValue.getInt());
        awardOrRearm(comboMoney >= 500);
        break;
    case Rule::HECTICAL_BUSY:
        // The item must be lost while at least one cat is there and the storage has room;
        // otherwise a later loss is tried.
        awardOrRearm(profile.getItemCount(kCatUid) > 0 && hasRoom(profile));
        break;
    case Rule::HERE_WE_GO_AGAIN: {
        const LevelRecord* level = profile.getCurrentLevel();
        // Exactly five plays qualify; a count of 4 or 6 does not.
        if (level && level->playCount == 5)
            award(achievement);
        break;
    }
    case Rule::HI_TECH: {
        bool top = true;
        // The remainder by 5 is the level within a family, 4 being the top: uid 104 passes and 103
        // fails. Slots 7 to 9 are not looked at.
        for (std::int32_t slot : {1, 2, 3, 4, 5, 6, 10, 11})
            top &= profile.getSlotUid(slot) % 5 == 4;
        // Level 0 passes as well as level 4, so only a transport at a level between them holds the
        // award back.
        for (std::int32_t t : {ProfileManager::kCar, ProfileManager::kPlane})
            top &= profile.getTransportLevel(t) == 0 || profile.getTransportLevel(t) == 4;
        awardOrRearm(top);
        break;
    }
    case Rule::HUMANS_BEST_FRIENDS:
        awardOrRearm(profile.getItemCount(kDogUid) >= 3 && profile.getItemCount(kCatUid) >= 3);
        break;
    case Rule::INDUSTRIOUS:
        industrious(trigger);
        break;
    case Rule::IRON_CURTAIN:
        // Compares the collected count, not the number currently held as the rule above does.
        awardOrRearm(profile.getCollectedCount(kDogUid) >= 5);
        break;
    case Rule::LIGHT_FINISH: {
        bool none = true;
        for (std::int32_t uid : kLivestock)
            none &= profile.getItemCount(uid) <= 0;
        if (none)
            award(achievement);
        break;
    }
    case Rule::LIVESTOCK_LIFE:
        awardOrRearm(holdsAtLeast(profile, kLivestock, 5));
        break;
    case Rule::MASS_COLLECTOR: {
        bool complete = true;
        for (std::int32_t collection = 1; collection <= 17 && complete; ++collection)
            complete = profile.isCollectionComplete(collection);
        awardOrRearm(complete);
        break;
    }
    // A full car rearms the trigger so that the next trip is checked too; one trip with less
    // removes the counterpart for good.
    case Rule::NO_GAS_WASTED_BREAK:
        if (profile.isCargoFull(ProfileManager::kCar))
            rearm(trigger);
        else
            triggers->removeTrigger(counterpart);
        break;
    case Rule::NO_GAS_WASTED_COMPLETE:
        // Both tests are needed because the break rule acts only on trips: without them a level
        // finished with no car, or with an idle one, would earn the award.
        if (profile.getTransportLevel(ProfileManager::kCar) != 0 &&
            profile.getTripCount(ProfileManager::kCar) >= 1)
            award(achievement);
        break;
    case Rule::NOAHS_ARK:
        awardOrRearm(holdsAtLeast(profile, kLivestock, 1));
        break;
    case Rule::OVERPRODUCTION:
        // The counter is shared by both overproduction triggers and rises by one per loss, so it
        // cannot step over the 30 tested below. Losses with free room leave it unchanged.
        if (!hasRoom(profile))
            ++lostWhileFull;
        awardOrRearm(lostWhileFull == 30);
        break;
    case Rule::SERIOUS_BUSINESS:
        awardOrRearm(profile.isCargoFull(ProfileManager::kCar));
        break;
    case Rule::SOLD_OUT:
        if (profile.getUsedStorage() == 0)
            award(achievement);
        break;
    case Rule::STOP_HAMMER_TIME:
        awardOrRearm(addStatistic(kMolesBeaten, 1) >= 50);
        break;
    case Rule::SUPER_SHOOTER: {
        // The fired value is shifted to start at 0 for the array, and a value outside the range is
        // not marked. Shooting the same target twice sets the same mark, so each of the nine
        // listed kinds has to be hit.
        const std::int32_t shot = trigger.firedValue.getInt() - kFirstTarget;
        if (shot >= 0 && shot < kTargets)
            targetsShot[shot] = 1;
        bool all = true;
        for (std::int32_t target : {13, 14, 15, 16, 17, 18, 22, 23, 24})
            all &= targetsShot[target - kFirstTarget] != 0;
        awardOrRearm(all);
        break;
    }
    case Rule::UNSTOPPABLE_BUILD: {
        // Building only sets the family's counter to 1 and rearms; the award comes from the update
        // rule. Building in the same family again puts the counter back to 1.
        const std::int32_t family = familyOf(trigger.firedExtra.getInt());
        if (family >= 0)
            familyBuilt[family] = 1;
        rearm(trigger);
        break;
    }
    case Rule::UNSTOPPABLE_UPDATE: {
        const std::int32_t family = familyOf(trigger.firedExtra.getInt());
        // The test of family must come first, as -1 would index outside the array. After a build
        // has set 1, three upgrades bring the counter to 2, 3 and 4, and the last one awards.
        awardOrRearm(family >= 0 && ++familyBuilt[family] >= 4);
        break;
    }
    case Rule::ZOO_BEST_FRIEND:
        // Adds the bears in the car's cargo, so one trip may count several: a total of 13 and a
        // load of 2 reach 15. A trip without bears adds 0.
        awardOrRearm(
            addStatistic(kBearsSold, profile.getCargoCount(ProfileManager::kCar, kBearUid)) >= 15);
        break;
    }
}

// Looks for five successive productions with the value 4 in a family's top-level building. The uid
// and the value are read at the start, before a rearm clears the fired value.
void Achieve::industrious(Trigger& trigger) {
    const std::int32_t uid = trigger.firedExtra.getInt();
    const std::int32_t level = trigger.firedValue.getInt();
    // A production below its family's top level breaks the tracked streak.
    if (uid % 5 != 4) {
        // Only the tracked family's streak is cleared, and nothing is tracked before the first
        // top-level production.
        if (trackedFamily >= 0)
            familyStreak[trackedFamily] = 0;
        rearm(trigger);
        return;
    }
    const std::int32_t family = familyOf(uid);
    // A top-level uid outside the families leaves the streaks untouched.
    if (family < 0) {
        rearm(trigger);
        return;
    }
    // The first family seen becomes the tracked one. If it stands at 4 and another family
    // produces, it falls back to 0 and the other family's own streak is counted below.
    if (trackedFamily < 0)
        trackedFamily = family;
    else if (trackedFamily != family)
        familyStreak[trackedFamily] = 0; // the tracked family itself stays
    // Any value other than 4 restarts the streak: 4, 4, 3, 4 leaves it at 1.
    if (level == 4)
        ++familyStreak[family];
    else
        familyStreak[family] = 0;
    // Until the streak reaches 5 the trigger is rearmed for the next production; the 17 matches
    // this rule's row in the table.
    if (familyStreak[family] == 5)
        award(17);
    else
        rearm(trigger);
}

} // namespace grv
