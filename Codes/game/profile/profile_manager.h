// grv::ProfileManager: the game's one store of what belongs to the player. Its bases hold the
// profiles on disk (MultiProfile) and the level list with each level's progress
// (LevelsDatabase); the manager adds the settings kept per profile, the state of the level being
// played (money, item counts, storage, goals, transports, building slots), collections and their
// effects, achievements and lifetime statistics. One singleton, made on first use and never
// destroyed; everything runs on the main thread.
#pragma once

#include "core/vector.h"
#include "profile/levels_database.h"
#include "profile/multi_profile.h"
#include "profile/profile_buffer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ruvo {
class ContentManager;
}

namespace Diluculum {
class LuaValue;
using LuaValueList = std::vector<LuaValue>;
} // namespace Diluculum

namespace grv {

class IGameHandler;

struct Goal {
    bool reached = false;
    std::int32_t uid = 0;
    std::int32_t target = 0;
    std::int32_t current = 0;
};

struct CargoEntry {
    std::int32_t uid = 0;
    std::int32_t units = 0;
    std::int32_t load = 0; // units x the kind's size
};

struct BuildingSlot {
    static constexpr std::int32_t kMaxKinds = 17;
    std::array<std::int32_t, kMaxKinds> kinds{};
    std::int32_t kindCount = 0;
};

class ProfileManager : public MultiProfile, public LevelsDatabase {
public:
    // Kind numbers (uids) index tables of this size: 0 to 517.
    static constexpr std::int32_t kUidCount = 518;
    static constexpr std::int32_t kPricedUids = 327; // "prices" holds uids 1 to 327
    static constexpr std::int32_t kMoneyUid = 400;
    static constexpr std::int32_t kGrassUid = 401; // booked as water
    static constexpr std::int32_t kWaterUid = 402;
    static constexpr std::int32_t kSlotCount = 11; // building slots 1 to 11
    static constexpr std::int32_t kCar = 1;
    static constexpr std::int32_t kPlane = 2;
    static constexpr std::int32_t kTransportCount = 2;
    static constexpr std::int32_t kBenchmarkCount = 7;
    static constexpr std::int32_t kReservedSize = 80;
    static constexpr std::int32_t kMapHintCount = 5;
    static constexpr std::int32_t kUnlockFlagCount = 4;
    static constexpr std::int32_t kAchievementCount = 34;
    static constexpr std::int32_t kCollectionItemCount = 85; // items 1 to 85
    static constexpr std::int32_t kEffectSlots = 3;
    static constexpr std::int32_t kHelpCount = 42;
    static constexpr std::int32_t kStatisticsCount = 23;

    // A uid that indexes the per-uid tables.
    static constexpr bool isUid(std::int32_t uid) { return uid >= 0 && uid < kUidCount; }
    static constexpr bool isSlot(std::int32_t slot) { return slot >= 1 && slot <= kSlotCount; }
    // Sums are kept in 64 bits and saturate into the int32 fields.
    static constexpr std::int32_t saturate(std::int64_t value) {
        return value > INT32_MAX   ? INT32_MAX
               : value < INT32_MIN ? INT32_MIN
                                   : static_cast<std::int32_t>(value);
    }

    // Made on the first call, over the content singleton; while a test has set a manager of
    // its own, that one.
    static ProfileManager& getInstance();
    // Tests: getInstance answers manager until it is cleared (null). The singleton itself is
    // neither made nor touched meanwhile.
    static void setInstanceOverride(ProfileManager* manager);

    // A manager built as the singleton is, reading its data through content (tests make their
    // own, with APPDATA on a temporary folder and a small store in the current folder).
    explicit ProfileManager(ruvo::ContentManager& content);
    // The scripts' form (ProfileManager.new): a second, empty manager beside the singleton.
    // The arguments are ignored; every list is empty and every other member zero, no file is
    // read, the device and the locale are left alone, and there is no listener.
    explicit ProfileManager(const Diluculum::LuaValueList& arguments);
    ~ProfileManager() override;

    // Profiles. selectProfile makes entry current, then reads its file when there is one.
    void selectProfile(ProfileEntry* entry) override;
    // Reads the current entry's file again; true only when its level list was read.
    bool loadProfile();
    // Writes the current entry's file and then "lastprofile". False without a current entry or
    // when the file could not be written (the old file stays). A save whose path and payload
    // equal the last written ones, while that file is still there with that size, writes
    // nothing and is true: the file holds those bytes already.
    bool saveProfile();
    // How often saveProfile was called (written or not): tests count the saves a screen asks
    // for.
    std::int32_t getSaveCalls() const { return saveCalls; }
    // A new profile, made current, reset as a new game (options and camera cleared) and saved;
    // false when the list refuses the name.
    bool createProfile(const std::u16string& name);
    void deleteProfile(std::uint32_t hash);
    // The main menu's new game for the current profile: progress, collections, achievements,
    // hints, unlock flags and statistics cleared; options, avatar, camera and volumes kept.
    // Nothing is saved.
    void resetGameProgress();
    // The current entry's name; empty without one.
    std::u16string getPlayerName() const;

    // The saved payload. writePayload appends it to buffer; readPayload reads it from buffer's
    // position, applying the settings at once, and is true only when the level list was read.
    void writePayload(ProfileBuffer& buffer);
    bool readPayload(ProfileBuffer& buffer);

    // The level being played, not owned; null outside a level. Notifications are skipped
    // while there is none.
    void setListener(IGameHandler* value) { listener = value; }
    IGameHandler* getListener() const { return listener; }

    // Current level: an index into the level list, -1 when none.
    std::int32_t setCurrentLevelByName(const std::string& name);
    LevelRecord* getCurrentLevel();
    // Null without a current level.
    const char* getCurrentLevelName();
    std::int32_t getCurrentLevelIndex() const { return currentLevel; }
    // Any index, unchecked: one the list lacks has no record (getCurrentLevel gives null).
    void setCurrentLevelIndex(std::int32_t index) { currentLevel = index; }
    std::int32_t getCurrentLevelNumber() const { return currentLevel + 1; }

    // Clears the state of the level being played; the farm level calls it while it loads.
    void resetLevelState();
    // The per-frame step: trips end when their time is up, the water display eases towards
    // the water, collection effect 4 pays its income and the money figure steps towards the
    // money every 50 ms of application time.
    void update();

    // Camera memory of the farm locations.
    void storeCamera(const ruvo::Vector3f& position, const ruvo::Vector3f& target, float zoomBlend,
                     std::int32_t zoomDirection, float zoomRatio);
    void restoreCamera(ruvo::Vector3f& position, ruvo::Vector3f& target, float& zoomBlend,
                       std::int32_t& zoomDirection, float& zoomRatio) const;
    bool isCameraSaved() const { return cameraSaved; }

    // The front end's device test results, seven values.
    void getDeviceBenchmark(std::int32_t* out) const;
    void setDeviceBenchmark(const std::int32_t* values);

    bool getFullscreen() const { return fullscreen; }
    void setFullscreen(bool on) { fullscreen = on; }
    // How often the current profile was loaded; the front end's benchmark runs on every fifth.
    std::int32_t getLaunchCount() const { return launchCount; }
    void setLaunchCount(std::int32_t count) { launchCount = count; }
    bool isProfileLoaded() const { return profileLoaded; }
    bool getFrontEndNotice() const { return frontEndNotice; }
    void setFrontEndNotice(bool value) { frontEndNotice = value; }

    // Per-uid tables; 0 for a uid outside 0 to 517.
    std::int32_t getItemCount(std::int32_t uid) const;
    std::int32_t getPrice(std::int32_t uid) const;
    std::int32_t getItemSize(std::int32_t uid) const;
    // Units gained during the level.
    std::int32_t getCollectedCount(std::int32_t uid) const;
    bool isUnlocked(std::int32_t uid) const;
    std::int32_t getMoney() const { return counts[kMoneyUid]; }

    // Money. The listener is asked first (without one the change is allowed); a payment larger
    // than the money held is refused. The goals follow and the listener hears the new money.
    bool addMoney(std::int32_t amount, std::int32_t actionKind, std::int32_t target);

    // Items. Uids outside 0 to 517 are refused, 401 is booked as 402. Stored kinds (goods and
    // the bear) take their size in room; a kind of size 0 needs none and a fall always fits.
    // The count becomes count when the difference's room fits; collected is not changed.
    bool setItemCountPaid(std::int32_t uid, std::int32_t count);
    // One unit more, counted towards the goals; false without room.
    bool addItem(std::int32_t uid);
    // Whether addItem(uid) would succeed now, booking nothing and telling no one.
    bool canAddItem(std::int32_t uid) const;
    // One unit less; false when none is held.
    bool removeItem(std::int32_t uid);
    // n units of water, counted towards the goals.
    bool addPaidItem402(std::int32_t n);
    // Free room = room + bonus - used; it may be negative.
    std::int32_t getFreeStorage() const;
    std::int32_t getUsedStorage() const { return storageUsed; }
    std::int32_t getStorageRoom() const { return storageRoom; }
    // What the stored goods and bears are worth (uids 306 and 327 not counted).
    std::int32_t getProductsValue() const;
    // Opens buying of uid; building and transport levels open the lower levels of their
    // family too, and animals are told to the listener. False for a uid outside 0 to 517.
    bool unlockEntity(std::int32_t uid);

    // Books a building of kind uid kind at level the level script placed on slot 1 to 11.
    void registerBuilding(std::int32_t kind, std::int32_t level, std::int32_t slot);
    // Room 100, 250, 600 or 1000 for levels 1 to 4; other levels keep the room.
    void setStorageLevel(std::int32_t level);

    // Goals: a money goal stays met once reached; others count what was collected.
    void addGoal(std::int32_t uid, std::int32_t target);
    void recomputeGoals();
    // Every goal met, its counts set to the target (the developer panel).
    void fillGoals();

    // Transports 1 (the car) and 2 (the plane); any other number has capacity 0 and changes
    // nothing.
    std::int32_t getTransportCapacity(std::int32_t t) const;
    std::int32_t getCargoSlots(std::int32_t t) const;
    // ms, shortened by collection effects 3 (both) and 7 (the car).
    float getTripDuration(std::int32_t t) const;
    std::int32_t getTransportLevel(std::int32_t t) const;
    void setTransportLevel(std::int32_t t, std::int32_t level);
    std::int32_t getTripCount(std::int32_t t) const;
    // Present and at home.
    bool isTransportAvailable(std::int32_t t) const;
    const std::vector<CargoEntry>& getCargo(std::int32_t t) const;
    std::int32_t getCargoLoad(std::int32_t t) const;
    bool isCargoFull(std::int32_t t) const;
    bool isCargoEmpty(std::int32_t t) const;
    float getCargoFillRatio(std::int32_t t) const;
    std::int32_t getCargoCount(std::int32_t t, std::int32_t uid) const;
    std::int32_t getCargoValue(std::int32_t t) const;
    bool canAddCargo(std::int32_t t, std::int32_t uid) const;
    // One unit; the car takes no more than the stock holds. True when it was added.
    bool addCargoUnit(std::int32_t t, std::int32_t uid);
    void removeCargoUnit(std::int32_t t, std::int32_t uid);
    // As much of one kind as fits: the car up to its stock, the plane up to 100 units.
    bool fillCargo(std::int32_t t, std::int32_t uid);
    // Entry n (0-based) removed without telling anyone.
    bool removeCargoEntry(std::int32_t n, std::int32_t t);
    void clearCargo(std::int32_t t);
    // Starts a trip: the car takes its cargo out of the stock, the plane is paid for. True
    // when the transport left.
    bool dispatchTransport(std::int32_t t);
    // The trip's progress (1 when none runs); a trip whose time is up ends here: the car's
    // goods are paid, the plane's cargo comes onto the field.
    float updateTransport(std::int32_t t);

    // The level scripts' methods: the arguments after self in, no results out. A wrong count
    // raises Diluculum::LuaError with the method's text, a non-number the kit's type mismatch
    // naming "number" (the count first, then each argument in order); numbers are truncated
    // towards zero, amounts (money, counts, goals) saturating at the int32 limits with NaN as 0,
    // uids and levels by the kit's int32 rule. Nothing is changed when they raise.
    // (money): the money becomes it; nobody is told.
    Diluculum::LuaValueList luaSetMoneyCount(const Diluculum::LuaValueList& params);
    // (uid, count): setItemCountPaid; its result is dropped.
    Diluculum::LuaValueList luaSetItemCount(const Diluculum::LuaValueList& params);
    // (uid): unlockEntity.
    Diluculum::LuaValueList luaUnlockBuy(const Diluculum::LuaValueList& params);
    // (uid, target): addGoal.
    Diluculum::LuaValueList luaAddGoal(const Diluculum::LuaValueList& params);
    // (type 0 to 2, level): the transport's level, kept as its low byte.
    Diluculum::LuaValueList luaSetTransportLevel(const Diluculum::LuaValueList& params);

    float getDisplayedWater() const { return displayedWater; }
    void setDisplayedWater(float value) { displayedWater = value; }
    std::int32_t getDisplayedMoney() const { return displayedMoney; }
    void setDisplayedMoney(std::int32_t value) { displayedMoney = value; }

    const std::vector<Goal>& getGoals() const { return goals; }
    bool areGoalsMet() const { return goalsMet; }

    // Slots 1 to 11; 0 for any other slot, and the setter ignores it.
    std::int32_t getSlotInitialUid(std::int32_t slot) const;
    std::int32_t getSlotUid(std::int32_t slot) const;
    void setSlotUid(std::int32_t slot, std::int32_t uid);
    // The kinds registered on a slot; null for a slot outside 1 to 11.
    const BuildingSlot* getBuildingSlot(std::int32_t slot) const;

    float getComboRate() const { return comboRate; }
    void setComboRate(float value) { comboRate = value; }
    std::int32_t getLastMedal() const { return lastMedal; }
    void setLastMedal(std::int32_t value) { lastMedal = value; }
    std::int32_t getStorageLevel() const { return storageLevel; }
    std::int32_t getWellLevel() const { return wellLevel; }
    void setWellLevel(std::int32_t level) { wellLevel = level; }
    std::int32_t getStorageBonus() const { return storageBonus; }
    void setStorageBonus(std::int32_t value) { storageBonus = value; }

    // Settings.
    void setAvatar(std::int32_t code);
    std::int32_t getAvatar() const { return avatar; }
    bool isFemaleAvatar() const { return avatar >= 3 && avatar <= 5; }
    bool isCollectionEffectActive(std::int32_t effect) const;

    // Collections: 17 of five items each; item k (1 to 85) belongs to collection ceil(k / 5).
    // Counts stay within 0 to 255; an item or collection outside the block reads 0 and
    // changes nothing.
    std::int32_t getCollectionItemCount(std::int32_t item) const;
    void decrementCollectionItem(std::int32_t item);
    // One more, up to 255.
    void incrementCollectionItem(std::int32_t item);
    // Each of the collection's five items held at least once.
    bool isCollectionComplete(std::int32_t collection) const;
    // Effects chosen for the next level, slots 0 to 2; an effect is named by the collection
    // that buys it.
    void setChosenEffect(std::int32_t slot, std::int32_t effect);
    void clearChosenEffect(std::int32_t slot);
    std::int32_t getChosenEffect(std::int32_t slot) const;
    std::int32_t getActiveEffect(std::int32_t slot) const;
    // The chosen effects become the active ones, and each uses up one of every item of its
    // collection (an effect outside 1 to 17 uses up nothing).
    void applyCollectionEffects();
    // Clears the first active slot that holds effect 11 (a building was bought).
    void consumeCollectionEffect();

    // A completed level: its record, medal, unlock flags and collection drops (the listener
    // hears of each item), then the levels its completion opens.
    void onLevelCompleted(std::int32_t time, std::int32_t medal);

    // Hints and help notifications 0 to 41.
    bool isHelpNotificationDone(std::int32_t n) const;
    void markHelpShown(std::int32_t n);
    // Back to not shown (the player's farm leaves before its first help was seen).
    void clearHelpShown(std::int32_t n);
    bool getTutorialOff() const { return tutorialOff; }
    // A change of the option starts the world map's hint count ("the tutorial progress") anew.
    void setTutorialOff(bool value);
    bool getHintsOff() const { return hintsOff; }
    void setHintsOff(bool value) { hintsOff = value; }
    // World-map marks 0 to 4; the second mark switches the tutorial off.
    void markMapHint(std::int32_t n);
    std::int32_t getMapHint(std::int32_t n) const;
    std::int32_t getMapHintCount() const { return mapHintCount; }
    // Bytes 0 to 3: the town, the player's farm, the village and the grand farm are shown on
    // the planet once set; byte 1 also starts the collection drops.
    std::int32_t getUnlockFlag(std::int32_t i) const;
    // Sets byte i (0 to 3; others change nothing): the planet's tests and the developer view.
    void setUnlockFlag(std::int32_t i, bool value);
    // Achievements 0 to 33: the listener hears of one the first time it is earned (while a
    // listener is set); the flag is set either way.
    void awardAchievement(std::int32_t n);
    bool isAchievementEarned(std::int32_t n) const;
    // The lifetime counters, read and written in place by the achievement checker.
    std::int32_t* getStatistics() { return statistics.data(); }

    bool isTutorialRunning() const { return tutorialRunning; }
    void setTutorialRunning(bool value) { tutorialRunning = value; }

private:
    // The listener, when one is set, hears of a count.
    void tellCount(std::int32_t uid);
    // Room one unit of uid takes in the storage.
    std::int32_t roomOf(std::int32_t uid) const;
    // Whether a change of room fits: a fall and no change always do.
    bool roomFits(std::int64_t room) const;
    void addStorageUsed(std::int64_t room);
    void playSound(const char* name);
    // The game-time channel's clock.
    static std::uint32_t gameTime();

    // The reading shared by selectProfile and loadProfile.
    bool readProfile(const ProfileEntry& entry);
    // A file that did not load is set aside, never deleted; the next save writes a fresh one.
    void failedProfileFile(const std::string& path);

    // Construction's "store/levels.xml" merge.
    void mergeLevelList();
    // "store/scripts/prices.lua": element i of its table "prices" is the price of uid i (1 to
    // 327), truncated and saturating at the int32 limits (NaN gives 0). A missing script or
    // table, a failed run or an entry that is not a number is logged and leaves those prices 0.
    void readPriceTable();
    void setDefaultSizes();

    ruvo::ContentManager& content;

    // Level link.
    IGameHandler* listener = nullptr;
    std::int32_t currentLevel = -1;
    bool fullscreen = true;

    // Per-uid tables; the count of uid 400 is the money.
    std::array<std::int32_t, kUidCount> counts{};
    std::array<std::int32_t, kUidCount> collected{}; // gained during the level: the goals
    std::array<std::int32_t, kUidCount> prices{};
    std::array<std::int32_t, kUidCount> sizes{}; // storage units one unit takes
    std::array<std::uint8_t, kUidCount> unlocked{};

    // What the well and the HUD show, easing towards the water and the money.
    float displayedWater = 0.0f;
    std::int32_t displayedMoney = 0;

    std::vector<Goal> goals;
    bool goalsMet = false;

    std::int32_t launchCount = 0;

    // Transports by number (1 the car, 2 the plane); index 0 holds nothing.
    std::array<std::int32_t, kTransportCount + 1> departureTime{}; // game ms; 0 at home
    std::array<std::vector<CargoEntry>, kTransportCount + 1> cargo;
    std::array<std::uint8_t, kTransportCount + 1> transportLevel{}; // 0 absent, else 1 to 4
    std::array<std::uint8_t, kTransportCount + 1> tripCount{};

    // Storage: free room = room + bonus - used.
    std::int32_t storageRoom = 0;
    std::int32_t storageBonus = 0; // set by the level every step
    std::int32_t storageUsed = 0;

    // Record slot - 1 for slots 1 to 11.
    std::array<BuildingSlot, kSlotCount> buildingSlots{};

    std::array<std::int32_t, kBenchmarkCount> deviceBenchmark{};

    // The result of the load made at construction; the main menu offers "continue" by it.
    bool profileLoaded = false;

    // Saved blocks.
    std::array<std::uint8_t, kReservedSize> reserved{};
    std::array<std::uint8_t, kMapHintCount> mapHints{};
    bool tutorialRunning = false; // not saved; follows the tutorial
    std::int32_t mapHintCount = 0;
    bool tutorialOff = false;
    bool hintsOff = false;
    std::array<std::uint8_t, kUnlockFlagCount> unlockFlags{};
    std::int32_t avatar = 0;
    std::array<std::uint8_t, kAchievementCount> achievements{};
    std::array<std::uint8_t, kCollectionItemCount + 1> collectionItems{}; // index 0 unused
    std::array<std::int32_t, kEffectSlots> activeEffects{};               // not saved
    std::array<std::int32_t, kEffectSlots> chosenEffects{};
    std::array<std::uint8_t, kHelpCount> helpShown{};

    // Camera memory.
    ruvo::Vector3f cameraPosition;
    ruvo::Vector3f cameraTarget;
    float cameraZoomBlend = 0.0f;
    float cameraZoomRatio = 0.0f;
    std::int32_t cameraZoomDirection = 0;
    bool cameraSaved = false;

    // By slot 1 to 11; index 0 holds nothing.
    std::array<std::int32_t, kSlotCount + 1> slotInitialUid{}; // placed by the level script
    std::array<std::int32_t, kSlotCount + 1> slotUid{};        // standing there now

    std::array<std::int32_t, kStatisticsCount> statistics{};

    // Level run.
    std::int32_t lastMedal = 0; // 2 gold, 1 silver, 0 none
    std::int32_t storageLevel = 0;
    std::int32_t wellLevel = 0;
    float comboRate = 0.0f;
    std::int32_t moneyTick = 0;   // application time of the last money-figure step
    std::int32_t incomeTimer = 0; // ms gathered towards the next income

    bool frontEndNotice = false;

    std::int32_t saveCalls = 0;
    // The volumes a save writes without a sound manager: the last ones loaded.
    float savedMusicVolume = 0.7f;
    float savedEffectsVolume = 1.0f;
    // The last save that reached the disk: the next one with the same path and payload writes
    // nothing.
    std::string lastSavedPath;
    std::vector<std::uint8_t> lastSavedPayload;
};

} // namespace grv
