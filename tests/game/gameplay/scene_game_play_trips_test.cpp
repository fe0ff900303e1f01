// The car's and the plane's trips on a loaded level: the vehicles following their paths by
// trip state, the statuses that stand them still, a whole sale by car from the shop to the
// money, and the strips over the HUD as the recording device sees them.
#include "game/support/scene_harness.h"

#include "core/quaternion.h"
#include "gameplay/scene_game_play.h"
#include "resource/mo_mesh.h"
#include "ui/game_menu.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using grv::ProfileManager;
using grv::SceneGamePlay;

ruvo::TimerChannel& gameClock() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME];
}

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr float kPi = std::numbers::pi_v<float>;

class SceneGamePlayTripsTest : public scenetest::SceneHarness {
protected:
    // A loaded level in play with the car and the plane at level 1 and a storage of level 1.
    SceneGamePlay& makeLevel() {
        SceneGamePlay& level = makeScene<SceneGamePlay>(1);
        events.watch(level);
        level.load();
        profile().setTransportLevel(ProfileManager::kCar, 1);
        profile().setTransportLevel(ProfileManager::kPlane, 1);
        profile().setStorageLevel(1);
        level.loadTransportModels();
        level.setStatus(grv::GAME_STATUS_TO_BEGIN);
        level.setStatus(grv::GAME_STATUS_PLAY);
        frames(2);
        events.take();
        level.gameMenu->takeCalls();
        sound().take();
        return level;
    }

    // The car leaves with one unit of 301, the plane empty.
    void dispatch(std::int32_t transport) {
        if (transport == ProfileManager::kCar) {
            ASSERT_TRUE(profile().addItem(301));
            ASSERT_TRUE(profile().addCargoUnit(ProfileManager::kCar, 301));
        }
        ASSERT_TRUE(profile().dispatchTransport(transport));
    }

    // Only the trip events (TRANSPORT), the basket, the money, in order.
    std::vector<std::string> tripEvents() {
        std::vector<std::string> out;
        for (const std::string& line : events.take())
            if (line.rfind("8 ", 0) == 0 || line.rfind("9 ", 0) == 0 || line.rfind("12 ", 0) == 0)
                out.push_back(line);
        return out;
    }

    // The textured four-corner strips handed to the renderer since draws was cleared.
    std::vector<scenetest::ImmediateDraw> sprites() const {
        std::vector<scenetest::ImmediateDraw> out;
        for (const scenetest::ImmediateDraw& draw : renderer->draws)
            if (draw.strip && draw.primitives == 2)
                out.push_back(draw);
        return out;
    }

    static ruvo::Matrix4f rotationOf(const ruvo::Quaternionf& q) {
        ruvo::Matrix4f m;
        rotationFromQuaternion(m, q);
        return m;
    }

    static bool sameRotation(const ruvo::Matrix4f& a, const ruvo::Matrix4f& b) {
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            if (std::fabs(a.m[i] - b.m[i]) > 1e-4f)
                return false;
        return true;
    }
};

// The paths advance by the frame time unless the status stands the trips still.
TEST_F(SceneGamePlayTripsTest, ThePathsMoveInPausingAndStandInThePause) {
    SceneGamePlay& level = makeLevel();
    level.onTransportDeparted(ProfileManager::kCar);
    ruvo::MOModel& path = *level.transportStart[0];
    struct Row {
        grv::GameStatus status;
        bool moves;
    };
    const Row rows[] = {{grv::GAME_STATUS_PLAY, true},   {grv::GAME_STATUS_TO_PAUSE, true},
                        {grv::GameStatus(33), true},     {grv::GameStatus(12), true},
                        {grv::GAME_STATUS_PAUSE, false}, {grv::GAME_STATUS_OPTIONS, false},
                        {grv::GameStatus(22), false},    {grv::GAME_STATUS_SHOP_SELL, false},
                        {grv::GameStatus(36), false}};
    for (const Row& row : rows) {
        level.setStatus(grv::GAME_STATUS_PLAY);
        level.setStatus(row.status);
        const float before = path.time;
        level.postRender();
        EXPECT_EQ(path.time > before, row.moves) << row.status;
    }
}

// The car's whole trip: shop, basket, departure, away, arrival with the sale, return, home.
TEST_F(SceneGamePlayTripsTest, ACarTripRunsFromTheShopToTheSaleAndHome) {
    SceneGamePlay& level = makeLevel();
    ASSERT_TRUE(profile().addItem(301));
    const std::int32_t money = profile().getMoney();
    const std::int32_t price = profile().getPrice(301);
    ruvo::MOTag* home = level.locationModel->getTag("tag_car");
    ASSERT_NE(home, nullptr);
    frames(1);
    EXPECT_EQ(level.vehicleTags[0], home);

    level.setStatus(grv::GAME_STATUS_SHOP_SELL);
    ASSERT_TRUE(profile().addCargoUnit(ProfileManager::kCar, 301));
    ASSERT_TRUE(profile().dispatchTransport(ProfileManager::kCar));
    EXPECT_EQ(level.tripState[0], 0);
    EXPECT_EQ(sound().take().size(), 1u) << "the truck";
    level.setStatus(grv::GAME_STATUS_SHOP_SELL_CLOSE);
    frames(2); // the shop's events, then back to play
    EXPECT_EQ(tripEvents(), (std::vector<std::string>{"9 301 i:1", "8 2 i:0", "8 4 i:0"}));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
    EXPECT_EQ(level.vehicleTags[0], level.transportStart[0]->getTag("tag_car"));

    // The start path plays once; then the car is away.
    ASSERT_GE(runUntil([&] { return level.tripState[0] == 1; }, 400), 0);
    EXPECT_TRUE(level.stripShown[0]);
    EXPECT_TRUE(level.carModel->playing);
    EXPECT_TRUE(tripEvents().empty());

    // The trip time is over: arrival, the sale, the return, in that order.
    gameClock().time += 26000;
    frames(1);
    EXPECT_EQ(tripEvents(),
              (std::vector<std::string>{"8 8 i:0", "12 " + std::to_string(money + price) + " i:0",
                                        "8 6 i:0"}));
    EXPECT_EQ(profile().getMoney(), money + price);
    EXPECT_EQ(level.tripState[0], 2);
    // In, then out (the HUD's own fade-in end adds setTransportPath(0)).
    const std::vector<std::string>& hud = level.gameMenu->getCalls();
    EXPECT_EQ(std::count(hud.begin(), hud.end(), "setTransportPath(1)"), 1);
    EXPECT_EQ(std::count(hud.begin(), hud.end(), "setTransportPath(-1)"), 1);
    frames(1);
    EXPECT_EQ(level.vehicleTags[0], level.transportFinish[0]->getTag("tag_car"));

    ASSERT_GE(runUntil([&] { return level.tripState[0] == 3; }, 400), 0);
    frames(1);
    EXPECT_FALSE(level.stripShown[0]);
    EXPECT_EQ(level.vehicleTags[0], home);
    EXPECT_FALSE(level.carModel->playing);
    EXPECT_TRUE(profile().getCargo(ProfileManager::kCar).empty());
}

TEST_F(SceneGamePlayTripsTest, ThePlanesStripIsShownUntilItIsHome) {
    SceneGamePlay& level = makeLevel();
    ASSERT_TRUE(profile().addMoney(5000, grv::IGameHandler::ACTION_REWARD, 0));
    ASSERT_TRUE(profile().addCargoUnit(ProfileManager::kPlane, 302));
    ASSERT_TRUE(profile().dispatchTransport(ProfileManager::kPlane));
    frames(1);
    EXPECT_TRUE(level.stripShown[1]);
    ASSERT_GE(runUntil([&] { return level.tripState[1] == 1; }, 400), 0);
    level.stripShown[1] = false;
    frames(1);
    EXPECT_TRUE(level.stripShown[1]) << "shown again while away";

    // Past half the trip the strip turns back, and the plane with it.
    gameClock().time += 12000;
    frames(2);
    EXPECT_EQ(level.transportPlane->currentAnimation->getAnimationName(), "transport_reverse");
    EXPECT_TRUE(ruvo::Quaternionf::nearlyEquals(level.planeHeading,
                                                quaternionFromEuler(0.0f, 0.0f, kHalfPi)));
    const std::size_t items = level.items.size();
    gameClock().time += 12000;
    frames(1);
    EXPECT_EQ(level.items.size(), items + 1) << "the egg it brought";
    ASSERT_GE(runUntil([&] { return level.tripState[1] == 3; }, 400), 0);
    frames(1);
    EXPECT_FALSE(level.stripShown[1]);
    EXPECT_EQ(level.vehicleTags[1], level.locationModel->getTag("tag_plane"));
}

class SceneGamePlayStripsTest : public SceneGamePlayTripsTest {
protected:
    SceneGamePlayStripsTest() {
        width = 1280;
        height = 1024;
    }
};

// On 1280 x 1024 the strip draws in its band, in the HUD's pixels, with 35 trail sprites.
TEST_F(SceneGamePlayStripsTest, TheCarsStripDrawsInItsBandWithItsTrail) {
    SceneGamePlay& level = makeLevel();
    dispatch(ProfileManager::kCar);
    session->clearCalls();
    renderer->draws.clear();
    level.gameMenu->takeCalls();
    level.postRender();

    const std::vector<std::string> lines = callTexts();
    auto at = [&](const std::string& prefix) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    const auto band = at("SetViewport({0 55 1280 600 ");
    ASSERT_NE(band, lines.end()) << testing::PrintToString(lines);
    const auto projection = std::find_if(band, lines.end(), [](const std::string& l) {
        return l.rfind("SetTransform(3, ", 0) == 0;
    });
    ASSERT_NE(projection, lines.end());
    // 2 / 1280 across, -2 / 720 down, depth -100 to 700.
    EXPECT_EQ(*projection,
              "SetTransform(3, [0.0015625 0 0 0 0 -0.00277778 0 0 0 0 -0.00125 0 -0 0 0.125 1])");
    const auto restored = std::find_if(band + 1, lines.end(), [](const std::string& l) {
        return l.rfind("SetViewport({0 0 1280 1024 ", 0) == 0;
    });
    EXPECT_NE(restored, lines.end()) << "the viewport is given back";

    const std::vector<scenetest::ImmediateDraw> trail = sprites();
    ASSERT_EQ(trail.size(), 35u);
    // The first sprite 10 above its tag (190, 92), 10 across.
    float minX = 1e9f, maxX = -1e9f, sumY = 0.0f;
    for (int v = 0; v < 4; ++v) {
        minX = std::min(minX, trail[0].at(v, 0));
        maxX = std::max(maxX, trail[0].at(v, 0));
        sumY += trail[0].at(v, 1);
    }
    EXPECT_FLOAT_EQ((minX + maxX) / 2.0f, 190.0f);
    EXPECT_FLOAT_EQ(maxX - minX, 10.0f);
    EXPECT_FLOAT_EQ(sumY / 4.0f, 82.0f);
    EXPECT_EQ(level.gameMenu->takeCalls(), (std::vector<std::string>{"setMoneyOffset(0.90625)"}));
}

// The plane turns to its heading as it closes in on the car on the strips.
TEST_F(SceneGamePlayStripsTest, ThePlaneTurnsToItsHeadingNearTheCar) {
    SceneGamePlay& level = makeLevel();
    const ruvo::Quaternionf base = quaternionFromEuler(0.0f, -kHalfPi, kPi);
    dispatch(ProfileManager::kPlane);
    level.postRender();
    EXPECT_TRUE(sameRotation(level.planeModel->transform, rotationOf(base)))
        << "without the car's strip the plane keeps its base turn";

    // Both start at the strip's left end, 10 apart: fully turned.
    dispatch(ProfileManager::kCar);
    level.postRender();
    const ruvo::Quaternionf heading = level.planeHeading;
    EXPECT_TRUE(sameRotation(level.planeModel->transform, rotationOf(base * heading)));

    // Partly turned: the car has gone on along its strip.
    gameClock().time += 1000;
    level.postRender();
    const ruvo::Vector3f d = level.stripTags[1]->position - level.carStripPosition;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float t = (128.0f - distance) / 116.0f;
    ASSERT_TRUE(t > 0.0f && t < 1.0f) << distance;
    const ruvo::Quaternionf n =
        (ruvo::Quaternionf::identity() * (1.0f - t) + heading * t).normalized();
    EXPECT_TRUE(sameRotation(level.planeModel->transform, rotationOf(base * n)));
    EXPECT_FALSE(sameRotation(level.planeModel->transform, rotationOf(n * base)));
}

} // namespace
