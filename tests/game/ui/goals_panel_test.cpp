// The goals strip on the scene harness, over the profile's goal list as the test sets it: its
// layout from the window size, the icons' jumps and the get sound, reached goals with their
// sound and check models, the counters' text, and the lists it does not expect.
#include "ui/goals_panel.h"

#include "game/support/scene_harness.h"
#include "graphics/renderer.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "gui/font.h"
#include "gui/gui_material.h"
#include "gui/skin.h"
#include "hud_fixture.h"
#include "resource/locale_manager.h"
#include "resource/mo_mesh.h"
#include "ruvo/gui/gui_fixture.h"
#include "ui/icon_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using grv::GoalsPanel;

constexpr const char* kGet = "play store/sounds/sfx_target_get.wav";
constexpr const char* kFinish = "play store/sounds/sfx_target_finish.wav";
constexpr const char* kTooMany = "GRV::GoalsPanel::Draw() 6 goals, only the first 5 are shown\n";

// Where the panel's drawing of one frame went.
struct Drawn {
    std::vector<ruvo::Rect> icons;  // the icon quads of the goals, in row order (none: no icon)
    std::vector<ruvo::Rect> texts;  // the counters' text passes in the font's colour
    std::int32_t chunks = 0;        // pooled chunks left when the panel was done
    std::vector<std::string> calls; // the device calls made while the panel drew

    // From the call of that index on.
    int deviceDraws(int from = 0) const {
        return int(std::count_if(calls.begin() + from, calls.end(), [](const std::string& c) {
            return c.rfind("DrawIndexedPrimitive(", 0) == 0 || c.rfind("DrawPrimitive(", 0) == 0;
        }));
    }
    // The index of the first call beginning with start and holding part; -1 for none.
    int find(const std::string& start, const std::string& part = "") const {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(start, 0) == 0 && calls[i].find(part) != std::string::npos)
                return int(i);
        return -1;
    }
    // The last call before index that begins with start; empty for none.
    std::string lastBefore(int index, const std::string& start) const {
        for (int i = index - 1; i >= 0; --i)
            if (calls[std::size_t(i)].rfind(start, 0) == 0)
                return calls[std::size_t(i)];
        return {};
    }
};

class GoalsPanelTest : public scenetest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        if (HasFatalFailure())
            return;
        ruvo::GUI::registerSkinContent();
        ruvo::GUI::registerFontContent();
        ruvo::LocaleManager::getInstance().Load();
        ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
        skin = ruvo::ContentManager::getInstance().LoadSkin("store/gui/grv.moss");
        ASSERT_NE(skin, nullptr);
        panel = makePanel();
        font = panel->GetRowControl(0)->GetCurrentState()->font;
        ASSERT_NE(font, nullptr);
        sound().take(); // the finish sound's volume
        profile().setStorageLevel(4);
        drawExtra = [this] { drawPanel(); };
    }
    void TearDown() override {
        drawExtra = nullptr;
        panel.reset();
        ruvo::ContentManager::getInstance().releaseSkins(); // their atlases are this device's
        SceneHarness::TearDown();
    }

    std::unique_ptr<GoalsPanel> makePanel() {
        auto made = std::make_unique<GoalsPanel>("goals", &screen);
        made->SetSkin(skin, "goals");
        return made;
    }

    // The panel drawn as its window would, and what it left in the pool and on the device.
    void drawPanel() {
        const std::int32_t before = renderer->getChunkCount();
        const std::size_t callsBefore = calls().size();
        panel->Draw();
        drawn = Drawn{};
        const std::vector<std::string> texts = callTexts();
        drawn.calls.assign(texts.begin() + std::ptrdiff_t(callsBefore), texts.end());
        drawn.chunks = renderer->getChunkCount() - before;
        drawn.icons.assign(goalUids.size(), ruvo::Rect{-1, -1, -1, -1});
        for (std::int32_t i = std::max(before, 0); i < renderer->getChunkCount(); ++i) {
            ruvo::DirectXGeometryChunk& c = *renderer->getChunk(i);
            const ruvo::Texture* texture = c.getMaterial().getTexture("diffuse");
            for (std::size_t g = 0; g < goalUids.size(); ++g)
                if (texture && texture == grv::getEntityIcon(goalUids[g]))
                    drawn.icons[g] = hudtest::chunkExtent(c);
            if (c.getMaterial().colour == font->colour && texture == font->GetGlyphs()->getAtlas())
                drawn.texts.push_back(hudtest::chunkExtent(c));
        }
    }

    void addGoal(std::int32_t uid, std::int32_t target) {
        profile().addGoal(uid, target);
        goalUids.push_back(uid);
    }
    void collect(std::int32_t uid, int times = 1) {
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(profile().addItem(uid)) << uid;
    }

    guitest::AreaParent screen{{0.0f, 0.0f, 1280.0f, 720.0f}};
    ruvo::GUI::SkinContainer* skin = nullptr;
    std::unique_ptr<GoalsPanel> panel;
    ruvo::GUI::Font* font = nullptr;
    std::vector<std::int32_t> goalUids; // distinct, so each icon tells its row
    Drawn drawn;
};

TEST_F(GoalsPanelTest, ThreeGoalsMakeAStripInTheLowerRightCornerWithTheFirstIconFurtherRight) {
    addGoal(301, 5);
    addGoal(302, 5);
    addGoal(303, 5);
    frame();
    // 131 + 2 x 122 pixels wide, 84 high, flush with the corner.
    EXPECT_TRUE(guitest::rectIs(panel->GetAbsoluteRect(), 905, 636, 1280, 720));
    const float rowLefts[3] = {905, 1036, 1158};
    const float rowRights[3] = {1036, 1158, 1280};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(guitest::rectIs(panel->GetRowControl(i)->GetAbsoluteRect(), rowLefts[i], 636,
                                    rowRights[i], 720))
            << "row " << i;
    // Icons of 128 pixels centred on each row's rect, the first rect 13 pixels in.
    ASSERT_EQ(drawn.icons.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const ruvo::Rect& q = drawn.icons[std::size_t(i)];
        const float rowLeft = rowLefts[i] + (i == 0 ? 13.0f : 0.0f);
        EXPECT_FLOAT_EQ(q.left, rowLeft + 131.0f / 2 - 64) << "row " << i;
        EXPECT_FLOAT_EQ(q.right - q.left, 128.0f) << "row " << i;
        EXPECT_FLOAT_EQ(q.top, 678.0f - 64) << "row " << i;
        EXPECT_FLOAT_EQ(q.bottom - q.top, 128.0f) << "row " << i;
    }
    EXPECT_FLOAT_EQ((drawn.icons[0].left - rowLefts[0]) - (drawn.icons[1].left - rowLefts[1]),
                    13.0f);
    EXPECT_TRUE(sound().take().empty()); // nothing has risen or been reached
}

TEST(GoalsCounter, ShortNumbersCountWholeThousandsAndMillions) {
    ruvo::LocaleManager::getInstance().Load();
    ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
    struct Case {
        std::int32_t n;
        const char16_t* text;
    };
    const Case cases[] = {{0, u"0"},        {999, u"999"},          {1000, u"1K"},
                          {12500, u"12K"},  {999999, u"999K"},      {1000000, u"1M"},
                          {2000000, u"2M"}, {2147483647, u"2147M"}, {-40, u"-40"}};
    for (const Case& c : cases)
        EXPECT_EQ(grv::formatShortNumber(c.n), std::u16string(c.text)) << c.n;
}

TEST_F(GoalsPanelTest, ARiseStartsOneJumpAndOneSoundAndARiseDuringTheJumpNeither) {
    addGoal(301, 10);
    addGoal(302, 10);
    frame();
    EXPECT_TRUE(sound().take().empty());

    collect(301);
    frame();
    const GoalsPanel::Slot& first = panel->GetSlot(0);
    EXPECT_TRUE(first.bouncing);
    EXPECT_EQ(first.shownCount, 0); // caught up on the next frame
    EXPECT_EQ(sound().take(), std::vector<std::string>{kGet});
    EXPECT_FLOAT_EQ(drawn.icons[0].top, 614.0f); // the jump's first step is on the ground
    frame();
    EXPECT_EQ(first.shownCount, 1);

    collect(301); // during the jump
    const float progress = first.bounceProgress;
    frame();
    EXPECT_TRUE(first.bouncing);
    EXPECT_EQ(first.shownCount, 2);
    EXPECT_FLOAT_EQ(first.bounceProgress, progress + 0.04f); // the same jump goes on
    EXPECT_TRUE(sound().take().empty());

    // Half a second of frames: the icon rises 40 pixels at the top and comes down again.
    float highest = 614.0f;
    int frames = 3;
    while (first.bouncing && frames < 100) {
        frame();
        ++frames;
        highest = std::min(highest, drawn.icons[0].top);
    }
    EXPECT_EQ(frames, 26);
    EXPECT_NEAR(highest, 614.0f - 40.0f, 0.1f); // the table's top steps lie either side of 25
    EXPECT_FLOAT_EQ(drawn.icons[0].top, 614.0f);
    EXPECT_FALSE(panel->GetSlot(1).bouncing);

    // The next rise jumps again; two rows rising together share one sound.
    collect(301);
    collect(302);
    frame();
    EXPECT_TRUE(panel->GetSlot(0).bouncing);
    EXPECT_TRUE(panel->GetSlot(1).bouncing);
    EXPECT_EQ(sound().take(), std::vector<std::string>{kGet});
}

TEST_F(GoalsPanelTest, AGoalReachedAtTheFirstFrameSoundsOnceAndShowsItsModelsNotItsCounter) {
    addGoal(301, 1);
    collect(301);
    ASSERT_TRUE(profile().getGoals()[0].reached);
    frame();
    EXPECT_EQ(sound().take(), std::vector<std::string>{kFinish});
    const GoalsPanel::Slot& slot = panel->GetSlot(0);
    EXPECT_TRUE(slot.finishPlayed);
    EXPECT_FALSE(slot.bouncing); // a reached goal's counter does not jump
    // The models were drawn at once over the row's centre, with no culling, after the pool's
    // icon: nothing is left pooled, so no counter followed them.
    EXPECT_EQ(drawn.chunks, 0);
    // Each model at (the row's centre, -128) in a pixel projection of the window, its depth
    // from -1024 to 1024, with culling off (D3DRS_CULLMODE 22, D3DCULL_NONE 1).
    const int placed = drawn.find("SetTransform(256, ", " 1227.5 678 -128 1]");
    ASSERT_GE(placed, 0);
    EXPECT_EQ(drawn.lastBefore(placed, "SetRenderState(22, "), "SetRenderState(22, 1)");
    EXPECT_EQ(drawn.lastBefore(placed, "SetTransform(3, "),
              "SetTransform(3, [0.0015625 0 0 0 0 -0.00277778 0 0 0 0 -0.000488281 0 -0 0 0.5 1])");
    EXPECT_GE(drawn.deviceDraws(placed), 2); // a mesh of each model
    for (const ruvo::MOModel* model : {slot.effectModel.get(), slot.checkModel.get()}) {
        ASSERT_NE(model, nullptr);
        const ruvo::Vector3f at = model->transform.getTranslation();
        EXPECT_FLOAT_EQ(at.x, 1280.0f - 131.0f + 13.0f + 131.0f / 2);
        EXPECT_FLOAT_EQ(at.y, 678.0f);
        EXPECT_FLOAT_EQ(at.z, -128.0f);
        EXPECT_NEAR(model->time, 0.02f, 1e-5f); // advanced by the frame
    }

    // Once, even after the sound has ended.
    frames(30);
    EXPECT_TRUE(sound().take().empty());
    EXPECT_EQ(slot.checkModel->playing, 0); // a clip played once stops at its end

    // A restart starts the clips over and lets the sound play again.
    panel->resetGoals();
    EXPECT_FALSE(slot.finishPlayed);
    EXPECT_EQ(slot.checkModel->time, 0.0f);
    EXPECT_EQ(slot.checkModel->playing, 1);
    frame();
    EXPECT_EQ(sound().take(), std::vector<std::string>{kFinish});
    EXPECT_NEAR(slot.checkModel->time, 0.02f, 1e-5f);
}

TEST_F(GoalsPanelTest, SixGoalsDrawTheFirstFiveRowsWithOneWarningPerPanel) {
    for (std::int32_t uid : {301, 302, 303, 304, 305, 307}) // six icons of their own
        addGoal(uid, 5);
    testsupport::LogCapture log;
    frames(3);
    EXPECT_EQ(log.count(kTooMany), 1) << log.text();
    // Laid out for five: 131 + 4 x 122.
    EXPECT_TRUE(guitest::rectIs(panel->GetAbsoluteRect(), 1280 - 619, 636, 1280, 720));
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(drawn.icons[std::size_t(i)].left, 1280.0f - 619.0f) << "row " << i;
    EXPECT_EQ(drawn.icons[5].left, -1.0f); // the sixth has no row
    EXPECT_EQ(drawn.texts.size(), 5u);
    // Each panel says it once.
    std::unique_ptr<GoalsPanel> first = std::move(panel);
    panel = makePanel();
    frames(2);
    EXPECT_EQ(log.count(kTooMany), 2) << log.text();
}

TEST_F(GoalsPanelTest, AnEmptyListDrawsNothing) {
    frames(2);
    EXPECT_EQ(drawn.chunks, 0);
    EXPECT_EQ(drawn.deviceDraws(), 0);
    EXPECT_TRUE(sound().take().empty());
    // The strip is rowW - step wide and holds no row.
    EXPECT_TRUE(guitest::rectIs(panel->GetAbsoluteRect(), 1280 - 9, 636, 1280, 720));
}

TEST_F(GoalsPanelTest, AHiddenPanelDrawsNothingAndLetsNoCounterMove) {
    addGoal(301, 5);
    panel->Hide();
    collect(301);
    frames(2);
    EXPECT_EQ(drawn.chunks, 0);
    EXPECT_FALSE(panel->GetSlot(0).bouncing);
    EXPECT_TRUE(sound().take().empty());
}

// The counters at each window size the strip sizes its font for.
struct WindowCase {
    int width;
    int height;
    std::int32_t fontSize; // 0: the skin's own
};

void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << c.width << " x " << c.height << ", font " << c.fontSize;
}

class GoalsCounterTest : public GoalsPanelTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    GoalsCounterTest() {
        width = GetParam().width;
        height = GetParam().height;
        screen.area = {0.0f, 0.0f, float(width), float(height)};
    }
};

TEST_P(GoalsCounterTest, CountersAreCentredInTheirBandInTheFirstRowsFont) {
    const std::int32_t skinSize = font->GetSize();
    const std::int32_t shown = GetParam().fontSize ? GetParam().fontSize : skinSize;
    font->SetSize(shown);
    const float lineHeight = font->GetLineHeight();
    font->SetSize(skinSize);
    font->outlineWidth = 0.0f;

    addGoal(301, 5);
    collect(301, 2);
    addGoal(grv::ProfileManager::kMoneyUid, 2000000);
    ASSERT_TRUE(profile().addMoney(12500, 6, 0));
    frame();
    // The first row's font, at the window's size, is put back; its black outline stays.
    EXPECT_EQ(font->GetSize(), skinSize);
    EXPECT_EQ(font->outlineWidth, 1.0f);
    EXPECT_EQ(font->outlineColour, 0xFF000000u);

    // "2 / 5" and "12K / 2M", one line each, in the band above the bottom edge.
    ASSERT_EQ(drawn.texts.size(), 2u);
    const float W = float(width), H = float(height);
    const float rowW = 131.0f * W / 1280.0f;
    const float total = std::trunc(122.0f * W / 1280.0f + rowW);
    const float rowLefts[2] = {W - total + 13.0f, W - total + rowW};
    const std::u16string texts[2] = {u"2 / 5", u"12K / 2M"};
    font->SetSize(shown);
    for (int i = 0; i < 2; ++i) {
        const ruvo::Rect& q = drawn.texts[std::size_t(i)];
        // Centred both ways in (row left, H - 10 - line height, row left + rowW, H).
        EXPECT_NEAR((q.left + q.right) / 2, rowLefts[i] + rowW / 2, 0.01f) << "row " << i;
        EXPECT_NEAR(q.top, H - 5.0f - lineHeight, 0.01f) << "row " << i;
        EXPECT_NEAR(q.bottom - q.top, lineHeight, 0.01f) << "row " << i;
        EXPECT_NEAR(q.right - q.left, font->GetLiteralTextWidth(texts[i].c_str()), 0.01f)
            << "row " << i;
    }
    font->SetSize(skinSize);
}

INSTANTIATE_TEST_SUITE_P(Windows, GoalsCounterTest,
                         ::testing::Values(WindowCase{1280, 720, 0}, WindowCase{1280, 1024, 15},
                                           WindowCase{1920, 1080, 20}, WindowCase{1024, 768, 20},
                                           WindowCase{1600, 900, 0}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
