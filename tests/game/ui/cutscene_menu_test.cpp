// The character dialog on the screen driver with the sample store's layouts, skin and texts:
// the easing curves, opening frame by frame on the application clock, the next button during
// the opening, the tutorial's arrow, paging (fitting, at blanks, exact remainders, runs without
// blanks, text given while opening), speaker changes in both modes and the player's name as
// typed, the letterbox and the fade on the recording device, and the skip question.
#include "dialog_driver.h"

#include "core/string_utils.h"
#include "core/timer.h"
#include "graphics/renderer.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "gui/button.h"
#include "gui/control_factory.h"
#include "gui/gui_material.h"
#include "gui/image.h"
#include "gui/label.h"
#include "resource/locale_manager.h"
#include "ui/cutscene_menu.h"
#include "ui/game_controls.h"
#include "ui/icon_tables.h"
#include "ui/notifications.h"
#include "ui/popup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ruvo::GUI;
using grv::CutsceneMenu;

// The dialog with the states its update saw, in order, and the retraction its owners start.
class RecordingDialog : public CutsceneMenu {
public:
    using CutsceneMenu::CutsceneMenu;
    // The state is noted before the base update changes it, so the list holds what the render or
    // the last call left, not the result of this update.
    void onUpdate(Container* window) override {
        states.push_back(getState());
        CutsceneMenu::onUpdate(window);
    }
    // Sets the state directly; the following frames then shrink the bars and raise the fade.
    void retract() { letterboxState = grv::LETTERBOX_RETRACTING; }

    std::vector<std::int32_t> states;
};

using dialogtest::Quad;

// The tests compare the dialog with its own speech label: fitsLabel measures any text in the real
// label, and pages reads a speech back through the next button, so page limits need not be written
// down as numbers that depend on the font.
class CutsceneDialog : public dialogtest::DialogDriver<RecordingDialog> {
protected:
    // Words until the text has at least length characters: "w000 w001 ...".
    static std::u16string words(std::size_t length) {
        // The length is tested before each word, so the result may overshoot. Every word after the
        // first adds five characters, so words(900) returns 904, with blanks at 4, 9, 14 and so
        // on.
        std::u16string out;
        for (int i = 0; out.size() < length; ++i) {
            char word[8];
            std::snprintf(word, sizeof word, "w%03d", i % 1000);
            if (!out.empty())
                out += u' ';
            out += ruvo::toWString(word);
        }
        return out;
    }
    static float area(const ruvo::Rect& r) { return (r.right - r.left) * (r.bottom - r.top); }
    // Whether the text fits the speech label as it stands.
    bool fitsLabel(const std::u16string& value) {
        Label* l = label("cutscene-text");
        // A copy is kept, not the pointer, because the label's text is replaced two steps below.
        const std::u16string saved = l->GetText() ? l->GetText() : u"";
        const std::int32_t limit = l->characterLimit;
        // The limit of the page on show would otherwise have a say in the measurement; it is put
        // back with the text.
        l->characterLimit = -1;
        l->SetLiteralText(value.c_str());
        // Areas are compared, not widths and heights one by one, so this is the measure by which
        // the page tests judge a fit.
        const bool fits = area(l->GetTextRect()) <= area(l->GetRect());
        l->SetLiteralText(saved.c_str());
        l->characterLimit = limit;
        return fits;
    }
    // The pages of the speech shown now and after each click on "cutscene-next", until the
    // dialog reports the speech done; at most most clicks.
    std::vector<std::u16string> pages(int most = 40) {
        // The first page is already on show before any click.
        std::vector<std::u16string> out{textOf("cutscene-text")};
        for (int i = 0; i < most; ++i) {
            if (!click("cutscene-next"))
                break;
            // The flag is read before the text: the click that ends the speech brings no new page,
            // so nothing is added for it. A speech of one page therefore gives one entry.
            if (dialog->takeNextPressed())
                return out;
            out.push_back(textOf("cutscene-text"));
        }
        // Also reached when the button could not be clicked, so a blocked button fails the test
        // instead of returning a short list quietly.
        ADD_FAILURE() << "the speech did not end within " << most << " clicks";
        return out;
    }
};

TEST_F(CutsceneDialog, TheSampleLayoutsLoadAndACutsceneRunsWithoutComplaint) {
    // Capturing begins before the second dialog is made, so complaints from loading its layouts
    // are counted too.
    testsupport::LogCapture log;
    RecordingDialog fresh(nullptr);
    fresh.load();
    for (const char* window : {"cutscene", "confirmation"})
        EXPECT_NE(fresh.getMenuManager().findEntry(window), nullptr) << window;
    dialog->showText(7, u"$cutscene_skip");
    dialog->showCutsceneDialog(true);
    untilOpened();
    dialog->showText(1, u"$cutscene_skip");
    // 80 frames of 0.02 s are 1.6 s, during which the change from speaker 7 to 1 runs.
    frames(80);
    dialog->showSkipConfirmation(true);
    frames(2);
    EXPECT_EQ(log.count("class=\"warning\""), 0) << log.text();
    EXPECT_EQ(log.count("class=\"error\""), 0) << log.text();
}

TEST_F(CutsceneDialog, TheCurvesHoldTheirSamples) {
    struct Case {
        const std::array<float, CutsceneMenu::kCurveLength>* curve;
        const char* name;
        float values[5]; // at k = 0, 12, 25, 30, 38
    };
    // Index 38 is where an opening ends: the time stops at 1.3 - 1/30 s, and at 30 samples a
    // second that is sample 38.
    const Case cases[] = {
        {&dialog->getIconCurve(), "icon", {0.0f, 0.470016f, 1.0f, 0.966571f, 0.959359f}},
        {&dialog->getWindowCurve(), "window", {0.0f, 0.567994f, 0.888020f, 0.912332f, 0.912332f}},
        {&dialog->getOpacityCurve(), "opacity", {0.0f, 0.028f, 0.84375f, 1.0f, 0.999898f}},
    };
    const int ks[] = {0, 12, 25, 30, 38};
    for (const Case& c : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR((*c.curve)[std::size_t(ks[i])], c.values[i], 1e-6f)
                << c.name << " at " << ks[i];
    // The popup is still fully transparent a third of a second in, though it is already growing.
    EXPECT_EQ(dialog->getOpacityCurve()[10], 0.0f);
    // The window passes through its full size here before it settles at 0.912332.
    EXPECT_NEAR(dialog->getWindowCurve()[22], 1.0f, 1e-6f);
}

TEST_F(CutsceneDialog, OpensInThirtyEightFramesOfAThirtiethAndStandsAtTheWindowCurvesTail) {
    dialog->showCutsceneDialog(true);
    // The call only files a request; the next frame's update starts the opening, with the time
    // still at 0.
    EXPECT_EQ(dialog->getState(), grv::DIALOG_OPEN_REQUESTED);
    EXPECT_EQ(dialog->getMode(), grv::CUTSCENE_MODE_CUTSCENE);
    frame();
    EXPECT_EQ(dialog->getState(), grv::DIALOG_OPENING);
    EXPECT_TRUE(dialog->isWindowShown());
    // 37 steps of 1/30 s reach 1.2333 s, one step short of the end at 1.2667 s.
    framesOf30(37);
    EXPECT_EQ(dialog->getState(), grv::DIALOG_OPENING);
    EXPECT_LT(dialog->getTime(), 1.3f - 1.0f / 30.0f);
    // Cleared so that only the states of the last opening frame are compared.
    dialog->states.clear();
    framesOf30(1);
    // The render reached 4, and the update of the same frame took it to rest.
    EXPECT_EQ(dialog->states, (std::vector<std::int32_t>{grv::DIALOG_OPENED}));
    EXPECT_EQ(dialog->getState(), grv::DIALOG_IDLE);
    EXPECT_FALSE(dialog->isAnimating());
    EXPECT_FLOAT_EQ(dialog->getTime(), 1.3f - 1.0f / 30.0f);
    const float f = 0.912332f;
    grv::Popup* window = popup();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsVisible());
    // The layout's full size is 0.6078125 x 0.27222222 of the screen, 778 x 196 pixels at 1280 x
    // 720; the curve's tail scales both.
    EXPECT_NEAR(window->GetWidth(), f * 0.6078125f, 1e-5f);
    EXPECT_NEAR(window->GetHeight(), f * 0.27222222f, 1e-5f);
    // Half of the missing width is added to the left edge to keep the popup centred: 778 * (1 -
    // 0.912332) = 68.2 pixels, half of it over 1280 is 0.0266, so x is about 0.2298.
    EXPECT_NEAR(window->GetX(), (778.0f - 778.0f * f) / 1280.0f * 0.5f + 0.203125f, 1e-5f);
    EXPECT_NEAR(window->GetOpacity(), 0.999898f, 1e-5f);
    EXPECT_TRUE(portrait()->IsVisible());
    // The portrait starts 0.4 of the screen to the left of its place and moves in by the icon
    // curve; the tail leaves it at about -0.0163.
    EXPECT_NEAR(portrait()->GetX(), 0.4f * 0.959359f - 0.4f, 1e-5f);
}

TEST_F(CutsceneDialog, MidwayTheFramesOfTheCurvesAreBlendedAndClosingRunsThemBack) {
    const auto& icon = dialog->getIconCurve();
    const auto& grow = dialog->getWindowCurve();
    const auto& fade = dialog->getOpacityCurve();
    // Linear between two neighbouring samples, u being the fraction of the frame that has passed.
    auto blend = [](float a, float b, float u) { return a + (b - a) * u; };
    dialog->showCutsceneDialog(true);
    frame();    // opening from time 0
    frames(11); // 0.22 s: 6.6 frames of the curves
    ASSERT_NEAR(dialog->getTime(), 0.22f, 1e-5f);
    // 0.22 * 30 = 6.6, so samples 6 and 7 are mixed with weight 0.6.
    EXPECT_NEAR(popup()->GetWidth(), blend(grow[6], grow[7], 0.6f) * 0.6078125f, 1e-5f);
    // Exact equality holds because both samples around this time are zero.
    EXPECT_EQ(popup()->GetOpacity(), 0.0f);
    // The portrait reaches the upper frame's place within a quarter of the frame.
    EXPECT_NEAR(portrait()->GetX(), 0.4f * icon[7] - 0.4f, 1e-5f);
    frames(10); // 0.42 s: 12.6 frames
    EXPECT_NEAR(popup()->GetOpacity(), blend(fade[12], fade[13], 0.6f), 1e-5f);
    EXPECT_NEAR(popup()->GetHeight(), blend(grow[12], grow[13], 0.6f) * 0.27222222f, 1e-5f);
    untilOpened();

    dialog->showCutsceneDialog(false);
    // No time passes in this frame, so the count below starts from the full 1.2667 s.
    frame(); // the close request sets the time to the end
    EXPECT_EQ(dialog->getState(), grv::DIALOG_CLOSING);
    EXPECT_FALSE(label("cutscene-text")->IsVisible());
    frames(12); // back by 0.24 s
    // 38 - 0.24 * 30 = 30.8, so the width lies between samples 30 and 31, at 0.8 of the way.
    const float f = 30.0f * (1.3f - 1.0f / 30.0f - 0.24f);
    const float lower = std::floor(f);
    EXPECT_NEAR(popup()->GetWidth(),
                blend(grow[std::size_t(lower)], grow[std::size_t(lower) + 1], f - lower) *
                    0.6078125f,
                1e-4f);
    // The run gives a negative result when the condition is not met within the 100 frames.
    ASSERT_GE(runUntil([&] { return !dialog->isWindowShown(); }, 100), 0);
    EXPECT_EQ(dialog->getState(), grv::DIALOG_IDLE);
    EXPECT_FALSE(popup()->IsVisible());
    EXPECT_FALSE(portrait()->IsVisible());
    // Back at exactly 0, so the next opening starts from the first sample.
    EXPECT_EQ(dialog->getTime(), 0.0f);
}

TEST_F(CutsceneDialog, ANextClickWhileOpeningEndsTheOpeningAtTheNextRender) {
    // The first frame only starts the opening, so 40 frames bring the time to 0.78 s, well short
    // of the end at 1.2667 s.
    dialog->showDialog(true);
    frames(40); // the popup grown enough that its close button leaves the next button free
    ASSERT_EQ(dialog->getState(), grv::DIALOG_OPENING);
    dialog->states.clear();
    ASSERT_TRUE(click("cutscene-next"));
    // The click's own frames: the move (still opening), then the render after the click.
    EXPECT_EQ(dialog->states, (std::vector<std::int32_t>{grv::DIALOG_OPENING, grv::DIALOG_OPENED}));
    EXPECT_EQ(dialog->getState(), grv::DIALOG_IDLE);
    // The window jumps to its resting size instead of staying at the size it had when clicked.
    EXPECT_NEAR(popup()->GetWidth(), 0.912332f * 0.6078125f, 1e-5f);
    // No speech: the click also counts as done.
    EXPECT_TRUE(dialog->takeNextPressed());
    // Reading the flag clears it, so one click is reported to the owner once.
    EXPECT_FALSE(dialog->takeNextPressed());
}

// The arrow is a notification request owned by the dialog's notification list, with an image
// placed in the cutscene window. The test checks the request first, then the image as the window
// opens, the button hides and the dialog closes.
TEST_F(CutsceneDialog, TheTutorialMakesItsArrowOnceAimedAtTheNextButton) {
    dialog->showDialog(true);
    // The second call must find the existing request; a second entry would put two arrows on the
    // button.
    dialog->showDialog(true);
    ASSERT_EQ(dialog->getNotifications().getShown().size(), 1u);
    const grv::NotifyControl& request = *dialog->getNotifications().getShown()[0];
    EXPECT_EQ(request.getName(), "help_next_arrow");
    EXPECT_EQ(request.getKind(), grv::NOTIFY_CONTROL_ARROW);
    Window* cutscene = dialog->getMenuManager().getWindow("cutscene");
    EXPECT_EQ(request.getParent(), cutscene);
    EXPECT_EQ(request.getTarget(), find(cutscene, "cutscene-next"));
    EXPECT_EQ(request.getScreenSide(), 2);
    EXPECT_EQ(request.getHintWidth(), 330);
    EXPECT_EQ(request.getHintHeight(), 150);
    EXPECT_EQ(request.getLifetime(), 0u);
    auto* arrow = dynamic_cast<Image*>(cutscene->GetContainer()->FindChild("help_next_arrow"));
    // The image found by name in the window and the one the request moves have to be the same
    // object.
    ASSERT_EQ(arrow, request.getArrow());
    EXPECT_EQ(arrow->GetPositioning(), POSITIONING_ABSOLUTE);
    EXPECT_EQ(arrow->GetWidth(), 64.0f);
    EXPECT_EQ(arrow->GetHeight(), 64.0f);
    EXPECT_EQ(arrow->uvMode, 2);
    EXPECT_FALSE(arrow->IsVisible()); // until the window has opened
    EXPECT_FALSE(control("cutscene-text-skip")->IsVisible());

    dialog->showHelperText(u"$npc_robot", true);
    untilOpened();
    // The last child is drawn over the others, so the popup cannot cover the arrow.
    EXPECT_EQ(cutscene->GetContainer()->GetChildren().back(), arrow); // in front
    EXPECT_TRUE(arrow->IsVisible());
    const ruvo::Rect next = find("cutscene-next")->GetAbsoluteRect();
    // Right of the button, swinging out from it and back.
    EXPECT_FLOAT_EQ(arrow->GetX(), next.right + grv::NotifyControl::swingAt(request.getPhase()));
    // 32 is half of the arrow's 64 pixels, which centres it on the button's height.
    EXPECT_FLOAT_EQ(arrow->GetY(), (next.top + next.bottom) * 0.5f - 32.0f);
    const float before = arrow->GetX();
    frames(10);
    EXPECT_NE(arrow->GetX(), before);
    // The flag says whether the speech waits for the next button; without it both the button and
    // the arrow pointing at it go.
    dialog->showHelperText(u"$npc_robot", false);
    EXPECT_FALSE(arrow->IsVisible());
    EXPECT_FALSE(find("cutscene-next")->IsVisible());
    dialog->showDialog(false);
    EXPECT_FALSE(arrow->IsVisible());
    // No frame has run since the call, so the request still stands; the arrow was hidden without
    // waiting for it.
    EXPECT_EQ(dialog->getState(), grv::DIALOG_CLOSE_REQUESTED);
}

TEST_F(CutsceneDialog, AFittingSpeechIsOnePageAndNextEndsIt) {
    openTutorial();
    dialog->showHelperText(u"$cutscene_skip", true);
    EXPECT_EQ(textOf("cutscene-text"), u"Skip this scene?");
    // The text is set at once but the limit stays 0, so nothing of it shows before the render has
    // set the page.
    EXPECT_EQ(label("cutscene-text")->characterLimit, 0); // until the next render
    frame();
    EXPECT_EQ(label("cutscene-text")->characterLimit, 16);
    EXPECT_EQ(dialog->getPageLength(), 16);
    // A speech that fits keeps a text length of 0; only a speech with more pages stores its length
    // here.
    EXPECT_EQ(dialog->getTextLength(), 0);
    EXPECT_EQ(pages(), (std::vector<std::u16string>{u"Skip this scene?"}));
}

TEST_F(CutsceneDialog, ALongSpeechPagesBeforeBlanksAndEnds) {
    openTutorial();
    const std::u16string speech = words(900);
    // If the sample label ever held all of this text, the checks below would say nothing about
    // paging.
    ASSERT_FALSE(fitsLabel(speech));
    dialog->showHelperText(speech, true);
    frame();
    const std::int32_t first = dialog->getPageEnd();
    ASSERT_GT(first, 0);
    // The longest prefix ending before a blank that fits.
    EXPECT_EQ(speech[std::size_t(first)], u' ');
    EXPECT_TRUE(fitsLabel(speech.substr(0, std::size_t(first))));
    // The end of the next word: one word more than the page holds must already be too much.
    const std::size_t after = speech.find(u' ', std::size_t(first) + 1);
    EXPECT_FALSE(fitsLabel(speech.substr(0, after)));

    const std::vector<std::u16string> shown = pages();
    std::u16string joined;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // The joined length is also the position in the speech where the page just added ends.
        joined += shown[i];
        if (i > 0) {
            // Only the first page is sized by the label; the later ones are cut at 140 characters.
            EXPECT_LE(shown[i].size(), 140u) << i;
            EXPECT_EQ(shown[i][0], u' ') << i; // the blank begins the next page
            // The last page ends with the speech, so there is no blank after it to look for.
            if (i + 1 < shown.size()) {
                EXPECT_EQ(speech[joined.size()], u' ') << i; // ends before a blank
            }
        }
    }
    // Pages drop, repeat and trim nothing: put end to end they give the speech back with every
    // blank.
    EXPECT_EQ(joined, speech);
    EXPECT_GT(shown.size(), 3u);
}

TEST_F(CutsceneDialog, ARemainderOfExactly140IsOnePageAnd141AreTwo) {
    openTutorial();
    const std::u16string long_ = words(900);
    // The first page's end is known as soon as the speech is set, and is measured here so that the
    // two speeches can be cut relative to it.
    dialog->showHelperText(long_, true);
    const auto first = std::size_t(dialog->getPageEnd());
    for (std::size_t rest : {std::size_t(140), std::size_t(141)}) {
        const std::u16string speech = long_.substr(0, first + rest);
        dialog->showHelperText(speech, true);
        frame();
        // Cutting the speech behind the first page must not move that page's end, or the remainder
        // would not be 140 or 141.
        ASSERT_EQ(std::size_t(dialog->getPageEnd()), first) << rest;
        const std::vector<std::u16string> shown = pages();
        ASSERT_EQ(shown.size(), rest == 140 ? 2u : 3u) << rest;
        // With 141 left, the cut goes to the last blank within 140 characters. Blanks come every
        // five characters, so one lies exactly at first + 140: the second page has 140 characters
        // and the third is that single blank.
        EXPECT_EQ(shown[1].size(),
                  rest == 140 ? 140u : speech.find_last_of(u' ', first + 140) - first);
        EXPECT_EQ(shown[0] + shown[1] + (rest == 140 ? u"" : shown[2]), speech);
    }
}

// A page normally ends before a blank. Where none is within reach it has to be cut inside the run,
// since a page of no characters would never get any further through the speech.
TEST_F(CutsceneDialog, RunsWithoutBlanksStillPageAndEnd) {
    openTutorial();
    struct Case {
        const char* name;
        std::u16string speech;
    };
    const std::u16string run(300, u'b');
    const Case cases[] = {
        {"no blank at all", std::u16string(700, u'a')},
        {"a first word longer than the page", std::u16string(500, u'a') + u" and then some"},
        {"a later run", words(400) + u" " + run + u" the end"},
    };
    for (const Case& c : cases) {
        dialog->showHelperText(c.speech, true);
        frame();
        // An end of 0 would show an empty page and leave the next click at the same place.
        EXPECT_GT(dialog->getPageEnd(), 0) << c.name;
        EXPECT_TRUE(fitsLabel(textOf("cutscene-text"))) << c.name;
        const std::vector<std::u16string> shown = pages(60);
        std::u16string joined;
        for (const std::u16string& page : shown) {
            EXPECT_FALSE(page.empty()) << c.name;
            // The bound is the larger of the two because the first page may hold more than 140
            // characters.
            EXPECT_LE(page.size(), std::max<std::size_t>(140u, shown[0].size())) << c.name;
            joined += page;
        }
        EXPECT_EQ(joined, c.speech) << c.name;
    }
    // Without a blank the first page is the longest prefix that fits.
    dialog->showHelperText(std::u16string(700, u'a'), true);
    const auto first = std::size_t(dialog->getPageEnd());
    EXPECT_TRUE(fitsLabel(std::u16string(first, u'a')));
    // One character more no longer fits, so the cut is the exact limit and not merely a length
    // that fits.
    EXPECT_FALSE(fitsLabel(std::u16string(first + 1, u'a')));
}

TEST_F(CutsceneDialog, SpeechGivenWhileOpeningWaitsForTheOpenWindow) {
    dialog->showDialog(true);
    const std::u16string speech = words(900);
    dialog->showHelperText(speech, true);
    // The text is held back by the dialog, and the label stays empty until the window has its
    // resting size, in which the page is measured.
    EXPECT_TRUE(dialog->isTextPending());
    EXPECT_EQ(textOf("cutscene-text"), u"");
    int count = 0;
    // The text is checked before each frame, never after the one that ends the opening, because
    // that frame is the one that puts it in the label.
    while (dialog->getState() != grv::DIALOG_IDLE || dialog->isAnimating()) {
        EXPECT_EQ(textOf("cutscene-text"), u"") << count;
        frame();
        ASSERT_LT(++count, 100);
    }
    EXPECT_FALSE(dialog->isTextPending());
    EXPECT_EQ(dialog->getTextLength(), std::int32_t(speech.size()));
    const auto first = std::size_t(dialog->getPageEnd());
    EXPECT_EQ(speech[first], u' ');
    EXPECT_EQ(textOf("cutscene-text"), speech.substr(0, first));
    // The helper speech is given no speaker, yet is spoken by actor 10.
    EXPECT_EQ(dialog->getActor(), 10);
    EXPECT_EQ(textOf("cutscene-actor-name"), u"Bolt the Robot");
}

TEST_F(CutsceneDialog, ASpeakerChangeSlidesThePortraitInCutsceneMode) {
    dialog->showCutsceneDialog(true);
    untilOpened();
    dialog->states.clear();
    dialog->showText(7, u"$cutscene_skip");
    EXPECT_EQ(dialog->getState(), grv::DIALOG_SPEAKER_CHANGE_REQUESTED);
    EXPECT_EQ(textOf("cutscene-actor-name"), u"The Chef"); // the name at once
    // The old actor stays current while the portrait slides out; the new one waits beside it until
    // the change is complete.
    EXPECT_EQ(dialog->getActor(), 0);
    EXPECT_EQ(dialog->getNextActor(), 7);
    ruvo::Texture* chef = grv::getNpcCutsceneIcon(7);
    ASSERT_NE(chef, nullptr);
    EXPECT_NE(portrait()->GetTexture(), chef);
    // The portrait changes when it has slid out (the swap), not before.
    for (int i = 0; i < 100 && dialog->getState() != grv::DIALOG_SPEAKER_SLIDING_IN; ++i) {
        EXPECT_NE(portrait()->GetTexture(), chef) << i;
        frame();
    }
    ASSERT_EQ(dialog->getState(), grv::DIALOG_SPEAKER_SLIDING_IN);
    EXPECT_EQ(portrait()->GetTexture(), chef);
    ASSERT_GE(runUntil([&] { return dialog->getState() == grv::DIALOG_IDLE; }, 200), 0);
    // Each step once, in order, the sliding ones for several frames.
    std::vector<std::int32_t> steps;
    // Repeated states are folded into one, because how many frames a slide takes is not what is
    // tested here.
    for (std::int32_t s : dialog->states)
        if (steps.empty() || steps.back() != s)
            steps.push_back(s);
    EXPECT_EQ(steps, (std::vector<std::int32_t>{7, 8, 9, 10, 11}));
    EXPECT_EQ(dialog->getActor(), 7);
    EXPECT_FLOAT_EQ(portrait()->GetX(), 0.4f * 0.959359f - 0.4f);
    // The window stayed where it stands.
    EXPECT_NEAR(popup()->GetWidth(), 0.912332f * 0.6078125f, 1e-5f);

    // The same speaker again must not start a slide: three frames, three updates at rest.
    dialog->states.clear();
    dialog->showText(7, u"$cutscene_skip");
    frames(3);
    EXPECT_EQ(dialog->getState(), grv::DIALOG_IDLE);
    EXPECT_EQ(dialog->states, (std::vector<std::int32_t>(3, grv::DIALOG_IDLE)));
}

TEST_F(CutsceneDialog, TheTutorialSetsNameAndPortraitAtOnce) {
    openTutorial();
    dialog->states.clear();
    // The repeated 2 covers a speaker who goes on talking. One frame follows each speech, so three
    // idle updates show that no slide was ever requested.
    for (std::int32_t speaker : {10, 2, 2}) {
        dialog->showText(speaker, u"$cutscene_skip");
        EXPECT_EQ(dialog->getActor(), speaker);
        EXPECT_EQ(portrait()->GetTexture(), grv::getNpcCutsceneIcon(speaker));
        frame();
    }
    EXPECT_EQ(textOf("cutscene-actor-name"), u"Grandma");
    EXPECT_EQ(dialog->states, (std::vector<std::int32_t>(3, grv::DIALOG_IDLE)));
    // Ids without a name (3 among them) leave the name as it was.
    dialog->showText(3, u"$cutscene_skip");
    EXPECT_EQ(textOf("cutscene-actor-name"), u"Grandma");
    // Name and portrait part ways here: the old name stays, but the picture is cleared.
    EXPECT_EQ(portrait()->GetTexture(), nullptr);
}

TEST_F(CutsceneDialog, ACutsceneSpeechGivenBeforeTheOpeningUpdateStillOpensTheWindow) {
    dialog->showCutsceneDialog(true);
    // The speech arrives while the open request is still waiting. If it put its own speaker change
    // request in the state, the opening would be lost; the actor is set directly instead.
    dialog->showText(7, u"$cutscene_skip");
    EXPECT_EQ(dialog->getState(), grv::DIALOG_OPEN_REQUESTED);
    EXPECT_EQ(dialog->getActor(), 7);
    untilOpened();
    EXPECT_EQ(textOf("cutscene-text"), u"Skip this scene?");
    EXPECT_EQ(textOf("cutscene-actor-name"), u"The Chef");
}

TEST_F(CutsceneDialog, ThePlayerSpeaksUnderTheNameAsTyped) {
    openTutorial();
    // These names hold a format directive, a text key and an escaped percent sign, all of which
    // would come out altered if the name were formatted or looked up like other texts.
    for (const char16_t* name : {u"a%sb", u"$npc_chef", u"100\\%"}) {
        ASSERT_TRUE(profile().createProfile(name));
        dialog->showText(11, u"$cutscene_skip");
        EXPECT_EQ(textOf("cutscene-actor-name"), name);
        dialog->showText(12, u"$cutscene_skip");
        EXPECT_EQ(textOf("cutscene-actor-name"), name);
    }
}

TEST_F(CutsceneDialog, ThePlayersPortraitFollowsTheAvatarAndGrowsUpAfterTheSeventhLevel) {
    ASSERT_TRUE(profile().createProfile(u"Farmer"));
    // Indexed by avatar. The young portrait depends on the gender alone: 11 for avatars 0 to 2 and
    // 12 for 3 to 5.
    const std::int32_t young[] = {11, 11, 11, 12, 12, 12};
    // Each outfit has its own grown portrait: avatar 0 gives 15 and avatar 4 gives 16.
    const std::int32_t grown[] = {15, 13, 14, 18, 16, 17};
    auto check = [&](const std::int32_t* expected, const char* when) {
        for (std::int32_t avatar = 0; avatar < 6; ++avatar) {
            profile().setAvatar(avatar);
            EXPECT_EQ(CutsceneMenu::portraitOf(11), expected[avatar]) << when << " " << avatar;
            // Only speaker 11 follows the avatar; 12 keeps its portrait whatever the profile says.
            EXPECT_EQ(CutsceneMenu::portraitOf(12), 12) << when;
        }
    };
    // The call returns the level's index, so the second level gives 1.
    ASSERT_EQ(profile().setCurrentLevelByName("2_first_harvest"), 1);
    check(young, "before the seventh level");
    ASSERT_GE(profile().setCurrentLevelByName("7_chefs_special"), 0);
    profile().onLevelCompleted(100000, 0);
    // The flag set by completing the level is what the grown portraits depend on, so it is checked
    // before they are.
    ASSERT_NE(profile().getUnlockFlag(1), 0);
    check(grown, "after it");
    // The flag is still set, but in the first level the player is young regardless.
    ASSERT_EQ(profile().setCurrentLevelByName("1_warm_welcome"), 0);
    check(young, "in the first level");
    EXPECT_EQ(CutsceneMenu::portraitOf(7), 7);
    profile().setAvatar(4);
    // An early level entered after the flag was set shows the grown portrait: only the first level
    // is an exception. Avatar 4 then gives 16.
    ASSERT_EQ(profile().setCurrentLevelByName("3_market_day"), 2);
    openTutorial();
    dialog->showText(11, u"$cutscene_skip");
    EXPECT_EQ(portrait()->GetTexture(), grv::getNpcCutsceneIcon(16));
}

TEST_F(CutsceneDialog, TheLetterboxGrowsInAndAfterRetractingTheScreenStaysBlack) {
    dialog->showCutsceneDialog(true);
    float progress = 0.0f;
    for (int i = 0; i < 60 && dialog->getLetterboxState() != grv::LETTERBOX_SHOWN; ++i) {
        const float dt = 0.02f;
        frame();
        // The same step as the dialog's, kept alongside it. It starts at 0.01 and grows with the
        // progress: the second frame adds 0.011 for 0.021 in all, a bar of 1.5 pixels. From a
        // progress of about 0.233 the cap of 1/30 applies.
        progress += std::min(std::max(dt / 2.0f + progress / 10.0f, 0.0f), 0.033333335f);
        ASSERT_EQ(quads.size(), 2u) << i;
        // A full bar is a tenth of the 720 pixel height; the sum may pass 1 in the last step, so
        // it is capped.
        const float bar = 72.0f * std::min(progress, 1.0f);
        EXPECT_TRUE(guitest::rectIs(quads[0].rect, 0, 0, 1280, bar)) << i;
        EXPECT_TRUE(guitest::rectIs(quads[1].rect, 0, 720 - bar, 1280, 720)) << i;
        for (const Quad& q : quads) {
            EXPECT_EQ(q.colour, 0xFF000000u);
            EXPECT_FALSE(q.blend);
        }
        // Before the GUI.
        EXPECT_EQ(quads[0].chunk, 0);
        EXPECT_EQ(quads[1].chunk, 1);
        EXPECT_GT(chunkCount, 2);
    }
    ASSERT_EQ(dialog->getLetterboxState(), grv::LETTERBOX_SHOWN);
    frame();
    EXPECT_EQ(dialog->getLetterboxProgress(), 1.0f);
    EXPECT_TRUE(guitest::rectIs(quads[0].rect, 0, 0, 1280, 72));
    EXPECT_EQ(dialog->getFadeAlpha(), 0.0f);

    dialog->retract();
    float fade = 0.0f;
    int count = 0;
    while (dialog->getLetterboxState() != grv::LETTERBOX_OFF) {
        frame();
        // 340 a second is 6.8 a frame, so the fade is full after 38 frames, held at 255.
        fade = std::min(fade + 340.0f * 0.02f, 255.0f);
        EXPECT_FLOAT_EQ(dialog->getFadeAlpha(), fade);
        // The two bars are still drawn while they retract, and the fade comes on top of them.
        ASSERT_GE(quads.size(), 3u);
        // The fade over everything: the frame's last chunk.
        const Quad& over = quads.back();
        EXPECT_EQ(over.chunk, chunkCount - 1);
        EXPECT_TRUE(guitest::rectIs(over.rect, 0, 0, 1280, 720));
        // The alpha is cut to a whole number and becomes the top byte over black: 6.8 gives
        // 0x06000000.
        EXPECT_EQ(over.colour, std::uint32_t(fade) << 24);
        // A full fade covers everything, so it may be drawn without blending.
        EXPECT_TRUE(over.blend || fade == 255.0f);
        ASSERT_LT(++count, 100);
    }
    EXPECT_EQ(fade, 255.0f);
    EXPECT_EQ(dialog->getLetterboxProgress(), 0.0f);
    // With the letterbox off the bars are gone but the fade is still drawn in every frame, so the
    // scene does not flash up before the owner moves on.
    frames(5);
    EXPECT_EQ(dialog->getFadeAlpha(), 255.0f);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].colour, 0xFF000000u);
    EXPECT_TRUE(guitest::rectIs(quads[0].rect, 0, 0, 1280, 720));
}

TEST_F(CutsceneDialog, TheBarsAndTheFadePutTheMatricesBack) {
    // A dialog without layouts draws only its quads.
    RecordingDialog bare(nullptr);
    bare.startLetterbox();
    std::vector<float> before, after;
    auto matrices = [&] {
        std::vector<float> out(48);
        for (int kind = 0; kind < 3; ++kind)
            renderer->getMatrix(kind, out.data() + 16 * kind);
        return out;
    };
    // With plain identity matrices a lost restore could go unnoticed; this scaling makes the world
    // matrix differ from what the quads would leave.
    renderer->setMatrix(ruvo::MATRIX_WORLD, ruvo::Matrix4f::scaling(1.0f, 2.0f, 3.0f).m);
    // Runs inside the frame, with the matrices read directly before and after the render. The
    // quads are kept before the flush, which empties the pool they are read from.
    drawExtra = [&] {
        before = matrices();
        bare.render();
        after = matrices();
        keepQuads();
        renderer->flush();
    };
    frame();
    EXPECT_EQ(quads.size(), 2u);
    EXPECT_EQ(before, after);
    bare.retract();
    frame();
    // Two bars and the fade, so the second comparison covers the fade's matrices as well.
    EXPECT_EQ(quads.size(), 3u);
    EXPECT_EQ(before, after);
    // The callback refers to locals of this test, so it has to go before they do; a later frame
    // would call into them.
    drawExtra = nullptr;
}

// Locking takes effect in the next frame, so each change is followed by one. The second half shows
// that the lock was what kept the button away, not a popup lying over it.
TEST_F(CutsceneDialog, ALockedDialogHasNoCloseButton) {
    openTutorial();
    dialog->setWindowLocked(true);
    frame();
    EXPECT_FALSE(clickable("cutscene-windows-close"));
    dialog->setWindowLocked(false);
    frame();
    EXPECT_TRUE(clickable("cutscene-windows-close")) << whyNotClickable("cutscene-windows-close");
}

TEST_F(CutsceneDialog, TheCloseButtonAsksAndOkSkipsOnceWhileCancelReturns) {
    struct Case {
        bool tutorial;
        const char16_t* question;
    };
    // Both rounds use the same dialog, so the second also shows that switching the mode changes
    // the question and that nothing is left from the first.
    for (const Case& c :
         {Case{false, u"Skip this scene?"}, Case{true, u"Skip the rest of the lesson?"}}) {
        if (c.tutorial)
            dialog->showDialog(true);
        else
            dialog->showCutsceneDialog(true);
        untilOpened();
        // A locked dialog has no close button to click.
        dialog->setWindowLocked(false);
        frame();
        ASSERT_TRUE(click("cutscene-windows-close"));
        EXPECT_TRUE(dialog->isConfirmationShown());
        EXPECT_EQ(activeWindow(), "confirmation");
        EXPECT_EQ(textOf("text-confirmation"), c.question);
        ASSERT_TRUE(click("button-ok-confirmation"));
        EXPECT_TRUE(dialog->takeSkipConfirmed());
        // The answer is handed over once: reading it clears it, so an owner asking every frame
        // skips a single time.
        EXPECT_FALSE(dialog->takeSkipConfirmed());
        // The question stays for the owner to act on.
        frames(2);
        EXPECT_EQ(activeWindow(), "confirmation");
        EXPECT_TRUE(dialog->isConfirmationShown());
        ASSERT_TRUE(click("button-cancel-confirmation"));
        EXPECT_FALSE(dialog->isConfirmationShown());
        EXPECT_EQ(activeWindow(), "cutscene");
        // Cancel must not be taken for a confirmation, nor bring the earlier one back.
        EXPECT_FALSE(dialog->takeSkipConfirmed());
        // Hiding a question that is already closed has to be harmless, and its window must stay
        // hidden.
        dialog->showSkipConfirmation(false);
        EXPECT_FALSE(find(dialog->getMenuManager().getWindow("confirmation"), "confirmation-window")
                         ->IsVisible());
    }
}

TEST_F(CutsceneDialog, OnlyClicksAct) {
    openTutorial();
    Control* next = find("cutscene-next");
    // The events are sent straight to the handler from the right control, so the type alone
    // decides that nothing happens.
    for (std::int32_t type : {GUI_EVENT_PRESS, GUI_EVENT_ENTER, GUI_EVENT_LEAVE, GUI_EVENT_MOVE,
                              GUI_EVENT_DISABLED_CLICK, GUI_EVENT_KEY_RELEASED})
        dialog->onEvent(next, type, 0, 0, 0);
    EXPECT_FALSE(dialog->takeNextPressed());
    Control* close = popup()->getCloseButton();
    dialog->onEvent(close, GUI_EVENT_PRESS, 0, 0, 0);
    EXPECT_FALSE(dialog->isConfirmationShown());
    // An event without a control has to pass without being followed to one.
    dialog->onEvent(nullptr, GUI_EVENT_CLICK, 0, 0, 0);
    // The skip button counts as next.
    dialog->onEvent(find("cutscene-skip"), GUI_EVENT_CLICK, 0, 0, 0);
    // No speech was given, so a single click already counts as the end of it.
    EXPECT_TRUE(dialog->takeNextPressed());
}

} // namespace
