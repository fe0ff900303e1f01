// The front end's preloads: the shared models, animations and textures that the planet, the
// world map, the story scenes and the levels later find in the content manager's caches, loaded
// once behind the loading window, with the progress it shows between their groups. Missing
// names are logged by the content manager and the loading goes on.
#include "frontend/user_menu_manager.h"

#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"

#include <string>

namespace grv {

namespace {

// Two constant tables are played from top to bottom by one loop, which turns each entry into a
// call on the content manager or an update of the front end's loading progress. Small constexpr
// helpers build the entries, so a table reads as a script whose order is the loading order. The
// loop keeps none of the results; whatever lasts is held by the content manager. The first table
// ends on 25 percent and the second starts on 25, so the progress climbs without falling back only
// when the models are preloaded before the effect models.
enum class Kind : std::uint8_t {
    Model,     // a shared model under "store/models/"
    Animation, // a shared animation under "store/models/animation/"
    Texture,   // a shared texture under "store/textures/firework/"
    // The object made for this kind is deleted at once, so the step leaves no model object for a
    // scene to share.
    Bytes,     // a model under "store/models/" read into the byte cache only
    // The one kind that loads nothing. It reads the step's percentage and leaves the name alone.
    Progress,  // the loading progress
};

// One table entry. The kind decides which of the other two fields counts: the loading kinds use
// the name, a progress step uses the percentage, and the unused one is filled with 0 or null.
struct Step {
    Kind kind;
    // Path relative to the folder of the kind. It must not be null in a loading step, because the
    // loop builds a std::string from it. The tables pass string literals, which live as long as
    // the program, so nothing has to free them.
    const char* name;
    // Percentage from 10 to 98 in the tables, and 0 in loading steps, where it is not read.
    std::uint8_t progress;
};

// The braces fill the fields by position, so the helpers depend on the order kind, name, progress
// in the struct. M("hare") gives a Model step with progress 0, which ends up as a request for
// "store/models/hare".
constexpr Step M(const char* name) {
    return {Kind::Model, name, 0};
}
// A model and its animation may share a name, since the kind picks the folder: M("stage_1") asks
// for "store/models/stage_1" and A("stage_1") for "store/models/animation/stage_1".
constexpr Step A(const char* name) {
    return {Kind::Animation, name, 0};
}
// The folder is fixed by the kind and the extension is part of the name, so T("candy_1.png") asks
// for "store/textures/firework/candy_1.png".
constexpr Step T(const char* name) {
    return {Kind::Texture, name, 0};
}
// Uses the same folder as M; only the kind differs, and with it the call made and who owns the
// result.
constexpr Step B(const char* name) {
    return {Kind::Bytes, name, 0};
}
// The value is the absolute progress, not an increment: the two P(25) steps in the first table
// leave it at 25, not 50. It has to fit in eight bits, as an argument of 300 would arrive as 44.
constexpr Step P(std::uint8_t percent) {
    return {Kind::Progress, nullptr, percent};
}

// The planet, the world map, the logo and the effects' animations. Names as the scenes ask for
// them, with or without an extension.
// clang-format off
constexpr Step kModels[] = {
    M("map_clouds"),
    P(10),
    M("hare"), M("squirrel"), M("stage_1"), M("stage_2"), M("stage_3"), M("ufo"), M("ufo_light"),
    M("tag_ufo"), M("planet"), M("map_mesh"),
    P(15),
    M("map_ground"), M("map_wave"), M("satelite"), M("tag_satelite"), M("bird"),
    M("planet_birds_path"), M("planet_tree_1"), M("planet_tree_2"), M("planet_tree_3"),
    M("planet_tree_4"), M("grass_planet_1"), M("grass_planet_2"), M("grass_planet_3"),
    M("grass_planet_4"),
    P(20),
    M("planet_npc"), M("planet_water"), M("planet_stones"), M("map_env_clouds"), M("logo"),
    M("logo_effects"), A("map_clouds_start"), A("map_clouds_finish"), A("hare_eat"), A("hare_idle"),
    A("hare_jump"), A("hare_turn"), A("hare_walk"), A("squirrel_eat"), A("squirrel_idle"),
    A("squirrel_jump"), A("squirrel_turn"), A("squirrel_walk"), A("stage_1"), A("stage_2"),
    A("stage_3"), A("ufo_idle"), A("ufo_light_drop"),
    P(22),
    A("ufo_light_in"), A("ufo_light_in_base"), A("ufo_light_out"), A("ufo_light_out_base"),
    A("ufo_light_steal"), A("tag_ufo_1"), A("tag_ufo_2"), A("tag_ufo_3"), A("map_mesh"),
    A("satelite"), A("tag_satelite"), A("bird_fly"), A("planet_birds_path"), A("planet_tree_1"),
    A("planet_tree_2"), A("planet_tree_3"), A("planet_tree_4"), A("grass_planet_1"),
    A("grass_planet_2"), A("grass_planet_3"),
    P(25),
    A("grass_planet_4"), A("planet_npc"), A("map_env_clouds"), A("logo_wiggle"), A("logo_start"),
    A("logo_finish"), A("logo_effects_wiggle"), A("logo_effects_start"), A("logo_effects_finish"),
    A("complete_effect"), A("complete_check"), A("firework_type_4"),
    P(25),
    A("firework_type_3"), A("firework_type_2"), A("firework_type_1"), A("rocket_spray"),
    A("firework_9"), A("firework_summer_8"), A("firework_summer_6"), A("firework_summer"),
    A("firework_stars_8"), A("firework_stars_6"), A("firework_stars"), A("firework_rocket_spray"),
    A("firework_rocket"), A("firework_plumage_8"), A("firework_plumage_6"), A("firework_plumage"),
    A("firework_candy_8"), A("firework_candy_6"), A("firework_candy"), A("firework_autumn_8"),
    A("firework_autumn_6"), A("firework_autumn"), A("firework_8"), A("firework_7"), A("firework_6"),
    A("firework_5"), A("firework_4"), A("firework_3"), A("firework_2"), A("firework_12"),
    A("firework_11"), A("firework_10"), A("firework_1"), B("mole_hit_effect.mob"),
    B("bear_box.mob"), B("building_buy"), B("building_upgrade"), B("box_item"), B("storage_tag_1"),
    B("storage_tag_2"), B("storage_tag_3"), B("storage_tag_4"),
};
// clang-format on

// The fireworks, the farm's surroundings and creatures, and their animations.
// clang-format off
constexpr Step kEffectModels[] = {
    M("firework_type_4.mob"),
    P(25),
    M("firework_type_3.mob"), M("firework_type_2.mob"), M("firework_type_1.mob"),
    M("rocket_spray.mob"), M("firework_9.mob"), M("firework_summer_8.mob"),
    M("firework_summer_6.mob"), M("firework_summer.mob"), M("firework_stars_8.mob"),
    M("firework_stars_6.mob"), M("firework_stars.mob"), M("firework_rocket_spray.mob"),
    M("firework_rocket.mob"), M("firework_plumage_8.mob"), M("firework_plumage_6.mob"),
    P(30),
    M("firework_plumage.mob"), M("firework_candy_8.mob"), M("firework_candy_6.mob"),
    M("firework_candy.mob"), M("firework_autumn_8.mob"), M("firework_autumn_6.mob"),
    M("firework_autumn.mob"), M("firework_8.mob"), M("firework_7.mob"), M("firework_6.mob"),
    M("firework_5.mob"), M("firework_4.mob"), M("firework_3.mob"), M("firework_2.mob"),
    M("firework_12.mob"),
    P(35),
    M("firework_11.mob"), M("firework_10.mob"), M("firework_1.mob"),
    P(40),
    M("env_tree_1"), M("env_tree_2"), M("env_tree_3"), M("env_tree_4"),
    P(42),
    M("env_vane"),
    P(44),
    M("grass_1"), M("grass_2"), M("grass_3"), M("grass_4"),
    P(46),
    M("grass_5"), M("grass_6"), M("anim_clouds_1"), M("anim_clouds_2"), A("firework_type_4.mobva"),
    A("firework_type_3.mobva"), A("firework_type_2.mobva"), A("firework_type_1.mobva"),
    P(51),
    A("rocket_spray.mobva"), A("firework_9.mobva"), A("firework_summer_8.mobva"),
    A("firework_summer_6.mobva"), A("firework_summer.mobva"), A("firework_stars_8.mobva"),
    A("firework_stars_6.mobva"), A("firework_stars.mobva"), A("firework_rocket_spray.mobva"),
    P(52),
    A("firework_rocket.mobva"), M("head_stars.mob"), A("head_stars"), M("hit_coin"),
    A("hit_coin.mobva"),
    P(53),
    M("bee"), A("bee"), M("bee_path"), A("bee_path"), M("owl"), A("owl_fly"), A("owl_fly_float"),
    P(54),
    A("owl_idle"), M("game_village_owl_path"), A("game_village_owl_path"),
    M("game_grand_farm_owl_path"), A("game_grand_farm_owl_path"), M("game_player_farm_owl_path"),
    A("game_player_farm_owl_path"), M("web_path"), A("web_path"),
    P(55),
    M("tumbleweed"), A("tumbleweed_twist"), M("tumbleweed_path_game_village"),
    A("tumbleweed_path_game_village"), M("mole.mob"), A("mole_grab.mobsa"), A("mole_in.mobsa"),
    A("mole_out.mobsa"), A("mole_hit.mobsa"), A("mole_idle.mobsa"),
    P(56),
    M("mole_ground.mob"), A("mole_ground_grab.mobva"), A("mole_ground_in.mobva"),
    A("mole_ground_out.mobva"), A("mole_ground_hit.mobva"), A("mole_ground_idle.mobva"),
    M("mole_bucket.mob"), A("mole_bucket.mobva"), M("mole_helmet.mob"), A("mole_helmet.mobva"),
    P(57),
    M("chicken"), M("animal_heart_blow"), M("animal_heart_spin"), M("chicken_appear"), M("cow"),
    M("cow_appear"), M("dog"), M("dog_appear"), M("pig"), M("pig_appear"), M("bear"),
    M("bear_appear"), M("cat"), M("cat_appear"), M("sheep"), M("sheep_appear"), M("well_1"),
    M("storage_1"), M("item_sheep"), M("item_mixer"), M("item_separator"), M("item_chicken"),
    M("item_spinner"), M("item_cow"), M("bird"), A("bird_fly"), M("bird_path"), A("bird_path"),
    M("bird_small"), A("bird_small_fly"),
    P(58),
    M("small_bird_path"), A("small_bird_path"), M("butterfly_1"), A("butterfly_fly_1"),
    M("butterfly_2"), A("butterfly_fly_2"), M("butterfly_3"), A("butterfly_fly_3"),
    M("butterfly_4"), A("butterfly_fly_4"),
    P(59),
    M("butterfly_path"), A("butterfly_path"), M("apple"), A("apple_start"), M("maple_1"),
    A("maple_1_start"), M("ashberry"), A("ashberry_start"), A("ashberry_decay"),
    P(60),
    A("map_wave"), A("chicken_run"), A("chicken_eat"), A("chicken_fall"), A("chicken_idle"),
    A("chicken_idle_2"), A("chicken_idle_3"),
    P(61),
    A("chicken_drop"), A("chicken_walk"), A("chicken_sleep"), A("chicken_stand_up"),
    A("chicken_fear"), A("chicken_appearance"), A("animal_heart_blow"), A("animal_heart_spin"),
    P(62),
    A("chicken_appear"), A("cow_eat"), A("cow_fall"), A("cow_idle"), A("cow_run"), A("cow_sleep"),
    A("cow_walk"),
    P(63),
    A("cow_drop"), A("cow_stand_up"), A("cow_fear"), A("cow_appearance"), A("cow_turn"),
    A("cow_appear"),
    P(65),
    A("dog_attack"), A("dog_happy"), A("dog_idle"), A("dog_run"), A("dog_scratch"), A("dog_walk"),
    P(67),
    A("dog_yip"), A("dog_appearance"), A("dog_appear"), A("pig_dig"), A("pig_drop"), A("pig_eat"),
    A("pig_fall"),
    P(70),
    A("pig_idle"), A("pig_run"), A("pig_sleep"), A("pig_walk"), A("pig_wonder"), A("pig_stand_up"),
    P(73),
    A("pig_fear"), A("pig_appearance"), A("pig_appear"), A("bear_walk"), A("bear_attack_animals"),
    P(75),
    A("bear_attack_products"), A("bear_click_swell"), A("bear_click_psyduck"), A("bear_fall"),
    A("bear_jump"), A("bear_slump"), A("bear_totter"), A("bear_chain"), A("bear_appearance"),
    A("bear_fear_1"), A("bear_fear_2"), A("bear_fear_3"), A("box_stage_1"),
    P(80),
    A("box_stage_2"), A("box_stage_3"), A("box_stage_4"), A("box_stage_5"), A("box_stage_6"),
    A("box_stage_7"), A("box_stage_8"), A("box_stage_9"), A("box_stage_10"), A("bear_appear"),
    P(85),
    A("cat_attack"), A("cat_attack_2"), A("cat_idle"), A("cat_run"), A("cat_walk"),
    A("cat_stretch"), A("cat_stretch_2"), A("cat_washes"), A("cat_appearance"), A("cat_appear"),
    A("sheep_drop"), A("sheep_eat"), A("sheep_fall"), A("sheep_idle"), A("sheep_run"),
    A("sheep_sleep"), A("sheep_walk"), A("sheep_wonder"),
    P(90),
    A("sheep_stand_up"), A("sheep_fear"), A("sheep_appearance"), A("sheep_appear"), A("mixer_1"),
    A("dryer_1"), A("well_1"), A("storage_1"), A("env_tree_1"), A("env_tree_2"), A("env_tree_3"),
    A("env_tree_4"), A("env_vane"), A("car_1"), A("transport"), A("transport_reverse"),
    P(95),
    A("grass_1_start"), A("grass_1_wiggle"), A("grass_2_start"), A("grass_2_wiggle"),
    A("grass_3_start"), A("grass_3_wiggle"), A("grass_4_start"), A("grass_4_wiggle"),
    A("grass_5_start"), A("grass_5_wiggle"),
    P(96),
    A("grass_6_start"), A("grass_6_wiggle"), A("transport_start_car"), A("transport_finish_car"),
    A("transport_start_plane"), A("transport_finish_plane"),
    P(98),
    A("anim_grass_grand_farm"), A("anim_clouds_1"), A("anim_clouds_2"), A("godrays"),
    A("leaf_fall"), A("leaf_fall_back"), T("buildings_effects_diffuse.png"), T("candy_1.png"),
    T("candy_2.png"), T("candy_3.png"), T("candy_4.png"), T("firework_blue_diffuse.png"),
    T("firework_green_diffuse.png"), T("firework_orange_diffuse.png"),
    T("firework_violet_diffuse.png"), T("serpentine_1.png"), T("serpentine_2.png"),
    T("serpentine_3.png"), T("serpentine_4.png"),
};
// clang-format on

constexpr const char* kModelFolder = "store/models/";
// The closing slash is needed in each folder, because the name is appended directly. Without it
// "hare_eat" would become "store/models/animationhare_eat".
constexpr const char* kAnimationFolder = "store/models/animation/";
constexpr const char* kTextureFolder = "store/textures/firework/";

// The table is taken by reference to an array, so its length N is deduced and a step added to a
// table is picked up with no count to update. The front end is needed only for the progress steps.
template <std::size_t N> void run(UserMenuManager& front, const Step (&steps)[N]) {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    for (const Step& step : steps) {
        // Each kind has its own case and there is no default, so a kind added to the enum without
        // a case here would be passed over silently.
        switch (step.kind) {
        case Kind::Model:
            // The name is wrapped in a std::string because two plain character pointers cannot be
            // added. Some names, such as "bird", stand in both tables and are therefore requested
            // twice when both are run.
            content.LoadModel(kModelFolder + std::string(step.name));
            break;
        case Kind::Animation:
            // The name is passed on exactly as written. "firework_type_4" in the first table and
            // "firework_type_4.mobva" in the second are thus two different paths in two separate
            // requests.
            content.LoadAnimation(kAnimationFolder + std::string(step.name));
            break;
        case Kind::Texture:
            content.LoadTexture2D(kTextureFolder + std::string(step.name));
            break;
        // Unlike the other loads, this one hands over an object that the loop owns and must
        // delete, or it would leak. Deleting null does nothing, so a null result needs no check.
        // The model's class has to be fully defined here, otherwise its destructor could be
        // skipped.
        case Kind::Bytes:
            // Later scenes make their own copies from the cached bytes.
            delete content.CreateModel(kModelFolder + std::string(step.name));
            break;
        case Kind::Progress:
            // Reached only after the calls for the steps above it have returned. The first P(10),
            // for example, comes after "map_clouds" alone, so the percentages mark places in the
            // table and do not measure the work done.
            front.setLoadingProgress(step.progress);
            break;
        }
    }
}

} // namespace

// Raises the progress from 10 to 25. The firework animations and the byte loads that follow the
// last P(25) run without moving it, so a long stay at 25 is expected. No flag guards against a
// second call, which would walk the whole table again.
void UserMenuManager::preloadModels() {
    run(*this, kModels);
}

// Takes the progress from 25 to 98 and leaves it there: the last animations and the textures are
// loaded after the 98 step, and no step sets 100.
void UserMenuManager::preloadEffectModels() {
    run(*this, kEffectModels);
}

} // namespace grv
