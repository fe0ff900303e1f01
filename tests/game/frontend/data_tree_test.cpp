// The sample store against what the front end loads: its creation (the whole preload) finds
// every name it asks for, and every animation file carries the name the game plays it by.
#include "game/support/front_end_harness.h"
#include "game/support/missing_data.h"
#include "scene_game_brief_fixture.h"

#include "core/feature_table.h"
#include "frontend/avatar_model.h"
#include "frontend/scene_map.h"
#include "frontend/scene_planet.h"
#include "resource/data.h"
#include "resource/locale_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::listed;
using testsupport::missingDataLines;

// The models whose animations are stored one clip a file, "<model>_<clip>", and played by the
// clip's name ("npc_trader_dig" as "dig", "box_stage_3" as "stage_3").
const char* const kClipsByModel[] = {"chicken",
                                     "cow",
                                     "dog",
                                     "pig",
                                     "bear",
                                     "cat",
                                     "sheep",
                                     "hare",
                                     "squirrel",
                                     "mole",
                                     "mole_ground",
                                     "owl",
                                     "frog",
                                     "fish_carp",
                                     "fish_small",
                                     "bird",
                                     "bird_small",
                                     "butterfly",
                                     "apple",
                                     "ashberry",
                                     "maple_1",
                                     "box",
                                     "logo",
                                     "logo_effects",
                                     "map_clouds",
                                     "ufo",
                                     "ufo_glow",
                                     "grass_1",
                                     "grass_2",
                                     "grass_3",
                                     "grass_4",
                                     "grass_5",
                                     "grass_6",
                                     "npc_boy",
                                     "npc_girl",
                                     "npc_male",
                                     "npc_male_hawaii",
                                     "npc_male_cowboy",
                                     "npc_female",
                                     "npc_female_hawaii",
                                     "npc_female_cowgirl",
                                     "npc_helper_1",
                                     "npc_helper_2",
                                     "npc_grandma",
                                     "npc_grandpa",
                                     "npc_trader",
                                     "npc_cook",
                                     "npc_mayor",
                                     "npc_confect",
                                     "npc_elder",
                                     "npc_alien"};

// The outro's dancers: their clips are stored under "store/models/dance/" after these prefixes.
const char* const kDancers[] = {"npc_alien_dance",
                                "npc_confect",
                                "npc_cook",
                                "npc_elder",
                                "npc_female_cowgirl_dance",
                                "npc_grandma",
                                "npc_grandpa",
                                "npc_male_cowboy_dance",
                                "npc_mayor"};

// Files played by a name of their own (under "store/models/animation/").
struct PlayedName {
    // The bare file name, without folder or extension, compared whole and not as a prefix.
    const char* file;
    const char* name;
};
// Looked up before the model rules, so an entry here overrides what they would give:
// "ufo_glow_drop" would otherwise play as "drop", the clip after the model "ufo_glow", and
// "ufo_light_steal" as "light_steal", the clip after "ufo".
const PlayedName kPlayedNames[] = {
    {"tag_ufo_1", "animation_1"},       {"tag_ufo_2", "animation_2"},
    {"tag_ufo_3", "animation_3"},       {"ufo_light_drop", "drop_cycle"},
    {"ufo_light_steal", "steal_cycle"}, {"ufo_glow_drop", "drop_cycle"},
    {"ufo_glow_steal", "steal_cycle"},  {"map_mesh", "map_unfold"},
    {"grass_planet_1", "wiggle"},       {"grass_planet_2", "wiggle"},
    {"grass_planet_3", "wiggle"},       {"grass_planet_4", "wiggle"},
    {"transport", "transport"},         {"transport_reverse", "transport_reverse"},
};

// The extension is compared with its dot and in lower case only. The first two kinds are read as
// skeletal animations by storedNameOf and the other three as per-vertex ones, so a kind added here
// needs its class chosen there too.
bool isAnimationFile(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    return extension == ".mobsa" || extension == ".moxsa" || extension == ".mobva" ||
           extension == ".vobva" || extension == ".moxva";
}

// Looks only directly in "store/models", not in its subfolders. The path is relative, so the
// answer depends on the tests running from the directory that holds "store".
bool isModelOfTheStore(const std::string& name) {
    for (const char* extension : {".mob", ".mox"})
        if (std::filesystem::is_regular_file("store/models/" + name + extension))
            return true;
    return false;
}

// The name the game plays an animation file by (its path under "store/", no extension). The
// one animation of a model named as the file ("chicken_appear", "bird_path"), a stage of a
// cut-scene and every other file play as "process".
// The clip after the longest of the model names the file begins with ("npc_male_hawaii" before
// "npc_male"); empty when none fits.
template <std::size_t N>
std::string clipAfter(const std::string& file, const char* const (&models)[N]) {
    // The longest match so far. Requiring a longer candidate each time makes the order of the list
    // irrelevant: "npc_male_hawaii_talk_1" fits "npc_male" (8 characters) and then
    // "npc_male_hawaii" (15), and the cut at 16 leaves "talk_1".
    std::string model;
    for (const char* candidate : models) {
        const std::size_t length = std::strlen(candidate);
        // The underscore must follow the model's name at once, so "bird" does not claim a file
        // that merely starts with the same letters. At least one character must come after it, so
        // a match never yields an empty clip and empty can mean that no model fits.
        if (file.size() > length + 1 && file.compare(0, length, candidate) == 0 &&
            file[length] == '_' && length > model.size())
            model = candidate;
    }
    return model.empty() ? std::string() : file.substr(model.size() + 1);
}

// The first rule that fits decides, so their order matters: the dance folder, then anything
// outside the animation folder, the table of special names, a model of the same name, and last the
// clip after a model's name. The result is never empty, which lets an empty stored name count as a
// mismatch.
std::string playedNameOf(const std::string& stem) {
    const std::string dance = "models/dance/";
    // The dancers have a list of their own because some prefixes are longer here:
    // "npc_alien_dance_step_1_l" must give "step_1_l", while the prefix "npc_alien" from the other
    // list would leave "dance_step_1_l".
    if (stem.compare(0, dance.size(), dance) == 0) {
        const std::string clip = clipAfter(stem.substr(dance.size()), kDancers);
        return clip.empty() ? "process" : clip;
    }
    const std::string folder = "models/animation/";
    if (stem.compare(0, folder.size(), folder) != 0)
        return "process";
    const std::string file = stem.substr(folder.size());
    for (const PlayedName& played : kPlayedNames)
        if (file == played.file)
            return played.name;
    // Has to come before the clip rule. "chicken_appear" is a model of its own, and the clip rule
    // would take it for the clip "appear" of "chicken".
    if (isModelOfTheStore(file))
        return "process";
    const std::string clip = clipAfter(file, kClipsByModel);
    return clip.empty() ? "process" : clip;
}

// The name an animation file holds ("" when it does not load).
std::string storedNameOf(const std::string& path) {
    ruvo::ResourceData* resource = ruvo::ContentManager::getInstance().FindResource(path);
    const std::string extension = std::filesystem::path(path).extension().string();
    std::unique_ptr<ruvo::MOAnimation> animation;
    // The loader is chosen by extension alone. Every extension other than these two goes to the
    // per-vertex class, so callers filter with isAnimationFile first.
    if (extension == ".mobsa" || extension == ".moxsa")
        animation = std::make_unique<ruvo::MOSkeletalAnimation>();
    else
        animation = std::make_unique<ruvo::MOPervertexAnimation>();
    // A resource that was not found skips the load. It ends as an empty name, the same as a file
    // whose contents do not load.
    const bool loaded = resource && animation->LoadFromResource(*resource);
    ruvo::deleteResourceData(resource);
    return loaded ? animation->getAnimationName() : std::string();
}

class DataTree : public scenetest::FrontEndHarness {
protected:
    // The base fixture is set up first, and the feature table is filled after it, so that its own
    // setup cannot replace the table the tests rely on.
    void SetUp() override {
        FrontEndHarness::SetUp();
        // Every feature on: the scenes load all they can draw.
        ruvo::FeatureTable::getInstance().loadFromText("");
    }
    void TearDown() override {
        destroyScene();
        FrontEndHarness::TearDown();
    }
    // What the log told of missing data since capture began, as one text (empty for nothing).
    static std::string missingSince(const testsupport::LogCapture& capture) {
        return listed(missingDataLines(capture.text()));
    }
};

TEST_F(DataTree, EveryAnimationFileCarriesTheNameItIsPlayedBy) {
    // The rules themselves, on the cases that show them.
    const struct {
        const char* stem;
        const char* name;
    } rules[] = {
        {"models/animation/map_clouds_start", "start"},
        {"models/animation/tag_ufo_2", "animation_2"},
        {"models/animation/ufo_light_steal", "steal_cycle"},
        {"models/animation/ufo_light_in_base", "light_in_base"},
        {"models/animation/npc_male_hawaii_talk_1", "talk_1"},
        {"models/animation/npc_male_talk_1", "talk_1"},
        {"models/animation/mole_ground_grab", "grab"},
        {"models/animation/box_stage_10", "stage_10"},
        {"models/animation/butterfly_fly_3", "fly_3"},
        {"models/animation/firework_stars_8", "process"},
        {"cut_scenes/cut_scene_2/stage_3", "process"},
        {"models/animation/chicken_appear", "process"},
        {"models/animation/chicken_walk", "walk"},
        {"models/dance/npc_alien_dance_step_1_l", "step_1_l"},
        {"models/dance/npc_grandma_jump_high", "jump_high"},
    };
    // Checked before the walk over the store, so a broken rule shows up under its own stem and not
    // only as a long list of mismatched files.
    for (const auto& rule : rules)
        EXPECT_EQ(playedNameOf(rule.stem), rule.name) << rule.stem;

    std::vector<std::string> wrong;
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("store")) {
        if (!entry.is_regular_file() || !isAnimationFile(entry.path()))
            continue;
        const std::string path = entry.path().generic_string();
        // The walk starts at "store" and generic_string uses forward slashes on every platform, so
        // the prefix is there to cut. "store/models/animation/chicken_walk.mobsa" becomes
        // "models/animation/chicken_walk", which plays as "walk".
        std::string stem = path.substr(std::strlen("store/"));
        stem = stem.substr(0, stem.rfind('.'));
        const std::string expected = playedNameOf(stem);
        const std::string stored = storedNameOf(path);
        ++checked;
        // A file that does not load is reported here as well, as holding ''.
        if (stored != expected)
            wrong.push_back(path + ": holds '" + stored + "', played as '" + expected + "'");
    }
    // Directory iteration has no fixed order; sorting keeps the failure text the same from run to
    // run.
    std::sort(wrong.begin(), wrong.end());
    // Without a lower bound, a store with few or no animation files would pass with nothing
    // compared.
    EXPECT_GT(checked, 500);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " files:\n" << listed(wrong);
}

TEST_F(DataTree, TheFrontEndsCreationFindsEverythingItLoads) {
    makeFrontEnd(true);
    testsupport::LogCapture logged;
    // With no logos left there is no splash to sit through on the way to the main menu. The
    // capture already runs, so what is logged while the front end is built on that way is counted.
    front->getLogos().clear();
    ASSERT_NO_FATAL_FAILURE(reachMainMenu());
    const std::vector<std::string> missing = missingDataLines(logged.text());
    EXPECT_TRUE(missing.empty()) << missing.size() << " lines:\n" << listed(missing);
}

TEST_F(DataTree, EveryKeyTheLayoutsAndTheLevelListShowHasItsText) {
    ruvo::LocaleManager& locale = ruvo::LocaleManager::getInstance();
    // The texts are loaded before the language is chosen. Only the English ones are checked, so a
    // key missing from another language goes unnoticed here.
    locale.Load();
    ASSERT_TRUE(locale.setLanguage("English"));
    std::vector<std::string> files = {"store/levels.xml"};
    for (const auto& entry : std::filesystem::directory_iterator("store/gui"))
        if (entry.path().extension() == ".ui" &&
            entry.path().filename().string().find("sample") == std::string::npos)
            files.push_back(entry.path().generic_string());
    std::vector<std::string> missing;
    std::size_t keys = 0;
    // A key is a dollar sign and the letters, digits and underscores after it; group 1 is the key
    // without the sign, so "$quest_1" is looked up as "quest_1".
    const std::regex key(R"(\$([A-Za-z0-9_]+))");
    for (const std::string& file : files) {
        // Kept in a variable because the regex iterators point into this string and need it alive
        // for the whole inner loop.
        const std::string text = testsupport::readFile(file);
        for (auto at = std::sregex_iterator(text.begin(), text.end(), key);
             at != std::sregex_iterator(); ++at) {
            // Counts occurrences, not distinct keys: a key shown in two layouts counts twice. The
            // bound after the loop guards against a pattern or file list that finds next to
            // nothing.
            ++keys;
            // An unknown key is recognised by the prefix of the text returned for it; rfind from
            // position 0 tests only the start of the string.
            if (locale.getString((*at)[1].str()).rfind("Not_Found:", 0) == 0)
                missing.push_back(file + ": $" + (*at)[1].str());
        }
    }
    EXPECT_GT(keys, 50u);
    EXPECT_TRUE(missing.empty()) << listed(missing);
}

TEST_F(DataTree, TheAvatarsLoadForEveryCodeAsChildAndAdult) {
    // Six codes, each as child and adult, make twelve loads.
    for (std::int32_t code = 0; code <= 5; ++code)
        for (const bool adult : {false, true}) {
            SCOPED_TRACE("avatar " + std::to_string(code) + (adult ? " adult" : " child"));
            // The load call takes no code, so the profile has to hold it beforehand.
            profile().setAvatar(code);
            testsupport::LogCapture capture;
            ruvo::MOModel* slot = nullptr;
            // The two flags are opposites here, so each call asks for exactly one of the two
            // figures.
            grv::loadAvatarModel(slot, !adult, adult);
            ASSERT_NE(slot, nullptr);
            EXPECT_GT(slot->getMeshCount(), 0);
            // The clips the story scenes and the planet play on the player's figure.
            for (const char* clip : {"walk", "idle", "run", "round", "talk_1", "talk_2", "talk_3"})
                EXPECT_TRUE(slot->hasAnimation(clip)) << clip;
            EXPECT_EQ(missingSince(capture), "");
        }
}

TEST_F(DataTree, TheWorldMapLoadsAndDrawsItsBoard) {
    // Created before the scene, so that whatever its constructor logs counts too, not only its
    // load and its frames.
    testsupport::LogCapture capture;
    auto& map = makeScene<grv::SceneMap>();
    map.load();
    frames(3);
    EXPECT_EQ(missingSince(capture), "");
    for (std::size_t giver = 0; giver < 9; ++giver)
        EXPECT_NE(map.giverTags[giver], nullptr) << giver;
}

TEST_F(DataTree, ThePlanetLoadsAndDrawsWithEveryLocationOpen) {
    // The flags are set before the planet is created and loaded, so all four are already in place
    // when it reads the profile.
    for (int i = 0; i < 4; ++i)
        profile().setUnlockFlag(i, true);
    frontEnd.screenState = grv::FRONTEND_STATE_PLANET_MENU;
    testsupport::LogCapture capture;
    auto planet = std::make_unique<grv::ScenePlanet>(&frontEnd);
    planet->load();
    planet->onEnter();
    // The planet belongs to this test and not to the fixture, so its update is hooked into the
    // harness's frames. The lambda refers to the local pointer and has to be taken out again
    // before the test returns, or a later frame would reach a destroyed planet.
    drawExtra = [&] { planet->update(); };
    frames(20);
    drawExtra = nullptr;
    EXPECT_EQ(missingSince(capture), "");
}

} // namespace

namespace {

// Each story scene (hubs, cut-scenes, the credits) loaded and played a few frames, under a level
// list whose latest open level brings in every hub character.
struct StoryCase {
    // Passed to the loader and later compared with the scene's location.
    std::int32_t id;
    std::int32_t latestLid;
};

class StoryDataTree : public briefscene::SceneGameBriefTest,
                      public ::testing::WithParamInterface<StoryCase> {};

TEST_P(StoryDataTree, LoadsAndPlaysWithEverythingItNames) {
    const StoryCase story = GetParam();
    // Set before the scene is loaded, so the load already sees the level list of this case.
    latestLid(story.latestLid);
    testsupport::LogCapture capture;
    auto& scene = loaded(story.id);
    frames(30);
    // Compared as text and not merely tested for emptiness, so a failure prints the missing names
    // themselves.
    EXPECT_EQ(listed(missingDataLines(capture.text())), "")
        << "scene " << story.id << ", latest lid " << story.latestLid;
    EXPECT_FALSE(capture.contains("[FATAL_ERROR]")) << capture.text();
    EXPECT_EQ(scene.location, story.id);
}

// The ids 4 to 30 without the four left out are 23 scenes; under each of the two latest levels
// that makes 46 cases.
std::vector<StoryCase> storyCases() {
    std::vector<StoryCase> cases;
    for (const std::int32_t lid : {89, 90})
        for (std::int32_t id = 4; id <= 30; ++id)
            if (id != 12 && id != 19 && id != 28 && id != 29)
                cases.push_back({id, lid});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryStory, StoryDataTree, ::testing::ValuesIn(storyCases()),
                         [](const ::testing::TestParamInfo<StoryCase>& info) {
                             // GoogleTest needs names that are unique and made of letters, digits
                             // and underscores. Each id occurs once per level, so both numbers go
                             // in: scene 14 gives "scene_14_lid_89" and "scene_14_lid_90".
                             return "scene_" + std::to_string(info.param.id) + "_lid_" +
                                    std::to_string(info.param.latestLid);
                         });

} // namespace
