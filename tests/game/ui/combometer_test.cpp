// The combometer: which marks light as the combo rises and falls, where the labels go, and the
// font the labels leave behind.
#include "ui/combometer.h"

#include "gui/image.h"
#include "hud_fixture.h"
#include "ui/game_controls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using grv::Combometer;

class CombometerTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        if (HasFatalFailure())
            return;
        bar = std::make_unique<Combometer>("combo", &screen);
        bar->set_orientation(1);
        bar->SetRect(0.05f, 0.25f, 0.075f, 0.75f); // 32 x 360 pixels from (64, 180)
        bar->SetSkin(skin, "combometer");
        font = bar->GetBodyPart()->GetCurrentState()->font;
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        bar.reset();
        HudTest::TearDown();
    }

    std::unique_ptr<Combometer> bar;
    ruvo::GUI::Font* font = nullptr;
};

TEST_F(CombometerTest, MarksLightUpToThePeakSinceTheBarWasLastEmptyOrFull) {
    // The pictures are flushed as they are drawn: without one the labels stay in the pool.
    ASSERT_NE(bar->GetGraduation()->GetTexture(), nullptr) << "the sample store's mark";
    bar->GetGraduation()->SetTexture(nullptr);
    constexpr std::uint32_t lit = Combometer::kReachedColour;
    constexpr std::uint32_t dim = Combometer::kPendingColour;
    struct Case {
        std::int32_t percent;
        std::uint32_t colours[5]; // the labels 500, 300, 100, 50 and 20, from the top
        float peak;
    };
    // In this order: each fill sees the peak the ones before it left.
    const Case cases[] = {
        {70, {dim, dim, lit, lit, lit}, 0.7f},
        {30, {dim, dim, lit, lit, lit}, 0.7f}, // falling keeps what was reached
        {0, {dim, dim, dim, dim, dim}, 0.0f},  // empty: the peak is forgotten
        {19, {dim, dim, dim, dim, dim}, 0.19f},
        {20, {dim, dim, dim, dim, lit}, 0.2f}, // a mark lights at its own height
        {80, {dim, lit, lit, lit, lit}, 0.8f},
        {100, {lit, lit, lit, lit, lit}, 1.0f}, // full: reset, then raised in the same draw
        {50, {lit, lit, lit, lit, lit}, 1.0f},
        {0, {dim, dim, dim, dim, dim}, 0.0f},
    };
    for (const Case& c : cases) {
        renderer->flush();
        bar->SetPercent(c.percent);
        bar->Draw();
        const std::vector<std::int32_t> labels = chunksColoured({lit, dim});
        ASSERT_EQ(labels.size(), 5u) << c.percent << "%";
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(chunk(labels[std::size_t(i)])->getMaterial().colour, c.colours[i])
                << c.percent << "%, mark " << i;
        EXPECT_FLOAT_EQ(bar->GetPeak(), c.peak) << c.percent << "%";
    }
}

TEST_F(CombometerTest, LabelsEndFivePixelsLeftOfTheirMarksAtSize20AndTheFontIsLeftAt24White) {
    bar->GetGraduation()->SetTexture(nullptr);
    font->SetSize(17);
    font->colour = 0xFF0000FF;
    renderer->flush();
    bar->SetPercent(40);
    bar->Draw();
    EXPECT_EQ(font->GetSize(), 24);
    EXPECT_EQ(font->colour, 0xFFFFFFFFu);

    const std::vector<std::int32_t> labels =
        chunksColoured({Combometer::kReachedColour, Combometer::kPendingColour});
    ASSERT_EQ(labels.size(), 5u);
    font->SetSize(20);
    const float lineHeight = font->GetLineHeight();
    const std::int32_t thresholds[5] = {500, 300, 100, 50, 20};
    for (int i = 0; i < 5; ++i) {
        const ruvo::Rect e = extent(labels[std::size_t(i)]);
        // The mark's picture spans the bar from 0.04 of its height above the mark.
        const float markTop = 180.0f + (static_cast<float>(i) / 5.0f - 0.04f) * 360.0f;
        EXPECT_NEAR(e.right, 64.0f - 5.0f, 0.01f) << "mark " << i;
        EXPECT_NEAR(e.top, markTop, 0.01f) << "mark " << i;
        EXPECT_NEAR(e.bottom - e.top, lineHeight, 0.01f) << "mark " << i;
        EXPECT_NEAR(e.right - e.left, font->GetTextWidthF(u"%d", thresholds[i]), 0.01f)
            << "mark " << i;
    }
    // The picture was placed at each mark in turn: the last is the lowest, at 20.
    const ruvo::Rect last = bar->GetGraduation()->GetAbsoluteRect();
    EXPECT_TRUE(
        guitest::rectIs(last, 64.0f, 180.0f + 0.76f * 360.0f, 96.0f, 180.0f + 0.87f * 360.0f));
}

TEST_F(CombometerTest, TheFactoryMakesACombometerOnTheProgressBar) {
    std::unique_ptr<ruvo::GUI::Control> made(grv::createCombometer("combo", &screen));
    auto* combometer = dynamic_cast<Combometer*>(made.get());
    ASSERT_NE(combometer, nullptr);
    EXPECT_EQ(made->GetType(), ruvo::GUI::CONTROL_PROGRESS_BAR);
    // The marks lie in the bar's own area.
    EXPECT_EQ(combometer->GetGraduation()->GetParent(), combometer->GetPartParent());
}

} // namespace
