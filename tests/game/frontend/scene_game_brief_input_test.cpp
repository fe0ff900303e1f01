// The story scene's input and update over the sample store: Escape's chain on the player's farm,
// the farm's building hover and clicks, the levels the characters offer, the confirmed level
// handed to the front end by its scene kind, and the hub characters' walk with its footsteps.
#include "core/timer.h"
#include "game/frontend/scene_game_brief_fixture.h"
#include "gameplay/game_triggers.h"
#include "gui/container.h"
#include "gui/menu_manager.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "ui/achievements_menu.h"
#include "ui/brief_menu.h"
#include "ui/hint.h"
#include "ui/popup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using briefscene::SceneGameBriefTest;
using grv::SceneGameBrief;

// The key code the tests hand to key(); 27 is the ASCII code of Escape.
constexpr std::uint16_t kEscape = 27;

// Adds to the base fixture the views of the scene's menu that the input tests need, a click on a
// picked object, and a way to rewrite the profile's level records.
class SceneGameBriefInputTest : public SceneGameBriefTest {
protected:
    // gtest's ASSERT macros need a void function, so the cast is checked with EXPECT_NE. Call this
    // just for a scene whose menu is an AchievementsMenu, such as the player's farm hub.
    grv::AchievementsMenu& farmMenu(SceneGameBrief& scene) {
        auto* farm = dynamic_cast<grv::AchievementsMenu*>(scene.menu.get());
        EXPECT_NE(farm, nullptr);
        return *farm;
    }
    // The same menu object seen through the interface for level questions. The player's farm and
    // the other places both answer to it, so the Escape tests can ask either kind in the same way.
    grv::IBriefScene& brief(SceneGameBrief& scene) {
        auto* b = dynamic_cast<grv::IBriefScene*>(scene.menu.get());
        EXPECT_NE(b, nullptr);
        return *b;
    }
    // A release in the middle of the window, where no menu control lies, with pickedId set as
    // the last drawn frame would have left it.
    void clickPicked(SceneGameBrief& scene, std::int32_t picked,
                     std::int32_t button = ruvo::BUTTON_LEFT) {
        // No frame may run between these two lines, since a drawn frame sets pickedId anew.
        scene.pickedId = picked;
        scene.onPointerUp(640, 400, button);
    }

    // The levels as a test wants them: every level closed, then the ones given, each as
    // {giver, lid, flags}; returns the records in that order.
    struct Level {
        std::int32_t giver;
        std::int32_t lid;
        std::int32_t flags;
    };
    // Rewrites the profile's own records in place and returns pointers to them, so the caller owns
    // nothing. With {{6, 21, done}, {6, 25, open}} the first two records become lids 21 and 25 of
    // giver 6, and out[1] is the record with lid 25.
    std::vector<grv::LevelRecord*> levels(const std::vector<Level>& wanted) {
        std::vector<grv::LevelRecord*> all = profile().getAllLevels();
        for (grv::LevelRecord* record : all) {
            // Both fields are cleared so that a record the test did not ask for is neither open
            // nor tied to a character. Its lid stays as it was, which does no harm while the
            // record is closed.
            record->flags = 0;
            record->giver = grv::GIVER_UNKNOWN;
        }
        std::vector<grv::LevelRecord*> out;
        // Wanted levels beyond the number of records are dropped. The others keep their order, so
        // an index into wanted is also an index into the result.
        for (std::size_t i = 0; i < wanted.size() && i < all.size(); ++i) {
            all[i]->giver = wanted[i].giver;
            all[i]->lid = wanted[i].lid;
            all[i]->flags = wanted[i].flags;
            out.push_back(all[i]);
        }
        return out;
    }
};

TEST_F(SceneGameBriefInputTest, EscapeOnThePlayersFarmClosesOneThingAtATime) {
    // With hints on and no help shown yet, the main help would be pending and Escape would leave
    // the farm at once, so the hints go off before the load.
    profile().setHintsOff(true);
    auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
    frame();
    auto& farm = farmMenu(scene);
    // farm and question are two views of one menu object, so what is opened through the one lies
    // over what is opened through the other.
    auto& question = brief(scene);
    // A level question over an open help text over an open sub-screen.
    farm.showAnimals(true);
    scene.menu->showDialog(true);
    // An open help text is recorded twice, in the scene and in the menu. Both flags are set by
    // hand here, and the second Escape has to clear both.
    scene.helpDialogOpen = true;
    farm.helpOpen = true;
    question.showConfirmation("$level_1_warm_welcome");
    ASSERT_TRUE(question.isConfirmationOpen());

    // Four presses peel off one layer each: the question, the help text, the sub-screen, then the
    // scene itself. After the first two presses the checks also confirm that the layer beneath is
    // still open.
    key(kEscape);
    EXPECT_FALSE(question.isConfirmationOpen());
    EXPECT_TRUE(scene.helpDialogOpen);
    key(kEscape);
    EXPECT_FALSE(scene.helpDialogOpen);
    EXPECT_FALSE(farm.helpOpen);
    EXPECT_TRUE(farm.isSubScreenOpen());
    key(kEscape);
    EXPECT_FALSE(farm.isSubScreenOpen());
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_PLAY);
    key(kEscape);
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_EXIT);
    profile().setHintsOff(false);
}

TEST_F(SceneGameBriefInputTest, EscapeBeforeTheFirstHelpLeavesItForTheNextVisit) {
    profile().resetGameProgress();
    // Fresh progress with hints on is what arms the main help. Both must be set before the load,
    // because the load decides whether the help is pending.
    profile().setHintsOff(false);
    auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
    ASSERT_TRUE(scene.mainHelpPending);
    frame();
    profile().markHelpShown(35); // whatever marked it, leaving early takes it back
    key(kEscape);
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_EXIT);
    // Notice 35 is the farm's main help. With its mark taken back, the next load of the farm finds
    // it not yet shown and arms it again.
    EXPECT_FALSE(profile().isHelpNotificationDone(35));
}

TEST_F(SceneGameBriefInputTest, EscapeInTheOtherPlacesClosesTheQuestionThenLeaves) {
    // Each id gets a scene of its own, torn down at the end of the pass, so the EXIT status of one
    // place cannot leak into the next.
    for (std::int32_t id : {4, 5, 7, 30}) {
        SCOPED_TRACE(id);
        auto& scene = loaded(id);
        frame();
        brief(scene).showConfirmation("$level_1_warm_welcome");
        key(kEscape);
        EXPECT_FALSE(brief(scene).isConfirmationOpen());
        EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_PLAY);
        key(kEscape);
        EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_EXIT);
        destroyScene();
    }
}

TEST_F(SceneGameBriefInputTest, EscapeInACutSceneAsksToSkip) {
    auto& scene = loaded(23);
    scene.setStatus(grv::GAME_STATUS_PAUSE); // held, so the stand-in playback does not end it
    auto* dialog = dynamic_cast<grv::BriefMenu*>(scene.menu.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isConfirmationShown());
    // In the hubs Escape closes things or leaves. Here the same key opens a question, and the
    // status must not change until that is answered.
    key(kEscape);
    EXPECT_TRUE(dialog->isConfirmationShown());
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_PAUSE);
}

TEST_F(SceneGameBriefInputTest, TheFarmsHoverFollowsMovesOnBothAxes) {
    profile().setHintsOff(true);
    auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
    frame();
    auto& farm = farmMenu(scene);
    ASSERT_NE(farm.getHint(), nullptr);
    // Reads the highlight of a mesh's material: 1.5 for the building under the pointer and 0 for
    // the rest. The mesh must exist in the location model and have a material.
    auto lit = [&](const char* mesh) {
        return scene.locationModel->getWrappedMesh(mesh)->material->highlight;
    };
    // One pointer move: the object under the pointer, the position, and the mesh, hover code and
    // hint expected from it. The codes do not follow the order of the picked ids: the gate (13)
    // gives 5 and the barn (14) gives 4.
    struct Case {
        std::int32_t picked;
        std::int32_t x, y;
        const char* mesh; // null: none lit
        std::int32_t code;
        const char16_t* hint;
    };
    // The position grows by 10 on both axes from row to row, because a move along a single axis
    // would leave the hover alone. The last two rows pick ids that are no building, and must put
    // out the barn's light.
    const Case cases[] = {
        {10, 100, 100, "qs_player_farm_gallery", 1, u"$player_farm_hints_achievements"},
        {11, 110, 110, "qs_player_farm_shop", 2, u"$player_farm_hints_shop"},
        {12, 120, 120, "qs_player_farm_pf_house", 3, u"$player_farm_hints_house"},
        {13, 130, 130, "qs_player_farm_gate", 5, u"$player_farm_hints_yard"},
        {14, 140, 140, "qs_player_farm_barn", 4, u"$player_farm_hints_barn"},
        {0, 150, 150, nullptr, 0, nullptr},
        {1, 160, 160, nullptr, 0, nullptr},
    };
    const char* const meshes[5] = {"qs_player_farm_gallery", "qs_player_farm_shop",
                                   "qs_player_farm_pf_house", "qs_player_farm_gate",
                                   "qs_player_farm_barn"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        scene.pickedId = c.picked;
        scene.onPointerMove(c.x, c.y);
        // All five meshes are checked after each move, so a light left on from the previous row
        // fails too. On the second row the shop must read 1.5 and the gallery be back at 0.
        for (const char* mesh : meshes)
            EXPECT_EQ(lit(mesh), c.mesh && std::string(c.mesh) == mesh ? 1.5f : 0.0f) << mesh;
        EXPECT_EQ(farm.hoverCode, c.code);
        EXPECT_EQ(scene.lastHoverPointerX, c.x);
        if (c.hint) {
            EXPECT_EQ(farm.getHint()->getLayout(), 12);
            // No frame runs between the move and this check, so a hint still waiting to appear
            // counts as well as one already visible.
            EXPECT_TRUE(farm.getHint()->isAppearPending() || farm.getHint()->IsVisible());
        } else {
            EXPECT_FALSE(farm.getHint()->IsVisible());
        }
    }
    // A move along one axis alone leaves the hover as it was; the pointer still moves.
    scene.pickedId = 10;
    // The last hover was taken at (160, 160), and both moves are measured from there, not from
    // each other. (160, 300) shares its x and (500, 160) its y, so neither counts, although the
    // second differs from the first on both axes.
    scene.onPointerMove(160, 300);
    scene.onPointerMove(500, 160);
    EXPECT_EQ(farm.hoverCode, 0);
    EXPECT_EQ(lit("qs_player_farm_gallery"), 0.0f);
    EXPECT_EQ(scene.pointerX, 500);
    // (501, 161) differs from (160, 160) on both axes, so the gallery picked above is now taken as
    // the hover.
    scene.onPointerMove(501, 161);
    EXPECT_EQ(farm.hoverCode, 1);
    profile().setHintsOff(false);
}

TEST_F(SceneGameBriefInputTest, TheFirstHelpHoldsTheFarmsInputBack) {
    profile().resetGameProgress();
    profile().setHintsOff(false);
    auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
    frame();
    ASSERT_TRUE(scene.mainHelpPending);
    // A marker value: if the move, the press or the release below were handled rather than
    // dropped, the idle time would not be expected to stay at exactly 500.
    scene.idleTime = 500.0f;
    scene.pickedId = 10;
    scene.onPointerMove(300, 300);
    scene.onPointerDown(300, 300, ruvo::BUTTON_LEFT);
    scene.onPointerUp(300, 300, ruvo::BUTTON_LEFT);
    EXPECT_EQ(scene.idleTime, 500.0f);
    EXPECT_NE(scene.pointerX, 300);
    // Id 10 is the gallery, whose click opens the achievements screen once no help is pending. No
    // sub-screen here means the release was held back too.
    EXPECT_EQ(farmMenu(scene).getCurrentSubScreen(), grv::FARM_SCREEN_NONE);
}

TEST_F(SceneGameBriefInputTest, BuildingClicksOpenTheirScreensAndTellTheHelps) {
    profile().setHintsOff(true);
    // Ties a building to the screen its click opens and to the parameter of the story event it
    // fires. These parameters are not the hover codes: the gate hovers as 5 but fires 3, the shop
    // hovers as 2 but fires 5.
    struct Case {
        std::int32_t picked;
        std::int32_t screen;
        std::int32_t event;
    };
    const Case cases[] = {{10, grv::FARM_SCREEN_ACHIEVEMENTS, 1},
                          {11, grv::FARM_SCREEN_COLLECTION_EXCHANGE, 5},
                          {12, grv::FARM_SCREEN_CUSTOMIZATION, 4},
                          {13, grv::FARM_SCREEN_ANIMALS, 3},
                          {14, grv::FARM_SCREEN_COLLECTION_LIST, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
        frame();
        events.watch(scene);
        // Both logs are emptied after the load and the first frame, so what is read below comes
        // from the click alone.
        events.take();
        sound().take();
        clickPicked(scene, c.picked);
        EXPECT_EQ(farmMenu(scene).getCurrentSubScreen(), c.screen);
        // The whole list is compared, so the click must fire exactly one story event. For the gate
        // its text is the event type, then 3, then i:0.
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_STORY),
                  (std::vector<std::string>{std::to_string(grv::TRIGGER_EVENT_STORY) + " " +
                                            std::to_string(c.event) + " i:0"}));
        const std::vector<std::string> played = sound().take();
        EXPECT_NE(std::find(played.begin(), played.end(), "play store/sounds/sfx_menu_click.wav"),
                  played.end());
        destroyScene();
    }
    // With hints on, the click shows that building's help, as its trigger waits for.
    profile().setHintsOff(false);
    profile().resetGameProgress();
    // The main help is marked as shown so that it is not pending; otherwise it would hold back the
    // click below.
    profile().markHelpShown(35);
    auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
    frame();
    clickPicked(scene, 13);
    EXPECT_TRUE(scene.helpDialogOpen);
    // The gate's click fires story event 3, which is the parameter the animals notice waits for,
    // and showing that notice marks it as number 39.
    EXPECT_TRUE(profile().isHelpNotificationDone(39));
}

TEST_F(SceneGameBriefInputTest, EachCharacterOffersItsLatestLevel) {
    constexpr std::int32_t open = grv::LevelRecord::FLAG_OPEN;
    // A finished level keeps its open flag, so done levels are still open ones. The tables use 0
    // for a closed level.
    constexpr std::int32_t done = grv::LevelRecord::FLAG_DONE | grv::LevelRecord::FLAG_OPEN;
    struct Case {
        const char* what;
        std::int32_t id;
        std::int32_t picked;
        std::vector<Level> levels;
        int offered; // index into levels; -1 none
    };
    // A character offers the highest lid among its giver's open levels, finished or not: the cook
    // (giver 6) skips lid 30 of giver 5 and offers 25, and the mayor offers the finished 36
    // because 37 is closed. Grandma offers the trader's level 20 once it is open. The avatar looks
    // across all givers but passes over finished levels, so 52 wins over 3, and with all done
    // nothing is offered.
    const Case cases[] = {
        {"the cook", 4, 1, {{6, 21, done}, {6, 25, open}, {5, 30, open}}, 1},
        {"the mayor", 4, 2, {{6, 21, done}, {5, 36, done}, {5, 37, 0}}, 1},
        {"grandpa, no trader level", 5, 1, {{0, 2, done}, {0, 3, open}, {7, 20, 0}}, 1},
        {"grandma, the trader's", 5, 2, {{0, 2, done}, {0, 3, done}, {7, 20, open}}, 2},
        {"the alien", 5, 3, {{8, 81, open}, {0, 3, open}}, 0},
        {"the trader", 6, 1, {{7, 20, done}, {7, 22, open}, {7, 24, 0}}, 1},
        {"the avatar: highest open", 6, 2, {{0, 3, open}, {4, 52, open}, {6, 40, done}}, 1},
        {"the avatar: all done", 6, 2, {{0, 3, done}, {4, 52, done}}, -1},
        {"the confectioner", 7, 1, {{4, 51, open}, {3, 66, open}}, 0},
        {"the elder", 7, 2, {{4, 51, open}, {3, 66, open}}, 1},
        {"nobody under the pointer", 4, 0, {{6, 21, open}}, -1},
        {"a slot with no giver", 4, 3, {{6, 21, open}}, -1},
    };
    profile().setHintsOff(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        latestLid(90);
        auto& scene = loaded(c.id);
        frame();
        // The records are rewritten after the load and first frame, so the click must read the
        // levels as they are at that moment and not as the load saw them.
        const std::vector<grv::LevelRecord*> records = levels(c.levels);
        // An index of -1 before the click lets the test tell "nothing chosen" from a level that
        // happened to be current already.
        profile().setCurrentLevelIndex(-1);
        clickPicked(scene, c.picked);
        EXPECT_EQ(brief(scene).isConfirmationOpen(), c.offered >= 0);
        if (c.offered >= 0)
            EXPECT_EQ(profile().getCurrentLevelIndex(), records[std::size_t(c.offered)]->index);
        else
            EXPECT_EQ(profile().getCurrentLevelIndex(), -1);
        destroyScene();
    }
    profile().setHintsOff(false);
}

TEST_F(SceneGameBriefInputTest, AConfirmedLevelPlaysOnItsOwnGround) {
    struct Case {
        const char* scene;
        std::vector<std::string> calls; // the front end's, after the confirmation
    };
    // The first number of the command follows the level's scene: town 0, player's farm 1, village
    // 2, grand farm 3. An unknown name gives no command at all, yet the story scene still ends.
    const Case cases[] = {{"scene_town", {"command 0 0"}},
                          {"scene_player_farm", {"command 1 0"}},
                          {"scene_village", {"command 2 0"}},
                          {"scene_grand_farm", {"command 3 0"}},
                          {"scene_nowhere", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        auto& scene = loaded(SceneGameBrief::kTownHub);
        frame();
        grv::LevelRecord* level = profile().getAllLevels().front();
        // The hub is the town in each case and just the level's scene name changes, which shows
        // that the command comes from the level and not from the place where it was confirmed.
        level->scene = c.scene;
        profile().setCurrentLevelIndex(level->index);
        auto* menu = dynamic_cast<grv::BriefMenu*>(scene.menu.get());
        ASSERT_NE(menu, nullptr);
        menu->showConfirmation("$level_1_warm_welcome");
        frame();
        // OK pressed and released: the menu takes the release that accepts the level.
        ruvo::GUI::Control* ok = grv::findInPopup(menu->getMenuManager(), "confirmation",
                                                  "confirmation-window", "button-ok-confirmation");
        ASSERT_NE(ok, nullptr);
        // The click goes through real pointer events, so it needs a point on the button. The
        // centre is taken from its absolute rectangle: left 100 and right 200 would give x = 150.
        const ruvo::Rect r = ok->GetAbsoluteRect();
        const auto x = std::int32_t((r.left + r.right) / 2),
                   y = std::int32_t((r.top + r.bottom) / 2);
        // Calls made while loading are dropped, so the list below holds just what the confirmation
        // caused.
        frontEnd.calls.clear();
        move(x, y);
        frame();
        press(x, y);
        release(x, y);
        ASSERT_TRUE(menu->isConfirmed());
        EXPECT_EQ(frontEnd.calls, c.calls);
        EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_EXIT);
        destroyScene();
    }
}

TEST_F(SceneGameBriefInputTest, TheHubCharactersWalkOnlyWhileTheyPlayTheirWalk) {
    latestLid(90);
    // The next animation is drawn at random. A fixed seed makes the counts of walks and idles the
    // same on each run.
    reseed(7);
    auto& scene = loaded(SceneGameBrief::kGrandFarmHub);
    frame();
    ruvo::MOModel* grandpa = scene.npcModels[0];
    ruvo::MOModel* path = scene.pathModels[0].get();
    ASSERT_NE(grandpa, nullptr);
    ASSERT_NE(path, nullptr);
    int walks = 0, idles = 0;
    for (int i = 0; i < 400; ++i) {
        // The path's time, the animation and the playing flag are all read before the frame,
        // because the frame may end the animation and start another one.
        const float pathBefore = path->time;
        const bool walking =
            grandpa->currentAnimation && grandpa->currentAnimation->getAnimationName() == "walk";
        const bool wasPlaying = grandpa->playing;
        frame();
        // The path moved on exactly while the walk played (and had not just ended).
        if (wasPlaying) {
            EXPECT_EQ(path->time != pathBefore, walking) << i;
        }
        // Counts at the frame where an animation ends and at the one where the next begins. One
        // change may therefore be counted on both sides, which is fine for comparing walks with
        // idles but does not give the exact number of animations.
        if (!wasPlaying || !grandpa->playing) {
            const std::string now = grandpa->currentAnimation->getAnimationName();
            walks += now == "walk";
            idles += now == "idle";
        }
        // Whether he walks or idles, grandpa must stand where the path's tag stands after the same
        // frame. If he were placed before the path moved on, he would trail it by one frame.
        ruvo::Matrix4f at;
        path->getTag("tag_npc_1")->getMatrix(at);
        EXPECT_EQ(grandpa->transform.m[12], at.m[12]) << i;
    }
    // Four in five finished animations are followed by a walk.
    EXPECT_GT(walks, idles);
    EXPECT_GT(idles, 0);
}

TEST_F(SceneGameBriefInputTest, AFootstepIsNotRestartedWhilePlaying) {
    // At lid 36 the town has two characters, the cook in slot 0 and the mayor in slot 1. The mayor
    // is taken out below so that his steps cannot add to the count.
    latestLid(36);
    auto& scene = loaded(SceneGameBrief::kTownHub);
    frame();
    ruvo::MOModel* cook = scene.npcModels[0];
    ASSERT_NE(cook, nullptr);
    scene.npcModels[1] = nullptr; // the cook walks alone
    cook->playAnimation("walk");
    // Looping keeps the walk going through all five frames, so it cannot end and give way to an
    // idle.
    cook->looping = 1;
    sound().take();
    frames(5);
    const std::vector<std::string> lines = sound().take();
    const auto plays =
        std::count(lines.begin(), lines.end(), "play store/sounds/sfx_stone_walk.wav");
    // Five walking frames may start the sound just once, because it is still playing when the
    // later frames ask for it.
    EXPECT_EQ(plays, 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "volume store/sounds/sfx_stone_walk.wav 0.1"),
              lines.end());
}

TEST_F(SceneGameBriefInputTest, TheTimerEventFiresEveryFrameAlsoWithAHelpOpen) {
    profile().setHintsOff(true);
    for (std::int32_t id : {4, 6, 23, 30}) {
        SCOPED_TRACE(id);
        auto& scene = loaded(id);
        scene.helpDialogOpen = true;
        events.watch(scene);
        events.take();
        frames(3);
        // The hubs 4 to 7 fire one timer event a frame, so three frames give three. The other two
        // ids, 23 and 30, fire none.
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TIMER).size(), id >= 4 && id <= 7 ? 3u : 0u);
        EXPECT_TRUE(scene.helpDialogOpen);
        destroyScene();
    }
    profile().setHintsOff(false);
}

TEST_F(SceneGameBriefInputTest, TheHelpTextsNextClosesIt) {
    profile().resetGameProgress();
    profile().setHintsOff(false);
    auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
    frame();
    // The main help waits until 2000 of game time have passed since the farm opened. Moving the
    // clock by hand lets the next frame show it without a real wait.
    ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time += 2000;
    frame();
    ASSERT_TRUE(scene.helpDialogOpen);
    auto& farm = farmMenu(scene);
    EXPECT_TRUE(farm.helpOpen);
    EXPECT_FALSE(scene.mainHelpPending);
    // The click is handed straight to the menu with the button as its source, so no pointer
    // position is needed. One more frame runs before the flags are read.
    farm.onEvent(
        grv::findInPopup(farm.getMenuManager(), "cutscene", "cutscene-windows", "cutscene-next"),
        ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    frame();
    EXPECT_FALSE(scene.helpDialogOpen);
    EXPECT_FALSE(farm.helpOpen);
}

TEST_F(SceneGameBriefInputTest, TheAvatarIsReloadedAfterTheMenuTookARelease) {
    profile().setHintsOff(true);
    latestLid(50);
    profile().setAvatar(0);
    auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
    frame();
    ruvo::MOModel* before = scene.npcModels[1];
    ASSERT_NE(before, nullptr);
    // The new code is written to the profile alone. The scene still holds the model of code 0
    // until a release taken by the menu makes it load the avatar again.
    profile().setAvatar(3);
    // An open sub-screen takes every release.
    farmMenu(scene).showCustomization(true);
    scene.onPointerUp(5, 5, ruvo::BUTTON_LEFT);
    EXPECT_NE(scene.npcModels[1], before);
    // Code 3 has npc_girl as its young model, where code 0, loaded first, has npc_boy.
    EXPECT_EQ(slotName(scene, 1), "npc_girl");
    profile().setHintsOff(false);
}

} // namespace
